#pragma once

#include <cstdint>
#include <vector>

#include "model/precision.hpp"

namespace tarnvex {

// Thermodynamics over a beta grid, every list in the grid's order; the observable lists
// are indexed [observable][beta]. Value-initialised, it is the all-zero result.
template <class Real>
struct FTLMSweepResult {
    std::uint64_t dimension = 0;
    std::vector<Real> beta_grid;
    std::vector<Real> partition_functions;
    std::vector<Real> free_energies;
    std::vector<Real> internal_energies;
    std::vector<Real> specific_heats;
    std::vector<Real> entropies;
    std::vector<Real> effective_samples;
    std::vector<std::vector<Complex<Real>>> observable_expectations;
    std::vector<std::vector<Real>> observable_errors;
};

// Zeros in every list, sized for the grid and `observables` observables.
template <class Real>
FTLMSweepResult<Real> zeroed_sweep_result(std::uint64_t dimension, const std::vector<Real>& beta_grid,
                                          std::size_t observables) {
    const std::vector<Real> zeros(beta_grid.size(), Real(0));
    return {dimension,
            beta_grid,
            zeros,
            zeros,
            zeros,
            zeros,
            zeros,
            zeros,
            std::vector<std::vector<Complex<Real>>>(observables, std::vector<Complex<Real>>(beta_grid.size())),
            std::vector<std::vector<Real>>(observables, zeros)};
}

namespace fp32 {
using FTLMSweepResult = tarnvex::FTLMSweepResult<Real>;
}
namespace fp64 {
using FTLMSweepResult = tarnvex::FTLMSweepResult<Real>;
}

}  // namespace tarnvex
