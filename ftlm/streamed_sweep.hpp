#pragma once

#include <cstdint>
#include <vector>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "ftlm/sweep_result.hpp"

namespace tarnvex {

// Thermodynamics and observables at one beta.
template <class Real>
struct FTLMResult {
    std::uint64_t dimension = 0;
    Real beta = 0;
    Real partition_function = 0;
    Real free_energy = 0;
    Real internal_energy = 0;
    Real specific_heat = 0;
    Real entropy = 0;
    Real effective_samples = 0;
    std::vector<Complex<Real>> observable_expectations;
    std::vector<Real> observable_errors;
};

// The result of ftlm_evaluate_sweep(ftlm_sample(h, observables, ...), beta_grid, N), bit
// for bit, while holding the Krylov basis of one sample at a time: a first pass keeps only
// each sample's coefficients and Ritz data, a second one regenerates the start vectors and
// rebuilds each basis to project the observables. A NaN in the grid, like an observable of
// another dimension, raises std::invalid_argument before any work.
template <class Real>
FTLMSweepResult<Real> ftlm_sweep_streamed(const SerialHamiltonian<Real>& h, const std::vector<Real>& beta_grid,
                                          const std::vector<SerialHamiltonian<Real>>& observables,
                                          std::int32_t n_random, std::int32_t n_steps, std::uint64_t seed);

// Through stored samples when use_samples is not 0, else streamed; the same numbers either way.
template <class Real>
FTLMSweepResult<Real> ftlm_sweep(const SerialHamiltonian<Real>& h, const std::vector<Real>& beta_grid,
                                 const std::vector<SerialHamiltonian<Real>>& observables, std::int32_t n_random,
                                 std::int32_t n_steps, std::uint64_t seed, std::int32_t use_samples);

// The streamed sweep on the grid {beta}; dimension and beta are set even when it is empty.
// A NaN beta raises std::invalid_argument.
template <class Real>
FTLMResult<Real> ftlm(const SerialHamiltonian<Real>& h, Real beta,
                      const std::vector<SerialHamiltonian<Real>>& observables, std::int32_t n_random,
                      std::int32_t n_steps, std::uint64_t seed);

namespace fp32 {
using FTLMResult = tarnvex::FTLMResult<Real>;
using tarnvex::ftlm, tarnvex::ftlm_sweep, tarnvex::ftlm_sweep_streamed;
}  // namespace fp32
namespace fp64 {
using FTLMResult = tarnvex::FTLMResult<Real>;
using tarnvex::ftlm, tarnvex::ftlm_sweep, tarnvex::ftlm_sweep_streamed;
}  // namespace fp64

}  // namespace tarnvex
