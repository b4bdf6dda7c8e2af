#include "solvers/lanczos_engine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "hamiltonian/interruption.hpp"
#include "hamiltonian/power_of_two_scaling.hpp"
#include "hamiltonian/range_check.hpp"
#include "hamiltonian/vector_kernels.hpp"
#include "solvers/lanczos_recursion.hpp"
#include "solvers/lanczos_start_vector.hpp"
#include "solvers/tridiagonal_eigen.hpp"
#include "solvers/zero_norm.hpp"

namespace tarnvex {

namespace {

template <class Real>
using StoredVectors = std::vector<ComplexVector<Real>>;

template <class Real>
ComplexVector<Real> copy_of(const ComplexVector<Real>& v, const std::string& label) {
    auto copy = uninitialised_vector<Real>(label, v.extent(0));
    Kokkos::deep_copy(Kokkos::Serial(), copy, v);
    return copy;
}

template <class Real>
Kokkos::complex<Real> real_scalar(Real x) {
    return {x, Real(0)};
}

// Converged when two consecutive tested energies differ by less than tol.
// tol, written in the units of H, is taken at the scale at which H is applied.
template <class Real>
class EnergyTest {
public:
    EnergyTest(const LanczosPolicy<Real>& policy, int scale_exponent)
        : first_(policy.min_iter_before_check), every_(std::max<std::int32_t>(1, policy.check_every)),
          tol_(std::ldexp(policy.tol, scale_exponent)) {}

    // Runs only at the due steps k, on the leading k by k matrix.
    bool converged(const std::vector<Real>& alphas, const std::vector<Real>& betas, std::int32_t k) {
        if (k < first_ || k % every_ != 0) return false;
        const Real energy = tridiagonal_eigenvalues(alphas, betas, k).front();
        if (tested_ && std::abs(energy - last_) < tol_) return true;
        tested_ = true;
        last_ = energy;
        return false;
    }

private:
    std::int32_t first_;
    std::int32_t every_;  // a spacing below 1 has no meaning; it tests at every step like 1
    Real tol_;
    bool tested_ = false;
    Real last_ = 0;
};

template <class Real>
void refuse_excited_states(const LanczosPolicy<Real>& policy) {
    if (policy.n_eig > 1)
        throw std::invalid_argument(
            "Selected Lanczos policy only supports ground-state calculations (n_eig = 1). Use policy::OnePass_DKGS "
            "for an arbitrary number of low energy states.");
}

// No run takes more steps than the space has dimensions, whatever max_iter allows.
template <class Real>
std::size_t reserved_steps(const LanczosPolicy<Real>& policy, std::uint64_t dim) {
    if (policy.max_iter < 0) throw std::invalid_argument("maxiter must be non-negative");
    return static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(policy.max_iter), dim));
}

// The coefficients of the run, and its energy from the eigenvalues alone.
// stored, when given, receives a copy of each Lanczos vector.
template <class Real>
LanczosResult<Real> first_pass(const SerialHamiltonian<Real>& H, const LanczosPolicy<Real>& policy,
                               StoredVectors<Real>* stored) {
    LanczosResult<Real> result;
    const std::uint64_t dim = H.dimension();
    if (dim == 0) return result;
    refuse_excited_states(policy);
    LanczosVectors<Real> r(dim, "v_prev", "v_curr", "w");
    const auto steps = reserved_steps(policy, dim);
    if (stored) stored->reserve(steps);
    load_checked_start_vector(policy, r.current);
    fill_zero(r.previous);
    auto& alphas = result.alphas;
    auto& betas = result.betas;
    alphas.reserve(steps);
    betas.reserve(steps);

    const Real breakdown =
        policy.breakdown_tol > 0 ? std::ldexp(policy.breakdown_tol, H.scale_exponent()) : zero_norm<Real>;
    const auto dimension = static_cast<std::int32_t>(dim);
    const std::int32_t m = std::min(policy.max_iter, dimension);
    EnergyTest<Real> energy_test(policy, H.scale_exponent());
    std::int32_t k = 0;
    while (k < m) {
        if (stored) stored->push_back(copy_of(r.current, "basis_v"));
        const auto step = lanczos_step_and_norm(H, r, k > 0 ? &betas.back() : nullptr);
        alphas.push_back(step.alpha);
        const Real beta = step.beta;
        ++k;
        result.converged = beta < breakdown || k == dimension;
        if (result.converged || k == m) break;
        betas.push_back(beta);
        advance(r, beta);
        result.converged = energy_test.converged(alphas, betas, k);
        if (result.converged) break;
    }
    result.iterations = k;
    const auto eigenvalues = tridiagonal_eigenvalues(alphas, betas, k);
    if (!eigenvalues.empty()) {
        result.energy = eigenvalues.front();
        result.eigenvalues = {result.energy};
    }
    return result;
}

// Components of the lowest Ritz vector in the Lanczos basis; empty when no step was taken.
template <class Real>
std::vector<Real> lowest_ritz_coefficients(const LanczosResult<Real>& result) {
    auto eigen = tridiagonal_eigen(result.alphas, result.betas, result.iterations);
    return eigen.eigenvectors.empty() ? std::vector<Real>() : std::move(eigen.eigenvectors.front());
}

