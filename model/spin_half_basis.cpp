/*
 * Holds a spin-1/2 basis in one of two forms. With an S^z sector the states are enumerated and the
 * ListedBasis lookups answer; without one nothing is stored, and each index is its own code, 0 ..
 * 2^N - 1. Every override checks listed() first and picks one form.
 */
#include "model/spin_half_basis.hpp"

#include <stdexcept>

#include "model/state_enumeration.hpp"

namespace tarnvex {

namespace {

// 2 popcount - N = sz2 fixes the number of up spins, when the parity allows one.
std::vector<StateCode> codes_with_sz(std::int32_t n_sites, std::int32_t sz2) {
    // N = 4, sz2 = 2 gives twice_ups 6, so 3 up spins; sz2 = 1 makes it odd and gives an empty
    // basis.
    const std::int64_t twice_ups = std::int64_t{sz2} + n_sites;
    if (twice_ups % 2 != 0) return {};
    return codes_with_popcount(n_sites, static_cast<int>(twice_ups / 2));
}

}  // namespace

SpinHalfBasis::SpinHalfBasis(std::int32_t n_sites, const Sector& sector)
    : ListedBasis(checked_site_count("SpinHalfBasis", n_sites, one_bit_per_site), one_bit_per_site, sector) {
    if (listed()) list_states("SpinHalfBasis", [&] { return codes_with_sz(n_sites, sector.sz2); });
}

std::uint64_t SpinHalfBasis::size() const { return listed() ? ListedBasis::size() : full_size(); }

StateCode SpinHalfBasis::state(std::uint64_t index) const {
    if (listed()) return ListedBasis::state(index);
    if (index >= full_size()) throw std::out_of_range("SpinHalfBasis::state: index out of range");
    return index;
}

std::uint64_t SpinHalfBasis::index(StateCode code) const {
    if (listed()) return ListedBasis::index(code);
    // A code beyond 2^N - 1 is refused like a state missing from a list.
    if (code >= full_size()) throw_missing_state();
    return code;
}

bool SpinHalfBasis::contains(StateCode code) const {
    return listed() ? ListedBasis::contains(code) : code < full_size();
}

std::uint64_t SpinHalfBasis::find(StateCode code) const {
    if (listed()) return ListedBasis::find(code);
    return code < full_size() ? code : not_found;
}

}  // namespace tarnvex
