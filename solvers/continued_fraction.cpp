#include "solvers/continued_fraction.hpp"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "hamiltonian/power_of_two_scaling.hpp"
#include "hamiltonian/range_check.hpp"
#include "solvers/host_norm.hpp"
#include "solvers/lanczos_engine.hpp"
#include "solvers/zero_norm.hpp"

namespace tarnvex {

template <class Real>
ContinuedFractionResult<Real> continued_fraction_coeffs(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H,
                                                        const HostVector<Real>& phi0, std::int32_t n_iter) {
    if (H.dimension() == 0 || phi0.empty()) return {};
    const Real norm = host_norm(phi0);
    if (norm == 0) return {};
    if (n_iter < 0) throw std::invalid_argument("n_iter must be non-negative");

    // No energy test can stop the run (tol 0, first check after n_iter steps): it takes
    // min(dim, n_iter) steps unless it breaks down.
    LanczosPolicy<Real> policy;
    policy.n_eig = 1;
    policy.max_iter = n_iter;
    policy.min_iter_before_check = n_iter;
    policy.check_every = 1;
    policy.tol = 0;
    policy.breakdown_tol = 0;
    policy.has_seed = false;
    policy.initial_vector = phi0;
    // The engine refuses start vectors below zero_norm as empty; it needs only the direction,
    // which an exact power of two keeps.
    if (norm < zero_norm<Real>) rescale_to_unit(policy.initial_vector.data(), policy.initial_vector.size());
    policy.want_vector = false;
    auto run = lanczos_coefficients(H, policy);
    require_within_range(run.alphas, [](std::size_t k) { return "the coefficient alphas[" + std::to_string(k) + "]"; });
    require_within_range(run.betas, [](std::size_t k) { return "the coefficient betas[" + std::to_string(k) + "]"; });
    return {std::move(run.alphas), std::move(run.betas), norm};
}

template ContinuedFractionResult<float> continued_fraction_coeffs(const MatrixFreeHamiltonian<float, Kokkos::Serial>&,
                                                                  const HostVector<float>&, std::int32_t);
template ContinuedFractionResult<double> continued_fraction_coeffs(
    const MatrixFreeHamiltonian<double, Kokkos::Serial>&, const HostVector<double>&, std::int32_t);

}  // namespace tarnvex
