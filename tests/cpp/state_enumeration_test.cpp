// The direct generators must produce exactly the codes a brute-force filter over
// every candidate keeps, in the same ascending order.
#include <gtest/gtest.h>

#include <limits>

#include "model/state_counting.hpp"
#include "model/state_enumeration.hpp"

namespace tarnvex {
namespace {

template <class Keep>
std::vector<StateCode> filtered(std::uint64_t candidates, Keep keep) {
    std::vector<StateCode> out;
    for (StateCode c = 0; c < candidates; ++c)
        if (keep(c)) out.push_back(c);
    return out;
}

constexpr StateCode even_bits = 0x5555555555555555ULL;

TEST(StateEnumeration, PopcountCodesMatchFilter) {
    for (int n = 1; n <= 12; ++n)
        for (int ones = -1; ones <= n + 1; ++ones) {
            const auto expected = filtered(1ULL << n, [&](StateCode c) { return __builtin_popcountll(c) == ones; });
            EXPECT_EQ(codes_with_popcount(n, ones), expected) << "n=" << n << " ones=" << ones;
        }
}

TEST(StateEnumeration, PopcountCodesReachTheTopBit) {
    const auto codes = codes_with_popcount(63, 62);
    ASSERT_EQ(codes.size(), 63u);
    EXPECT_EQ(codes.front(), (1ULL << 62) - 1);
    EXPECT_EQ(codes.back(), (1ULL << 63) - 2);
    EXPECT_EQ(codes_with_popcount(63, 63), std::vector<StateCode>{(1ULL << 63) - 1});
}

TEST(StateEnumeration, ElectronCodesMatchFilter) {
    for (int n = 1; n <= 5; ++n)
        for (bool allow_double : {true, false})
            for (int nup = -1; nup <= n + 1; ++nup)
                for (int ndn = -1; ndn <= n + 1; ++ndn)
                    for (bool fix_up : {false, true})
                        for (bool fix_dn : {false, true}) {
                            const ElectronSector sector{n, fix_up, nup, fix_dn, ndn, allow_double};
                            const auto expected = filtered(1ULL << (2 * n), [&](StateCode c) {
                                const StateCode up = c & even_bits, dn = (c >> 1) & even_bits;
                                if (!allow_double && (up & dn)) return false;
                                return (!fix_up || __builtin_popcountll(up) == nup) &&
                                       (!fix_dn || __builtin_popcountll(dn) == ndn);
                            });
                            const auto codes = electron_codes(sector);
                            EXPECT_EQ(codes, expected) << "n=" << n << " nup=" << nup << " ndn=" << ndn;
                            EXPECT_EQ(codes.capacity(), codes.size());
                        }
}

TEST(StateEnumeration, DigitCodesMatchFilter) {
    // The filter sees the digits site by site; keep the codes whose lowest digit is even.
    const auto lowest_digit_even = [](const std::vector<int>& digits) { return digits[0] % 2 == 0; };
    for (int d = 1; d <= 4; ++d)
        for (int n = 1; n <= 4; ++n) {
            const std::uint64_t candidates = saturating_power(d, n);
            for (int lo = 0; lo <= n * (d - 1); ++lo) {
                const int hi = lo + 1;
                const auto expected = filtered(candidates, [&](StateCode c) {
                    const bool even = (c % d) % 2 == 0;
                    int sum = 0;
                    for (int i = 0; i < n; ++i, c /= d) sum += static_cast<int>(c % d);
                    return even && sum >= lo && sum <= hi;
                });
                const auto codes = digit_codes(n, d, lo, hi, candidates, lowest_digit_even);
                EXPECT_EQ(codes, expected) << "d=" << d << " n=" << n << " lo=" << lo;
                EXPECT_EQ(codes.capacity(), codes.size());
            }
        }
}

TEST(StateCounting, CountsAndSaturation) {
    EXPECT_EQ(binomial(63, 31), 916312070471295267ULL);
    EXPECT_EQ(binomial(5, -1), 0u);
    EXPECT_EQ(binomial(5, 6), 0u);
    EXPECT_EQ(saturating_power(3, 40), 12157665459056928801ULL);
    EXPECT_EQ(saturating_power(3, 41), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturating_product(1ULL << 32, 1ULL << 32), std::numeric_limits<std::uint64_t>::max());
    const std::vector<std::uint64_t> spin_one_pairs{1, 2, 3, 2, 1};
    EXPECT_EQ(digit_sum_counts(2, 3, 4), spin_one_pairs);
    EXPECT_EQ(digit_sum_counts(2, 3, 1), (std::vector<std::uint64_t>{1, 2}));
}

}  // namespace
}  // namespace tarnvex
