#pragma once

#include "model/listed_basis.hpp"

namespace tarnvex {

// Spin-1/2 electrons, bit 2i up and bit 2i+1 down on site i; `use_nup`/`use_ndn` fix the counts.
class HubbardBasis : public ListedBasis {
public:
    HubbardBasis(std::int32_t n_sites, const Sector& sector);
};

}  // namespace tarnvex
