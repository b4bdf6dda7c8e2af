#pragma once

#include <cstdint>

namespace tarnvex {

// A site whose bits or digit lie outside the 64-bit state code would make the
// shifts and place values undefined, so such a factor is refused when it is applied.
[[noreturn]] void throw_site_outside_code(const char* site_kind, std::int32_t site);

inline void check_site_in_code(const char* site_kind, std::int32_t site, std::int32_t last_site) {
    if (site < 0 || site > last_site) throw_site_outside_code(site_kind, site);
}

}  // namespace tarnvex
