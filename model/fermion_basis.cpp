/*
 * Lists the spinless-fermion basis: with use_n, the N-bit codes with n set bits; otherwise every
 * code 0 .. 2^N - 1.
 */
#include "model/fermion_basis.hpp"

#include "model/state_enumeration.hpp"

namespace tarnvex {

FermionBasis::FermionBasis(std::int32_t n_sites, const Sector& sector)
    : ListedBasis(checked_site_count("FermionBasis", n_sites, one_bit_per_site), one_bit_per_site, sector) {
    list_states("FermionBasis", [&] {
        return sector.use_n ? codes_with_popcount(n_sites, sector.n) : all_codes(std::uint64_t{1} << n_sites);
    });
}

}  // namespace tarnvex
