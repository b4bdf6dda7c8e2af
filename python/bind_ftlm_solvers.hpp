/*
 * Registers, for one precision Real, a space name and a suffix, the six finite-temperature solver
 * functions, each through its own function so the module can place them among the other solvers.
 * Their docstrings are assembled from shared pieces: the sampling text, the list of thermodynamic
 * quantities and the refusal sentences. Four functions go through lambdas that fix or wrap some
 * arguments. The streamed sweep and the dynamics bind the library functions directly, so their
 * Python parameters are the C++ signatures in order.
 */
#pragma once

// The finite-temperature solver functions, one registration each so that they can take
// their places among the other solvers.
#include <cstdint>
#include <string>
#include <vector>

#include <nanobind/stl/vector.h>

#include "ftlm/dynamics.hpp"
#include "ftlm/evaluate_sweep.hpp"
#include "ftlm/ftlm_sample.hpp"
#include "ftlm/streamed_sweep.hpp"
#include "python/bind_hamiltonian.hpp"
#include "python/bindings.hpp"
#include "python/docstrings.hpp"

namespace tarnvex::python {

// The observables as the solvers take them: Hamiltonians of the same precision, converted from a
// Python list through stl/vector.h.
template <class Real>
using Observables = std::vector<SerialHamiltonian<Real>>;

// What every finite-temperature function says of its samples.
constexpr const char* ftlm_samples_text =
    " Each of the n_random samples is a random start vector drawn from the seed, followed by n_steps Lanczos "
    "steps (at most D); the statistical error falls like 1/sqrt(n_random), and the same seed gives the same "
    "numbers.";

// ... and, where it takes one, of beta.
inline std::string ftlm_sampling_text() {
    // ftlm_sample has no beta, so it uses ftlm_samples_text alone instead of this sentence.
    return std::string(ftlm_samples_text) + " beta is in the inverse units of the couplings (k_B = 1).";
}

constexpr const char* thermodynamics_text =
    "the partition function Z, free energy F, internal energy U, specific heat C and entropy S";

// What every thermodynamic function refuses besides a NaN beta; the one without observables has
// no expectation to refuse.
constexpr const char* beyond_range_text =
    " and for a U, F, expectation or error beyond the range of the precision (a Z beyond it is inf)";
// Only the single-beta ftlm function uses this text, because it takes no observables; the grid
// functions use beyond_range_text.
constexpr const char* energies_beyond_range_text =
    " and for a U or F beyond the range of the precision (a Z beyond it is inf)";

template <class Real>
void bind_ftlm_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("ftlm_" + space + suffix).c_str(),
        [](const SerialHamiltonian<Real>& h, Real beta, std::int32_t n_random, std::int32_t n_steps) {
            // The seed is fixed at 42 and the observables are empty, so Python cannot choose
            // either here and equal calls give equal numbers; ftlm_sweep exposes both.
            return ftlm<Real>(h, beta, {}, n_random, n_steps, 42);
        },
        "H"_a, "beta"_a, "n_random"_a = 50, "n_steps"_a = 100,
        ("The finite-temperature Lanczos thermodynamics of H at one inverse temperature, seed 42 and no "
         "observables: returns an FTLMResult" + suffix + " with " + thermodynamics_text + " and the dimension." +
         ftlm_sampling_text() + " ValueError for a NaN beta" + energies_beyond_range_text +
         "; n_random <= 0 or n_steps <= 0 give a result whose Z, F, U, C, S and effective samples are all 0, "
         "with the dimension and beta kept.")
            .c_str());
}

// The sentence of the functions that return a sweep over beta_grid.
inline std::string ftlm_sweep_text(const std::string& suffix) {
    // The three functions that return an FTLMSweepResult share this text, so their descriptions of
    // it match.
    return "returns an FTLMSweepResult" + suffix + " whose lists follow beta_grid: " + thermodynamics_text +
           ", and the expectation of each observable with its standard error.";
}

// Used by the two sweeps that sample; ftlm_evaluate_sweep writes its own refusal sentence because
// it takes no n_random or n_steps.
inline std::string ftlm_grid_refusal_text() {
    return std::string(" ValueError for a NaN in beta_grid") + beyond_range_text +
           "; an empty grid, n_random <= 0 or n_steps <= 0 give an empty result.";
}

