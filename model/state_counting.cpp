#include "model/state_counting.hpp"

#include <limits>

namespace tarnvex {

namespace {
constexpr std::uint64_t saturated = std::numeric_limits<std::uint64_t>::max();
}

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return product > saturated ? saturated : static_cast<std::uint64_t>(product);
}

std::uint64_t saturating_power(std::uint64_t base, int exponent) {
    std::uint64_t result = 1;
    for (int i = 0; i < exponent; ++i) result = saturating_product(result, base);
    return result;
}

std::uint64_t binomial(int n, int k) {
    if (k < 0 || k > n) return 0;
    if (k > n - k) k = n - k;
    unsigned __int128 result = 1;
    for (int i = 0; i < k; ++i) {
        result = result * static_cast<unsigned>(n - i) / static_cast<unsigned>(i + 1);
        if (result > saturated) return saturated;
    }
    return static_cast<std::uint64_t>(result);
}

std::vector<std::uint64_t> digit_sum_counts(int n, int d, int max_sum) {
    const auto width = static_cast<std::size_t>(max_sum) + 1;
    std::vector<std::uint64_t> counts(width, 0);
    counts[0] = 1;
    for (int site = 0; site < n; ++site) {
        std::vector<std::uint64_t> next(width, 0);
        for (std::size_t sum = 0; sum < width; ++sum)
            for (std::size_t reached = sum; reached < width && reached < sum + static_cast<std::size_t>(d); ++reached)
                next[reached] = next[reached] > saturated - counts[sum] ? saturated : next[reached] + counts[sum];
        counts = std::move(next);
    }
    return counts;
}

}  // namespace tarnvex
