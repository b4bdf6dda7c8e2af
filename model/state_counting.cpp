#include "model/state_counting.hpp"

#include <algorithm>
#include <limits>

namespace tarnvex {

namespace {

constexpr std::uint64_t saturated = std::numeric_limits<std::uint64_t>::max();

// C(m, r) for m below 2^37: exact while it stays below 2^90, so that each partial product
// C(m, i) (m - i) fits in 128 bits; past that the result is only known to be at least 2^90.
constexpr unsigned __int128 wide_limit = static_cast<unsigned __int128>(1) << 90;

unsigned __int128 wide_binomial(std::int64_t m, std::int64_t r) {
    if (r < 0 || r > m) return 0;
    r = std::min(r, m - r);
    unsigned __int128 result = 1;
    for (std::int64_t i = 0; i < r && result < wide_limit; ++i)
        result = result * static_cast<std::uint64_t>(m - i) / static_cast<std::uint64_t>(i + 1);
    return std::min(result, wide_limit);
}

}  // namespace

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
    const unsigned __int128 result = wide_binomial(n, k);
    return result > saturated ? saturated : static_cast<std::uint64_t>(result);
}

// Inclusion-exclusion over the digits that would reach d: the count is the sum over k of
// (-1)^k C(n, k) C(sum - k d + n - 1, n - 1). Its cost grows with n alone, not with d, and
// it needs no table over the sums. Counting from the nearer end of the range, sum <= n(d-1)/2,
// keeps every term below 2^88 for all n and d with d^n <= 2^64 - 1 (the worst is n = 63,
// d = 2), so the signed 128-bit total is exact.
std::uint64_t digit_sum_count(int n, int d, std::int64_t sum) {
    const std::int64_t largest = std::int64_t{n} * (d - 1);
    if (sum < 0 || sum > largest) return 0;
    sum = std::min(sum, largest - sum);
    __int128 total = 0;
    for (std::int64_t k = 0; k <= n && k * d <= sum; ++k) {
        const auto term = static_cast<__int128>(wide_binomial(n, k) * wide_binomial(sum - k * d + n - 1, n - 1));
        total += k % 2 == 0 ? term : -term;
    }
    return static_cast<std::uint64_t>(total);
}

}  // namespace tarnvex
