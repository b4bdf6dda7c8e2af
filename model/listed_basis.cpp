/*
 * Checks a basis site count and returns N unchanged, so the check can sit in a constructor's
 * initializer list before any state is enumerated.
 */
#include "model/listed_basis.hpp"

#include <stdexcept>
#include <string>

namespace tarnvex {

std::int32_t checked_site_count(const char* kind, std::int32_t n_sites, SiteEncoding encoding) {
    if (n_sites < 1 || n_sites > encoding.max_sites)
        throw std::runtime_error(std::string(kind) + ": N must satisfy 1 <= N <= " +
                                 std::to_string(encoding.max_sites));
    return n_sites;
}

}  // namespace tarnvex
