#include "solvers/time_evolution.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "hamiltonian/interruption.hpp"
#include "hamiltonian/operator_dimensions.hpp"
#include "hamiltonian/vector_kernels.hpp"
#include "solvers/evolved_coordinates.hpp"
#include "solvers/host_norm.hpp"
#include "solvers/krylov_basis.hpp"
#include "solvers/krylov_projection.hpp"
#include "solvers/lanczos_recursion.hpp"
#include "solvers/tridiagonal_eigen.hpp"
#include "solvers/zero_norm.hpp"

namespace tarnvex {

namespace {

template <class Real>
struct KrylovSpace {
    KrylovSpace(std::uint64_t dim, std::size_t capacity) : basis("basis_v", dim, capacity) {}

    KrylovBasis<Real> basis;
    std::vector<Real> alphas, betas;
    Real residual_beta = 0;    // the norm that leads out of the space; 0 once it is invariant
};

// One modified Gram-Schmidt pass, vector after vector.
template <class Real>
void subtract_projections(const KrylovBasis<Real>& basis, const ComplexVector<Real>& w) {
    for (std::size_t s = 0; s < basis.size(); ++s) axpy(-dot(basis.vector(s), w), basis.vector(s), w);
}

// Lanczos from psi0 / norm. The projections on the stored basis are subtracted once per
// step and not folded into alpha: the tridiagonal matrix stays the recursion's own. With
// no step allowed the basis still holds psi0 / norm, which is all that t = 0 needs.
template <class Real>
KrylovSpace<Real> krylov_space(const SerialHamiltonian<Real>& H, const HostVector<Real>& psi0, Real norm,
                               std::int32_t k_max) {
    const std::uint64_t dim = H.dimension();
    LanczosVectors<Real> v(dim, "v_prev", "v_curr", "w");
    fill_zero(v.previous);
    copy_to_view(psi0, v.current);
    scal(Real(1) / norm_to_divide_by(v.current, norm), v.current);
    KrylovSpace<Real> space(dim, static_cast<std::size_t>(std::max(k_max, 1)));
    if (k_max == 0) space.basis.append_copy_of(v.current);
    space.alphas.reserve(static_cast<std::size_t>(k_max));
    space.betas.reserve(static_cast<std::size_t>(k_max));
    for (std::int32_t m = 0; m < k_max;) {
        space.basis.append_copy_of(v.current);
        space.alphas.push_back(lanczos_step(H, v, m > 0 ? &space.betas.back() : nullptr));
        subtract_projections(space.basis, v.work);
        const Real beta = vector_norm(v.work);
        if (beta < zero_norm<Real>) break;
        if (++m == k_max) {
            space.residual_beta = beta;
            break;
        }
        space.betas.push_back(beta);
        advance(v, beta);
    }
    return space;
}

template <class Real>
struct EvolvedState {
    std::vector<Complex<Real>> coefficients;  // in the Krylov basis
    Complex<Real> survival;
};

// The survival amplitude, which is c_0, is summed on its own from U_m[0]^2. A space without
// a step knows psi(t) at t = 0 only, where it is psi0.
template <class Real>
EvolvedState<Real> evolved(const TridiagonalEigenResult<Real>& eigen, const std::vector<Real>& first,
                           const UnitTime<Real>& t) {
    if (first.empty() && t.is_zero()) return {{Complex<Real>(1, 0)}, Complex<Real>(1, 0)};
    Real survival_re = 0, survival_im = 0;
    for (std::size_t m = 0; m < first.size(); ++m) {
        const Real theta = t.phase(-eigen.eigenvalues[m]);
        survival_re += (first[m] * first[m]) * std::cos(theta);
        survival_im += (first[m] * first[m]) * std::sin(theta);
    }
    return {evolved_coordinates(eigen, first, t), Complex<Real>(survival_re, survival_im)};
}

// The part of psi(t) that leaks out of the space, residual_beta |c_{K-1}(t)| to first
// order; at t = 0 the state is psi0 itself, and an empty space misses all of it.
template <class Real>
double krylov_error_estimate(const KrylovSpace<Real>& space, const EvolvedState<Real>& state,
                             const UnitTime<Real>& t) {
    if (t.is_zero() && !state.coefficients.empty()) return 0;
    if (state.coefficients.empty()) return 1;
    return static_cast<double>(space.residual_beta) * std::abs(state.coefficients.back());
}

}  // namespace

template <class Real>
RealTimeResult<Real> time_evolve(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H, const HostVector<Real>& psi0,
                                 const std::vector<Real>& time_grid,
                                 const std::vector<MatrixFreeHamiltonian<Real, Kokkos::Serial>>& observables,
                                 std::int32_t n_steps) {
    require_dimensions_of_h(H, observables);
    const std::uint64_t dim = H.dimension();
    if (dim == 0 || psi0.empty() || time_grid.empty()) return {};
    // Only the direction counts, so however small a nonzero psi0 is, it is evolved.
    const Real norm = host_norm(psi0);
    if (norm == 0) return {};
    if (n_steps < 0) throw std::invalid_argument("n_steps must be non-negative");

    // At unit scale, where the breakdown test and the error estimate are relative to H;
    // the phases -E t are unchanged by taking E at unit scale and t in its inverse.
    const int exponent = H.unit_exponent();
    const auto space =
        krylov_space(H.at_unit_scale(), psi0, norm, std::min(static_cast<std::int32_t>(dim), n_steps));
    const auto eigen = tridiagonal_eigen(space.alphas, space.betas, static_cast<std::int32_t>(space.alphas.size()));
    std::vector<std::vector<Complex<Real>>> matrices;
    for (const auto& o : observables)
        matrices.push_back(projected_matrix(o, space.basis.vectors(), space.basis.vectors()));
    const std::vector<Real> first = first_components(eigen);

    RealTimeResult<Real> result;
    result.krylov_dimension = static_cast<std::int32_t>(space.alphas.size());
    result.time_grid = time_grid;
    result.observable_expectations.assign(observables.size(), std::vector<Complex<Real>>(time_grid.size()));
    // Each time costs a few forms of the Krylov dimension squared, and a long grid makes no product.
    const std::uint64_t krylov_dimension = first.size();
    const std::uint64_t work_per_time = krylov_dimension * krylov_dimension * (1 + matrices.size()) + 1;
    InterruptionPacer pacer;
    for (std::size_t tau = 0; tau < time_grid.size(); ++tau) {
        pacer.advance(work_per_time);
        const UnitTime<Real> t(time_grid[tau], exponent);
        const auto state = evolved(eigen, first, t);
        const double error = krylov_error_estimate(space, state, t);
        const bool worse = std::isnan(error) || error > result.largest_error_estimate;
        if (worse && !std::isnan(result.largest_error_estimate)) {
            result.largest_error_estimate = error;
            result.time_of_largest_error = time_grid[tau];
        }
        result.survival_probabilities.push_back(state.survival);
        for (std::size_t o = 0; o < matrices.size(); ++o)
            result.observable_expectations[o][tau] = bilinear_form(state.coefficients, matrices[o], state.coefficients);
    }
    return result;
}

template RealTimeResult<float> time_evolve(const MatrixFreeHamiltonian<float, Kokkos::Serial>&,
                                           const HostVector<float>&, const std::vector<float>&,
                                           const std::vector<MatrixFreeHamiltonian<float, Kokkos::Serial>>&,
                                           std::int32_t);
template RealTimeResult<double> time_evolve(const MatrixFreeHamiltonian<double, Kokkos::Serial>&,
                                            const HostVector<double>&, const std::vector<double>&,
                                            const std::vector<MatrixFreeHamiltonian<double, Kokkos::Serial>>&,
                                            std::int32_t);

}  // namespace tarnvex
