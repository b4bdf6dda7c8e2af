/*
 * Gives the spin operators their action on bit `site` of a code: Sz, raising, lowering and the two
 * flipping components, each returned as one LocalAction.
 */
#pragma once

#include <array>
#include <string_view>

#include "model/site_range.hpp"
#include "model/tabled_site.hpp"

namespace tarnvex {

// Spin 1/2 in bit `site` of the code; a set bit is spin up.
template <class Real>
class SpinHalfSite : public TabledSite<Real, SpinHalfSite<Real>> {
public:
    enum Code : int { Sz, Sp, Sm, Sx, Sy };
    static constexpr std::array<std::string_view, 5> operator_names{"Sz", "Sp", "Sm", "Sx", "Sy"};
    static constexpr const char* unknown_operator_prefix = "Unknown spin operator: ";

    SiteEncoding encoding() const override { return one_bit_per_site; }

    LocalAction<Real> apply_resolved(int code, std::int32_t site, StateCode state) const {
        // The site is checked before it is used as a shift count.
        check_site_in_code("SpinHalfSite", site, one_bit_per_site.max_sites);
        const StateCode bit = StateCode{1} << site;
        const bool up = (state & bit) != 0;
        switch (code) {
            case Sz:
                return {true, state, {up ? Real(0.5) : Real(-0.5), Real(0)}};
            case Sp:
                // Raising an up spin, or lowering a down one, gives zero: a LocalAction that is
                // not valid.
                if (up) return {};
                return {true, state | bit, {Real(1), Real(0)}};
            case Sm:
                if (!up) return {};
                return {true, state & ~bit, {Real(1), Real(0)}};
            case Sx:
                // Sx and Sy always flip the bit; Sy = (Sp - Sm) / 2i gives +i/2 from an up spin
                // and -i/2 from a down spin.
                return {true, state ^ bit, {Real(0.5), Real(0)}};
            default:  // Sy
                return {true, state ^ bit, {Real(0), up ? Real(0.5) : Real(-0.5)}};
        }
    }
};

namespace fp32 {
using SpinHalfSite = tarnvex::SpinHalfSite<Real>;
}
namespace fp64 {
using SpinHalfSite = tarnvex::SpinHalfSite<Real>;
}

}  // namespace tarnvex
