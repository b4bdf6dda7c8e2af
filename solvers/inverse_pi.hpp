#pragma once

namespace tarnvex {

// 1/pi rounded once to the working precision.
template <class Real>
constexpr Real inverse_pi = static_cast<Real>(0.318309886183790671537767526745028724L);

}  // namespace tarnvex
