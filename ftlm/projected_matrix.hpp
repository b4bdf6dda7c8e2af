#pragma once

#include <vector>

#include "ftlm/sample_records.hpp"
#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "solvers/krylov_basis.hpp"
#include "solvers/krylov_projection.hpp"

namespace tarnvex {

// Whether some observable is the Hamiltonian itself, whose matrix then comes from the
// products the recursion makes anyway.
template <class Real>
bool observes_the_hamiltonian(const SerialHamiltonian<Real>& h, const std::vector<SerialHamiltonian<Real>>& observables) {
    for (const SerialHamiltonian<Real>& o : observables)
        if (o.shares_matrix_with(h)) return true;
    return false;
}

// Every observable in one sample's Krylov basis, in the observables' order; `energy` holds
// the Hamiltonian's own projection when observes_the_hamiltonian. Each matrix is kept at a
// scale near unit norm, where the sums over samples and their squares cannot leave the
// range for an observable of any units: the Hamiltonian's at that of h, every other at its
// own unit scale.
template <class Real>
std::vector<ObservableMatrix<Real>> observable_matrices(const SerialHamiltonian<Real>& h,
                                                        const std::vector<SerialHamiltonian<Real>>& observables,
                                                        const KrylovBasis<Real>& basis,
                                                        HermitianProjection<Real>* energy) {
    std::vector<ObservableMatrix<Real>> matrices;
    for (const SerialHamiltonian<Real>& o : observables) {
        if (energy && o.shares_matrix_with(h)) {
            matrices.push_back({"", energy->matrix(), true, h.scale_exponent() - o.scale_exponent()});
        } else {
            const SerialHamiltonian<Real> unit = o.at_unit_scale();
            matrices.push_back({"", projected_matrix(unit, basis.vectors(), basis.vectors()), true,
                                unit.scale_exponent() - o.scale_exponent()});
        }
    }
    return matrices;
}

}  // namespace tarnvex