template <class Real>
void bind_ftlm_sweep_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("ftlm_sweep_" + space + suffix).c_str(),
        [](const SerialHamiltonian<Real>& h, const std::vector<Real>& beta_grid, const Observables<Real>& observables,
           std::int32_t n_random, std::int32_t n_steps, std::uint64_t seed) {
            // The trailing 0 is passed to ftlm_sweep as given and is not a Python parameter;
            // ftlm_evaluate_sweep passes 0 in the same place.
            return ftlm_sweep<Real>(h, beta_grid, observables, n_random, n_steps, seed, 0);
        },
        "H"_a, "beta_grid"_a, "observables"_a = Observables<Real>(), "n_random"_a = 50, "n_steps"_a = 100,
        "seed"_a = 42,
        ("The finite-temperature Lanczos thermodynamics of H over a grid of inverse temperatures, computed as "
         "ftlm_sweep_streamed_" + space + suffix + " does: " + ftlm_sweep_text(suffix) + ftlm_sampling_text() +
         ftlm_grid_refusal_text())
            .c_str());
}

template <class Real>
void bind_ftlm_sample_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("ftlm_sample_" + space + suffix).c_str(),
        [](const SerialHamiltonian<Real>& h, const Observables<Real>& observables, std::int32_t n_random,
           std::int32_t n_steps, std::uint64_t seed) {
            // The sample vector from ftlm_sample is wrapped in FTLMSamplesHolder, the class Python
            // sees as FTLMSamples followed by the suffix.
            return FTLMSamplesHolder<Real>{ftlm_sample<Real>(h, observables, n_random, n_steps, seed)};
        },
        "H"_a, "observables"_a = Observables<Real>(), "n_random"_a = 50, "n_steps"_a = 100, "seed"_a = 42,
        ("The finite-temperature Lanczos samples of H and the observables, stored: returns an FTLMSamples" + suffix +
         " to evaluate on any grid later with ftlm_evaluate_sweep_" + space + suffix + "." + ftlm_samples_text)
            .c_str());
}

template <class Real>
void bind_ftlm_evaluate_sweep_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("ftlm_evaluate_sweep_" + space + suffix).c_str(),
        [](const FTLMSamplesHolder<Real>& samples, const std::vector<Real>& beta_grid) {
            // Only the grid is new here; H, the observables, n_random, n_steps and the seed are
            // the ones given to ftlm_sample when the samples were made.
            return ftlm_evaluate_sweep<Real>(samples.samples, beta_grid, 0);
        },
        "samples"_a, "beta_grid"_a,
        ("The thermodynamics of stored samples over a grid of inverse temperatures (in the inverse units of the "
         "couplings): " + ftlm_sweep_text(suffix) + " The same numbers as ftlm_sweep_" + space + suffix +
         " with the same arguments. ValueError for a NaN in beta_grid" + beyond_range_text + ".")
            .c_str());
}

template <class Real>
void bind_ftlm_sweep_streamed_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    // Bound directly to the library function, so the names must follow the order of its
    // parameters: H, beta_grid, observables, n_random, n_steps, seed.
    m.def(("ftlm_sweep_streamed_" + space + suffix).c_str(), &ftlm_sweep_streamed<Real>, "H"_a, "beta_grid"_a,
          "observables"_a = Observables<Real>(), "n_random"_a = 50, "n_steps"_a = 100, "seed"_a = 42,
          ("The finite-temperature Lanczos thermodynamics of H over a grid of inverse temperatures, holding the "
           "Krylov vectors of one sample at a time so that its memory does not grow with n_random: " +
           ftlm_sweep_text(suffix) + ftlm_sampling_text() + ftlm_grid_refusal_text())
              .c_str());
}

template <class Real>
void bind_ftlm_dynamics_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    // Also bound directly: the eight names map in order onto the parameters of ftlm_dynamics.
    m.def(("ftlm_dynamics_" + space + suffix).c_str(), &ftlm_dynamics<Real>, "H"_a, "beta"_a, "A"_a, "B"_a,
          "time_grid"_a, "n_random"_a = 50, "n_steps"_a = 100, "seed"_a = 42,
          ("The thermal correlation function C(t) = Tr(exp(-beta H) exp(iHt) A exp(-iHt) B) / Tr(exp(-beta H)) "
           "over time_grid (hbar = 1, times in the inverse units of the couplings) by the finite-temperature "
           "Lanczos method: returns an FTLMDynamicsResult" + suffix +
           " with C(t_k) and its standard errors. A and B must have the dimension of H and are applied as their "
           "stored matrices, in any units: A s_A and B s_B give conj(s_A s_B) times C, since each operator is "
           "stored as the adjoint of its sum (for real factors s_A s_B times C; s_A = 1j gives -i C), and "
           "|s_A s_B| times its errors; a sample counts as B phi = 0 only when B phi is small against B itself." +
           ftlm_sampling_text() +
           " ValueError for a NaN beta, for a C or an error of C beyond the range of the precision (found once "
           "the samples are taken), and for " + phase_refusal_clause + ".")
              .c_str());
}

}  // namespace tarnvex::python
