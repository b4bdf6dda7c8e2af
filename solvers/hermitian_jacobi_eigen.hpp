#pragma once

#include <vector>

#include "model/precision.hpp"

namespace tarnvex {

// eigenvectors[m][l] is component l of the eigenvector of eigenvalues[m].
template <class Real>
struct HermitianEigenResult {
    std::vector<Real> eigenvalues;
    std::vector<std::vector<Complex<Real>>> eigenvectors;
};

// Every eigenpair, eigenvalues ascending, of the Hermitian matrix whose rows are a
// (each at least as long as the number of rows), by largest-pivot Jacobi rotations.
template <class Real>
HermitianEigenResult<Real> hermitian_jacobi_eigen(const std::vector<std::vector<Complex<Real>>>& a);

namespace fp32 {
using HermitianEigenResult = tarnvex::HermitianEigenResult<Real>;
}
namespace fp64 {
using HermitianEigenResult = tarnvex::HermitianEigenResult<Real>;
}

}  // namespace tarnvex
