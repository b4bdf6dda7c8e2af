#include "model/spin_s_site.hpp"

namespace tarnvex {

namespace {

// A NaN passes the positivity test, so the shared rule still refuses it.
SiteEncoding positive_spin_encoding(double spin) {
    if (spin <= 0) throw std::runtime_error("SpinSSite: Spin S must be positive (e.g., 0.5, 1.0, 1.5, 2.0, 2.5).");
    return spin_s_encoding("SpinSSite", spin);
}

}  // namespace

template <class Real>
SpinSSite<Real>::SpinSSite(double spin) : spin_(spin), encoding_(positive_spin_encoding(spin)) {
    const auto d = static_cast<StateCode>(encoding_.local_dimension);
    place_values_[0] = 1;
    for (std::int32_t site = 1; site <= encoding_.max_sites; ++site)
        place_values_[static_cast<std::size_t>(site)] = place_values_[static_cast<std::size_t>(site) - 1] * d;
}

template class SpinSSite<float>;
template class SpinSSite<double>;

}  // namespace tarnvex
