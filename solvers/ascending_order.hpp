#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace tarnvex {

// Indices of keys in ascending order of their key. The sort is unstable, so
// equal keys come out in whatever order it leaves them.
template <class Key>
std::vector<std::int32_t> ascending_order(const std::vector<Key>& keys) {
    std::vector<std::int32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&keys](std::int32_t a, std::int32_t b) { return keys[a] < keys[b]; });
    return order;
}

}  // namespace tarnvex
