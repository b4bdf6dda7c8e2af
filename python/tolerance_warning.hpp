#pragma once

// tol is absolute, in the units of H. Written for couplings of order one and passed with
// couplings in much smaller units, it is met at once and the answer, reported as
// converged, means nothing; Python is told before the run, through the same warnings as
// an unconverged run.
#include <cmath>
#include <string>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "python/unconverged_warning.hpp"

namespace tarnvex::python {

// The tol, as a fraction of the scale of H, from which it no longer resolves H.
constexpr double unresolving_fraction_of_scale = 1e-3;

// What the functions with an absolute tol say of one too large for H.
inline std::string unresolvable_tol_doc() {
    return "tol is absolute, in the units of H: a tol of at least " + three_digits(unresolving_fraction_of_scale) +
           " times the scale of H (2^-e, the power of two at or below its largest absolute row sum) cannot "
           "resolve H, and the call issues a RuntimeWarning before the run that names both, the bound that a "
           "tol resolving H stays below and the default tol times the scale, which gives the accuracy of the "
           "default for H at unit scale; the result is the same.";
}

// The scale of H is 2^-e, the power of two at or below its norm bound; tol is compared with
// it at unit scale, where the solvers take it, so H s with tol s (s a power of two) gets
// the same verdict. A NaN tol, never met, is left to the convergence warnings.
template <class Real>
bool tol_resolves(const SerialHamiltonian<Real>& H, Real tol) {
    return !(std::ldexp(static_cast<double>(tol), H.unit_exponent()) >= unresolving_fraction_of_scale);
}

// Every tol below the bound named resolves H, so the bound is rounded down to its three digits.
// Below it only says that H is resolved at all; the default tol times the scale is the tol
// that gives what the default gives couplings of order one.
template <class Real>
void warn_if_tol_cannot_resolve(const std::string& function, const SerialHamiltonian<Real>& H, Real tol,
                                double default_tol) {
    if (H.dimension() == 0 || tol_resolves(H, tol)) return;
    const double scale = std::ldexp(1.0, -H.unit_exponent());
    warn_unconverged(function, "tol = " + three_digits(tol) + " is not below " +
                                   three_digits(unresolving_fraction_of_scale) + " times the scale of H, " +
                                   three_digits(scale) +
                                   " (the power of two at or below its norm bound), so the answer cannot "
                                   "resolve H; pass a tol below " +
                                   three_digits_at_most(unresolving_fraction_of_scale * scale) +
                                   " in the units of H, or " + three_digits(default_tol * scale) +
                                   " (the default tol times that scale) for the accuracy of the default");
}

}  // namespace tarnvex::python
