/*
 * Throws the refusal for a site whose bits or digit lie outside the state code, naming the site
 * kind and the site.
 */
#include "model/site_range.hpp"

#include <stdexcept>
#include <string>

namespace tarnvex {

void throw_site_outside_code(const char* site_kind, std::int32_t site) {
    throw std::runtime_error(std::string(site_kind) + ": site " + std::to_string(site) +
                             " is outside the 64-bit state code");
}

}  // namespace tarnvex
