#pragma once

#include <nanobind/stl/shared_ptr.h>

#include <string>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "python/array_argument.hpp"
#include "python/array_conversion.hpp"

namespace tarnvex::python {

template <class Real>
NumpyArray<std::complex<Real>> hamiltonian_apply_binding(const SerialHamiltonian<Real>& H,
                                                         const ComplexArrayArgument<Real>& x) {
    if (x.size() != H.dimension())
        throw std::invalid_argument("Input array size does not match Hamiltonian dimension");
    // The product writes every element of y, so y starts unfilled.
    auto y = unfilled_numpy_complex<Real>(H.dimension());
    H.apply_host(x.elements(), y.elements);
    return y.array;
}

template <class Real>
void bind_hamiltonian(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    using H = SerialHamiltonian<Real>;
    nb::class_<H>(m, ("MatrixFreeHamiltonian" + space + suffix).c_str())
        .def(nb::init<std::shared_ptr<Basis>, std::shared_ptr<Site<Real>>, const OpSum<Real>&, Device>(), "basis"_a,
             "site"_a, "ops"_a, "device"_a = Device())
        .def("apply", &hamiltonian_apply_binding<Real>)
        .def("dimension", &H::dimension)
        .def("diagonal", [](const H& h) {
            std::vector<Kokkos::complex<Real>> diagonal = h.diagonal();
            return to_numpy_complex(diagonal);
        });
}

}  // namespace tarnvex::python
