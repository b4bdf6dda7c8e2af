#pragma once

#include <cmath>
#include <cstdint>

#include <Kokkos_Core.hpp>

#include "hamiltonian/complex_vector.hpp"
#include "hamiltonian/power_of_two_scaling.hpp"

namespace tarnvex {

// A float accumulator stops growing once the sum dwarfs each term (a sum of ones stalls
// at 2^24), so reductions run in double in both sets and round once at the end.
template <class Real>
struct ReductionAccumulator;
template <>
struct ReductionAccumulator<float> {
    using type = double;
};
template <>
struct ReductionAccumulator<double> {
    using type = double;
};

using KernelPolicy = Kokkos::RangePolicy<Kokkos::Serial, Kokkos::IndexType<std::uint64_t>>;

inline KernelPolicy kernel_range(std::uint64_t extent) { return KernelPolicy(Kokkos::Serial(), 0, extent); }

template <class Real>
Kokkos::complex<Real> complex_product(const Kokkos::complex<Real>& a, const Kokkos::complex<Real>& b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Sum of conj(x(i)) * y(i) over the extent of x, in index order, in the accumulator's precision.
template <class Real>
Kokkos::complex<typename ReductionAccumulator<Real>::type> accumulated_dot(const ComplexVector<Real>& x,
                                                                           const ComplexVector<Real>& y) {
    using Accumulator = typename ReductionAccumulator<Real>::type;
    Kokkos::complex<Accumulator> sum(0, 0);
    Kokkos::parallel_reduce(
        "tarnvex::dot", kernel_range(x.extent(0)),
        [=](std::uint64_t i, Kokkos::complex<Accumulator>& partial) {
            const Accumulator xr = x(i).real(), xi = x(i).imag();
            const Accumulator yr = y(i).real(), yi = y(i).imag();
            partial += Kokkos::complex<Accumulator>(xr * yr + xi * yi, xr * yi - xi * yr);
        },
        sum);
    return sum;
}

template <class Real>
Kokkos::complex<Real> dot(const ComplexVector<Real>& x, const ComplexVector<Real>& y) {
    const auto sum = accumulated_dot(x, y);
    return {static_cast<Real>(sum.real()), static_cast<Real>(sum.imag())};
}

// y(i) += alpha * x(i) over the extent of x.
template <class Real>
void axpy(const Kokkos::complex<Real>& alpha, const ComplexVector<Real>& x, const ComplexVector<Real>& y) {
    Kokkos::parallel_for("tarnvex::axpy", kernel_range(x.extent(0)),
                         [=](std::uint64_t i) { y(i) += complex_product(alpha, x(i)); });
}

template <class Real>
void scal(const Kokkos::complex<Real>& alpha, const ComplexVector<Real>& x) {
    Kokkos::parallel_for("tarnvex::scal", kernel_range(x.extent(0)),
                         [=](std::uint64_t i) { x(i) = complex_product(alpha, x(i)); });
}

// The full complex product is kept, so infinite or NaN elements behave as with (alpha, 0).
template <class Real>
void scal(Real alpha, const ComplexVector<Real>& x) {
    scal(Kokkos::complex<Real>(alpha, 0), x);
}

// The root is taken before rounding: a float norm up to the float maximum has a square
// beyond it. Where the double sum itself overflows or underflows, the squares are summed
// again at unit scale.
template <class Real>
Real vector_norm(const ComplexVector<Real>& x) {
    return static_cast<Real>(root_of_squares(accumulated_dot(x, x).real(), x.data(), x.extent(0)));
}

// Brings x to unit scale when dividing by its norm would leave the normal range, and
// returns the norm that x then has.
template <class Real>
Real norm_to_divide_by(const ComplexVector<Real>& x, Real norm) {
    if (reciprocal_in_range(norm)) return norm;
    rescale_to_unit(x.data(), x.extent(0));
    return vector_norm(x);
}

// Leaves a vector of norm exactly 0 untouched; any other norm, NaN included, is divided out.
template <class Real>
void normalize(const ComplexVector<Real>& x) {
    const Real norm = vector_norm(x);
    if (norm == 0) return;
    scal(static_cast<Real>(1.0 / static_cast<double>(norm_to_divide_by(x, norm))), x);
}

template <class Real>
void fill_zero(const ComplexVector<Real>& x) {
    Kokkos::deep_copy(Kokkos::Serial(), x, Kokkos::complex<Real>(0, 0));
}

// dst must have exactly src.size() elements; Kokkos refuses other extents.
template <class Real>
void copy_to_view(const HostVector<Real>& src, const ComplexVector<Real>& dst) {
    const Kokkos::View<const Kokkos::complex<Real>*, Kokkos::HostSpace, Kokkos::MemoryTraits<Kokkos::Unmanaged>>
        source(src.data(), src.size());
    Kokkos::deep_copy(Kokkos::Serial(), dst, source);
}

namespace fp32 {
using tarnvex::axpy, tarnvex::copy_to_view, tarnvex::dot, tarnvex::fill_zero, tarnvex::normalize,
    tarnvex::norm_to_divide_by, tarnvex::scal, tarnvex::vector_norm;
}  // namespace fp32
namespace fp64 {
using tarnvex::axpy, tarnvex::copy_to_view, tarnvex::dot, tarnvex::fill_zero, tarnvex::normalize,
    tarnvex::norm_to_divide_by, tarnvex::scal, tarnvex::vector_norm;
}  // namespace fp64

}  // namespace tarnvex
