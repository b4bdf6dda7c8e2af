#include "solvers/spectral_function.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hamiltonian/power_of_two_scaling.hpp"
#include "solvers/inverse_pi.hpp"

namespace tarnvex {

namespace {

template <class Real>
struct Reciprocal {
    Real re, im;
};

// 1 / (p + i q) by Smith's method, which divides by the larger part and so neither
// overflows nor underflows where the plain formula would; a NaN poisons both parts.
template <class Real>
Reciprocal<Real> reciprocal(Real p, Real q) {
    constexpr Real nan = std::numeric_limits<Real>::quiet_NaN();
    if (std::isnan(p) || std::isnan(q)) return {nan, nan};
    if (std::abs(q) < std::abs(p)) {
        const Real r = q / p;
        const Real den = q * r + p;
        if (std::isnan(den) || den == 0) return {nan, nan};
        return {(r * 0 + 1) / den, (0 - r) / den};
    }
    if (q == 0) return {1 / p, 0 / p};
    const Real r = p / q;
    const Real den = r * p + q;
    if (std::isnan(den) || den == 0) return {nan, nan};
    return {(r + 0) / den, (r * 0 - 1) / den};
}

// norm^2 Im G / (-pi). Where the square of the norm leaves the range the norm multiplies
// in last, twice, so that the value is inf or 0 only where it is itself out of range.
template <class Real>
Real weighted_by_norm(Real norm, Real im) {
    const Real weight = norm * norm;
    if (squares_in_range<Real>(weight)) return (weight * im) * -inverse_pi<Real>;
    return ((im * -inverse_pi<Real>) * norm) * norm;
}

// The continued fraction G(omega + E0 + i eta) for the coefficients times 2^exponent, with
// `squares_left_range` set when some beta^2 over- or underflowed on the way.
template <class Real>
Reciprocal<Real> continued_fraction(const Real* alphas, const Real* betas, std::uint64_t n, Real zr, Real eta,
                                    int exponent, bool& squares_left_range) {
    const auto scaled = [exponent](Real x) { return exponent == 0 ? x : std::ldexp(x, exponent); };
    zr = scaled(zr);
    eta = scaled(eta);
    auto g = reciprocal(zr - scaled(alphas[n - 1]), eta);
    for (std::uint64_t i = n - 1; i-- > 0;) {
        const Real beta = scaled(betas[i]);
        const Real bb = beta * beta;
        squares_left_range = squares_left_range || (beta != 0 && !squares_in_range<Real>(bb));
        g = reciprocal((zr - scaled(alphas[i])) - g.re * bb, eta - g.im * bb);
    }
    return g;
}

template <class Real>
Real largest_magnitude(const Real* alphas, const Real* betas, std::uint64_t n, Real zr, Real eta) {
    Real largest = std::max(std::abs(zr), std::abs(eta));
    for (std::uint64_t i = 0; i < n; ++i) largest = std::max(largest, std::abs(alphas[i]));
    for (std::uint64_t i = 0; i + 1 < n; ++i) largest = std::max(largest, std::abs(betas[i]));
    return largest;
}

}  // namespace

// Coefficients whose squares leave the range (those of a Hamiltonian written in very large
// or very small units) are evaluated again at unit scale: G has the units of 1 / H and
// scales back exactly.
template <class Real>
Real evaluate_spectral_function(const Real* alphas, const Real* betas, std::uint64_t n, Real norm_phi0, Real omega,
                                Real E0, Real eta) {
    if (n == 0) return 0;
    const Real zr = omega + E0;
    bool squares_left_range = false;
    auto g = continued_fraction(alphas, betas, n, zr, eta, 0, squares_left_range);
    if (squares_left_range) {
        const int exponent = unit_scale_exponent(largest_magnitude(alphas, betas, n, zr, eta));
        g = continued_fraction(alphas, betas, n, zr, eta, exponent, squares_left_range);
        g.im = std::ldexp(g.im, exponent);
    }
    return weighted_by_norm(norm_phi0, g.im);
}

template float evaluate_spectral_function(const float*, const float*, std::uint64_t, float, float, float, float);
template double evaluate_spectral_function(const double*, const double*, std::uint64_t, double, double, double,
                                           double);

}  // namespace tarnvex
