/*
 * Builds the t-J basis from ascending electron codes, with each spin count fixed or left free as
 * the sector asks.
 */
#include "model/tj_basis.hpp"

#include "model/state_enumeration.hpp"

namespace tarnvex {

TJBasis::TJBasis(std::int32_t n_sites, const Sector& sector)
    : ListedBasis(checked_site_count("TJBasis", n_sites, two_bits_per_site), two_bits_per_site, sector) {
    list_states("TJBasis", [&] {
        // The final false forbids double occupancy.
        return electron_codes({n_sites, sector.use_nup, sector.nup, sector.use_ndn, sector.ndn, false});
    });
}

}  // namespace tarnvex
