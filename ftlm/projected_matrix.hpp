#pragma once

#include <cmath>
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

// The projection of h, made from its products, as the observable o that shares its matrix
// but may be applied at another scale.
template <class Real>
std::vector<Complex<Real>> in_units_of(const SerialHamiltonian<Real>& o, const SerialHamiltonian<Real>& h,
                                       std::vector<Complex<Real>> elements) {
    const int exponent = o.scale_exponent() - h.scale_exponent();
    if (exponent != 0)
        for (auto& z : elements) z = {std::ldexp(z.real(), exponent), std::ldexp(z.imag(), exponent)};
    return elements;
}

// Every observable in one sample's Krylov basis, in the observables' order; `energy` holds
// the Hamiltonian's own projection when observes_the_hamiltonian.
template <class Real>
std::vector<ObservableMatrix<Real>> observable_matrices(const SerialHamiltonian<Real>& h,
                                                        const std::vector<SerialHamiltonian<Real>>& observables,
                                                        const KrylovBasis<Real>& basis,
                                                        HermitianProjection<Real>* energy) {
    std::vector<ObservableMatrix<Real>> matrices;
    for (const SerialHamiltonian<Real>& o : observables) {
        if (energy && o.shares_matrix_with(h))
            matrices.push_back({"", in_units_of(o, h, energy->matrix()), true});
        else
            matrices.push_back({"", projected_matrix(o, basis.vectors(), basis.vectors()), true});
    }
    return matrices;
}

}  // namespace tarnvex
