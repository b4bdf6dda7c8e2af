#pragma once

#include <limits>

namespace tarnvex {

// Norms below this count as zero: a start vector is then left unscaled and a Lanczos
// recursion has broken down.
template <class Real>
constexpr Real zero_norm = 4 * std::numeric_limits<Real>::epsilon();

}  // namespace tarnvex
