#pragma once

// The three-term Lanczos recursion of the finite-temperature routines: no
// re-orthogonalisation and no convergence test, so a step costs one product and O(N).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "ftlm/zero_norm.hpp"
#include "hamiltonian/vector_kernels.hpp"

namespace tarnvex {

template <class Real>
ComplexVector<Real> uninitialised_vector(const std::string& label, std::uint64_t n) {
    return ComplexVector<Real>(Kokkos::view_alloc(Kokkos::WithoutInitializing, label), n);
}

// Previous, current and work vector of one recursion.
template <class Real>
struct LanczosVectors {
    LanczosVectors(std::uint64_t n, const std::string& previous_label, const std::string& current_label,
                   const std::string& work_label)
        : previous(uninitialised_vector<Real>(previous_label, n)),
          current(uninitialised_vector<Real>(current_label, n)),
          work(uninitialised_vector<Real>(work_label, n)) {}

    ComplexVector<Real> previous, current, work;
};

template <class Real>
struct KrylovBasis {
    void append_copy_of(const ComplexVector<Real>& v) {
        vectors.push_back(uninitialised_vector<Real>(label, v.extent(0)));
        Kokkos::deep_copy(Kokkos::Serial(), vectors.back(), v);
    }

    std::string label;
    std::vector<ComplexVector<Real>> vectors;
};

// The tridiagonal matrix of a recursion: m alphas and m - 1 betas.
template <class Real>
struct LanczosCoefficients {
    std::vector<Real> alphas;
    std::vector<Real> betas;

    std::int32_t steps() const { return static_cast<std::int32_t>(alphas.size()); }
};

// Compared in 64 bits: a dimension of 2^31 or more must not wrap below n_steps.
inline std::uint64_t lanczos_step_limit(std::int32_t n_steps, std::uint64_t dimension) {
    return std::min(static_cast<std::uint64_t>(n_steps), dimension);
}

// work -= alpha current + previous_beta previous, the latter from the second step on.
template <class Real>
void remove_known_directions(const LanczosVectors<Real>& v, Real alpha, const Real* previous_beta) {
    axpy(Kokkos::complex<Real>(-alpha, 0), v.current, v.work);
    if (previous_beta) axpy(Kokkos::complex<Real>(-*previous_beta, 0), v.previous, v.work);
}

template <class Real>
void advance(const LanczosVectors<Real>& v, Real beta) {
    Kokkos::deep_copy(Kokkos::Serial(), v.previous, v.current);
    Kokkos::deep_copy(Kokkos::Serial(), v.current, v.work);
    scal(Real(1) / beta, v.current);
}

// Runs from the normalised v.current with v.previous zero, for at most max_steps steps
// (max_steps >= 1). Stops early when the residual norm falls below zero_norm; a NaN norm
// does not stop it. When `basis` is given, every vector the recursion visits is copied
// into it before its step, so it ends with as many vectors as there are alphas.
template <class Real>
LanczosCoefficients<Real> plain_lanczos(const SerialHamiltonian<Real>& h, const LanczosVectors<Real>& v,
                                        std::uint64_t max_steps, KrylovBasis<Real>* basis) {
    LanczosCoefficients<Real> coefficients;
    for (std::uint64_t j = 0;; ++j) {
        if (basis) basis->append_copy_of(v.current);
        h.apply(v.current, v.work);
        const Real alpha = dot(v.current, v.work).real();
        coefficients.alphas.push_back(alpha);
        remove_known_directions(v, alpha, j > 0 ? &coefficients.betas.back() : nullptr);
        const Real beta = vector_norm(v.work);
        if (beta < zero_norm<Real> || j + 1 == max_steps) return coefficients;
        coefficients.betas.push_back(beta);
        advance(v, beta);
    }
}

// The basis of an earlier run of plain_lanczos from the same start vector, rebuilt from
// its coefficients with the same arithmetic, so the vectors come out bit for bit.
template <class Real>
void rebuild_krylov_basis(const SerialHamiltonian<Real>& h, const LanczosVectors<Real>& v,
                          const LanczosCoefficients<Real>& coefficients, KrylovBasis<Real>& basis) {
    const std::size_t m = coefficients.alphas.size();
    for (std::size_t j = 0; j < m; ++j) {
        basis.append_copy_of(v.current);
        if (j + 1 == m) return;
        h.apply(v.current, v.work);
        remove_known_directions(v, coefficients.alphas[j], j > 0 ? &coefficients.betas[j - 1] : nullptr);
        advance(v, coefficients.betas[j]);
    }
}

}  // namespace tarnvex
