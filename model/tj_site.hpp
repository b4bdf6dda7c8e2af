/*
 * Acts with the t-J operators on one site of a two-bit code, taking the name already resolved to a
 * table index. The site is checked against the two-bit encoding's range first. The number and
 * annihilation operators go straight to the shared orbital helpers. Creation first requires both
 * orbitals of the site to be empty and otherwise returns an empty action.
 */
#pragma once

#include <array>
#include <string_view>

#include "model/fermion_operators.hpp"
#include "model/site_range.hpp"
#include "model/tabled_site.hpp"

namespace tarnvex {

// The Hubbard encoding and signs with double occupancy projected out: an
// electron is created only on an empty site.
template <class Real>
class TJSite : public TabledSite<Real, TJSite<Real>> {
public:
    enum Code : int { Nup, Ndn, CUp, CdagUp, CDn, CdagDn };
    static constexpr std::array<std::string_view, 6> operator_names{"Nup", "Ndn", "CUp", "CdagUp", "CDn", "CdagDn"};
    static constexpr const char* unknown_operator_prefix = "Unknown TJ operator: ";

    SiteEncoding encoding() const override { return two_bits_per_site; }

    LocalAction<Real> apply_resolved(int code, std::int32_t site, StateCode state) const {
        check_site_in_code("TJSite", site, two_bits_per_site.max_sites);
        // Site i occupies bit 2i for up and bit 2i+1 for down.
        const int up = 2 * site;
        const int down = up + 1;
        const bool empty = !occupied(state, up) && !occupied(state, down);
        switch (code) {
            case Nup:
                return orbital_number<Real>(state, up);
            case Ndn:
                return orbital_number<Real>(state, down);
            // Annihilation needs no check: removing an electron can never leave a doubly occupied
            // site.
            case CUp:
                return orbital_annihilate<Real>(state, up);
            case CdagUp:
                // An empty LocalAction is a zero result, since creating onto any occupied site
                // would double it or fill an already filled orbital.
                if (!empty) return {};
                return orbital_create<Real>(state, up);
            case CDn:
                return orbital_annihilate<Real>(state, down);
            default:  // CdagDn
                if (!empty) return {};
                return orbital_create<Real>(state, down);
        }
    }
};

namespace fp32 {
using TJSite = tarnvex::TJSite<Real>;
}
namespace fp64 {
using TJSite = tarnvex::TJSite<Real>;
}

}  // namespace tarnvex
