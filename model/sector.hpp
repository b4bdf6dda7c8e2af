#pragma once

#include <cstdint>

namespace tarnvex {

// Symmetry sector: each basis reads only the flags that concern its kind of site.
struct Sector {
    bool use_sz = false;
    std::int32_t sz2 = 0;  // twice the total S^z
    bool use_nup = false;
    bool use_ndn = false;
    std::int32_t nup = 0;
    std::int32_t ndn = 0;
    bool use_n = false;
    std::int32_t n = 0;
    bool use_nb = false;  // carried for callers; no basis reads it
    std::int32_t nb = 0;
};

}  // namespace tarnvex
