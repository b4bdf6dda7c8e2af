#pragma once

#include <array>
#include <string_view>

#include "model/fermion_operators.hpp"
#include "model/site_range.hpp"
#include "model/tabled_site.hpp"

namespace tarnvex {

// Electrons with spin: the up orbital of `site` is bit 2 site, the down orbital
// bit 2 site + 1, so the sign of a down operator also counts the up electron
// of its own site.
template <class Real>
class HubbardSite : public TabledSite<Real, HubbardSite<Real>> {
public:
    enum Code : int { Nup, Ndn, Nupdn, CUp, CdagUp, CDn, CdagDn };
    static constexpr std::array<std::string_view, 7> operator_names{"Nup", "Ndn",    "Nupdn", "CUp",
                                                                    "CdagUp", "CDn", "CdagDn"};
    static constexpr const char* unknown_operator_prefix = "Unknown Hubbard operator: ";

    SiteEncoding encoding() const override { return two_bits_per_site; }

    LocalAction<Real> apply_resolved(int code, std::int32_t site, StateCode state) const {
        check_site_in_code("HubbardSite", site, two_bits_per_site.max_sites);
        const int up = 2 * site;
        const int down = up + 1;
        switch (code) {
            case Nup:
                return orbital_number<Real>(state, up);
            case Ndn:
                return orbital_number<Real>(state, down);
            case Nupdn:
                return {true, state, {occupied(state, up) && occupied(state, down) ? Real(1) : Real(0), Real(0)}};
            case CUp:
                return orbital_annihilate<Real>(state, up);
            case CdagUp:
                return orbital_create<Real>(state, up);
            case CDn:
                return orbital_annihilate<Real>(state, down);
            default:  // CdagDn
                return orbital_create<Real>(state, down);
        }
    }
};

namespace fp32 {
using HubbardSite = tarnvex::HubbardSite<Real>;
}
namespace fp64 {
using HubbardSite = tarnvex::HubbardSite<Real>;
}

}  // namespace tarnvex
