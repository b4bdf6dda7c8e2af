#pragma once

#include <cstdint>
#include <vector>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "model/precision.hpp"

namespace tarnvex {

// eigenvectors[j] is the Ritz vector of eigenvalues[j]; converged tells whether every
// residual of the last iteration was within the tolerance, largest_residual (NaN when
// any was NaN) how far the worst one was.
template <class Real>
struct DavidsonResult {
    std::vector<Real> eigenvalues;
    std::vector<std::vector<Complex<Real>>> eigenvectors;
    std::int32_t iterations = 0;
    bool converged = false;
    Real largest_residual = 0;
};

// The min(dim, n_eig) lowest eigenpairs by Davidson with the diagonal as preconditioner,
// starting from the unit vectors of the smallest diagonal entries, each with a small
// random part on every basis state; the search space is restarted from the Ritz vectors
// when it would hold more than max(max_subspace, 2 n_eig).
template <class Real>
DavidsonResult<Real> davidson_lowest(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H, std::int32_t n_eig,
                                     std::int32_t max_subspace, Real tol);

namespace fp32 {
using DavidsonResult = tarnvex::DavidsonResult<Real>;
using tarnvex::davidson_lowest;
}  // namespace fp32
namespace fp64 {
using DavidsonResult = tarnvex::DavidsonResult<Real>;
using tarnvex::davidson_lowest;
}  // namespace fp64

}  // namespace tarnvex
