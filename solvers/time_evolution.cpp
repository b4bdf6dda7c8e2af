#include "solvers/time_evolution.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "hamiltonian/operator_dimensions.hpp"
#include "hamiltonian/vector_kernels.hpp"
#include "solvers/host_norm.hpp"
#include "solvers/tridiagonal_eigen.hpp"

namespace tarnvex {

namespace {

// Zero norm of psi0 and breakdown of the recursion.
template <class Real>
constexpr Real delta = 4 * std::numeric_limits<Real>::epsilon();

template <class Real>
struct KrylovSpace {
    std::vector<ComplexVector<Real>> basis;
    std::vector<Real> alphas, betas;
    Real residual_beta = 0;   // the norm that leads out of the space; 0 once it is invariant
    ComplexVector<Real> work;  // reused for the products with the observables
};

template <class Real>
void subtract_projections(const std::vector<ComplexVector<Real>>& basis, const ComplexVector<Real>& w) {
    for (const auto& b : basis) axpy(-dot(b, w), b, w);
}

// Lanczos from psi0 / norm. The projections on the stored basis are subtracted once per
// step and not folded into alpha: the tridiagonal matrix stays the recursion's own.
template <class Real>
KrylovSpace<Real> krylov_space(const SerialHamiltonian<Real>& H, const HostVector<Real>& psi0, Real norm,
                               std::int32_t k_max) {
    const std::uint64_t dim = H.dimension();
    ComplexVector<Real> v_prev(std::string("v_prev"), dim), v_curr(std::string("v_curr"), dim);
    const ComplexVector<Real> w(std::string("w"), dim);
    copy_to_view(psi0, v_curr);
    scal(Real(1) / norm, v_curr);
    // A negative n_steps asks for a negative number of views: refused as the reservation would be.
    if (k_max < 0) throw std::length_error("vector too long");
    KrylovSpace<Real> space;
    space.work = w;
    space.basis.reserve(static_cast<std::size_t>(k_max));
    space.alphas.reserve(static_cast<std::size_t>(k_max));
    space.betas.reserve(static_cast<std::size_t>(k_max));
    for (std::int32_t m = 0; m < k_max;) {
        ComplexVector<Real> b(std::string("basis_v"), dim);
        Kokkos::deep_copy(b, v_curr);
        space.basis.push_back(b);
        H.apply(v_curr, w);
        const Real alpha = dot(v_curr, w).real();
        space.alphas.push_back(alpha);
        axpy(Kokkos::complex<Real>(-alpha, 0), v_curr, w);
        if (m > 0) axpy(Kokkos::complex<Real>(-space.betas.back(), 0), v_prev, w);
        subtract_projections(space.basis, w);
        const Real beta = std::sqrt(dot(w, w).real());
        if (beta < delta<Real>) break;
        if (++m == k_max) {
            space.residual_beta = beta;
            break;
        }
        space.betas.push_back(beta);
        Kokkos::deep_copy(v_prev, v_curr);
        Kokkos::deep_copy(v_curr, w);
        scal(Real(1) / beta, v_curr);
    }
    return space;
}

// m[k * K + l] = <b_k|O|b_l>.
template <class Real>
std::vector<Complex<Real>> projected(const SerialHamiltonian<Real>& o, const std::vector<ComplexVector<Real>>& basis,
                                     const ComplexVector<Real>& w) {
    const std::size_t n = basis.size();
    std::vector<Complex<Real>> m(n * n);
    for (std::size_t l = 0; l < n; ++l) {
        o.apply(basis[l], w);
        for (std::size_t k = 0; k < n; ++k) {
            const auto entry = dot(basis[k], w);
            m[k * n + l] = Complex<Real>(entry.real(), entry.imag());
        }
    }
    return m;
}

template <class Real>
struct EvolvedState {
    std::vector<Complex<Real>> coefficients;  // in the Krylov basis
    Complex<Real> survival;
};

// c_j(t) = sum_m exp(-i E_m t) U_m[0] U_m[j]; the survival amplitude, which is c_0,
// is summed on its own from U_m[0]^2.
template <class Real>
EvolvedState<Real> evolved(const TridiagonalEigenResult<Real>& eigen, Real t) {
    const std::size_t n = eigen.eigenvalues.size();
    EvolvedState<Real> state{std::vector<Complex<Real>>(n), Complex<Real>(0, 0)};
    Real survival_re = 0, survival_im = 0;
    for (std::size_t m = 0; m < n; ++m) {
        const auto& u = eigen.eigenvectors[m];
        const Real theta = (-eigen.eigenvalues[m]) * t;
        const Real co = std::cos(theta), si = std::sin(theta);
        survival_re += (u[0] * u[0]) * co;
        survival_im += (u[0] * u[0]) * si;
        for (std::size_t j = 0; j < n; ++j)
            state.coefficients[j] += Complex<Real>((co * u[0]) * u[j], (si * u[0]) * u[j]);
    }
    state.survival = Complex<Real>(survival_re, survival_im);
    return state;
}

// The part of psi(t) that leaks out of the space, residual_beta |c_{K-1}(t)| to first
// order; at t = 0 the state is psi0 itself, and an empty space misses all of it.
template <class Real>
double krylov_error_estimate(const KrylovSpace<Real>& space, const EvolvedState<Real>& state, Real t) {
    if (t == 0 && !state.coefficients.empty()) return 0;
    if (state.coefficients.empty()) return 1;
    return static_cast<double>(space.residual_beta) * std::abs(state.coefficients.back());
}

template <class Real>
Complex<Real> expectation(const std::vector<Complex<Real>>& m, const std::vector<Complex<Real>>& c) {
    const std::size_t n = c.size();
    Complex<Real> value(0, 0);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = 0; l < n; ++l) value += (std::conj(c[k]) * m[k * n + l]) * c[l];
    return value;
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
    const Real norm = host_norm(psi0);
    if (norm < delta<Real>) return {};

    const auto space = krylov_space(H, psi0, norm, std::min(static_cast<std::int32_t>(dim), n_steps));
    const auto eigen = tridiagonal_eigen(space.alphas, space.betas, static_cast<std::int32_t>(space.alphas.size()));
    std::vector<std::vector<Complex<Real>>> matrices;
    for (const auto& o : observables) matrices.push_back(projected(o, space.basis, space.work));

    RealTimeResult<Real> result;
    result.krylov_dimension = static_cast<std::int32_t>(space.alphas.size());
    result.time_grid = time_grid;
    result.observable_expectations.assign(observables.size(), std::vector<Complex<Real>>(time_grid.size()));
    for (std::size_t tau = 0; tau < time_grid.size(); ++tau) {
        const auto state = evolved(eigen, time_grid[tau]);
        const double error = krylov_error_estimate(space, state, time_grid[tau]);
        const bool worse = std::isnan(error) || error > result.largest_error_estimate;
        if (worse && !std::isnan(result.largest_error_estimate)) {
            result.largest_error_estimate = error;
            result.time_of_largest_error = time_grid[tau];
        }
        result.survival_probabilities.push_back(state.survival);
        for (std::size_t o = 0; o < matrices.size(); ++o)
            result.observable_expectations[o][tau] = expectation(matrices[o], state.coefficients);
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
