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

namespace tarnvex::python {

template <class Real>
using Observables = std::vector<SerialHamiltonian<Real>>;

template <class Real>
void bind_ftlm_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("ftlm_" + space + suffix).c_str(),
        [](const SerialHamiltonian<Real>& h, Real beta, std::int32_t n_random, std::int32_t n_steps) {
            return ftlm<Real>(h, beta, {}, n_random, n_steps, 42);
        },
        "H"_a, "beta"_a, "n_random"_a = 50, "n_steps"_a = 100);
}

template <class Real>
void bind_ftlm_sweep_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("ftlm_sweep_" + space + suffix).c_str(),
        [](const SerialHamiltonian<Real>& h, const std::vector<Real>& beta_grid, const Observables<Real>& observables,
           std::int32_t n_random, std::int32_t n_steps, std::uint64_t seed) {
            return ftlm_sweep<Real>(h, beta_grid, observables, n_random, n_steps, seed, 0);
        },
        "H"_a, "beta_grid"_a, "observables"_a = Observables<Real>(), "n_random"_a = 50, "n_steps"_a = 100,
        "seed"_a = 42);
}

template <class Real>
void bind_ftlm_sample_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("ftlm_sample_" + space + suffix).c_str(),
        [](const SerialHamiltonian<Real>& h, const Observables<Real>& observables, std::int32_t n_random,
           std::int32_t n_steps, std::uint64_t seed) {
            return FTLMSamplesHolder<Real>{ftlm_sample<Real>(h, observables, n_random, n_steps, seed)};
        },
        "H"_a, "observables"_a = Observables<Real>(), "n_random"_a = 50, "n_steps"_a = 100, "seed"_a = 42);
}

template <class Real>
void bind_ftlm_evaluate_sweep_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("ftlm_evaluate_sweep_" + space + suffix).c_str(),
        [](const FTLMSamplesHolder<Real>& samples, const std::vector<Real>& beta_grid) {
            return ftlm_evaluate_sweep<Real>(samples.samples, beta_grid, 0);
        },
        "samples"_a, "beta_grid"_a);
}

template <class Real>
void bind_ftlm_sweep_streamed_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(("ftlm_sweep_streamed_" + space + suffix).c_str(), &ftlm_sweep_streamed<Real>, "H"_a, "beta_grid"_a,
          "observables"_a = Observables<Real>(), "n_random"_a = 50, "n_steps"_a = 100, "seed"_a = 42);
}

template <class Real>
void bind_ftlm_dynamics_function(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(("ftlm_dynamics_" + space + suffix).c_str(), &ftlm_dynamics<Real>, "H"_a, "beta"_a, "A"_a, "B"_a,
          "time_grid"_a, "n_random"_a = 50, "n_steps"_a = 100, "seed"_a = 42);
}

}  // namespace tarnvex::python
