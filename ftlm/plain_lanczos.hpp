#pragma once

// The finite-temperature routines' use of the Lanczos recursion: no
// re-orthogonalisation and no convergence test, so a step costs one product and O(N).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "hamiltonian/vector_kernels.hpp"
#include "solvers/krylov_basis.hpp"
#include "solvers/krylov_projection.hpp"
#include "solvers/lanczos_recursion.hpp"
#include "solvers/zero_norm.hpp"

namespace tarnvex {

// The tridiagonal matrix of a recursion: m alphas and m - 1 betas.
template <class Real>
struct LanczosCoefficients {
    std::vector<Real> alphas;
    std::vector<Real> betas;

    std::int32_t steps() const { return static_cast<std::int32_t>(alphas.size()); }
};

// Step j of a recursion that runs inside `basis`: b_{j-1} (or the zero v.previous), b_j and
// the work vector of v.
template <class Real>
LanczosVectors<Real> basis_step(const KrylovBasis<Real>& basis, std::size_t j, const LanczosVectors<Real>& v) {
    return LanczosVectors<Real>(j > 0 ? basis.vector(j - 1) : v.previous, basis.vector(j), v.work);
}

// Compared in 64 bits: a dimension of 2^31 or more must not wrap below n_steps.
inline std::uint64_t lanczos_step_limit(std::int32_t n_steps, std::uint64_t dimension) {
    return std::min(static_cast<std::uint64_t>(n_steps), dimension);
}

// Runs from the normalised v.current with v.previous zero, for at most max_steps steps
// (max_steps >= 1). Stops early when the residual norm falls below zero_norm, which the
// callers make relative to H by passing it at unit scale; a NaN norm does not stop it.
// When `basis` is given, the recursion runs inside it: the start vector is copied in, every
// later vector is written straight into its column, and it ends with as many vectors as
// there are alphas. on_product sees every product H b_j as it is made.
template <class Real, class OnProduct = IgnoreProduct>
LanczosCoefficients<Real> plain_lanczos(const SerialHamiltonian<Real>& h, LanczosVectors<Real>& v,
                                        std::uint64_t max_steps, KrylovBasis<Real>* basis,
                                        OnProduct&& on_product = {}) {
    LanczosCoefficients<Real> coefficients;
    if (basis) basis->append_copy_of(v.current);
    for (std::uint64_t j = 0;; ++j) {
        const Real* previous_beta = j > 0 ? &coefficients.betas.back() : nullptr;
        const auto step = basis ? lanczos_step_and_norm(h, basis_step(*basis, j, v), previous_beta, on_product)
                                : lanczos_step_and_norm(h, v, previous_beta, on_product);
        coefficients.alphas.push_back(step.alpha);
        if (step.beta < zero_norm<Real> || j + 1 == max_steps) return coefficients;
        coefficients.betas.push_back(step.beta);
        if (basis)
            basis->append_scaled(v.work, step.beta);
        else
            advance(v, step.beta);
    }
}

// The basis of an earlier run of plain_lanczos from the same start vector, rebuilt from
// its coefficients with the same arithmetic, so the vectors come out bit for bit. When
// `energy` is given it receives the products H b_j of that run too, written straight into
// its slots; the last one, which the rebuild itself does not need, is made only for it.
template <class Real>
void rebuild_krylov_basis(const SerialHamiltonian<Real>& h, const LanczosVectors<Real>& v,
                          const LanczosCoefficients<Real>& coefficients, KrylovBasis<Real>& basis,
                          HermitianProjection<Real>* energy) {
    const std::size_t m = coefficients.alphas.size();
    if (m == 0) return;
    basis.append_copy_of(v.current);
    for (std::size_t j = 0; j + 1 < m; ++j) {
        const ComplexVector<Real> product = energy ? energy->next_slot() : v.work;
        const LanczosVectors<Real> step(j > 0 ? basis.vector(j - 1) : v.previous, basis.vector(j), product);
        const ComplexVector<Real> next = basis.claim_next();
        replay_step_into(h, step, coefficients.alphas[j], j > 0 ? &coefficients.betas[j - 1] : nullptr,
                         coefficients.betas[j], next, [energy](const auto&) {
                             if (energy) energy->commit();
                         });
    }
    if (!energy) return;
    h.apply(basis.vector(m - 1), energy->next_slot());
    energy->commit();
}

}  // namespace tarnvex
