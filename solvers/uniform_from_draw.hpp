#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tarnvex {

// The top bits of a 64-bit engine output that fill the mantissa exactly, mapped to
// [-1, 1). Done by hand because the standard distributions may draw differently
// between library versions, and runs must be reproducible everywhere.
template <class Real>
Real uniform_from_draw(std::uint64_t draw) {
    constexpr int bits = std::numeric_limits<Real>::digits;
    const Real t = static_cast<Real>(draw >> (64 - bits)) * std::ldexp(Real(1), -bits);
    return t + t - 1;
}

}  // namespace tarnvex
