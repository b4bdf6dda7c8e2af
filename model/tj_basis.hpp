#pragma once

#include "model/listed_basis.hpp"

namespace tarnvex {

// Hubbard encoding without doubly occupied sites; `use_nup`/`use_ndn` fix the counts.
class TJBasis : public ListedBasis {
public:
    TJBasis(std::int32_t n_sites, const Sector& sector);
};

}  // namespace tarnvex
