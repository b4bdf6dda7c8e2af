/*
 * Evaluates stored samples on a beta grid. All samples' Ritz values are gathered into one set of
 * reference energies; the result is sized and zeroed; then each grid point gets fresh sums, to
 * which every sample with Ritz values adds its terms against that point's reference level, and the
 * sums write the point's entries.
 */
#include "ftlm/evaluate_sweep.hpp"

#include <algorithm>
#include <cmath>

#include "ftlm/beta_arguments.hpp"
#include "ftlm/thermal_sums.hpp"
#include "hamiltonian/interruption.hpp"

namespace tarnvex {

namespace {

// A record with dimension 0 carries none. The fallback of 1 keeps the result's dimension nonzero
// when no record has one.
template <class Real>
std::uint64_t dimension_of(const std::vector<FTLMSample<Real>>& samples) {
    for (const FTLMSample<Real>& sample : samples)
        if (sample.dimension != 0) return sample.dimension;
    return 1;
}

// Samples from one ftlm_sample call share h's unit exponent, so the first sample with Ritz values
// sets it for all.
template <class Real>
int energy_exponent_of(const std::vector<FTLMSample<Real>>& samples) {
    for (const FTLMSample<Real>& sample : samples)
        if (!sample.ritz_values.empty()) return sample.energy_exponent;
    return 0;
}

// The result is sized for the sample with the most matrices; each sample adds only as many as it
// holds.
template <class Real>
std::size_t observable_count(const std::vector<FTLMSample<Real>>& samples) {
    std::size_t count = 0;
    for (const FTLMSample<Real>& sample : samples) count = std::max(count, sample.observable_matrices.size());
    return count;
}

}  // namespace

template <class Real>
FTLMSweepResult<Real> ftlm_evaluate_sweep(const std::vector<FTLMSample<Real>>& samples,
                                          const std::vector<Real>& beta_grid, std::uint64_t dimension) {
    // Runs before the empty checks, so a NaN in the grid raises even when there are no samples.
    require_beta_grid_of_numbers(beta_grid);
    if (samples.empty() || beta_grid.empty()) return {};
    ReferenceEnergies<Real> references;
    references.exponent = energy_exponent_of(samples);
    for (const FTLMSample<Real>& sample : samples) references.include(sample.ritz_values);
    // No finite Ritz value in any sample leaves lowest non-finite and gives the empty result.
    if (!std::isfinite(references.lowest)) return {};
    const std::size_t observables = observable_count(samples);
    FTLMSweepResult<Real> result =
        zeroed_sweep_result(dimension != 0 ? dimension : dimension_of(samples), beta_grid, observables);
    InterruptionPacer pacer;  // long grids make no product
    for (std::size_t k = 0; k < beta_grid.size(); ++k) {
        // One shift from the energies of all samples serves every sample at this beta.
        const ReferenceLevel<Real> reference = references.for_beta(beta_grid[k]);
        GridPointSums<Real> sums(samples.size(), observables);
        for (std::size_t r = 0; r < samples.size(); ++r) {
            if (samples[r].ritz_values.empty()) continue;
            // The pacer is charged before the work, sized by this sample's own matrix count.
            pacer.advance(GridPointSums<Real>::work_of_adding(samples[r], samples[r].observable_matrices.size()));
            sums.add(r, samples[r], samples[r].observable_matrices, reference, beta_grid[k]);
        }
        // Writes grid point k from these sums.
        sums.finish(result, k, reference);
    }
    return result;
}

template FTLMSweepResult<float> ftlm_evaluate_sweep(const std::vector<FTLMSample<float>>&, const std::vector<float>&,
                                                    std::uint64_t);
template FTLMSweepResult<double> ftlm_evaluate_sweep(const std::vector<FTLMSample<double>>&,
                                                     const std::vector<double>&, std::uint64_t);

}  // namespace tarnvex
