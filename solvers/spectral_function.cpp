#include "solvers/spectral_function.hpp"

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

}  // namespace

template <class Real>
Real evaluate_spectral_function(const Real* alphas, const Real* betas, std::uint64_t n, Real norm_phi0, Real omega,
                                Real E0, Real eta) {
    if (n == 0) return 0;
    const Real zr = omega + E0;
    auto g = reciprocal(zr - alphas[n - 1], eta);
    for (std::uint64_t i = n - 1; i-- > 0;) {
        const Real bb = betas[i] * betas[i];
        g = reciprocal((zr - alphas[i]) - g.re * bb, eta - g.im * bb);
    }
    return weighted_by_norm(norm_phi0, g.im);
}

template float evaluate_spectral_function(const float*, const float*, std::uint64_t, float, float, float, float);
template double evaluate_spectral_function(const double*, const double*, std::uint64_t, double, double, double,
                                           double);

}  // namespace tarnvex
