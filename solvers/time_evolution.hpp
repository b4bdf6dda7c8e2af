#pragma once

#include <cstdint>
#include <vector>

#include "hamiltonian/complex_vector.hpp"
#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "model/precision.hpp"

namespace tarnvex {

// Per time of the grid, for the normalised initial state: the complex amplitude
// <psi0|psi(t)> and, indexed [observable][time], <psi(t)|O|psi(t)>. The estimate of how
// much of psi(t) the Krylov space of krylov_dimension vectors misses is largest at
// time_of_largest_error (NaN when any estimate was NaN).
template <class Real>
struct RealTimeResult {
    std::vector<Real> time_grid;
    std::vector<Complex<Real>> survival_probabilities;
    std::vector<std::vector<Complex<Real>>> observable_expectations;
    std::int32_t krylov_dimension = 0;
    double largest_error_estimate = 0;
    Real time_of_largest_error = 0;
};

// psi(t) = exp(-iHt) psi0 in the Krylov space of psi0 of at most n_steps vectors, kept
// orthonormal by one Gram-Schmidt pass per step. Every observable must have the
// dimension of H.
template <class Real>
RealTimeResult<Real> time_evolve(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H, const HostVector<Real>& psi0,
                                 const std::vector<Real>& time_grid,
                                 const std::vector<MatrixFreeHamiltonian<Real, Kokkos::Serial>>& observables,
                                 std::int32_t n_steps);

namespace fp32 {
using RealTimeResult = tarnvex::RealTimeResult<Real>;
using tarnvex::time_evolve;
}  // namespace fp32
namespace fp64 {
using RealTimeResult = tarnvex::RealTimeResult<Real>;
using tarnvex::time_evolve;
}  // namespace fp64

}  // namespace tarnvex
