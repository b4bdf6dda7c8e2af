#pragma once

// Products of whole blocks of vectors, A^H B and V Y, each as BLAS products over the block
// instead of one dot or axpy per pair of vectors: the vectors are read once per block of
// rows, and the arithmetic runs in the vectorised kernels of the serial OpenBLAS.
//
// A block is a rank-2 LayoutLeft host view: column j is vector j, its elements contiguous;
// a window of rows or columns of such a block is a block too.
//
// Bits: on one machine the same call on the same values gives the same bits, whatever the
// addresses and leading dimensions of the blocks, and a column of A^H B or of V Y does not
// depend on the other columns of B or Y. The kernels tile the other direction, so an entry
// can change with the number of columns of A, or of rows of V, and its place among them:
// results that must agree bit for bit have to come from calls of the same shape.

#include <cblas.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <Kokkos_Core.hpp>

#include "hamiltonian/vector_kernels.hpp"

namespace tarnvex {

template <class Real>
using ComplexBlock = Kokkos::View<Kokkos::complex<Real>**, Kokkos::LayoutLeft, Kokkos::HostSpace>;

template <class Real>
ComplexBlock<Real> uninitialised_block(const std::string& label, std::uint64_t rows, std::size_t columns) {
    return ComplexBlock<Real>(Kokkos::view_alloc(Kokkos::WithoutInitializing, label), rows, columns);
}

// Column j of a block, as a vector for the kernels and the products with an operator.
template <class Real, class Block>
ComplexVector<Real> column(const Block& block, std::size_t j) {
    return ComplexVector<Real>(block.data() + j * block.stride(1), block.extent(0));
}

// The columns [first, end) of a block, itself a block.
template <class Block>
auto columns(const Block& block, std::size_t first, std::size_t end) {
    return Kokkos::subview(block, Kokkos::ALL, std::make_pair(first, end));
}

namespace block_products {

template <class Block>
using BlockReal = typename std::remove_const_t<typename Block::value_type>::value_type;

template <class Block, class Real>
constexpr bool is_block_of =
    Block::rank == 2 && std::is_same_v<typename Block::array_layout, Kokkos::LayoutLeft> &&
    std::is_same_v<typename Block::memory_space, Kokkos::HostSpace> &&
    std::is_same_v<std::remove_const_t<typename Block::value_type>, Kokkos::complex<Real>>;

// Rows summed by one product before the running sums take over. A float sum over a whole
// vector would lose digits as it grows, so in single precision the running sums are kept
// in double and the BLAS only ever sums this many rows in float; a double product already
// sums in the accumulator's precision, and one call over all rows spares the packing of
// many small ones.
template <class Real>
constexpr std::size_t gram_chunk_rows = std::is_same_v<Real, float> ? 1024 : std::size_t(1) << 62;

inline int blas_int(std::size_t value) {
    if (value > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("block products: " + std::to_string(value) + " exceeds the BLAS integer range");
    return static_cast<int>(value);
}

// A block of at most one column may report any stride; the BLAS asks for at least its rows.
template <class Block>
int leading_dimension(const Block& block) {
    return blas_int(std::max<std::size_t>({1, block.extent(0), block.stride(1)}));
}

inline void gemm(CBLAS_TRANSPOSE a_op, int m, int n, int k, const Kokkos::complex<double>* a, int lda,
                 const Kokkos::complex<double>* b, int ldb, double beta, Kokkos::complex<double>* c, int ldc) {
    const Kokkos::complex<double> one(1, 0), c_scale(beta, 0);
    cblas_zgemm(CblasColMajor, a_op, CblasNoTrans, m, n, k, &one, a, lda, b, ldb, &c_scale, c, ldc);
}

inline void gemm(CBLAS_TRANSPOSE a_op, int m, int n, int k, const Kokkos::complex<float>* a, int lda,
                 const Kokkos::complex<float>* b, int ldb, float beta, Kokkos::complex<float>* c, int ldc) {
    const Kokkos::complex<float> one(1, 0), c_scale(beta, 0);
    cblas_cgemm(CblasColMajor, a_op, CblasNoTrans, m, n, k, &one, a, lda, b, ldb, &c_scale, c, ldc);
}

template <class VBlock, class YBlock, class OutBlock>
void combine_into(const char* name, const VBlock& v, const YBlock& y, const OutBlock& out,
                  BlockReal<VBlock> out_scale) {
    using Real = BlockReal<VBlock>;
    static_assert(is_block_of<VBlock, Real> && is_block_of<YBlock, Real> && is_block_of<OutBlock, Real>,
                  "blocks are LayoutLeft host views of one complex type");
    static_assert(!std::is_const_v<typename OutBlock::value_type>, "the output block must be writable");
    if (v.extent(1) != y.extent(0))
        throw std::invalid_argument(std::string(name) + ": v has " + std::to_string(v.extent(1)) +
                                    " columns but y has " + std::to_string(y.extent(0)) + " rows");
    if (out.extent(0) != v.extent(0) || out.extent(1) != y.extent(1))
        throw std::invalid_argument(std::string(name) + ": out is " + std::to_string(out.extent(0)) + " x " +
                                    std::to_string(out.extent(1)) + " but v y is " + std::to_string(v.extent(0)) +
                                    " x " + std::to_string(y.extent(1)));
    gemm(CblasNoTrans, blas_int(out.extent(0)), blas_int(out.extent(1)), blas_int(v.extent(1)), v.data(),
         leading_dimension(v), y.data(), leading_dimension(y), out_scale, out.data(), leading_dimension(out));
}

}  // namespace block_products

// g(i, j) = sum over rows k of conj(a(k, i)) * b(k, j): the dots of every column of a with
// every column of b.
template <class ABlock, class BBlock>
ComplexBlock<block_products::BlockReal<ABlock>> gram_block(const ABlock& a, const BBlock& b) {
    using namespace block_products;
    using Real = BlockReal<ABlock>;
    using Sum = Kokkos::complex<typename ReductionAccumulator<Real>::type>;
    static_assert(is_block_of<ABlock, Real> && is_block_of<BBlock, Real>,
                  "blocks are LayoutLeft host views of one complex type");
    if (a.extent(0) != b.extent(0))
        throw std::invalid_argument("gram_block: a has " + std::to_string(a.extent(0)) + " rows but b has " +
                                    std::to_string(b.extent(0)));
    const std::size_t rows = a.extent(0), m = a.extent(1), n = b.extent(1);
    const int lda = leading_dimension(a), ldb = leading_dimension(b), ldc = blas_int(std::max<std::size_t>(1, m));
    std::vector<Kokkos::complex<Real>> chunk(m * n);
    std::vector<Sum> sums(m * n, Sum(0, 0));
    for (std::size_t first = 0; first < rows; first += gram_chunk_rows<Real>) {
        const int count = blas_int(std::min(gram_chunk_rows<Real>, rows - first));
        gemm(CblasConjTrans, blas_int(m), blas_int(n), count, a.data() + first, lda, b.data() + first, ldb, 0,
             chunk.data(), ldc);
        for (std::size_t e = 0; e < m * n; ++e) sums[e] += Sum(chunk[e].real(), chunk[e].imag());
    }
    ComplexBlock<Real> g("tarnvex::gram_block", m, n);
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < m; ++i)
            g(i, j) = Kokkos::complex<Real>(static_cast<Real>(sums[i + j * m].real()),
                                            static_cast<Real>(sums[i + j * m].imag()));
    return g;
}

// out(:, j) = sum over l of y(l, j) * v(:, l), whatever out held before.
template <class VBlock, class YBlock, class OutBlock>
void combine_block(const VBlock& v, const YBlock& y, const OutBlock& out) {
    block_products::combine_into("combine_block", v, y, out, 0);
}

// out(:, j) += sum over l of y(l, j) * v(:, l).
template <class VBlock, class YBlock, class OutBlock>
void add_combined_block(const VBlock& v, const YBlock& y, const OutBlock& out) {
    block_products::combine_into("add_combined_block", v, y, out, 1);
}

namespace fp32 {
using ComplexBlock = tarnvex::ComplexBlock<Real>;
using tarnvex::add_combined_block, tarnvex::combine_block, tarnvex::gram_block;
}  // namespace fp32
namespace fp64 {
using ComplexBlock = tarnvex::ComplexBlock<Real>;
using tarnvex::add_combined_block, tarnvex::combine_block, tarnvex::gram_block;
}  // namespace fp64

}  // namespace tarnvex