template <class Real>
void store_ritz_vector(const ComplexVector<Real>& ritz, LanczosResult<Real>& result) {
    normalize(ritz);
    result.eigenvector.assign(ritz.data(), ritz.data() + ritz.extent(0));
    result.eigenvectors.assign(1, result.eigenvector);
}

// Replays the recursion from the start vector with the stored coefficients, so
// that only the current vectors are held; y holds the coefficients of the sum.
template <class Real>
ComplexVector<Real> replayed_ritz_vector(const SerialHamiltonian<Real>& H, const LanczosPolicy<Real>& policy,
                                         const LanczosResult<Real>& first, const std::vector<Real>& y) {
    ComplexVector<Real> ritz(std::string("ritz"), H.dimension());
    LanczosVectors<Real> r(H.dimension(), "v_prev", "v_curr", "w");
    load_start_vector(policy, r.current);
    fill_zero(r.previous);
    const auto n = y.size();
    for (std::size_t i = 0; i < n; ++i) {
        axpy(real_scalar(y[i]), r.current, ritz);
        if (i + 1 == n) break;
        replay_step(H, r, first.alphas[i], i > 0 ? &first.betas[i - 1] : nullptr, first.betas[i]);
    }
    return ritz;
}

// Runs `run` on H at unit scale and brings its energies and coefficients back to the units
// of H; being powers of two, both scalings are exact, and the vectors need none.
template <class Real, class Run>
LanczosResult<Real> run_at_unit_scale(const SerialHamiltonian<Real>& H, const LanczosPolicy<Real>& policy, Run run) {
    const int exponent = H.unit_exponent();
    LanczosResult<Real> result = run(H.at_unit_scale(), policy);
    result.energy = std::ldexp(result.energy, -exponent);
    result.eigenvalues = times_power_of_two(std::move(result.eigenvalues), -exponent);
    result.alphas = times_power_of_two(std::move(result.alphas), -exponent);
    result.betas = times_power_of_two(std::move(result.betas), -exponent);
    return result;
}

template <class Real>
LanczosResult<Real> ground_state_from_stored_basis(const SerialHamiltonian<Real>& H,
                                                   const LanczosPolicy<Real>& policy) {
    StoredVectors<Real> basis;
    auto result = first_pass(H, policy, &basis);
    if (!policy.want_vector || H.dimension() == 0) return result;
    const auto y = lowest_ritz_coefficients(result);
    ComplexVector<Real> ritz(std::string("ritz"), H.dimension());
    // A thousand stored vectors take seconds to sum, and the sum makes no product.
    for (std::size_t l = 0; l < y.size(); ++l) {
        check_for_interruption();
        axpy(real_scalar(y[l]), basis[l], ritz);
    }
    basis.clear();  // before the host copies are made, which lowers the peak by as many vectors
    store_ritz_vector(ritz, result);
    return result;
}

template <class Real>
LanczosResult<Real> ground_state_from_replay(const SerialHamiltonian<Real>& H, const LanczosPolicy<Real>& policy) {
    auto result = first_pass<Real>(H, policy, nullptr);
    if (!policy.want_vector || H.dimension() == 0) return result;
    store_ritz_vector(replayed_ritz_vector(H, policy, result, lowest_ritz_coefficients(result)), result);
    return result;
}

template <class Real>
LanczosResult<Real> coefficients_only(const SerialHamiltonian<Real>& H, const LanczosPolicy<Real>& policy) {
    return first_pass<Real>(H, policy, nullptr);
}

// The energy at unit scale always fits; in the units of H it may not.
template <class Real>
LanczosResult<Real> with_energy_in_range(LanczosResult<Real> result) {
    within_range(result.energy, [] { return std::string("the ground-state energy"); });
    return result;
}

}  // namespace

template <class Real>
LanczosResult<Real> lanczos_ground_state(const SerialHamiltonian<Real>& H, const LanczosPolicy<Real>& policy) {
    return with_energy_in_range(run_at_unit_scale(H, policy, ground_state_from_stored_basis<Real>));
}

template <class Real>
LanczosResult<Real> lanczos_two_pass(const SerialHamiltonian<Real>& H, const LanczosPolicy<Real>& policy) {
    return with_energy_in_range(run_at_unit_scale(H, policy, ground_state_from_replay<Real>));
}

template <class Real>
LanczosResult<Real> lanczos_coefficients(const SerialHamiltonian<Real>& H, const LanczosPolicy<Real>& policy) {
    return run_at_unit_scale(H, policy, coefficients_only<Real>);
}

template LanczosResult<float> lanczos_ground_state(const SerialHamiltonian<float>&, const LanczosPolicy<float>&);
template LanczosResult<double> lanczos_ground_state(const SerialHamiltonian<double>&, const LanczosPolicy<double>&);
template LanczosResult<float> lanczos_two_pass(const SerialHamiltonian<float>&, const LanczosPolicy<float>&);
template LanczosResult<double> lanczos_two_pass(const SerialHamiltonian<double>&, const LanczosPolicy<double>&);
template LanczosResult<float> lanczos_coefficients(const SerialHamiltonian<float>&, const LanczosPolicy<float>&);
template LanczosResult<double> lanczos_coefficients(const SerialHamiltonian<double>&, const LanczosPolicy<double>&);

}  // namespace tarnvex
