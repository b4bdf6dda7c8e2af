#pragma once

#include <cstdint>

namespace tarnvex {

// A(omega) = -(norm_phi0^2 / pi) Im G(omega + E0 + i eta) for the continued fraction
// G(z) = 1 / (z - a_0 - b_0^2 / (z - a_1 - b_1^2 / ...)) of n levels; betas needs n - 1 entries.
template <class Real>
Real evaluate_spectral_function(const Real* alphas, const Real* betas, std::uint64_t n, Real norm_phi0, Real omega,
                                Real E0, Real eta);

namespace fp32 {
using tarnvex::evaluate_spectral_function;
}
namespace fp64 {
using tarnvex::evaluate_spectral_function;
}

}  // namespace tarnvex
