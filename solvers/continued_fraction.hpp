#pragma once

#include <cstdint>
#include <vector>

#include "hamiltonian/complex_vector.hpp"
#include "hamiltonian/matrix_free_hamiltonian.hpp"

namespace tarnvex {

// The Lanczos tridiagonal matrix of phi0 (betas one shorter than alphas) and |phi0|;
// all empty and 0 when phi0 is negligible.
template <class Real>
struct ContinuedFractionResult {
    std::vector<Real> alphas;
    std::vector<Real> betas;
    Real norm_phi0 = 0;
};

// At most n_iter Lanczos steps from phi0 / |phi0|, for evaluate_spectral_function.
template <class Real>
ContinuedFractionResult<Real> continued_fraction_coeffs(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H,
                                                        const HostVector<Real>& phi0, std::int32_t n_iter);

namespace fp32 {
using ContinuedFractionResult = tarnvex::ContinuedFractionResult<Real>;
using tarnvex::continued_fraction_coeffs;
}  // namespace fp32
namespace fp64 {
using ContinuedFractionResult = tarnvex::ContinuedFractionResult<Real>;
using tarnvex::continued_fraction_coeffs;
}  // namespace fp64

}  // namespace tarnvex
