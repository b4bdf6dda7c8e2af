/*
 * Registers, for one precision Real and a suffix, the four finite-temperature classes: the
 * dynamics record, the one-beta record, the grid record and the sample holder. The one-beta and
 * grid records describe the same quantities, so their field texts are built once from the
 * thermodynamics strings. at_beta wraps each of those strings for a single float and per_beta for
 * a list indexed by beta. bind_ftlm_result_classes registers all four in one call.
 */
#pragma once

// Python classes of the finite-temperature records. Their objects come only from the
// solver functions, so none has a constructor; every list property reads as a new list.
#include <string>

#include <nanobind/stl/complex.h>
#include <nanobind/stl/vector.h>

#include "ftlm/dynamics.hpp"
#include "ftlm/sample_records.hpp"
#include "ftlm/streamed_sweep.hpp"
#include "ftlm/sweep_result.hpp"
#include "python/bindings.hpp"
#include "python/docstrings.hpp"

namespace tarnvex::python {

// beta_doc serves the beta field of the dynamics and one-beta records, and dimension_doc the
// dimension field of both thermodynamics records.
constexpr const char* beta_doc = "The inverse temperature given, in the inverse units of the couplings (float).";
constexpr const char* dimension_doc = "D, the dimension of H (int).";

template <class Real>
void bind_ftlm_dynamics_result(nb::module_& m, const std::string& suffix) {
    using Result = FTLMDynamicsResult<Real>;
    nb::class_<Result>(m, ("FTLMDynamicsResult" + suffix).c_str(),
                       returned_record_doc("The thermal correlation function that ftlm_dynamics_Serial" + suffix +
                                           " returns")
                           .c_str())
        .def_rw("beta", &Result::beta, beta_doc)
        .def_rw("time_grid", &Result::time_grid, time_grid_doc)
        .def_rw("correlations", &Result::correlations,
                "[k]: C(t_k) = Tr(exp(-beta H) exp(iH t_k) A exp(-iH t_k) B) / Tr(exp(-beta H)) (list of complex).")
        .def_rw("correlation_errors", &Result::correlation_errors,
                "[k]: the standard error of correlations[k] over the samples (list of floats).");
}

// What the fields of the one-beta record and of the grid record hold, said once for both:
// the first reads each as a float at its beta, the second as a list over the grid.
namespace thermodynamics {
constexpr const char* partition_function = "Z, inf where Z exceeds the range of the precision";
// At beta = 0 the formula would divide by zero, which is why the text gives 0 for beta <= 0.
constexpr const char* free_energy = "F = -ln Z / beta, in the units of the couplings; 0 for beta <= 0";
constexpr const char* internal_energy = "U = <H>, in the units of the couplings";
constexpr const char* specific_heat = "C = beta^2 (<H^2> - <H>^2)";
constexpr const char* observable_error = "the standard error of <O> over the samples";
// With two samples of Z_1 = 3 and Z_2 = 1 this gives (3 + 1)^2 / (9 + 1) = 1.6, so one dominant
// sample pulls the count toward 1.
constexpr const char* effective_samples = "(sum_r Z_r)^2 / sum_r Z_r^2, how many samples really count at that beta";
}  // namespace thermodynamics

// at_beta(internal_energy) gives "U = <H>, in the units of the couplings (float)."
inline std::string at_beta(const char* meaning) { return std::string(meaning) + " (float)."; }

// per_beta(internal_energy) gives "[beta]: U = <H>, in the units of the couplings."
inline std::string per_beta(const char* meaning) { return std::string("[beta]: ") + meaning + "."; }

// Each scalar field of the one-beta record takes its text from at_beta, while the two observable
// lists are indexed by observable alone.
template <class Real>
void bind_ftlm_result(nb::module_& m, const std::string& suffix) {
    using namespace thermodynamics;
    using Result = FTLMResult<Real>;
    nb::class_<Result>(m, ("FTLMResult" + suffix).c_str(),
                       returned_record_doc("The thermodynamics at one inverse temperature (k_B = 1) that ftlm_Serial" +
                                           suffix + " returns")
                           .c_str())
        .def_rw("beta", &Result::beta, beta_doc)
        .def_rw("partition_function", &Result::partition_function, at_beta(partition_function).c_str())
        .def_rw("free_energy", &Result::free_energy, at_beta(free_energy).c_str())
        .def_rw("internal_energy", &Result::internal_energy, at_beta(internal_energy).c_str())
        .def_rw("specific_heat", &Result::specific_heat, at_beta(specific_heat).c_str())
        .def_rw("entropy", &Result::entropy,
                ("The entropy S (float), as FTLMSweepResult" + suffix + ".entropies gives it for the grid [beta].")
                    .c_str())
        .def_rw("observable_expectations", &Result::observable_expectations, "[observable]: <O> (list of complex).")
        .def_rw("observable_errors", &Result::observable_errors,
                ("[observable]: " + std::string(observable_error) + " (list of floats).").c_str())
        .def_rw("dimension", &Result::dimension, dimension_doc)
        .def_rw("effective_samples", &Result::effective_samples, at_beta(effective_samples).c_str());
}

// Each list holds one entry per element of beta_grid, in the same order, and the observable lists
// are indexed by observable first, beta second; at beta = 0, S = max(0, ln Z), so for D = 4 the
// text's ln D is about 1.386.
template <class Real>
void bind_ftlm_sweep_result(nb::module_& m, const std::string& suffix) {
    using namespace thermodynamics;
    using Result = FTLMSweepResult<Real>;
    nb::class_<Result>(m, ("FTLMSweepResult" + suffix).c_str(),
                       returned_record_doc("The thermodynamics over a grid of inverse temperatures (k_B = 1), its "
                                           "lists in the order of beta_grid, that ftlm_sweep_Serial" + suffix +
                                           ", ftlm_sweep_streamed_Serial" + suffix + " and ftlm_evaluate_sweep_Serial" +
                                           suffix + " return")
                           .c_str())
        .def_rw("beta_grid", &Result::beta_grid,
                "The inverse temperatures given, in the inverse units of the couplings (list of floats).")
        .def_rw("partition_functions", &Result::partition_functions, per_beta(partition_function).c_str())
        .def_rw("free_energies", &Result::free_energies, per_beta(free_energy).c_str())
        .def_rw("internal_energies", &Result::internal_energies, per_beta(internal_energy).c_str())
        .def_rw("specific_heats", &Result::specific_heats, per_beta(specific_heat).c_str())
        .def_rw("entropies", &Result::entropies,
                "[beta]: the entropy S = max(0, ln Z + beta U) of each point on its own, whatever the rest of "
                "the grid (for beta > 0 it is beta (U - F); ln D at beta = 0; list of floats). Each run keeps its "
                "S at or above 0, so at low temperature, where runs scatter around a small S, the mean of the S "
                "of many runs lies above the exact S; ln Z + beta U taken from the same runs' mean Z and U has "
                "no such bias.")
        .def_rw("observable_expectations", &Result::observable_expectations,
                "[observable][beta]: <O> (lists of complex).")
        .def_rw("observable_errors", &Result::observable_errors,
                ("[observable][beta]: " + std::string(observable_error) + " (lists of floats).").c_str())
        .def_rw("dimension", &Result::dimension, dimension_doc)
        .def_rw("effective_samples", &Result::effective_samples, per_beta(effective_samples).c_str());
}

// len(samples) and samples.num_samples call the same method, so the two agree.
template <class Real>
void bind_ftlm_samples(nb::module_& m, const std::string& suffix) {
    using Holder = FTLMSamplesHolder<Real>;
    nb::class_<Holder>(m, ("FTLMSamples" + suffix).c_str(),
                       ("The stored finite-temperature samples that ftlm_sample_Serial" + suffix +
                        " returns, to evaluate on any grid with ftlm_evaluate_sweep_Serial" + suffix +
                        "; it has no constructor.")
                           .c_str())
        .def("__len__", &Holder::num_samples, "The number of samples.")
        .def_prop_ro("num_samples", &Holder::num_samples, "The number of samples (int).");
}

// The four classes may be registered in any order, since none derives from another; each must be
// registered before a solver function returning it is called.
template <class Real>
void bind_ftlm_result_classes(nb::module_& m, const std::string& suffix) {
    bind_ftlm_dynamics_result<Real>(m, suffix);
    bind_ftlm_result<Real>(m, suffix);
    bind_ftlm_sweep_result<Real>(m, suffix);
    bind_ftlm_samples<Real>(m, suffix);
}

}  // namespace tarnvex::python
