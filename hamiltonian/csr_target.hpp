#pragma once

#include <Kokkos_Complex.hpp>

#include <cstdint>

namespace tarnvex {

// Where the assembly writes the matrix: D + 1 row offsets, room for the column
// indices and values of every row, and D diagonal entries (all zero on entry).
template <class Real>
struct CsrTarget {
    std::uint64_t* row_offsets;
    std::uint64_t* col_indices;
    Kokkos::complex<Real>* values;
    Kokkos::complex<Real>* diagonal;
};

// What the assembly wrote: the number of stored entries, and the largest row sum of
// |Re| + |Im| over them (a bound on the matrix norm, taken while the rows are at hand).
template <class Real>
struct CsrSummary {
    std::uint64_t entries = 0;
    Real row_sum_bound = 0;
};

}  // namespace tarnvex
