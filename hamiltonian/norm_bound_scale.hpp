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
            const auto z = exponent == 0 ? values[k] : times_power_of_two(values[k], exponent);
            sum += std::abs(z.real()) + std::abs(z.imag());
        }
        if (!(sum <= bound) && !std::isnan(bound)) bound = sum;
    }
    return bound;
}

// The exponent e for which 2^e times the norm bound lies in [1, 2); 0 for a zero matrix and
// for one with NaN entries. A bound that overflows although the entries are finite is taken
// again with the entries first brought to unit scale.
template <class Real>
int unbounded_unit_exponent(const std::uint64_t* offsets, const Kokkos::complex<Real>* values, std::uint64_t rows) {
    const Real bound = scaled_row_sum_bound(offsets, values, rows, 0);
    if (!std::isinf(bound)) return unit_scale_exponent(bound);
    const int entries = unit_scale_exponent(largest_component(values, offsets[rows]));
    if (entries == 0) return 0;
    return entries + unit_scale_exponent(scaled_row_sum_bound(offsets, values, rows, entries));
}

// The same exponent, kept where 2^e is a number of the precision (subnormal ones included,
// which are exact powers of two too): a matrix of subnormal entries is brought as near to
// unit scale as a finite factor can bring it.
template <class Real>
int norm_bound_unit_exponent(const std::uint64_t* offsets, const Kokkos::complex<Real>* values, std::uint64_t rows) {
    using limits = std::numeric_limits<Real>;
    return std::clamp(unbounded_unit_exponent(offsets, values, rows), limits::min_exponent - limits::digits,
                      limits::max_exponent - 1);
}

}  // namespace tarnvex
