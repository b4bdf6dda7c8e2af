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

template <class Real>
void warn_if_unconverged(const std::string& function, const DavidsonResult<Real>& result, Real tol) {
    if (result.converged || result.eigenvalues.empty()) return;
    warn_unconverged(function, "not converged after " + std::to_string(result.iterations) +
                                   " iterations: largest residual " + three_digits(result.largest_residual) +
                                   " is not within tol = " + three_digits(tol) +
                                   "; raise max_subspace or tol");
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
