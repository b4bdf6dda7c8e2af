#include "model/state_list.hpp"

#include <algorithm>
#include <stdexcept>

namespace tarnvex {

void throw_missing_state() { throw std::runtime_error("State not present in basis"); }

StateList::StateList(std::vector<StateCode> codes)
    : codes_(std::move(codes)), dense_(codes_.empty() || codes_.back() == codes_.size() - 1) {}

StateCode StateList::at(std::uint64_t index) const {
    if (index >= codes_.size()) throw std::out_of_range("invalid vector subscript");
    return codes_[index];
}

std::uint64_t StateList::index_of(StateCode code) const {
    if (dense_) {
        if (code < codes_.size()) return code;
    } else {
        const auto found = std::lower_bound(codes_.begin(), codes_.end(), code);
        if (found != codes_.end() && *found == code) return static_cast<std::uint64_t>(found - codes_.begin());
    }
    throw_missing_state();
}

bool StateList::contains(StateCode code) const {
    if (dense_) return code < codes_.size();
    return std::binary_search(codes_.begin(), codes_.end(), code);
}

}  // namespace tarnvex
