#pragma once

// Vectors whose entries lie near the ends of the floating-point range: their squares over-
// or underflow although the vector and its direction are representable. Multiplying by a
// power of two is exact, so a vector brought to unit scale keeps its direction, and its norm
// is recovered by scaling back. Callers take these paths only once the plain computation has
// left the range, so that ordinary vectors keep their bits.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include <Kokkos_Core.hpp>

namespace tarnvex {

// False when a sum of squares overflowed, or is so small that its squares lost digits to
// underflow; a NaN counts as in range, so that it goes on as before.
template <class Real>
bool squares_in_range(double squares) {
    constexpr double smallest = double(std::numeric_limits<Real>::min()) / std::numeric_limits<Real>::epsilon();
    return !(squares > double(std::numeric_limits<Real>::max())) && !(squares < smallest);
}

// False when multiplying by 1 / norm would leave the normal range, the norm or its
// reciprocal being subnormal, zero or infinite; a NaN counts as in range.
template <class Real>
bool reciprocal_in_range(Real norm) {
    constexpr Real smallest = std::numeric_limits<Real>::min();
    return !(norm < smallest) && !(norm > 1 / smallest);
}

template <class Real>
Real largest_component(const Kokkos::complex<Real>* values, std::size_t n) {
    Real largest = 0;
    for (std::size_t i = 0; i < n; ++i)
        largest = std::max({largest, std::abs(values[i].real()), std::abs(values[i].imag())});
    return largest;
}

template <class Real>
Kokkos::complex<Real> times_power_of_two(const Kokkos::complex<Real>& z, int exponent) {
    return {std::ldexp(z.real(), exponent), std::ldexp(z.imag(), exponent)};
}

// Multiplies every value by 2^exponent, exactly wherever the result stays in range.
template <class Real>
std::vector<Real> times_power_of_two(std::vector<Real> values, int exponent) {
    for (Real& x : values) x = std::ldexp(x, exponent);
    return values;
}

// The exponent of the power of two that brings a largest component into [1, 2); 0 for a
// zero or infinite one, which no scaling helps.
template <class Real>
int unit_scale_exponent(Real largest) {
    return largest > 0 && !std::isinf(largest) ? -std::ilogb(largest) : 0;
}

// Multiplies the values by the power of two that brings their largest component into
// [1, 2) and returns its exponent.
template <class Real>
int rescale_to_unit(Kokkos::complex<Real>* values, std::size_t n) {
    const int exponent = unit_scale_exponent(largest_component(values, n));
    if (exponent != 0)
        for (std::size_t i = 0; i < n; ++i) values[i] = times_power_of_two(values[i], exponent);
    return exponent;
}

// The Euclidean norm with the squares summed at unit scale, in index order; it is infinite
// only when the norm itself exceeds the double range.
template <class Real>
double rescaled_norm(const Kokkos::complex<Real>* values, std::size_t n) {
    const Real largest = largest_component(values, n);
    if (!(largest > 0) || std::isinf(largest)) return largest;
    const int exponent = unit_scale_exponent(largest);
    double squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto z = times_power_of_two(values[i], exponent);
        const double re = z.real(), im = z.imag();
        squares = squares + (re * re + im * im);
    }
    return std::ldexp(std::sqrt(squares), -exponent);
}

// The root of a plain sum of squares of the values, or their rescaled norm where that sum
// has left the range.
template <class Real>
double root_of_squares(double squares, const Kokkos::complex<Real>* values, std::size_t n) {
    return squares_in_range<double>(squares) ? std::sqrt(squares) : rescaled_norm(values, n);
}

}  // namespace tarnvex
