#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tarnvex {

// Position of op in a site type's name table, -1 when it is not there. The names
// are a few bytes long, so comparing lengths first rejects almost every entry
// before a byte is read.
template <std::size_t N>
int find_operator_name(const std::array<std::string_view, N>& names, const std::string& op) noexcept {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i].size() == op.size() && std::memcmp(names[i].data(), op.data(), op.size()) == 0)
            return static_cast<int>(i);
    return -1;
}

}  // namespace tarnvex
