#pragma once

#include "ftlm/sweep_result.hpp"

namespace tarnvex {

// Each side of beta = 0 is treated as a grid of |beta| of its own, beta = 0 belonging to
// both: when its point nearest to 0 lies within 1e-4 of it, replaces result.entropies at
// every finite beta of that side by ln D (from result.dimension) minus the integral of
// C / |beta| from 0; otherwise, and at an infinite beta, the entropies that the grid points
// set themselves stand. So the negative side of a grid for H gives what the positive side
// of the mirrored grid gives for -H.
template <class Real>
void fill_entropies(FTLMSweepResult<Real>& result);

}  // namespace tarnvex
