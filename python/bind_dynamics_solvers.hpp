/*
 * Registers, for one precision Real, a space name and a suffix, the four solver functions that
 * take a Hamiltonian; each wrapper checks its arguments, calls the solver and returns or converts
 * its result. state_argument is the shared gate for start vectors: it runs before any solver work,
 * so a bad vector fails at once with a ValueError that names the argument. Davidson and the
 * real-time evolution hand back their result records, while the continued fraction and the
 * correction vector are unpacked into tuples of numpy arrays and scalars. Davidson and the
 * evolution can also issue RuntimeWarnings after the solve.
 */
#pragma once

// Python face of Davidson, the continued fraction, the real-time evolution and the
// correction vector: a state argument is checked against H and copied once into the
// solver's own vector.
#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <nanobind/stl/tuple.h>
#include <nanobind/stl/vector.h>

#include "python/bind_dynamics_results.hpp"
#include "python/bind_hamiltonian.hpp"
#include "python/docstrings.hpp"
#include "python/number_arguments.hpp"
#include "python/tolerance_warning.hpp"
#include "python/unconverged_warning.hpp"
#include "solvers/continued_fraction.hpp"
#include "solvers/correction_vector.hpp"
#include "solvers/davidson.hpp"
#include "solvers/time_evolution.hpp"

namespace tarnvex::python {

// A NaN or an infinity in a start state spreads to every number the solver makes, and the
// answer would blame another argument or none; the state is refused by its name instead.
template <class Real>
HostVector<Real> state_argument(const ComplexArrayArgument<Real>& state, const SerialHamiltonian<Real>& H,
                                const std::string& name) {
    // The size check comes first, so a state of the wrong length is refused before it is copied;
    // for an H of dimension 4 a phi0 of 3 entries gives "phi0 vector size does not match
    // Hamiltonian dimension", which Python sees as ValueError.
    if (state.size() != H.dimension())
        throw std::invalid_argument(name + " vector size does not match Hamiltonian dimension");
    HostVector<Real> copy = state.copy();
    // Scans the copy and reports the first bad entry, in either the real or the imaginary part:
    // with psi0 = [1, nan, 0, 0] the message is "psi0[1] is not a finite number".
    for (std::size_t k = 0; k < copy.size(); ++k)
        if (!std::isfinite(copy[k].real()) || !std::isfinite(copy[k].imag()))
            throw std::invalid_argument(name + "[" + std::to_string(k) + "] is not a finite number");
    // The wrappers below pass only this checked copy on to the solvers.
    return copy;
}

// One constant is both the default of tol and the default handed to warn_if_tol_cannot_resolve, so
// the two cannot drift apart.
constexpr double davidson_default_tol = 1e-8;

template <class Real>
void bind_davidson_lowest(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    // The full Python name, "davidson_lowest_Serial" followed by the suffix when space is
    // "Serial", is captured by value so that the warnings name the function the user called.
    const std::string name = "davidson_lowest_" + space + suffix;
    m.def(
        name.c_str(),
        [name](const SerialHamiltonian<Real>& h, std::int32_t n_eig, std::int32_t max_subspace, Real tol) {
            // The tol warning is issued before the solve and the convergence warning after it,
            // from the finished result together with tol and h.
            warn_if_tol_cannot_resolve(name, h, tol, davidson_default_tol);
            auto result = davidson_lowest(h, n_eig, max_subspace, tol);
            warn_if_unconverged(name, result, tol, h);
            return result;
        },
        "H"_a, "n_eig"_a = 1, "max_subspace"_a = 20, "tol"_a = davidson_default_tol,
        ("The n_eig lowest states of H by Davidson, the diagonal as preconditioner: returns a DavidsonResult" +
         suffix +
         " with the min(D, n_eig) lowest eigenvalues, ascending, in the units of the couplings, and their "
         "eigenvectors. The search space is restarted from the current Ritz vectors when it would hold more than "
         "max(max_subspace, 2 n_eig) vectors; tol is the tolerance of the test on every residual norm "
         "|Hx - theta x|. " + unresolvable_tol_doc() +
         " Equal calls return the same bits. The run stops after at most " +
         std::to_string(davidson_iteration_limit) +
         " iterations and issues a RuntimeWarning when a residual is still above tol. Rounding leaves a residual "
         "of a few to some tens of eps times the scale of H, the rounding floor of the precision for H; in single "
         "precision the default tol of 1e-8 lies below it for ordinary H, so a default call warns and names the "
         "tol it meets. A run whose largest residual came within " +
         three_digits(davidson_rounding_floor_in_eps) +
         " eps times the scale of H but not down to tol is judged by its trend, still falling when the least "
         "largest residual of its last " + std::to_string(davidson_falling_window) + " iterations lies " +
         std::to_string(davidson_falling_factor) +
         " times below the least before them: one still falling at the iteration limit towards a tol of at "
         "least " + three_digits(davidson_typical_floor_in_eps) +
         " eps times the scale of H is told to raise max_subspace or tol; any other is told whether it was still "
         "falling near the rounding floor or stopped falling there, and given first the tol that the same call "
         "meets, then, in single precision, the double-precision function, then a larger max_subspace, which may "
         "help or not. A run farther from the floor is told to raise max_subspace or tol. "
         "ValueError for an eigenvalue beyond the range of the precision.")
            .c_str());
}

// Continued-fraction coefficients in Python's hands: alphas, betas and the norm of phi0.
template <class Real>
using ContinuedFraction = std::tuple<NumpyArray<Real>, NumpyArray<Real>, Real>;

// The Lanczos coefficients come back as two numpy arrays of the real type, with the norm as a
// plain float, packed into the ContinuedFraction tuple; unlike Davidson, nothing here warns.
template <class Real>
void bind_continued_fraction_coeffs(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("continued_fraction_coeffs_" + space + suffix).c_str(),
        [](const SerialHamiltonian<Real>& h, const ComplexArrayArgument<Real>& phi0, std::int32_t n_iter) {
            // The name "phi0" is passed so that refusals use the Python keyword.
            const auto state = state_argument(phi0, h, "phi0");
            auto result = continued_fraction_coeffs(h, state, n_iter);
            return ContinuedFraction<Real>(to_numpy_real(result.alphas), to_numpy_real(result.betas),
                                           result.norm_phi0);
        },
        "H"_a, "phi0"_a, "n_iter"_a = 100,
        ("The continued fraction of the spectrum of phi0 (" + complex_vector_text<Real>() +
         "): returns (alphas, betas, norm_phi0), the Lanczos coefficients of phi0/|phi0| as numpy arrays of " +
         real_dtype<Real>() +
         " in the units of the couplings (betas one element shorter than alphas; at most min(D, n_iter) steps) "
         "and |phi0| as a float (inf where it exceeds the range of the precision). The coefficients depend on "
         "the direction of phi0 alone; an all-zero phi0 gives empty arrays and 0. evaluate_spectral_function" +
         suffix + " turns them into A(omega). ValueError for a coefficient beyond the range of the precision, and "
         "for " + state_refusal_clause("phi0") + ".")
            .c_str());
}

