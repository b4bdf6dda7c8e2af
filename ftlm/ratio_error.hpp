#pragma once

#include <cmath>
#include <vector>

#include "model/precision.hpp"

namespace tarnvex {

// Standard error of the ratio estimate sum_r O_r / sum_r Z_r = expectation over the R
// samples, whose Z_r average to mean_z; 0 for fewer than two samples.
template <class Real>
Real ratio_error(const std::vector<Complex<Real>>& numerators, const std::vector<Real>& partial_z,
                 Complex<Real> expectation, Real mean_z) {
    const std::size_t count = partial_z.size();
    if (count < 2) return 0;
    Real squares = 0;
    for (std::size_t r = 0; r < count; ++r) {
        const Real re = numerators[r].real() - partial_z[r] * expectation.real();
        const Real im = numerators[r].imag() - partial_z[r] * expectation.imag();
        squares += re * re + im * im;
    }
    const Real samples = static_cast<Real>(count);
    const Real denominator = ((samples - 1) * samples) * (mean_z * mean_z);
    return denominator > 0 ? std::sqrt(squares / denominator) : Real(0);
}

}  // namespace tarnvex
