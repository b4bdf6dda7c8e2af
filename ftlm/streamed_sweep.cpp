/*
 * Computes thermodynamics and observable expectations over a beta grid in two passes over one
 * seeded stream of random start vectors. The first pass runs a Lanczos recursion from each vector
 * and keeps only its coefficients and Ritz data. The reference energies come from all samples'
 * Ritz values. The second pass restarts the stream and redraws each vector. It then rebuilds that
 * sample's Krylov basis in one shared buffer to project the observables, and adds the sample to
 * every grid point's sums. ftlm_sweep chooses between this path and the stored-sample path, and
 * ftlm runs it on a one-point grid.
 */
#include "ftlm/streamed_sweep.hpp"

#include <cmath>
#include <optional>

#include "ftlm/beta_arguments.hpp"
#include "ftlm/evaluate_sweep.hpp"
#include "ftlm/ftlm_sample.hpp"
#include "ftlm/gaussian_random_vector.hpp"
#include "hamiltonian/interruption.hpp"
#include "hamiltonian/operator_dimensions.hpp"
#include "ftlm/plain_lanczos.hpp"
#include "ftlm/projected_matrix.hpp"
#include "ftlm/thermal_sums.hpp"

namespace tarnvex {

namespace {

// What the first pass keeps of one sample: enough to weigh it at any beta and to rebuild
// its basis.
template <class Real>
struct FTLMStreamSample {
    int energy_exponent = 0;
    // Ritz values, first components and Ritz vectors are what GridPointSums::add reads; the
    // coefficients let the second pass replay the recursion without storing the basis.
    std::vector<Real> ritz_values;
    std::vector<Real> first_components;
    std::vector<std::vector<Real>> ritz_vectors;
    LanczosCoefficients<Real> coefficients;
};

// Samples are drawn in record order from `starts`; the second pass depends on redrawing them in
// this same order after a restart.
template <class Real>
std::vector<FTLMStreamSample<Real>> first_pass(const SerialHamiltonian<Real>& h, StartVectors<Real>& starts,
                                               std::int32_t n_random, std::uint64_t max_steps) {
    std::vector<FTLMStreamSample<Real>> records(n_random);
    // One set of recursion vectors serves every sample in turn, so memory stays at three vectors
    // however many samples there are.
    LanczosVectors<Real> v(h.dimension(), "v_prev", "v_curr", "w");
    for (FTLMStreamSample<Real>& record : records) {
        starts.draw(v.current, v.previous);
        // No basis is kept here (nullptr); only the coefficients survive the run.
        record.coefficients = plain_lanczos<Real>(h, v, max_steps, nullptr);
        const LanczosCoefficients<Real>& c = record.coefficients;
        store_ritz_data(record, tridiagonal_eigen(c.alphas, c.betas, c.steps()), h.unit_exponent());
    }
    return records;
}

// From the start vector in v.current, as the sample's first-pass run left it; `basis` is
// the room that every sample's rebuilt basis takes in turn.
template <class Real>
std::vector<ObservableMatrix<Real>> rebuilt_observable_matrices(
    const SerialHamiltonian<Real>& h, const std::vector<SerialHamiltonian<Real>>& observables,
    LanczosVectors<Real>& v, KrylovBasis<Real>& basis, const FTLMStreamSample<Real>& record) {
    // The buffer still holds the previous sample's vectors, so it is emptied before this sample's
    // basis is written into it.
    basis.clear();
    std::optional<HermitianProjection<Real>> energy;
    // The Hamiltonian's projection is gathered during the rebuild only when H itself is among the
    // observables; otherwise nothing extra is computed.
    if (observes_the_hamiltonian(h, observables)) energy.emplace(basis, h.dimension());
    rebuild_krylov_basis(h, v, record.coefficients, basis, energy ? &*energy : nullptr);
    return observable_matrices(h, observables, basis, energy ? &*energy : nullptr);
}

}  // namespace

// The recursions run on H at unit scale, where their breakdown test is relative to H; the
// first pass keeps the Ritz values at that scale, and the second rebuilds each basis there
// from the coefficients of the first.
template <class Real>
FTLMSweepResult<Real> ftlm_sweep_streamed(const SerialHamiltonian<Real>& hamiltonian,
                                          const std::vector<Real>& beta_grid,
                                          const std::vector<SerialHamiltonian<Real>>& observables,
                                          std::int32_t n_random, std::int32_t n_steps, std::uint64_t seed) {
    // Both checks come before the empty-input return below, so a NaN beta or a mismatched
    // observable raises even when there is no work to do.
    require_beta_grid_of_numbers(beta_grid);
    require_dimensions_of_h(hamiltonian, observables);
    const SerialHamiltonian<Real> h = hamiltonian.at_unit_scale();
    const std::uint64_t n = h.dimension();
    if (n == 0 || n_random <= 0 || n_steps <= 0 || beta_grid.empty()) return {};
    StartVectors<Real> starts(seed);
    const std::vector<FTLMStreamSample<Real>> records =
        first_pass(h, starts, n_random, lanczos_step_limit(n_steps, n));
    ReferenceEnergies<Real> references;
    references.exponent = h.unit_exponent();
    for (const FTLMStreamSample<Real>& record : records) references.include(record.ritz_values);
    // Without a finite lowest Ritz value there is no level to weigh against, and the result stays
    // empty.
    if (!std::isfinite(references.lowest)) return {};

    // Each grid point keeps its own per-sample slots, which the error of each observable's ratio
    // needs in finish.
    std::vector<GridPointSums<Real>> sums(beta_grid.size(), GridPointSums<Real>(records.size(), observables.size()));
    // Without observables the second pass needs no vectors, only the first pass's Ritz data.
    starts.restart();
    std::optional<LanczosVectors<Real>> v;
    std::optional<KrylovBasis<Real>> basis;
    if (!observables.empty()) {
        v.emplace(n, "v_prev", "v_curr", "w");
        basis.emplace("basis_v", n, lanczos_step_limit(n_steps, n));
    }
    InterruptionPacer pacer;  // the grid's part makes no product
    for (std::size_t r = 0; r < records.size(); ++r) {
        std::vector<ObservableMatrix<Real>> matrices;
        if (v) {
            starts.draw(v->current, v->previous);
            matrices = rebuilt_observable_matrices(h, observables, *v, *basis, records[r]);
        }
        // The cost is fixed per sample and charged once per grid point. For example, 10 Ritz
        // values and 2 observables give 10 + 1 + 100 * 3 = 311.
        const std::uint64_t work = GridPointSums<Real>::work_of_adding(records[r], matrices.size());
        for (std::size_t k = 0; k < beta_grid.size(); ++k) {
            pacer.advance(work);
            sums[k].add(r, records[r], matrices, references.for_beta(beta_grid[k]), beta_grid[k]);
        }
    }

    // Starting from zeros, a grid point whose partition sums are not positive keeps its zero
    // entries.
    FTLMSweepResult<Real> result = zeroed_sweep_result(n, beta_grid, observables.size());
    for (std::size_t k = 0; k < beta_grid.size(); ++k) sums[k].finish(result, k, references.for_beta(beta_grid[k]));
    return result;
}

template <class Real>
FTLMSweepResult<Real> ftlm_sweep(const SerialHamiltonian<Real>& h, const std::vector<Real>& beta_grid,
                                 const std::vector<SerialHamiltonian<Real>>& observables, std::int32_t n_random,
                                 std::int32_t n_steps, std::uint64_t seed, std::int32_t use_samples) {
    require_beta_grid_of_numbers(beta_grid);
    if (use_samples == 0) return ftlm_sweep_streamed(h, beta_grid, observables, n_random, n_steps, seed);
    // The stored path keeps every sample's basis at once, but it gives the same numbers as the
    // streamed path.
    return ftlm_evaluate_sweep(ftlm_sample(h, observables, n_random, n_steps, seed), beta_grid, h.dimension());
}

template <class Real>
FTLMResult<Real> ftlm(const SerialHamiltonian<Real>& h, Real beta,
                      const std::vector<SerialHamiltonian<Real>>& observables, std::int32_t n_random,
                      std::int32_t n_steps, std::uint64_t seed) {
    require_beta_is_a_number(beta);
    // A one-point grid; an empty sweep means the streamed run returned early.
    const FTLMSweepResult<Real> sweep = ftlm_sweep_streamed(h, {beta}, observables, n_random, n_steps, seed);
    FTLMResult<Real> result;
    result.dimension = h.dimension();
    result.beta = beta;
    if (sweep.partition_functions.empty()) return result;
    result.partition_function = sweep.partition_functions[0];
    result.free_energy = sweep.free_energies[0];
    result.internal_energy = sweep.internal_energies[0];
    result.specific_heat = sweep.specific_heats[0];
    result.entropy = sweep.entropies[0];
    result.effective_samples = sweep.effective_samples[0];
    // The sweep indexes observables as [observable][beta], so index 0 picks this single beta.
    for (std::size_t o = 0; o < sweep.observable_expectations.size(); ++o) {
        result.observable_expectations.push_back(sweep.observable_expectations[o][0]);
        result.observable_errors.push_back(sweep.observable_errors[o][0]);
    }
    return result;
}

// The templates are defined in this source file, so every precision that callers use must be
// instantiated here.
#define TARNVEX_INSTANTIATE_SWEEPS(Real)                                                                           \
    template FTLMSweepResult<Real> ftlm_sweep_streamed(const SerialHamiltonian<Real>&, const std::vector<Real>&,   \
                                                       const std::vector<SerialHamiltonian<Real>>&, std::int32_t,  \
                                                       std::int32_t, std::uint64_t);                               \
    template FTLMSweepResult<Real> ftlm_sweep(const SerialHamiltonian<Real>&, const std::vector<Real>&,            \
                                              const std::vector<SerialHamiltonian<Real>>&, std::int32_t,           \
                                              std::int32_t, std::uint64_t, std::int32_t);                          \
    template FTLMResult<Real> ftlm(const SerialHamiltonian<Real>&, Real, const std::vector<SerialHamiltonian<Real>>&, \
                                   std::int32_t, std::int32_t, std::uint64_t);
TARNVEX_INSTANTIATE_SWEEPS(float)
TARNVEX_INSTANTIATE_SWEEPS(double)

}  // namespace tarnvex
