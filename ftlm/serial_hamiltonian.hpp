#pragma once

#include "hamiltonian/matrix_free_hamiltonian.hpp"

namespace tarnvex {

// The Hamiltonian and every operator the finite-temperature routines apply.
template <class Real>
using SerialHamiltonian = MatrixFreeHamiltonian<Real, Kokkos::Serial>;

}  // namespace tarnvex
