#pragma once

#include "ftlm/sweep_result.hpp"

namespace tarnvex {

// When the grid reaches down to beta = 1e-4, replaces result.entropies at every finite
// beta by ln D (from result.dimension) minus the integral of C / beta from 0; otherwise,
// and at an infinite beta, the entropies that the grid points set themselves stand.
template <class Real>
void fill_entropies(FTLMSweepResult<Real>& result);

}  // namespace tarnvex
