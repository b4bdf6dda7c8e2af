#pragma once

#include "model/listed_basis.hpp"

namespace tarnvex {

// Spinless fermions, bit i = 1 for an occupied site; `use_n` fixes the particle number.
class FermionBasis : public ListedBasis {
public:
    FermionBasis(std::int32_t n_sites, const Sector& sector);
};

}  // namespace tarnvex
