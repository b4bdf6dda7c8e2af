#pragma once

#include <cstdint>
#include <string>

#include "hamiltonian/block_products.hpp"
#include "hamiltonian/vector_kernels.hpp"

namespace tarnvex {

// The vectors a Lanczos recursion visits, side by side in one block so that operators can
// be projected onto them by block products. Room for `capacity` vectors is made at once.
template <class Real>
class KrylovBasis {
public:
    KrylovBasis(const std::string& label, std::uint64_t dimension, std::size_t capacity)
        : block_(uninitialised_block<Real>(label, dimension, capacity)) {}

    void append_copy_of(const ComplexVector<Real>& v) {
        Kokkos::deep_copy(Kokkos::Serial(), vector(size_), v);
        ++size_;
    }

    // Appends w / beta, rounded as scal rounds it.
    void append_scaled(const ComplexVector<Real>& w, Real beta) {
        const Kokkos::complex<Real> inverse(Real(1) / beta, 0);
        const ComplexVector<Real> next = vector(size_);
        Kokkos::parallel_for("tarnvex::scal", kernel_range(w.extent(0)),
                             [=](std::uint64_t i) { next(i) = complex_product(inverse, w(i)); });
        ++size_;
    }

    // Counts the next column as written by the caller.
    ComplexVector<Real> claim_next() { return vector(size_++); }

    // Forgets the vectors and keeps the room, for the next recursion of the same length.
    void clear() { size_ = 0; }

    std::size_t size() const { return size_; }
    ComplexVector<Real> vector(std::size_t j) const { return column<Real>(block_, j); }
    auto vectors() const { return columns(block_, 0, size_); }

private:
    ComplexBlock<Real> block_;
    std::size_t size_ = 0;
};

}  // namespace tarnvex
