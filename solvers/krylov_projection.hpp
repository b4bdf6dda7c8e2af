#pragma once

#include <vector>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "hamiltonian/vector_kernels.hpp"
#include "model/precision.hpp"

namespace tarnvex {

// Entry i * kets.size() + j is dot(bras[i], O kets[j]): row i the bra (conjugated),
// column j the ket. `work` receives each product in turn.
template <class Real>
std::vector<Complex<Real>> projected_matrix(const SerialHamiltonian<Real>& o,
                                            const std::vector<ComplexVector<Real>>& bras,
                                            const std::vector<ComplexVector<Real>>& kets,
                                            const ComplexVector<Real>& work) {
    const std::size_t columns = kets.size();
    std::vector<Complex<Real>> elements(bras.size() * columns);
    for (std::size_t j = 0; j < columns; ++j) {
        o.apply(kets[j], work);
        for (std::size_t i = 0; i < bras.size(); ++i) {
            const Kokkos::complex<Real> element = dot(bras[i], work);
            elements[i * columns + j] = {element.real(), element.imag()};
        }
    }
    return elements;
}

}  // namespace tarnvex
