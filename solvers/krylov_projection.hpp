#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "hamiltonian/block_products.hpp"
#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "solvers/krylov_basis.hpp"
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

// <b_i|H|b_j> of a Hermitian operator H from the products H b_j that a recursion makes
// anyway, handed over as each basis vector joins: entry (i, j) is computed for i <= j once
// b_j has arrived, and the lower triangle is its mirror image. Equal bases and products give
// equal bits, whichever recursion made them.
template <class Real>
class HermitianProjection {
public:
    explicit HermitianProjection(const KrylovBasis<Real>& basis, std::uint64_t dimension)
        : basis_(basis), products_(uninitialised_block<Real>("projection_products", dimension, projection_batch)) {}

    // The product of H with the newest vector of the basis.
    void add(const ComplexVector<Real>& product) {
        Kokkos::deep_copy(Kokkos::Serial(), next_slot(), product);
        commit();
    }

    // Where the product with the next vector may be written in place of add; commit then
    // takes it. The slot keeps its values until the next product is written.
    ComplexVector<Real> next_slot() const { return column<Real>(products_, pending_); }
    void commit() {
        if (++pending_ == projection_batch) flush();
    }

    // Row-major, as projected_matrix, over every vector whose product has arrived.
    std::vector<Complex<Real>> matrix() {
        flush();
        const std::size_t m = upper_.size();
        std::vector<Complex<Real>> elements(m * m);
        for (std::size_t j = 0; j < m; ++j)
            for (std::size_t i = 0; i <= j; ++i) {
                elements[i * m + j] = upper_[j][i];
                elements[j * m + i] = std::conj(upper_[j][i]);
            }
        return elements;
    }

private:
    void flush() {
        if (pending_ == 0) return;
        const std::size_t first = upper_.size(), end = first + pending_;
        const auto block = gram_block(columns(basis_.vectors(), 0, end), columns(products_, 0, pending_));
        for (std::size_t j = first; j < end; ++j) {
            auto& column_entries = upper_.emplace_back(j + 1);
            for (std::size_t i = 0; i <= j; ++i) {
                const Kokkos::complex<Real> element = block(i, j - first);
                column_entries[i] = {element.real(), element.imag()};
            }
        }
        pending_ = 0;
    }

    const KrylovBasis<Real>& basis_;
    ComplexBlock<Real> products_;
    std::size_t pending_ = 0;
    std::vector<std::vector<Complex<Real>>> upper_;  // upper_[j][i] = <b_i|H|b_j>, i <= j
};

}  // namespace tarnvex
