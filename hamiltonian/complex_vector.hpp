#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Kokkos_Core.hpp>

#include "model/precision.hpp"

namespace tarnvex {

// Every vector the kernels and solvers work on: complex values in host memory.
template <class Real>
using ComplexVector = Kokkos::View<Kokkos::complex<Real>*, Kokkos::HostSpace>;

// For vectors whose every element is written before it is read.
template <class Real>
ComplexVector<Real> uninitialised_vector(const std::string& label, std::uint64_t n) {
    return ComplexVector<Real>(Kokkos::view_alloc(Kokkos::WithoutInitializing, label), n);
}

// The same values outside Kokkos, laid out so that an unmanaged view can wrap them.
template <class Real>
using HostVector = std::vector<Kokkos::complex<Real>>;

namespace fp32 {
using ComplexVector = tarnvex::ComplexVector<Real>;
using HostVector = tarnvex::HostVector<Real>;
}  // namespace fp32
namespace fp64 {
using ComplexVector = tarnvex::ComplexVector<Real>;
using HostVector = tarnvex::HostVector<Real>;
}  // namespace fp64

}  // namespace tarnvex
