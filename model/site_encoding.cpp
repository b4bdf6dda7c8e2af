/*
 * Turns a spin S into the encoding of one base-(2S + 1) digit per site, refusing each unusable S
 * with a message prefixed by the basis kind.
 */
#include "model/site_encoding.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace tarnvex {

namespace {

[[noreturn]] void refuse_spin(const char* kind, const char* reason) {
    throw std::runtime_error(std::string(kind) + ": " + reason);
}

}  // namespace

SiteEncoding spin_s_encoding(const char* kind, double spin) {
    if (!std::isfinite(spin)) refuse_spin(kind, "S must be finite");
    if (spin <= -0.75) refuse_spin(kind, "S must be > -0.75");
    const double twice_spin = 2.0 * spin;
    if (twice_spin != std::floor(twice_spin)) refuse_spin(kind, "S must be a multiple of 1/2");
    // For S = 1, twice_spin is 2 and d is 3, one digit per site for m = -1, 0, 1.
    const double d = twice_spin + 1.0;
    if (d > std::numeric_limits<std::int32_t>::max())
        refuse_spin(kind, "2S + 1 does not fit in a 32-bit local dimension");
    return digits_in_base(static_cast<std::int32_t>(d));
}

}  // namespace tarnvex
