/*
 * Registers, for one precision Real and a name suffix, the Python classes of the
 * correction-vector, Davidson and real-time records. Each class name is built from the suffix, so
 * each function is meant to run once per precision. The Davidson and real-time records expose
 * their vector fields read-write, and nanobind's STL casters convert them. The correction-vector
 * record is read-only and builds a numpy array from its stored vector inside a property.
 */
#pragma once

// Python face of the records that Davidson, the correction vector and the real-time
// evolution return; every list property hands out a new list on each read.
#include <string>

#include <nanobind/stl/complex.h>
#include <nanobind/stl/vector.h>

#include "python/array_conversion.hpp"
#include "python/docstrings.hpp"
#include "solvers/correction_vector.hpp"
#include "solvers/davidson.hpp"
#include "solvers/time_evolution.hpp"

namespace tarnvex::python {

template <class Real>
void bind_correction_vector_result(nb::module_& m, const std::string& suffix) {
    using Result = CorrectionVectorResult<Real>;
    nb::class_<Result>(m, ("CorrectionVectorResult" + suffix).c_str(),
                       ("The record of one correction-vector solve. correction_vector_spectral_Serial" + suffix +
                        " returns these fields as a tuple, so an object of this class comes only from its "
                        "constructor.")
                           .c_str())
        .def(nb::init<>(), "An empty record: no correction vector, spectral_function 0.0, iterations 0, "
                           "converged False.")
        .def_ro("spectral_function", &Result::spectral_function, "A(omega) = Re<op_psi0|x>/pi (float).")
        .def_ro("iterations", &Result::iterations, "The number of conjugate-gradient steps taken (int).")
        .def_ro("converged", &Result::converged,
                "Whether the residual fell below tol relative to eta |op_psi0| (bool).")
        .def_prop_ro(
            "correction_vector",
            [](const Result& result) {
                // result is const, so the stored vector is copied into a local that
                // to_numpy_complex can take; each read therefore converts a fresh copy.
                HostVector<Real> copy = result.correction_vector;
                return to_numpy_complex(copy);
            },
            nb::rv_policy::automatic,
            ("The correction vector x, " + complex_vector_text<Real>() + ", a new array on every read.").c_str());
}

// Both fields are plain std::vector members, so a read yields Python lists and an assignment
// replaces the whole field; eigenvectors comes out as a list of lists of complex, not as a numpy
// array.
template <class Real>
void bind_davidson_result(nb::module_& m, const std::string& suffix) {
    using Result = DavidsonResult<Real>;
    nb::class_<Result>(m, ("DavidsonResult" + suffix).c_str(),
                       returned_record_doc("The lowest states that davidson_lowest_Serial" + suffix + " returns")
                           .c_str())
        .def_rw("eigenvalues", &Result::eigenvalues,
                "The min(D, n_eig) lowest eigenvalues, ascending, in the units of the couplings (list of floats).")
        .def_rw("eigenvectors", &Result::eigenvectors,
                "eigenvectors[j] is the eigenvector of eigenvalues[j], a list of D complex numbers "
                "(np.array(result.eigenvectors[j]) makes an array), fixed up to a complex phase.");
}

// With no nb::init registered, Python cannot construct this record and only receives it from the
// time-evolution function; observable_expectations is indexed by observable first and by the time
// index k second.
template <class Real>
void bind_real_time_result(nb::module_& m, const std::string& suffix) {
    using Result = RealTimeResult<Real>;
    nb::class_<Result>(m, ("RealTimeResult" + suffix).c_str(),
                       returned_record_doc("The evolution psi(t) = exp(-iHt) psi0 (hbar = 1) that time_evolve_Serial" +
                                           suffix + " returns")
                           .c_str())
        .def_rw("time_grid", &Result::time_grid, time_grid_doc)
        .def_rw("survival_probabilities", &Result::survival_probabilities,
                "[k]: the complex amplitude <psi0|psi(t_k)> (not its square), psi0 normalised (list of complex).")
        .def_rw("observable_expectations", &Result::observable_expectations,
                "[observable][k]: <psi(t_k)|O|psi(t_k)> (lists of complex).");
}

}  // namespace tarnvex::python
