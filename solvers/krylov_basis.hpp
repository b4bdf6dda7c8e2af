#pragma once

#include <cstdint>
#include <string>

#include "hamiltonian/block_products.hpp"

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

    std::size_t size() const { return size_; }
    ComplexVector<Real> vector(std::size_t j) const { return column<Real>(block_, j); }
    auto vectors() const { return columns(block_, 0, size_); }

private:
    ComplexBlock<Real> block_;
    std::size_t size_ = 0;
};

}  // namespace tarnvex
