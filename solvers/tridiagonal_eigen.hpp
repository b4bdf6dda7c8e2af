#pragma once

#include <cstdint>
#include <vector>

#include "model/precision.hpp"

namespace tarnvex {

// eigenvectors[k][l] is component l of the eigenvector of eigenvalues[k].
template <class Real>
struct TridiagonalEigenResult {
    std::vector<Real> eigenvalues;
    std::vector<std::vector<Real>> eigenvectors;
};

// Every eigenpair, eigenvalues ascending, of the real symmetric n by n matrix with
// diagonal alphas[0 .. n-1] and off-diagonal betas[0 .. n-2]; missing betas count as 0.
template <class Real>
TridiagonalEigenResult<Real> tridiagonal_eigen(const std::vector<Real>& alphas, const std::vector<Real>& betas,
                                               std::int32_t n);

// The eigenvalues of tridiagonal_eigen, bit for bit, without the cost of the eigenvectors.
template <class Real>
std::vector<Real> tridiagonal_eigenvalues(const std::vector<Real>& alphas, const std::vector<Real>& betas,
                                          std::int32_t n);

namespace fp32 {
using TridiagonalEigenResult = tarnvex::TridiagonalEigenResult<Real>;
}
namespace fp64 {
using TridiagonalEigenResult = tarnvex::TridiagonalEigenResult<Real>;
}

}  // namespace tarnvex
