#pragma once

// The power of two at which the solvers see a matrix. Their small-number tests (breakdown,
// deflation, preconditioner floors) are fixed multiples of epsilon, which are only sound
// for quantities of order one: a matrix brought to unit norm makes every such test relative
// to the matrix, so that couplings written in any units give the same answers. Multiplying
// by a power of two is exact, so the answers scale back without a rounding of their own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <Kokkos_Core.hpp>

#include "hamiltonian/power_of_two_scaling.hpp"

namespace tarnvex {

// Takes one row's sum of |Re| + |Im| into the largest so far; a NaN, once met, stays.
template <class Real>
void include_row_sum(Real& largest, Real sum) {
    if (!(sum <= largest) && !std::isnan(largest)) largest = sum;
}

// The largest row sum of |Re| + |Im| over the entries times 2^exponent: a bound on the
// matrix norm, since |z| <= |Re z| + |Im z| and the largest absolute row sum bounds every
// eigenvalue. NaN entries leave the bound NaN.
template <class Real>
Real scaled_row_sum_bound(const std::uint64_t* offsets, const Kokkos::complex<Real>* values, std::uint64_t rows,
                          int exponent) {
    Real bound = 0;
    for (std::uint64_t row = 0; row < rows; ++row) {
        Real sum = 0;
        for (std::uint64_t k = offsets[row]; k < offsets[row + 1]; ++k) {
            const auto z = times_power_of_two(values[k], exponent);
            sum += std::abs(z.real()) + std::abs(z.imag());
        }
        include_row_sum(bound, sum);
    }
    return bound;
}

// The exponent e for which 2^e times the norm bound lies in [1, 2), from the bound the
// assembly took of the unscaled entries; 0 for a zero matrix and for one with NaN
// entries. A bound that overflows although the entries are finite is taken again with the
// entries first brought to unit scale. The exponent may exceed that of the largest power of
// two, for a matrix of subnormal entries.
template <class Real>
int norm_bound_unit_exponent(Real row_sum_bound, const std::uint64_t* offsets, const Kokkos::complex<Real>* values,
                             std::uint64_t rows) {
    if (!std::isinf(row_sum_bound)) return unit_scale_exponent(row_sum_bound);
    const int entries = unit_scale_exponent(largest_component(values, offsets[rows]));
    if (entries == 0) return 0;
    return entries + unit_scale_exponent(scaled_row_sum_bound(offsets, values, rows, entries));
}

// Whether the products of the entries with the components of a unit vector may leave the
// normal range before any scale reaches them: entries so small that the products are
// subnormal and lose digits, or rows whose sums overflow. A NaN bound is neither.
template <class Real>
bool products_leave_range(Real row_sum_bound) {
    using limits = std::numeric_limits<Real>;
    return (row_sum_bound > 0 && row_sum_bound < limits::min() / limits::epsilon()) || std::isinf(row_sum_bound);
}

// A power of two applied to the products M x as two factors of the precision: `entry`
// multiplies each entry before its product with the vector, `sum` each row sum.
template <class Real>
struct ProductScale {
    Real entry = 1;
    Real sum = 1;
};

// 2^exponent for a matrix with the given norm bound. Where the products stay in range it is
// all on the sums, which keeps their bits; elsewhere the entries take as much of it as a
// normal power of two holds, and the sums the rest, which may exceed any one such power.
template <class Real>
ProductScale<Real> product_scale(int exponent, Real row_sum_bound) {
    using limits = std::numeric_limits<Real>;
    if (!products_leave_range(row_sum_bound)) return {Real(1), std::ldexp(Real(1), exponent)};
    const int on_entries = std::clamp(exponent, limits::min_exponent - 1, limits::max_exponent - 1);
    return {std::ldexp(Real(1), on_entries), std::ldexp(Real(1), exponent - on_entries)};
}

}  // namespace tarnvex
