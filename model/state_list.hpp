#pragma once

#include <vector>

#include "model/basis.hpp"

namespace tarnvex {

// The sorted codes of a basis with the lookups every basis shares. A list that
// holds exactly 0 .. size-1 is answered arithmetically; any other list through
// a table of where each range of leading code bits starts, so that a lookup
// searches a handful of neighbouring codes instead of the whole list.
class StateList {
public:
    static constexpr std::uint64_t not_found = Basis::not_found;

    StateList() = default;
    explicit StateList(std::vector<StateCode> codes);

    std::uint64_t size() const { return codes_.size(); }
    StateCode at(std::uint64_t index) const;
    std::uint64_t index_of(StateCode code) const;
    bool contains(StateCode code) const { return find(code) != not_found; }

    // Position of code, or not_found.
    std::uint64_t find(StateCode code) const {
        if (dense_) return code < codes_.size() ? code : not_found;
        const std::uint64_t bucket = code >> shift_;
        if (bucket + 1 >= bucket_starts_.size()) return not_found;
        std::uint64_t lo = bucket_starts_[bucket];
        std::uint64_t hi = bucket_starts_[bucket + 1];
        while (lo < hi) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            if (codes_[mid] < code)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo < codes_.size() && codes_[lo] == code ? lo : not_found;
    }

private:
    void build_bucket_starts();

    std::vector<StateCode> codes_;
    bool dense_ = true;
    unsigned shift_ = 0;
    std::vector<std::uint64_t> bucket_starts_;
};

// The error every basis raises for a code it does not hold.
[[noreturn]] void throw_missing_state();

}  // namespace tarnvex
