#pragma once

#include <cstdint>
#include <vector>

#include "ftlm/sample_records.hpp"
#include "hamiltonian/matrix_free_hamiltonian.hpp"

namespace tarnvex {

// One record per start vector, each from a plain Lanczos run of at most min(n_steps, N)
// steps; empty when N = 0 or a count is not positive. Every observable must have H's
// dimension (std::invalid_argument otherwise).
template <class Real>
std::vector<FTLMSample<Real>> ftlm_sample(const SerialHamiltonian<Real>& h,
                                          const std::vector<SerialHamiltonian<Real>>& observables,
                                          std::int32_t n_random, std::int32_t n_steps, std::uint64_t seed);

namespace fp32 {
using tarnvex::ftlm_sample;
}
namespace fp64 {
using tarnvex::ftlm_sample;
}

}  // namespace tarnvex
