#pragma once

// One registration template per precision set; every name it registers is
// composed from the set's suffix, and the Hamiltonian and solvers also carry
// the execution-space word.
#include <string>

#include "python/bind_ftlm_results.hpp"
#include "python/bind_ftlm_solvers.hpp"
#include "python/bind_hamiltonian.hpp"
#include "python/bind_model_classes.hpp"
#include "python/bindings.hpp"

namespace tarnvex::python {

template <class Real>
void bind_hamiltonian_and_solvers(nb::module_& m, const std::string& space, const std::string& suffix) {
    bind_hamiltonian<Real>(m, space, suffix);
    bind_ftlm_function<Real>(m, space, suffix);
    bind_ftlm_sweep_function<Real>(m, space, suffix);
    bind_ftlm_sample_function<Real>(m, space, suffix);
    bind_ftlm_evaluate_sweep_function<Real>(m, space, suffix);
    bind_ftlm_sweep_streamed_function<Real>(m, space, suffix);
    bind_ftlm_dynamics_function<Real>(m, space, suffix);
}

template <class Real>
void bind_model_and_results(nb::module_& m, const std::string& suffix) {
    bind_model_classes<Real>(m, suffix);
    bind_ftlm_result_classes<Real>(m, suffix);
    bind_hamiltonian_and_solvers<Real>(m, "Serial", suffix);
}

}  // namespace tarnvex::python
