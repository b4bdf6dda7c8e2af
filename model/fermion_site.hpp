/*
 * Gives the named operators of spinless fermions their action on one bit of a state code:
 * apply_resolved turns a Code and a site into a LocalAction, and creation and annihilation are
 * signed by the occupied orbitals below that bit.
 */
#pragma once

#include <array>
#include <string_view>

#include "model/fermion_operators.hpp"
#include "model/site_range.hpp"
#include "model/tabled_site.hpp"

namespace tarnvex {

// Spinless fermions: orbital `site` is bit `site` of the code.
template <class Real>
class FermionSite : public TabledSite<Real, FermionSite<Real>> {
public:
    // The enumerators follow the order of operator_names, so a name's position there equals its
    // Code.
    enum Code : int { N, Id, C, Cdag };
    static constexpr std::array<std::string_view, 4> operator_names{"N", "Id", "C", "Cdag"};
    static constexpr const char* unknown_operator_prefix = "Unknown fermion operator: ";

    SiteEncoding encoding() const override { return one_bit_per_site; }

    LocalAction<Real> apply_resolved(int code, std::int32_t site, StateCode state) const {
        check_site_in_code("FermionSite", site, one_bit_per_site.max_sites);
        // Example: Cdag on bit 1 of 0b101 sees one occupied orbital below it, so it gives 0b111
        // with sign -1.
        switch (code) {
            case N:
                return orbital_number<Real>(state, site);
            case Id:
                return {true, state, {Real(1), Real(0)}};
            case C:
                return orbital_annihilate<Real>(state, site);
            default:  // Cdag
                return orbital_create<Real>(state, site);
        }
    }
};

namespace fp32 {
using FermionSite = tarnvex::FermionSite<Real>;
}
namespace fp64 {
using FermionSite = tarnvex::FermionSite<Real>;
}

}  // namespace tarnvex
