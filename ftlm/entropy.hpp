#pragma once

#include "ftlm/sweep_result.hpp"

namespace tarnvex {

// Fills result.entropies from the grid, the specific heats and, when every finite beta
// lies above 1e-4, the internal and free energies; result.dimension gives ln D. Entries
// at an infinite beta are left as they are.
template <class Real>
void fill_entropies(FTLMSweepResult<Real>& result);

}  // namespace tarnvex
