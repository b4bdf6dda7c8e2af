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

namespace tarnvex::python {

template <class Real>
void bind_ftlm_dynamics_result(nb::module_& m, const std::string& suffix) {
    using Result = FTLMDynamicsResult<Real>;
    nb::class_<Result>(m, ("FTLMDynamicsResult" + suffix).c_str())
        .def_rw("beta", &Result::beta)
        .def_rw("time_grid", &Result::time_grid)
        .def_rw("correlations", &Result::correlations)
        .def_rw("correlation_errors", &Result::correlation_errors);
}

template <class Real>
void bind_ftlm_result(nb::module_& m, const std::string& suffix) {
    using Result = FTLMResult<Real>;
    nb::class_<Result>(m, ("FTLMResult" + suffix).c_str())
        .def_rw("beta", &Result::beta)
        .def_rw("partition_function", &Result::partition_function)
        .def_rw("free_energy", &Result::free_energy)
        .def_rw("internal_energy", &Result::internal_energy)
        .def_rw("specific_heat", &Result::specific_heat)
        .def_rw("entropy", &Result::entropy)
        .def_rw("observable_expectations", &Result::observable_expectations)
        .def_rw("observable_errors", &Result::observable_errors)
        .def_rw("dimension", &Result::dimension)
        .def_rw("effective_samples", &Result::effective_samples);
}

template <class Real>
void bind_ftlm_sweep_result(nb::module_& m, const std::string& suffix) {
    using Result = FTLMSweepResult<Real>;
    nb::class_<Result>(m, ("FTLMSweepResult" + suffix).c_str())
        .def_rw("beta_grid", &Result::beta_grid)
        .def_rw("partition_functions", &Result::partition_functions)
        .def_rw("free_energies", &Result::free_energies)
        .def_rw("internal_energies", &Result::internal_energies)
        .def_rw("specific_heats", &Result::specific_heats)
        .def_rw("entropies", &Result::entropies)
        .def_rw("observable_expectations", &Result::observable_expectations)
        .def_rw("observable_errors", &Result::observable_errors)
        .def_rw("dimension", &Result::dimension)
        .def_rw("effective_samples", &Result::effective_samples);
}

template <class Real>
void bind_ftlm_samples(nb::module_& m, const std::string& suffix) {
    using Holder = FTLMSamplesHolder<Real>;
    nb::class_<Holder>(m, ("FTLMSamples" + suffix).c_str())
        .def("__len__", &Holder::num_samples)
        .def_prop_ro("num_samples", &Holder::num_samples);
}

template <class Real>
void bind_ftlm_result_classes(nb::module_& m, const std::string& suffix) {
    bind_ftlm_dynamics_result<Real>(m, suffix);
    bind_ftlm_result<Real>(m, suffix);
    bind_ftlm_sweep_result<Real>(m, suffix);
    bind_ftlm_samples<Real>(m, suffix);
}

}  // namespace tarnvex::python
