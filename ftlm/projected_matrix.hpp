#pragma once

#include <vector>

#include "ftlm/sample_records.hpp"
#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "solvers/krylov_projection.hpp"

namespace tarnvex {

// Every observable in one sample's Krylov basis, in the observables' order.
template <class Real>
std::vector<ObservableMatrix<Real>> observable_matrices(const std::vector<SerialHamiltonian<Real>>& observables,
                                                        const std::vector<ComplexVector<Real>>& basis,
                                                        const ComplexVector<Real>& work) {
    std::vector<ObservableMatrix<Real>> matrices;
    for (const SerialHamiltonian<Real>& o : observables)
        matrices.push_back({"", projected_matrix(o, basis, basis, work), true});
    return matrices;
}

}  // namespace tarnvex
