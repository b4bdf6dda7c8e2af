#pragma once

// Python face of Davidson, the continued fraction, the real-time evolution and the
// correction vector: a state argument is checked against H and copied once into the
// solver's own vector.
#include <stdexcept>
#include <string>
#include <vector>

#include <nanobind/stl/vector.h>

#include "python/bind_dynamics_results.hpp"
#include "python/bind_hamiltonian.hpp"
#include "python/unconverged_warning.hpp"
#include "solvers/continued_fraction.hpp"
#include "solvers/correction_vector.hpp"
#include "solvers/davidson.hpp"
#include "solvers/time_evolution.hpp"

namespace tarnvex::python {

template <class Real>
HostVector<Real> state_argument(const ComplexArrayArgument<Real>& state, const SerialHamiltonian<Real>& H,
                                const char* mismatch) {
    if (state.size() != H.dimension()) throw std::invalid_argument(mismatch);
    return state.copy();
}

template <class Real>
void bind_davidson_lowest(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    const std::string name = "davidson_lowest_" + space + suffix;
    m.def(
        name.c_str(),
        [name](const SerialHamiltonian<Real>& h, std::int32_t n_eig, std::int32_t max_subspace, Real tol) {
            auto result = davidson_lowest(h, n_eig, max_subspace, tol);
            warn_if_unconverged(name, result, tol);
            return result;
        },
        "H"_a, "n_eig"_a = 1, "max_subspace"_a = 20, "tol"_a = 1e-8);
}

template <class Real>
void bind_continued_fraction_coeffs(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("continued_fraction_coeffs_" + space + suffix).c_str(),
        [](const SerialHamiltonian<Real>& h, const ComplexArrayArgument<Real>& phi0, std::int32_t n_iter) {
            const auto state = state_argument(phi0, h, "phi0 vector size does not match Hamiltonian dimension");
            auto result = continued_fraction_coeffs(h, state, n_iter);
            return nb::make_tuple(to_numpy_real(result.alphas), to_numpy_real(result.betas), result.norm_phi0);
        },
        "H"_a, "phi0"_a, "n_iter"_a = 100);
}

template <class Real>
void bind_time_evolve(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    using H = SerialHamiltonian<Real>;
    const std::string name = "time_evolve_" + space + suffix;
    m.def(
        name.c_str(),
        [name](const H& h, const ComplexArrayArgument<Real>& psi0, const std::vector<Real>& time_grid,
               const std::vector<H>& observables, std::int32_t n_steps) {
            const auto state = state_argument(psi0, h, "psi0 vector size does not match Hamiltonian dimension");
            auto result = time_evolve(h, state, time_grid, observables, n_steps);
            warn_if_unconverged(name, result);
            return result;
        },
        "H"_a, "psi0"_a, "time_grid"_a, "observables"_a = std::vector<H>(), "n_steps"_a = 30);
}

template <class Real>
void bind_correction_vector_spectral(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("correction_vector_spectral_" + space + suffix).c_str(),
        [](const SerialHamiltonian<Real>& h, const ComplexArrayArgument<Real>& op_psi0, Real E0, Real omega, Real eta,
           std::int32_t max_iter, Real tol) {
            const auto state = state_argument(op_psi0, h, "op_psi0 vector size does not match Hamiltonian dimension");
            auto result = correction_vector_spectral(h, state, E0, omega, eta, max_iter, tol);
            return nb::make_tuple(to_numpy_complex(result.correction_vector), result.spectral_function,
                                  result.iterations, result.converged);
        },
        "H"_a, "op_psi0"_a, "E0"_a, "omega"_a, "eta"_a = static_cast<Real>(0.1), "max_iter"_a = 500,
        "tol"_a = static_cast<Real>(1e-8));
}

}  // namespace tarnvex::python