// observables defaults to an empty list; each entry must be a SerialHamiltonian of the same
// precision, because the vector's element type fixes it.
template <class Real>
void bind_time_evolve(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    using H = SerialHamiltonian<Real>;
    const std::string name = "time_evolve_" + space + suffix;
    m.def(
        name.c_str(),
        [name](const H& h, const ComplexArrayArgument<Real>& psi0, const std::vector<Real>& time_grid,
               const std::vector<H>& observables, std::int32_t n_steps) {
            const auto state = state_argument(psi0, h, "psi0");
            auto result = time_evolve(h, state, time_grid, observables, n_steps);
            // This overload of warn_if_unconverged takes the result alone and is the only warning
            // call here, the one for a Krylov space too small for some time of the grid.
            warn_if_unconverged(name, result);
            return result;
        },
        "H"_a, "psi0"_a, "time_grid"_a, "observables"_a = std::vector<H>(), "n_steps"_a = 30,
        ("Evolves psi(t) = exp(-iHt) psi0 (hbar = 1, times in the inverse units of the couplings) over time_grid "
         "in one Krylov space of min(n_steps, D) vectors built from psi0: returns a RealTimeResult" + suffix +
         " with the amplitudes <psi0|psi(t_k)> and the expectations <psi(t_k)|O|psi(t_k)> of each observable. "
         "psi0 is " + complex_vector_text<Real>() +
         ", normalised first; an all-zero psi0 or an empty grid gives empty lists. Issues a RuntimeWarning when "
         "the Krylov space is too small for some time of the grid (raise n_steps). ValueError for " +
         phase_refusal_clause + ", and for " + state_refusal_clause("psi0") + ".")
            .c_str());
}

// A correction-vector solve in Python's hands: x, A(omega), the steps taken and whether it converged.
template <class Real>
using CorrectionVector = std::tuple<NumpyArray<std::complex<Real>>, Real, std::int32_t, bool>;

// Returns the CorrectionVector tuple instead of the CorrectionVectorResult record, so Python
// unpacks x, A(omega), the step count and the converged flag directly.
template <class Real>
void bind_correction_vector_spectral(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    m.def(
        ("correction_vector_spectral_" + space + suffix).c_str(),
        [](const SerialHamiltonian<Real>& h, const ComplexArrayArgument<Real>& op_psi0, Real E0, Real omega, Real eta,
           std::int32_t max_iter, Real tol) {
            // The checks run in argument order, the state first and then E0, omega and eta, each
            // under its own name; max_iter and tol go to the solver as given.
            const auto state = state_argument(op_psi0, h, "op_psi0");
            require_finite_argument(E0, "E0");
            require_finite_argument(omega, "omega");
            require_finite_argument(eta, "eta");
            auto result = correction_vector_spectral(h, state, E0, omega, eta, max_iter, tol);
            return CorrectionVector<Real>(to_numpy_complex(result.correction_vector), result.spectral_function,
                                          result.iterations, result.converged);
        },
        "H"_a, "op_psi0"_a, "E0"_a, "omega"_a, "eta"_a = static_cast<Real>(0.1), "max_iter"_a = 500,
        "tol"_a = static_cast<Real>(1e-8),
        ("The spectral function A(omega) of op_psi0 (" + complex_vector_text<Real>() +
         ") at one frequency by the correction vector: solves ((H - E0 - omega)^2 + eta^2) x = eta op_psi0 by "
         "conjugate gradients and returns (correction_vector, spectral_function, iterations, converged): x as " +
         complex_vector_text<Real>() +
         ", A(omega) = Re<op_psi0|x>/pi as a float, the number of steps taken (at most max_iter) and whether the "
         "residual fell below tol relative to eta |op_psi0|. E0, omega and eta are in the units of the couplings, "
         "of any size the precision holds: where E0 + omega or eta dwarfs H, so that their squares would leave "
         "the range, the solve runs at the scale of the larger of them, and there A(omega) keeps the digits of the "
         "precision wherever it is a normal number, however far eta lies below E0 + omega. An all-zero op_psi0 or "
         "eta = 0 gives zeros, with 0 steps and converged True. ValueError for " + state_refusal_clause("op_psi0") +
         ", and for an E0, omega or eta that is NaN or infinite (after the rounding to the precision).")
            .c_str());
}

}  // namespace tarnvex::python
