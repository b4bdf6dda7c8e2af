#pragma once

// Python face of the records that Davidson, the correction vector and the real-time
// evolution return; every list property hands out a new list on each read.
#include <string>

#include <nanobind/stl/complex.h>
#include <nanobind/stl/vector.h>

#include "python/array_conversion.hpp"
#include "solvers/correction_vector.hpp"
#include "solvers/davidson.hpp"
#include "solvers/time_evolution.hpp"

namespace tarnvex::python {

template <class Real>
void bind_correction_vector_result(nb::module_& m, const std::string& suffix) {
    using Result = CorrectionVectorResult<Real>;
    nb::class_<Result>(m, ("CorrectionVectorResult" + suffix).c_str())
        .def(nb::init<>())
        .def_ro("spectral_function", &Result::spectral_function)
        .def_ro("iterations", &Result::iterations)
        .def_ro("converged", &Result::converged)
        .def_prop_ro(
            "correction_vector",
            [](const Result& result) {
                HostVector<Real> copy = result.correction_vector;
                return to_numpy_complex(copy);
            },
            nb::rv_policy::automatic);
}

template <class Real>
void bind_davidson_result(nb::module_& m, const std::string& suffix) {
    using Result = DavidsonResult<Real>;
    nb::class_<Result>(m, ("DavidsonResult" + suffix).c_str())
        .def_rw("eigenvalues", &Result::eigenvalues)
        .def_rw("eigenvectors", &Result::eigenvectors);
}

template <class Real>
void bind_real_time_result(nb::module_& m, const std::string& suffix) {
    using Result = RealTimeResult<Real>;
    nb::class_<Result>(m, ("RealTimeResult" + suffix).c_str())
        .def_rw("time_grid", &Result::time_grid)
        .def_rw("survival_probabilities", &Result::survival_probabilities)
        .def_rw("observable_expectations", &Result::observable_expectations);
}

}  // namespace tarnvex::python
