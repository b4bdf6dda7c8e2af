#pragma once

// An answer beyond the range of the precision is refused with a message that says which,
// rather than handed back as an infinity that would pass for a value.
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnvex {

template <class Real>
std::string number_text(Real x) {
    std::ostringstream text;
    text << x;
    return text.str();
}

[[noreturn]] inline void refuse_beyond_range(const std::string& value) {
    throw std::invalid_argument(value + " is beyond the range of the precision");
}

// x itself, unless it is infinite; `describe()` names the value for the message.
template <class Real, class Describe>
Real within_range(Real x, const Describe& describe) {
    if (std::isinf(x)) refuse_beyond_range(describe());
    return x;
}

// Every value within the range, else the refusal of the first that is not, named by
// `describe(k)` from its position.
template <class Real, class Describe>
void require_within_range(const std::vector<Real>& values, const Describe& describe) {
    for (std::size_t k = 0; k < values.size(); ++k) within_range(values[k], [&describe, k] { return describe(k); });
}

}  // namespace tarnvex
