#pragma once

#include <Kokkos_Complex.hpp>

#include <cstdint>
#include <vector>

namespace tarnvex {

// A sparse matrix assembled on the host, before it moves into labelled views.
template <class Real>
struct HostCsr {
    std::vector<std::uint64_t> row_offsets;
    std::vector<std::uint64_t> col_indices;
    std::vector<Kokkos::complex<Real>> values;
    std::vector<Kokkos::complex<Real>> diagonal;
};

}  // namespace tarnvex
