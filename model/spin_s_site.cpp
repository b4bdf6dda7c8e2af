#include "model/spin_s_site.hpp"

#include <limits>

namespace tarnvex {

namespace {

// d = 2S + 1 with halves rounded away from zero, as the spin-S basis counts it.
// A NaN passes the positivity test and an S beyond the int32 range would make
// the conversion undefined, so both are refused here.
std::int32_t local_dimension(double spin) {
    if (spin <= 0) throw std::runtime_error("SpinSSite: Spin S must be positive (e.g., 0.5, 1.0, 1.5, 2.0, 2.5).");
    if (!std::isfinite(spin)) throw std::runtime_error("SpinSSite: S must be finite");
    const double d = std::round(2.0 * spin + 1.0);
    if (d > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("SpinSSite: 2S + 1 does not fit in a 32-bit local dimension");
    return static_cast<std::int32_t>(d);
}

}  // namespace

template <class Real>
SpinSSite<Real>::SpinSSite(double spin) : spin_(spin), dimension_(local_dimension(spin)) {
    if (dimension_ == 1) {
        last_site_ = std::numeric_limits<std::int32_t>::max();
        return;
    }
    const StateCode d = static_cast<StateCode>(dimension_);
    StateCode place = 1;
    last_site_ = 0;
    place_values_[0] = 1;
    while (place <= std::numeric_limits<StateCode>::max() / d) {
        place *= d;
        place_values_[static_cast<std::size_t>(++last_site_)] = place;
    }
}

template class SpinSSite<float>;
template class SpinSSite<double>;

}  // namespace tarnvex
