#pragma once

// A coupling that is not a finite number turns every product with the matrix into NaN, and
// the solvers would hand that back as an answer or blame it on another argument; it is
// refused where it enters, when the operator is built.
#include <cmath>
#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/operator_sum.hpp"

namespace tarnvex {

template <class Real>
void require_finite_coefficients(const std::vector<OperatorTerm<Real>>& terms) {
    for (std::size_t t = 0; t < terms.size(); ++t) {
        const Complex<Real> c = terms[t].coeff;
        if (std::isfinite(c.real()) && std::isfinite(c.imag())) continue;
        std::ostringstream text;
        text << "OpSum term " << t << ": coefficient (" << c.real() << ", " << c.imag()
             << ") is not a finite number";
        throw std::invalid_argument(text.str());
    }
}

}  // namespace tarnvex
