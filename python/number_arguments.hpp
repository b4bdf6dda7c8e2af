#pragma once

// A real argument that is not a number turns every step of a solver into NaN, which then comes
// back as the answer; such an argument is refused by its name before any work instead.
#include <cmath>
#include <stdexcept>
#include <string>

namespace tarnvex::python {

// For arguments of which an infinity has no meaning either (a shift, a broadening).
template <class Real>
void require_finite_argument(Real value, const std::string& name) {
    if (!std::isfinite(value)) throw std::invalid_argument(name + " is not a finite number");
}

// For arguments whose infinity has a limit that the computation reaches.
template <class Real>
void require_number_argument(Real value, const std::string& name) {
    if (std::isnan(value)) throw std::invalid_argument(name + " is not a number");
}

// For two arguments each of whose infinities has a limit, but not both together.
template <class Real>
void require_not_both_infinite(Real first, const std::string& first_name, Real second, const std::string& second_name) {
    if (std::isinf(first) && std::isinf(second))
        throw std::invalid_argument(first_name + " and " + second_name + " are both infinite");
}

}  // namespace tarnvex::python
