#pragma once

// The views of a matrix are allocated for the worst case of one entry per term in every
// row. A request whose size in bytes does not fit the address space would wrap around in
// the allocation and leave views shorter than the rows written into them, so it is refused
// first, in the words the bases use for a state list too large.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <Kokkos_Complex.hpp>

#include "model/decimal_text.hpp"

namespace tarnvex {

// The bytes of the four views for D rows and room for D x T entries.
template <class Real>
struct MatrixStorage {
    using Bytes = unsigned __int128;

    MatrixStorage(std::uint64_t dimension, std::uint64_t terms)
        : row_offsets((Bytes{dimension} + 1) * sizeof(std::uint64_t)),
          entries(Bytes{dimension} * terms * (sizeof(std::uint64_t) + sizeof(Kokkos::complex<Real>))),
          diagonal(Bytes{dimension} * sizeof(Kokkos::complex<Real>)) {}

    // Each view is one allocation, which can hold at most the largest ptrdiff_t of bytes; the
    // entries' two views together are kept below that too, so each of them is.
    bool fits() const {
        const Bytes largest = std::numeric_limits<std::ptrdiff_t>::max();
        return row_offsets <= largest && entries <= largest && diagonal <= largest;
    }

    Bytes total() const { return row_offsets + entries + diagonal; }

    Bytes row_offsets, entries, diagonal;
};

template <class Real>
void require_storage_within_limits(std::uint64_t dimension, std::uint64_t terms) {
    const MatrixStorage<Real> storage(dimension, terms);
    if (storage.fits()) return;
    throw std::length_error("MatrixFreeHamiltonian: the matrix of the " + std::to_string(dimension) +
                            " states of this basis and " + std::to_string(terms) + (terms == 1 ? " term" : " terms") +
                            " needs up to " + decimal_text(storage.total()) + " bytes, more than can be allocated");
}

}  // namespace tarnvex
