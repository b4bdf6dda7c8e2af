#pragma once

#include <Kokkos_Core.hpp>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "solvers/lanczos_policy.hpp"

namespace tarnvex {

// Three ways through one plain three-term Lanczos recursion (no
// re-orthogonalisation), all started by the same rule and stopped by the same
// tests, so that they agree bit for bit on everything they share. Each runs on H at
// unit scale, where the breakdown test is relative to H, with tol taken there too;
// the energies and coefficients come back in the units of H.

// Keeps every Lanczos vector and forms the Ritz vector from them.
template <class Real>
LanczosResult<Real> lanczos_ground_state(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H,
                                         const LanczosPolicy<Real>& policy);

// The same result with a few vectors of memory: a second pass rebuilds the
// Lanczos vectors from the start vector and the coefficients.
template <class Real>
LanczosResult<Real> lanczos_two_pass(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H,
                                     const LanczosPolicy<Real>& policy);

// The tridiagonal coefficients alone; never forms a vector, whatever want_vector says.
template <class Real>
LanczosResult<Real> lanczos_coefficients(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H,
                                         const LanczosPolicy<Real>& policy);

namespace fp32 {
using tarnvex::lanczos_coefficients, tarnvex::lanczos_ground_state, tarnvex::lanczos_two_pass;
}
namespace fp64 {
using tarnvex::lanczos_coefficients, tarnvex::lanczos_ground_state, tarnvex::lanczos_two_pass;
}

}  // namespace tarnvex
