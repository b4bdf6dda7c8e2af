#pragma once

#include <cstdint>
#include <vector>

#include "ftlm/sample_records.hpp"
#include "ftlm/sweep_result.hpp"

namespace tarnvex {

// Thermodynamics and observables of stored samples on a beta grid (any order, infinities
// included; a NaN raises std::invalid_argument naming its position). A dimension of 0
// takes it from the first record that has one, else 1. Empty inputs, or no usable Ritz
// value, give the all-zero result.
template <class Real>
FTLMSweepResult<Real> ftlm_evaluate_sweep(const std::vector<FTLMSample<Real>>& samples,
                                          const std::vector<Real>& beta_grid, std::uint64_t dimension);

namespace fp32 {
using tarnvex::ftlm_evaluate_sweep;
}
namespace fp64 {
using tarnvex::ftlm_evaluate_sweep;
}

}  // namespace tarnvex
