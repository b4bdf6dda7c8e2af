#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "model/site_range.hpp"
#include "model/tabled_site.hpp"

namespace tarnvex {

// Spin S as digit `site` of the base-d code, d = 2S + 1; digit f stands for m = f - S.
template <class Real>
class SpinSSite : public TabledSite<Real, SpinSSite<Real>> {
public:
    enum Code : int { Sz, Sp, Sm, Sx, Sy };
    static constexpr std::array<std::string_view, 5> operator_names{"Sz", "Sp", "Sm", "Sx", "Sy"};
    static constexpr const char* unknown_operator_prefix = "Unknown spin operator for SpinSSite: ";

    explicit SpinSSite(double spin);

    double spin() const { return spin_; }
    std::int32_t dimension_per_site() const { return encoding_.local_dimension; }
    SiteEncoding encoding() const override { return encoding_; }

    // "Sx" and "Sy" resolve, so that a sum naming them fails only where the factor is applied.
    LocalAction<Real> apply_resolved(int code, std::int32_t site, StateCode state) const {
        if (code == Sx)
            throw std::runtime_error("SpinSSite: For S > 1/2, please express Sx as 0.5*Sp + 0.5*Sm in OpSum.");
        if (code == Sy)
            throw std::runtime_error("SpinSSite: For S > 1/2, please express Sy as -0.5i*Sp + 0.5i*Sm in OpSum.");
        const StateCode place = place_value(site);
        const auto d = static_cast<StateCode>(encoding_.local_dimension);
        const StateCode digit = (state / place) % d;
        const double m = static_cast<double>(digit) - spin_;
        switch (code) {
            case Sz:
                return {true, state, {static_cast<Real>(m), Real(0)}};
            case Sp:
                if (digit + 1 >= d) return {};
                return {true, state + place, {ladder_coefficient(m * (m + 1)), Real(0)}};
            default:  // Sm
                if (digit == 0) return {};
                return {true, state - place, {ladder_coefficient(m * (m - 1)), Real(0)}};
        }
    }

private:
    // d^site, for every site whose place value fits in 64 bits.
    StateCode place_value(std::int32_t site) const {
        check_site_in_code("SpinSSite", site, encoding_.max_sites);
        return place_values_[static_cast<std::size_t>(site)];
    }

    Real ladder_coefficient(double m_product) const {
        return static_cast<Real>(std::sqrt(std::max(0.0, spin_ * (spin_ + 1) - m_product)));
    }

    double spin_;
    SiteEncoding encoding_;
    std::array<StateCode, 64> place_values_{};  // d >= 2 reaches at most site 63
};

extern template class SpinSSite<float>;
extern template class SpinSSite<double>;

namespace fp32 {
using SpinSSite = tarnvex::SpinSSite<Real>;
}
namespace fp64 {
using SpinSSite = tarnvex::SpinSSite<Real>;
}

}  // namespace tarnvex
