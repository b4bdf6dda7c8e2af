/*
 * Draws normalised random start vectors from one seeded stream and runs a plain Lanczos recursion
 * from each on H at unit scale. It diagonalises the resulting tridiagonal matrix into Ritz data
 * and projects every observable into that sample's Krylov basis. The Lanczos vectors and the basis
 * are allocated once and reused by each sample. When an observable shares H's matrix, the
 * recursion's own products build its projection.
 */
#include "ftlm/ftlm_sample.hpp"

#include <optional>

#include "ftlm/gaussian_random_vector.hpp"
#include "hamiltonian/operator_dimensions.hpp"
#include "ftlm/plain_lanczos.hpp"
#include "ftlm/projected_matrix.hpp"

namespace tarnvex {

// The recursions run on H at unit scale, where their breakdown test is relative to H.
template <class Real>
std::vector<FTLMSample<Real>> ftlm_sample(const SerialHamiltonian<Real>& hamiltonian,
                                          const std::vector<SerialHamiltonian<Real>>& observables,
                                          std::int32_t n_random, std::int32_t n_steps, std::uint64_t seed) {
    // Checked before the early return, so a dimension mismatch raises even when a count is not
    // positive.
    require_dimensions_of_h(hamiltonian, observables);
    const SerialHamiltonian<Real> h = hamiltonian.at_unit_scale();
    const std::uint64_t n = h.dimension();
    // Also keeps a negative n_random from reaching the vector size below.
    if (n == 0 || n_random <= 0 || n_steps <= 0) return {};
    StartVectors<Real> starts(seed);
    std::vector<FTLMSample<Real>> samples(n_random);
    const std::uint64_t max_steps = lanczos_step_limit(n_steps, n);
    LanczosVectors<Real> v(n, "v_prev", "v_curr", "w");
    // Holds up to max_steps vectors, one per alpha of the longest possible run.
    KrylovBasis<Real> basis("basis_v", n, max_steps);  // taken by every sample in turn
    for (FTLMSample<Real>& sample : samples) {
        starts.draw(v.current, v.previous);
        // Each run appends from column 0, so the previous sample's vectors must go first.
        basis.clear();
        std::optional<HermitianProjection<Real>> energy;
        // Rebuilt for each sample, so it fills from this run's products only.
        if (observes_the_hamiltonian(h, observables)) energy.emplace(basis, n);
        const LanczosCoefficients<Real> coefficients = plain_lanczos(h, v, max_steps, &basis, [&energy](const auto& product) {
            if (energy) energy->add(product);
        });
        sample.dimension = n;
        // Ritz values stay at unit scale, tagged with the exponent that relates them to H.
        store_ritz_data(sample, tridiagonal_eigen(coefficients.alphas, coefficients.betas, coefficients.steps()),
                        h.unit_exponent());
        // Runs after the recursion, once the basis holds all of this sample's vectors.
        sample.observable_matrices = observable_matrices(h, observables, basis, energy ? &*energy : nullptr);
    }
    return samples;
}

template std::vector<FTLMSample<float>> ftlm_sample(const SerialHamiltonian<float>&,
                                                    const std::vector<SerialHamiltonian<float>>&, std::int32_t,
                                                    std::int32_t, std::uint64_t);
template std::vector<FTLMSample<double>> ftlm_sample(const SerialHamiltonian<double>&,
                                                     const std::vector<SerialHamiltonian<double>>&, std::int32_t,
                                                     std::int32_t, std::uint64_t);

}  // namespace tarnvex
