#pragma once

#include <cstdint>
#include <vector>

#include "model/basis.hpp"

namespace tarnvex {

// Every generator writes its codes in ascending order into a list reserved to
// the exact sector size, so nothing is sorted and nothing is reallocated.

std::vector<StateCode> all_codes(std::uint64_t count);

// Codes of n_bits bits with exactly `ones` of them set.
std::vector<StateCode> codes_with_popcount(int n_bits, int ones);

// Two bits per site (2i up, 2i+1 down); a species whose count is not fixed is free.
struct ElectronSector {
    int n_sites;
    bool fix_up;
    int nup;
    bool fix_dn;
    int ndn;
    bool allow_double_occupancy;
};
std::vector<StateCode> electron_codes(const ElectronSector& sector);

// Codes of n_sites base-d digits that add up to digit_sum; expected is their number.
std::vector<StateCode> digit_codes(int n_sites, int d, std::int64_t digit_sum, std::uint64_t expected);

}  // namespace tarnvex
