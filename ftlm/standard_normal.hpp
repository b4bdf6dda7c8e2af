#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "solvers/uniform_from_draw.hpp"

namespace tarnvex {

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
            u1 = uniform_from_draw<Real>(engine());
            u2 = uniform_from_draw<Real>(engine());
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
