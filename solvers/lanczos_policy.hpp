#pragma once

#include <cstdint>
#include <vector>

#include "hamiltonian/complex_vector.hpp"
#include "model/precision.hpp"

namespace tarnvex {

// What one Lanczos run does. max_iter and tol have no meaningful default:
// every caller sets them.
template <class Real>
struct LanczosPolicy {
    std::int32_t n_eig = 1;
    std::int32_t max_iter = 0;
    std::int32_t min_iter_before_check = 1;
    std::int32_t check_every = 1;
    Real tol = 0;
    Real breakdown_tol = 0;  // in the units of H; 0 or less: 4 eps at unit scale
    std::uint64_t seed = 0;
    bool has_seed = false;
    HostVector<Real> initial_vector;  // empty: random start vector
    bool want_vector = true;
};

// alphas and betas are the tridiagonal matrix of the run; betas holds one entry
// per alpha when the energy test ended the run, one fewer otherwise.
template <class Real>
struct LanczosResult {
    Real energy = 0;
    std::vector<Real> eigenvalues;
    HostVector<Real> eigenvector;
    std::vector<HostVector<Real>> eigenvectors;
    std::int32_t iterations = 0;
    bool converged = false;
    std::vector<Real> alphas;
    std::vector<Real> betas;
};

namespace fp32 {
using LanczosPolicy = tarnvex::LanczosPolicy<Real>;
using LanczosResult = tarnvex::LanczosResult<Real>;
}  // namespace fp32
namespace fp64 {
using LanczosPolicy = tarnvex::LanczosPolicy<Real>;
using LanczosResult = tarnvex::LanczosResult<Real>;
}  // namespace fp64

}  // namespace tarnvex
