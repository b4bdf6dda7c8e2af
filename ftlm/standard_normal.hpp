#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace tarnvex {

// One 64-bit engine output mapped to [-1, 1) through as many of its top bits as the
// precision's mantissa holds, so every value is exact.
template <class Real>
Real symmetric_uniform(std::uint64_t draw);

template <>
inline float symmetric_uniform<float>(std::uint64_t draw) {
    return 2.0f * (static_cast<float>(draw >> 40) * 0x1p-24f) - 1.0f;
}

template <>
inline double symmetric_uniform<double>(std::uint64_t draw) {
    return 2.0 * (static_cast<double>(draw >> 11) * 0x1p-53) - 1.0;
}

// Standard normal values by Marsaglia's polar method on raw MT19937-64 outputs. Each
// accepted pair yields two values; the second is cached for the next call, so a fresh
// object on a re-seeded engine repeats the stream exactly.
template <class Real>
class StandardNormal {
public:
    Real operator()(std::mt19937_64& engine) {
        if (has_cached_) {
            has_cached_ = false;
            return cached_;
        }
        Real u1, u2, s;
        do {
            u1 = symmetric_uniform<Real>(engine());
            u2 = symmetric_uniform<Real>(engine());
            s = u1 * u1 + u2 * u2;
        } while (!(s < 1 && u1 != 0 && u2 != 0));
        const Real log_s = s > Real(1e-4) ? std::log(s) : log_after_rescaling(u1, u2, s);
        const Real q = std::sqrt(Real(-2) * log_s / s);
        cached_ = u2 * q;
        has_cached_ = true;
        return u1 * q;
    }

private:
    // Pairs near the origin are scaled by a power of two (exact) before they are squared
    // again, and the scale comes back as k ln 4 in the logarithm. Only rounding differs
    // from the direct formula, and that rounding is part of the stream's definition.
    static Real log_after_rescaling(Real& u1, Real& u2, Real& s) {
        const int k = std::ilogb(std::max(std::abs(u1), std::abs(u2)));
        u1 = std::scalbn(u1, -k);
        u2 = std::scalbn(u2, -k);
        s = u1 * u1 + u2 * u2;
        return std::log(s) + static_cast<Real>(k) * Real(1.3862943611198906);
    }

    Real cached_ = 0;
    bool has_cached_ = false;
};

}  // namespace tarnvex
