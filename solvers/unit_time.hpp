#pragma once

// A time t of the caller on H at unit scale, where the energies are 2^e E and the time is
// t 2^-e. Where t 2^-e is a normal number (or 0) each phase is made from it as before; where
// it would overflow or lose digits to underflow, from t's own mantissa and the exponent of the
// product, so that the phase is rounded once and lies in range wherever E t does.
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "hamiltonian/range_check.hpp"

namespace tarnvex {

template <class Real>
class UnitTime {
public:
    UnitTime(Real t, int unit_exponent) : t_(t), unit_t_(std::ldexp(t, -unit_exponent)) {
        mantissa_ = std::frexp(t, &exponent_);
        exponent_ -= unit_exponent;
        plain_ = unit_t_ == 0 || (std::abs(unit_t_) >= std::numeric_limits<Real>::min() && std::isfinite(unit_t_));
    }

    bool is_zero() const { return t_ == 0; }

    // E t for an energy E at unit scale. A phase that is not a finite number (an infinite
    // time, a product beyond the range of the precision, a NaN) has no answer and is refused.
    Real phase(Real unit_energy) const {
        const Real theta = plain_ ? unit_energy * unit_t_ : std::ldexp(unit_energy * mantissa_, exponent_);
        if (std::isnan(theta))
            throw std::invalid_argument("at t = " + number_text(t_) + " a phase E t is not a number");
        return within_range(theta, [this] { return "at t = " + number_text(t_) + " a phase E t"; });
    }

private:
    Real t_;
    Real unit_t_;
    Real mantissa_;
    int exponent_;
    bool plain_;
};

}  // namespace tarnvex
