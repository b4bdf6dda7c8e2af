/*
 * Registers one precision's serial Hamiltonian as a Python class whose name joins
 * MatrixFreeHamiltonian, the space word and the suffix. The class gets a constructor from basis,
 * site, operator sum and device, plus methods for the product, the dimension and the diagonal. The
 * product goes through hamiltonian_apply_binding, which checks the input length against the
 * dimension before it writes into a new numpy array. The diagonal comes back from the C++ object
 * as a vector and is turned into an array of the set's complex element type.
 */
#pragma once

#include <nanobind/stl/shared_ptr.h>

#include <string>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "python/array_argument.hpp"
#include "python/array_conversion.hpp"
#include "python/docstrings.hpp"

namespace tarnvex::python {

// Computes y = M x. The length check comes before any output is allocated, so a wrong length costs
// no allocation. For example, x of 5 elements against dimension 6 throws invalid_argument, which
// nanobind raises in Python as ValueError.
template <class Real>
NumpyArray<std::complex<Real>> hamiltonian_apply_binding(const SerialHamiltonian<Real>& H,
                                                         const ComplexArrayArgument<Real>& x) {
    if (x.size() != H.dimension())
        throw std::invalid_argument("Input array size does not match Hamiltonian dimension");
    // The product writes every element of y, so y starts unfilled.
    auto y = unfilled_numpy_complex<Real>(H.dimension());
    // apply_host fills y through its raw element pointer, and the array object of that same y is
    // what Python receives.
    H.apply_host(x.elements(), y.elements);
    return y.array;
}

// The Python name is built from space and suffix: "Serial" and "_FP64" give
// MatrixFreeHamiltonianSerial_FP64. This lets both precisions live side by side in one module.
template <class Real>
void bind_hamiltonian(nb::module_& m, const std::string& space, const std::string& suffix) {
    using namespace nb::literals;
    using H = SerialHamiltonian<Real>;
    nb::class_<H>(m, ("MatrixFreeHamiltonian" + space + suffix).c_str(),
                  "An operator sum assembled on a basis into a sparse matrix, which it keeps despite its name: the "
                  "Hamiltonian, and also every observable and every operator a solver applies. The stored matrix is "
                  "the adjoint of the sum, M(u, v) = conj(<s_v|H|s_u>), the first factor of a term acting first; "
                  "for a Hermitian sum M is H itself. Terms that map a state out of the basis are dropped.")
        .def(nb::init<std::shared_ptr<Basis>, std::shared_ptr<Site<Real>>, const OpSum<Real>&, Device>(), "basis"_a,
             "site"_a, "ops"_a, "device"_a = Device(),
             "Applies every term of ops to every state of basis, the operator names read by site, and stores the "
             "result. device only matters to the first start of Kokkos. ValueError for a factor on a site outside "
             "the basis, a site type that reads the state codes otherwise than the basis, a coefficient that is "
             "not a finite number, a matrix entry beyond the range of the precision, or a matrix too large for "
             "one allocation to address (the message gives its size in bytes; the Heisenberg ring of 52 to 63 "
             "sites without a sector); MemoryError, with Kokkos' message naming the view and the size it could "
             "not allocate, for a matrix within that limit but beyond the memory (the ring of 34 or 40 sites "
             "without a sector); RuntimeError for an operator name the site type does not know.")
        .def("apply", &hamiltonian_apply_binding<Real>,
             ("M x for a vector x of D elements: " + complex_vector_text<Real>() +
              " (ValueError for another length).")
                 .c_str())
        .def("dimension", &H::dimension, "The basis size D (int).")
        .def(
            "diagonal",
            [](const H& h) {
                // diagonal() returns a vector, and to_numpy_complex turns it into the array the
                // Python call returns.
                std::vector<Kokkos::complex<Real>> diagonal = h.diagonal();
                return to_numpy_complex(diagonal);
            },
            ("The diagonal of M: " + complex_vector_text<Real>() + ".").c_str());
}

}  // namespace tarnvex::python
