#pragma once

// Array arguments: one-dimensional read-only CPU arrays, taken by nanobind's ndarray caster
// (which converts other numeric types and strided views by a copy), and byte-swapped numpy
// arrays, which that caster cannot import, through a copy in native byte order. The library
// reads the elements through typed pointers, so an array that sits off the alignment of its
// element type (a view into a byte buffer) is copied into aligned storage; any other array of
// the right form is read in place.
#include <nanobind/ndarray.h>

#include <Kokkos_Complex.hpp>

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "python/bindings.hpp"

namespace tarnvex::python {

// The elements of an array argument, valid during the call that receives it (its caster
// holds the array). Exported is the element type numpy sees, Element the library's type
// of the same layout.
template <class Exported, class Element>
class ArrayArgument {
public:
    static_assert(sizeof(Exported) == sizeof(Element), "exported and library elements must share their layout");
    using Array = nb::ndarray<const Exported, nb::shape<-1>, nb::c_contig, nb::device::cpu>;

    ArrayArgument() = default;
    explicit ArrayArgument(const Array& array) : data_(array.data()), size_(array.shape(0)) {}

    std::size_t size() const { return size_; }

    // The copy is made here rather than in the caster, so that a failed allocation
    // reaches Python as MemoryError and not as a refused argument.
    const Element* elements() const {
        if (reinterpret_cast<std::uintptr_t>(data_) % alignof(Element) == 0) return static_cast<const Element*>(data_);
        if (aligned_copy_.size() != size_) aligned_copy_ = copy();
        return aligned_copy_.data();
    }

    // The elements in storage of their own, copied byte by byte, so that an array off the
    // alignment is copied once, like any other.
    std::vector<Element> copy() const {
        std::vector<Element> copied(size_);
        std::copy_n(static_cast<const std::byte*>(data_), size_ * sizeof(Element),
                    reinterpret_cast<std::byte*>(copied.data()));
        return copied;
    }

private:
    const void* data_ = nullptr;
    std::size_t size_ = 0;
    mutable std::vector<Element> aligned_copy_;
};

template <class Real>
using ComplexArrayArgument = ArrayArgument<std::complex<Real>, Kokkos::complex<Real>>;

template <class Real>
using RealArrayArgument = ArrayArgument<Real, Real>;

// The numpy array src in native byte order, or no object when src is not a byte-swapped numpy array.
inline nb::object in_native_byte_order(nb::handle src) {
    nb::module_ numpy = nb::module_::import_("numpy");
    if (!nb::isinstance(src, numpy.attr("ndarray"))) return nb::object();
    nb::object dtype = src.attr("dtype");
    if (nb::cast<bool>(dtype.attr("isnative"))) return nb::object();
    return numpy.attr("ascontiguousarray")(src, dtype.attr("newbyteorder")("="));
}

}  // namespace tarnvex::python

namespace nanobind::detail {

template <class Exported, class Element>
struct type_caster<tarnvex::python::ArrayArgument<Exported, Element>> {
    using Argument = tarnvex::python::ArrayArgument<Exported, Element>;
    using ArrayCaster = make_caster<typename Argument::Array>;
    NB_TYPE_CASTER(Argument, ArrayCaster::Name)

    bool from_python(handle src, uint32_t flags, cleanup_list* cleanup) noexcept {
        if (!array.from_python(src, flags, cleanup) && !from_native_byte_order(src, flags, cleanup)) return false;
        value = Argument(array.value);
        return true;
    }

private:
    // The imported handle refers to the array in native byte order and so keeps it alive.
    bool from_native_byte_order(handle src, uint32_t flags, cleanup_list* cleanup) noexcept {
        if (!(flags & static_cast<uint32_t>(cast_flags::convert))) return false;
        try {
            object native = tarnvex::python::in_native_byte_order(src);
            return native.is_valid() && array.from_python(native, flags, cleanup);
        } catch (...) {
            return false;
        }
    }

    ArrayCaster array;
};

}  // namespace nanobind::detail
