#pragma once

#include <cstdint>

#include "hamiltonian/complex_vector.hpp"
#include "hamiltonian/matrix_free_hamiltonian.hpp"

namespace tarnvex {

// spectral_function = Re<Op_psi0|x> / pi for the correction vector x; iterations counts
// the completed conjugate-gradient steps.
template <class Real>
struct CorrectionVectorResult {
    HostVector<Real> correction_vector;
    Real spectral_function = 0;
    std::int32_t iterations = 0;
    bool converged = false;
};

// Solves ((H - s)^2 + eta^2) x = eta Op_psi0 with s = E0 + omega by conjugate gradients,
// until the residual relative to eta |Op_psi0| falls below tol or max_iter steps are done.
template <class Real>
CorrectionVectorResult<Real> correction_vector_spectral(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H,
                                                        const HostVector<Real>& Op_psi0, Real E0, Real omega,
                                                        Real eta, std::int32_t max_iter, Real tol);

namespace fp32 {
using CorrectionVectorResult = tarnvex::CorrectionVectorResult<Real>;
using tarnvex::correction_vector_spectral;
}  // namespace fp32
namespace fp64 {
using CorrectionVectorResult = tarnvex::CorrectionVectorResult<Real>;
using tarnvex::correction_vector_spectral;
}  // namespace fp64

}  // namespace tarnvex
