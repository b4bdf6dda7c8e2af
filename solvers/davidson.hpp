#pragma once

#include <cstdint>
#include <vector>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "model/precision.hpp"

namespace tarnvex {

// The most iterations a run takes before it returns the Ritz pairs it has.
inline constexpr std::int32_t davidson_iteration_limit = 100;

// A run is still falling when the least largest residual of its last
// davidson_falling_window iterations lies davidson_falling_factor times below the least
// before them. On rings, Hubbard, t-J and spin-1 models in both precisions, of the runs near
// the rounding floor that no larger space brought to their tol, 85 % reached no new low at all
// over their last ten iterations and 2 % fell tenfold, still sinking into the floor.
inline constexpr std::int32_t davidson_falling_window = 10;
inline constexpr std::int32_t davidson_falling_factor = 10;

// eigenvectors[j] is the Ritz vector of eigenvalues[j]; converged tells whether every
// residual of the last iteration was within the tolerance, largest_residual (NaN when
// any was NaN) how far the worst one was, and smallest_largest_residual how close the run
// came to the tolerance: the least largest_residual of any iteration (NaN ones passed over,
// infinite when all were NaN), which the last iteration need not show. still_falling tells
// whether the run was still falling when it stopped, which tells a run cut off by the
// iteration limit from one that rounding holds up; a run no longer than the window was,
// unless all its residuals were NaN.
template <class Real>
struct DavidsonResult {
    std::vector<Real> eigenvalues;
    std::vector<std::vector<Complex<Real>>> eigenvectors;
    std::int32_t iterations = 0;
    bool converged = false;
    Real largest_residual = 0;
    Real smallest_largest_residual = 0;
    bool still_falling = false;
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
