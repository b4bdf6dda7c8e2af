/*
 * bind_model_and_results registers everything of one precision in a fixed order. Model classes and
 * result records come first, then the spectral function. The Hamiltonian and solvers follow under
 * the space word "Serial", and the runtime functions come last. The result records are thus bound
 * before the solver functions that return them.
 */
#pragma once

// One registration template per precision set; every name it registers is
// composed from the set's suffix, and the Hamiltonian and solvers also carry
// the execution-space word.
#include <string>

#include "python/bind_dynamics_results.hpp"
#include "python/bind_dynamics_solvers.hpp"
#include "python/bind_ftlm_results.hpp"
#include "python/bind_ftlm_solvers.hpp"
#include "python/bind_hamiltonian.hpp"
#include "python/bind_lanczos.hpp"
#include "python/bind_model_classes.hpp"
#include "python/bind_module_functions.hpp"
#include "python/bindings.hpp"

namespace tarnvex::python {

template <class Real>
void bind_hamiltonian_and_solvers(nb::module_& m, const std::string& space, const std::string& suffix) {
    // The Hamiltonian class is registered before every solver that takes it as its argument.
    bind_hamiltonian<Real>(m, space, suffix);
    bind_lanczos_ground_state<Real>(m, space, suffix);
    bind_lanczos_two_pass<Real>(m, space, suffix);
    bind_davidson_lowest<Real>(m, space, suffix);
    bind_continued_fraction_coeffs<Real>(m, space, suffix);
    bind_ftlm_function<Real>(m, space, suffix);
    bind_ftlm_sweep_function<Real>(m, space, suffix);
    bind_ftlm_sample_function<Real>(m, space, suffix);
    bind_ftlm_evaluate_sweep_function<Real>(m, space, suffix);
    bind_ftlm_sweep_streamed_function<Real>(m, space, suffix);
    bind_time_evolve<Real>(m, space, suffix);
    bind_ftlm_dynamics_function<Real>(m, space, suffix);
    bind_correction_vector_spectral<Real>(m, space, suffix);
}

template <class Real>
void bind_model_and_results(nb::module_& m, const std::string& suffix) {
    bind_model_classes<Real>(m, suffix);
    // The four result records are bound here, ahead of bind_hamiltonian_and_solvers below, which
    // registers the functions returning them.
    bind_correction_vector_result<Real>(m, suffix);
    bind_davidson_result<Real>(m, suffix);
    bind_real_time_result<Real>(m, suffix);
    bind_ftlm_result_classes<Real>(m, suffix);
    bind_evaluate_spectral_function<Real>(m, suffix);
    // Only the serial space is registered, so every Hamiltonian and solver name carries "Serial".
    bind_hamiltonian_and_solvers<Real>(m, "Serial", suffix);
    // These three are registered once per suffix, so the same runtime functions exist under both
    // the _FP32 and _FP64 names.
    bind_initialize(m, suffix);
    bind_backend(m, suffix);
    bind_is_gpu_build(m, suffix);
}

}  // namespace tarnvex::python
