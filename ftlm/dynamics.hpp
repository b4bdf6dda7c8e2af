#pragma once

#include <cstdint>
#include <vector>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "model/precision.hpp"

namespace tarnvex {

// C(t) = Tr(e^{-beta H} e^{iHt} A e^{-iHt} B) / Tr(e^{-beta H}) at every time of the grid,
// with its standard error. Value-initialised, it is the empty result.
template <class Real>
struct FTLMDynamicsResult {
    Real beta = 0;
    std::vector<Real> time_grid;
    std::vector<Complex<Real>> correlations;
    std::vector<Real> correlation_errors;
};

// beta must not be NaN and A and B must have H's dimension (std::invalid_argument
// otherwise, before any work). N = 0, a count that
// is not positive, an empty time grid or no finite Ritz value give the empty result.
// A and B may be in any units; a correlation or error that the scales of A and B take
// beyond the range of the precision is std::invalid_argument, after the samples.
template <class Real>
FTLMDynamicsResult<Real> ftlm_dynamics(const SerialHamiltonian<Real>& h, Real beta, const SerialHamiltonian<Real>& a,
                                       const SerialHamiltonian<Real>& b, const std::vector<Real>& time_grid,
                                       std::int32_t n_random, std::int32_t n_steps, std::uint64_t seed);

namespace fp32 {
using FTLMDynamicsResult = tarnvex::FTLMDynamicsResult<Real>;
using tarnvex::ftlm_dynamics;
}  // namespace fp32
namespace fp64 {
using FTLMDynamicsResult = tarnvex::FTLMDynamicsResult<Real>;
using tarnvex::ftlm_dynamics;
}  // namespace fp64

}  // namespace tarnvex
