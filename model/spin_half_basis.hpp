#pragma once

#include "model/listed_basis.hpp"

namespace tarnvex {

// Spin-1/2 sites, bit i = 1 for spin up. Without an S^z sector nothing is stored.
class SpinHalfBasis : public ListedBasis {
public:
    SpinHalfBasis(std::int32_t n_sites, const Sector& sector);

    std::uint64_t size() const override;
    StateCode state(std::uint64_t index) const override;
    std::uint64_t index(StateCode code) const override;
    bool contains(StateCode code) const override;
    std::uint64_t find(StateCode code) const override;

private:
    bool listed() const { return sector().use_sz; }
    std::uint64_t full_size() const { return std::uint64_t{1} << nsites(); }
};

}  // namespace tarnvex
