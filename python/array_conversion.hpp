#pragma once

// Vectors leave the library as one-dimensional numpy arrays that own the
// vector's buffer through a capsule (moved, never copied).
#include <nanobind/ndarray.h>

#include <Kokkos_Complex.hpp>

#include <complex>
#include <memory>
#include <new>
#include <vector>

#include "python/bindings.hpp"

namespace tarnvex::python {

template <class Element>
using NumpyArray = nb::ndarray<nb::numpy, Element, nb::shape<-1>>;

namespace detail {

template <class Exported, class Stored>
NumpyArray<Exported> to_numpy(std::vector<Stored>& vector) {
    static_assert(sizeof(Exported) == sizeof(Stored), "exported and stored elements must share their layout");
    auto* owned = new std::vector<Stored>(std::move(vector));
    nb::capsule owner(owned, [](void* p) noexcept { delete static_cast<std::vector<Stored>*>(p); });
    return NumpyArray<Exported>(reinterpret_cast<Exported*>(owned->data()), {owned->size()}, owner);
}

}  // namespace detail

template <class Real>
NumpyArray<std::complex<Real>> to_numpy_complex(std::vector<Kokkos::complex<Real>>& vector) {
    return detail::to_numpy<std::complex<Real>>(vector);
}

template <class Real>
NumpyArray<Real> to_numpy_real(std::vector<Real>& vector) {
    return detail::to_numpy<Real>(vector);
}

// A new complex array of n elements whose buffer is left unfilled, for a result that
// writes every element before Python sees it; `elements` addresses that buffer.
template <class Real>
struct UnfilledComplexArray {
    NumpyArray<std::complex<Real>> array;
    Kokkos::complex<Real>* elements;
};

template <class Real>
UnfilledComplexArray<Real> unfilled_numpy_complex(std::size_t n) {
    using Element = Kokkos::complex<Real>;
    static_assert(sizeof(Element) == sizeof(std::complex<Real>),
                  "exported and stored elements must share their layout");
    constexpr std::align_val_t alignment{alignof(Element)};
    constexpr auto release = [](void* p) noexcept { ::operator delete(p, alignment); };
    std::unique_ptr<void, decltype(release)> buffer(::operator new(n * sizeof(Element), alignment), release);
    nb::capsule owner(buffer.get(), release);
    auto* elements = static_cast<Element*>(buffer.release());
    return {NumpyArray<std::complex<Real>>(reinterpret_cast<std::complex<Real>*>(elements), {n}, owner), elements};
}

}  // namespace tarnvex::python
