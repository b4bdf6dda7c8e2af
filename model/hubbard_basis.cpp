/*
 * Lists the Hubbard basis: the codes with the fixed up or down counts when either count is set,
 * otherwise all 4^N codes of two bits per site.
 */
#include "model/hubbard_basis.hpp"

#include "model/state_enumeration.hpp"

namespace tarnvex {

HubbardBasis::HubbardBasis(std::int32_t n_sites, const Sector& sector)
    : ListedBasis(checked_site_count("HubbardBasis", n_sites, two_bits_per_site), two_bits_per_site, sector) {
    list_states("HubbardBasis", [&] {
        if (sector.use_nup || sector.use_ndn)
            return electron_codes({n_sites, sector.use_nup, sector.nup, sector.use_ndn, sector.ndn, true});
        return all_codes(std::uint64_t{1} << (2 * n_sites));
    });
}

}  // namespace tarnvex
