#pragma once

#include <vector>

#include "model/basis.hpp"

namespace tarnvex {

// The sorted codes of a basis with the lookups every basis shares. A list that
// holds exactly 0 .. size-1 is answered arithmetically; the answers agree with a search.
class StateList {
public:
    StateList() = default;
    explicit StateList(std::vector<StateCode> codes);

    std::uint64_t size() const { return codes_.size(); }
    StateCode at(std::uint64_t index) const;
    std::uint64_t index_of(StateCode code) const;
    bool contains(StateCode code) const;

private:
    std::vector<StateCode> codes_;
    bool dense_ = true;
};

// The error every basis raises for a code it does not hold.
[[noreturn]] void throw_missing_state();

}  // namespace tarnvex
