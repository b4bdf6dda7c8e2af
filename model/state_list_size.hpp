#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "model/basis.hpp"

namespace tarnvex {

// Thrown by the enumeration when the codes cannot be held; the basis that asked for them
// names itself in the error the caller sees (throw_basis_too_large).
class StateListTooLarge : public std::bad_alloc {
public:
    StateListTooLarge(std::uint64_t count, bool beyond_list_limit)
        : count_(count), beyond_list_limit_(beyond_list_limit) {}
    const char* what() const noexcept override { return "the state codes do not fit in memory"; }
    std::uint64_t count() const { return count_; }
    bool beyond_list_limit() const { return beyond_list_limit_; }

private:
    std::uint64_t count_;
    bool beyond_list_limit_;
};

// An empty list with room for `count` codes. A count whose codes would take more than the
// machine's memory and swap is refused before anything is allocated, so that an impossible
// basis fails at once instead of after the system has started to page.
std::vector<StateCode> reserved_state_codes(std::uint64_t count);

// MemoryError-type failure naming the basis, its number of states and the bytes they take;
// a count beyond what a list can index keeps the standard length error's type.
[[noreturn]] void throw_basis_too_large(const char* kind, const StateListTooLarge& failure);

}  // namespace tarnvex
