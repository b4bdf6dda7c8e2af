#pragma once

#include <vector>

#include "ftlm/sample_records.hpp"
#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "solvers/krylov_basis.hpp"
#include "solvers/krylov_projection.hpp"

namespace tarnvex {

// Every observable in one sample's Krylov basis, in the observables' order.
template <class Real>
std::vector<ObservableMatrix<Real>> observable_matrices(const std::vector<SerialHamiltonian<Real>>& observables,
                                                        const KrylovBasis<Real>& basis) {
    std::vector<ObservableMatrix<Real>> matrices;
    for (const SerialHamiltonian<Real>& o : observables)
        matrices.push_back({"", projected_matrix(o, basis.vectors(), basis.vectors()), true});
    return matrices;
}

}  // namespace tarnvex
