#pragma once

// A run that stops without meeting its own test still hands back its record; Python is
// told through its warnings machinery, so that an unconverged answer never passes for a
// converged one. Under a filter that turns warnings into errors the call raises instead.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "python/bindings.hpp"
#include "solvers/davidson.hpp"
#include "solvers/lanczos_policy.hpp"
#include "solvers/time_evolution.hpp"
#include "solvers/tridiagonal_eigen.hpp"

namespace tarnvex::python {

inline void warn_unconverged(const std::string& function, const std::string& what) {
    const std::string message = function + ": " + what;
    if (PyErr_WarnEx(PyExc_RuntimeWarning, message.c_str(), 1) != 0) throw nb::python_error();
}

inline std::string three_digits(double x) {
    std::ostringstream text;
    text.precision(3);
    text << x;
    return text.str();
}

// A positive x to three significant digits, rounded down where rounding to the nearest would
// give a number above x: every number below the text is then below x too.
inline std::string three_digits_at_most(double x) {
    const std::string nearest = three_digits(x);
    if (std::strtod(nearest.c_str(), nullptr) <= x) return nearest;
    int exponent = static_cast<int>(std::floor(std::log10(x))) - 2;
    double digits = std::round(x / std::pow(10.0, exponent)) - 1;  // 100 to 999, one below the nearest
    if (digits < 100) {
        digits = 999;
        --exponent;
    }
    return three_digits(digits * std::pow(10.0, exponent));
}

// x in three significant digits, at least x: the rounding to three digits moves a value by
// at most half a percent.
inline std::string three_digits_at_least(double x) {
    return three_digits(1.01 * x);
}

// The band near the residual that rounding leaves, in units of the precision's epsilon times the
// scale of H (2^-e, the power of two at or below its norm bound; the search runs at unit scale).
// On rings, Hubbard, t-J, spin-1 and all-to-all models with 1 to 40 states and spaces of 8 to 160,
// the runs that no larger space improved came no lower than 0.3 to 61 of these units and stayed
// below about 70 once there. A run within the band may still have been cut off by the iteration
// limit instead: its trend at the end tells the two apart where it can.
constexpr double davidson_rounding_floor_in_eps = 100;

// Where the floors themselves lie, in the same units: the runs that stopped falling in the band
// and that no larger space brought to their tol stood at a median of 4 to 5 for one state and of
// 10 to 17 for two to four. Of the runs in the band still falling towards a tol below this, nine in
// ten did not meet it with a space of 40 or 80 either; of those still falling towards a larger
// tol, five in six did.
constexpr double davidson_typical_floor_in_eps = 10;

// count times the precision's epsilon times the scale of H, in the units of H.
template <class Real>
double eps_times_scale_of(const SerialHamiltonian<Real>& H, double count) {
    return std::ldexp(count * std::numeric_limits<Real>::epsilon(), -H.unit_exponent());
}

template <class Real>
double davidson_rounding_floor(const SerialHamiltonian<Real>& H) {
    return eps_times_scale_of(H, davidson_rounding_floor_in_eps);
}

// Whether the run came within the rounding floor and yet not down to tol: then rounding may be
// what stops it. A NaN tol is below nothing.
template <class Real>
bool short_of_tol_near_rounding_floor(const DavidsonResult<Real>& result, Real tol, const SerialHamiltonian<Real>& H) {
    return tol < result.smallest_largest_residual && result.smallest_largest_residual <= davidson_rounding_floor(H);
}

// Whether the iteration limit cut the run off on its way to a tol above where the floors lie:
// then room, not rounding, is what it lacked.
template <class Real>
bool cut_off_above_the_floors(const DavidsonResult<Real>& result, Real tol, const SerialHamiltonian<Real>& H) {
    return result.still_falling && tol >= eps_times_scale_of(H, davidson_typical_floor_in_eps);
}

// A tol that the same call meets. With one state, tol only decides when the run stops: the
// call with the least largest residual the run reached stops where it reached it. With more,
// a state within tol is no longer corrected, so a larger tol takes the run another way, on
// which the residuals of the states it leaves move about within the floor: the floor is met.
template <class Real>
double tol_that_can_be_met(const DavidsonResult<Real>& result, const SerialHamiltonian<Real>& H) {
    return result.eigenvalues.size() == 1 ? result.smallest_largest_residual : davidson_rounding_floor(H);
}

// The double-precision function of the same name, whose floor lies far below single precision's.
template <class Real>
std::string finer_precision_option(const std::string& function) {
    if constexpr (std::is_same_v<Real, float>)
        return ", use " + function.substr(0, function.rfind('_')) + "_FP64";
    else
        return "";
}

// Near the floor the remedy that surely works comes first; a larger space may lower the floor a
// little or not at all.
template <class Real>
std::string davidson_advice(const std::string& function, const DavidsonResult<Real>& result, Real tol,
                            const SerialHamiltonian<Real>& H) {
    if (!short_of_tol_near_rounding_floor(result, tol, H)) return "; raise max_subspace or tol";
    if (cut_off_above_the_floors(result, tol, H))
        return "; the largest residual was still falling at the iteration limit: raise max_subspace or tol";
    const std::string trend = result.still_falling ? "was still falling" : "stopped falling";
    return "; the largest residual " + trend + " near the rounding floor of this precision for H: raise tol to " +
           three_digits_at_least(tol_that_can_be_met(result, H)) + finer_precision_option<Real>(function) +
           " or raise max_subspace";
}

template <class Real>
void warn_if_unconverged(const std::string& function, const DavidsonResult<Real>& result, Real tol,
                         const SerialHamiltonian<Real>& H) {
    if (result.converged || result.eigenvalues.empty()) return;
    warn_unconverged(function, "not converged after " + std::to_string(result.iterations) +
                                   " iterations: largest residual " + three_digits(result.largest_residual) +
                                   " is not within tol = " + three_digits(tol) +
                                   davidson_advice(function, result, tol, H));
}

// The change of the lowest Ritz value over the last step, which the energy test would
// have judged had the run gone on; NaN when fewer than two steps were taken.
template <class Real>
double last_energy_change(const LanczosResult<Real>& result) {
    const std::int32_t k = result.iterations;
    if (k < 2) return std::numeric_limits<double>::quiet_NaN();
    const Real last = tridiagonal_eigenvalues(result.alphas, result.betas, k).front();
    const Real before = tridiagonal_eigenvalues(result.alphas, result.betas, k - 1).front();
    return std::abs(static_cast<double>(last) - static_cast<double>(before));
}

// A run cut off by maxiter whose last step already moved the energy by less than tol has
// met the test in all but name.
template <class Real>
void warn_if_unconverged(const std::string& function, const LanczosResult<Real>& result, Real tol,
                         std::uint64_t dimension) {
    if (result.converged || dimension == 0) return;
    const double change = last_energy_change(result);
    if (change < static_cast<double>(tol)) return;
    const std::string measured = result.iterations < 2 ? "no energy change measured"
                                                    : "last energy change " + three_digits(change) +
                                                          " is not below tol = " + three_digits(tol);
    warn_unconverged(function, "not converged after " + std::to_string(result.iterations) + " iterations: " +
                                   measured + "; raise maxiter");
}

// How much of psi(t) the Krylov space may miss before the run is reported: the square root
// of the precision's epsilon, 1.5e-8 in double and 3.5e-4 in single precision.
template <class Real>
double krylov_error_threshold() {
    return std::sqrt(static_cast<double>(std::numeric_limits<Real>::epsilon()));
}

template <class Real>
void warn_if_unconverged(const std::string& function, const RealTimeResult<Real>& result) {
    if (result.largest_error_estimate <= krylov_error_threshold<Real>()) return;
    warn_unconverged(function, "the Krylov space of " + std::to_string(result.krylov_dimension) +
                                   " vectors is too small for t = " + three_digits(result.time_of_largest_error) +
                                   ": error estimate " + three_digits(result.largest_error_estimate) +
                                   " is above " + three_digits(krylov_error_threshold<Real>()) +
                                   "; raise n_steps");
}

}  // namespace tarnvex::python
