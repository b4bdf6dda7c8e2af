#pragma once

#include <cstdint>
#include <string>

#include "python/array_conversion.hpp"
#include "python/bind_hamiltonian.hpp"
#include "python/unconverged_warning.hpp"
#include "solvers/lanczos_engine.hpp"

namespace tarnvex::python {

template <class Real>
using LanczosSolver = LanczosResult<Real> (*)(const SerialHamiltonian<Real>&, const LanczosPolicy<Real>&);

// Python reaches the ground state only: random start from the default seed, a
// test at every step.
template <class Real, LanczosSolver<Real> solve>
void def_ground_state_solver(nb::module_& m, const std::string& name) {
    using namespace nb::literals;
    m.def(
        name.c_str(),
        [name](const SerialHamiltonian<Real>& H, std::int32_t maxiter, Real tol) {
            LanczosPolicy<Real> policy;
            policy.max_iter = maxiter;
            policy.tol = tol;
            auto result = solve(H, policy);
            warn_if_unconverged(name, result, tol, H.dimension());
            return nb::make_tuple(static_cast<double>(result.energy), to_numpy_complex(result.eigenvector));
        },
        "H"_a, "maxiter"_a = 200, "tol"_a = 1e-12);
}

template <class Real>
void bind_lanczos_ground_state(nb::module_& m, const std::string& space, const std::string& suffix) {
    def_ground_state_solver<Real, &lanczos_ground_state<Real>>(m, "lanczos_ground_state_" + space + suffix);
}

template <class Real>
void bind_lanczos_two_pass(nb::module_& m, const std::string& space, const std::string& suffix) {
    def_ground_state_solver<Real, &lanczos_two_pass<Real>>(m, "lanczos_two_pass_" + space + suffix);
}

}  // namespace tarnvex::python
