#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "hamiltonian/block_products.hpp"
#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "model/precision.hpp"

namespace tarnvex {

// Kets multiplied by the operator before one block product projects them: enough for the
// product to run near the speed of a whole block, at a fraction of its memory.
constexpr std::size_t projection_batch = 16;

// Entry i * kets.extent(1) + j is <bras_i|O|kets_j>: row i the bra (conjugated), column j
// the ket. A column does not depend on the other kets, so equal bras and kets give equal
// bits whichever way the caller reached them.
template <class Real, class Bras, class Kets>
std::vector<Complex<Real>> projected_matrix(const SerialHamiltonian<Real>& o, const Bras& bras, const Kets& kets) {
    const std::size_t rows = bras.extent(1), count = kets.extent(1);
    std::vector<Complex<Real>> elements(rows * count);
    if (rows == 0 || count == 0) return elements;
    const ComplexBlock<Real> products =
        uninitialised_block<Real>("projection_products", kets.extent(0), std::min(projection_batch, count));
    for (std::size_t first = 0; first < count; first += projection_batch) {
        const std::size_t width = std::min(projection_batch, count - first);
        for (std::size_t j = 0; j < width; ++j) o.apply(column<Real>(kets, first + j), column<Real>(products, j));
        const auto block = gram_block(bras, columns(products, 0, width));
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < width; ++j) {
                const Kokkos::complex<Real> element = block(i, j);
                elements[i * count + first + j] = {element.real(), element.imag()};
            }
    }
    return elements;
}

}  // namespace tarnvex
