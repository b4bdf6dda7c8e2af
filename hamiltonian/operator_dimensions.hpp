#pragma once

// An operator of another dimension than H would make the products read or write past
// the ends of the solver's vectors, so it is refused before any work.
#include <stdexcept>
#include <string>
#include <vector>

#include "hamiltonian/matrix_free_hamiltonian.hpp"

namespace tarnvex {

template <class Real>
void require_dimension_of_h(const SerialHamiltonian<Real>& h, const SerialHamiltonian<Real>& o,
                            const std::string& argument) {
    if (o.dimension() != h.dimension())
        throw std::invalid_argument(argument + ": dimension " + std::to_string(o.dimension()) +
                                    " does not match Hamiltonian dimension " + std::to_string(h.dimension()));
}

template <class Real>
void require_dimensions_of_h(const SerialHamiltonian<Real>& h, const std::vector<SerialHamiltonian<Real>>& observables) {
    for (std::size_t k = 0; k < observables.size(); ++k)
        require_dimension_of_h(h, observables[k], "observables[" + std::to_string(k) + "]");
}

}  // namespace tarnvex
