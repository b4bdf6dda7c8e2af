/*
 * Exposes the two Lanczos ground-state solvers of one precision as Python functions through one
 * shared wrapper, def_ground_state_solver, which takes the solver as a template argument. For each
 * call the wrapper builds a LanczosPolicy from maxiter and tol and warns before the run if tol
 * cannot be resolved. After the run it warns if the run did not converge, then returns the energy
 * as a Python float and the eigenvector as a numpy array. The two registrations differ only in the
 * solver they pass and the memory sentence spliced into the shared docstring.
 */
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include <nanobind/stl/tuple.h>

#include "python/array_conversion.hpp"
#include "python/bind_hamiltonian.hpp"
#include "python/docstrings.hpp"
#include "python/tolerance_warning.hpp"
#include "python/unconverged_warning.hpp"
#include "solvers/lanczos_engine.hpp"

namespace tarnvex::python {

// Both lanczos_ground_state and lanczos_two_pass fit this pointer type, so either can be passed as
// the template argument of the wrapper.
template <class Real>
using LanczosSolver = LanczosResult<Real> (*)(const SerialHamiltonian<Real>&, const LanczosPolicy<Real>&);

// The ground state in Python's hands: the energy as a float, the vector as an array.
template <class Real>
using GroundState = std::tuple<double, NumpyArray<std::complex<Real>>>;

// What both ground-state functions say; `memory` tells them apart.
template <class Real>
std::string ground_state_doc(const std::string& memory) {
    // memory is spliced between sentences and followed by ". ", so each caller passes a sentence
    // without its final period.
    return "The ground state of H by Lanczos: returns (energy, vector), the lowest eigenvalue as a float in the "
           "units of the couplings and its normalised eigenvector as " + complex_vector_text<Real>() + ". " +
           memory + ". maxiter is the most Lanczos steps (never more than D); the run stops once two consecutive "
           "energies of the tridiagonal matrix agree to tol. " + unresolvable_tol_doc() + " The start vector is "
           "random but drawn from a fixed seed, so a call repeats exactly. An empty H gives (0.0, empty array). "
           "Issues a RuntimeWarning when maxiter ends the run first; ValueError for a negative maxiter and for an "
           "energy beyond the range of the precision.";
}

// Serves both as the Python default of tol and as the reference value handed to the tolerance
// check.
constexpr double lanczos_default_tol = 1e-12;

// Python reaches the ground state only: random start from the default seed, a
// test at every step.
template <class Real, LanczosSolver<Real> solve>
void def_ground_state_solver(nb::module_& m, const std::string& name, const std::string& memory) {
    using namespace nb::literals;
    // name is captured by value so both warnings can name the exact function the user called, such
    // as lanczos_two_pass_Serial_FP32.
    m.def(
        name.c_str(),
        [name](const SerialHamiltonian<Real>& H, std::int32_t maxiter, Real tol) {
            // Only max_iter and tol are set here; every other policy field keeps its default.
            LanczosPolicy<Real> policy;
            policy.max_iter = maxiter;
            policy.tol = tol;
            // This check runs before the solve, so its warning is issued even when the solve then
            // raises.
            warn_if_tol_cannot_resolve(name, H, tol, lanczos_default_tol);
            auto result = solve(H, policy);
            // This check needs the result, so it must follow the solve; it also gets tol and the
            // dimension D.
            warn_if_unconverged(name, result, tol, H.dimension());
            // The energy is widened to double whatever Real is, so the _FP32 set also returns a
            // Python float.
            return GroundState<Real>(static_cast<double>(result.energy), to_numpy_complex(result.eigenvector));
        },
        "H"_a, "maxiter"_a = 200, "tol"_a = lanczos_default_tol, ground_state_doc<Real>(memory).c_str());
}

template <class Real>
void bind_lanczos_ground_state(nb::module_& m, const std::string& space, const std::string& suffix) {
    // Registered as, for example, lanczos_ground_state_Serial_FP32.
    def_ground_state_solver<Real, &lanczos_ground_state<Real>>(
        m, "lanczos_ground_state_" + space + suffix, "It keeps every Lanczos vector (up to maxiter vectors of memory)");
}

template <class Real>
void bind_lanczos_two_pass(nb::module_& m, const std::string& space, const std::string& suffix) {
    // The memory sentence names the full-memory solver of the same space and suffix, so this
    // docstring points at that function's registered name.
    def_ground_state_solver<Real, &lanczos_two_pass<Real>>(
        m, "lanczos_two_pass_" + space + suffix,
        "It gives the result of lanczos_ground_state_" + space + suffix +
            " bit for bit with a few vectors of memory, at the price of a second run of products");
}

}  // namespace tarnvex::python
