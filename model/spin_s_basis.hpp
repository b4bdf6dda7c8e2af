#pragma once

#include "model/listed_basis.hpp"

namespace tarnvex {

// Spin-S sites as base-d digits, d = 2S + 1; digit i = (code / d^i) mod d, m_i = digit - S.
class SpinSBasis : public ListedBasis {
public:
    SpinSBasis(std::int32_t n_sites, double spin, const Sector& sector);

    double spin() const { return spin_; }
    std::int32_t dimension_per_site() const { return encoding().local_dimension; }

private:
    double spin_;
};

}  // namespace tarnvex
