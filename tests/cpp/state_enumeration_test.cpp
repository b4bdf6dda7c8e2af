// The direct generators must produce exactly the codes a brute-force filter over
// every candidate keeps, in the same ascending order.
#include <gtest/gtest.h>

#include <limits>

#include "model/state_counting.hpp"
#include "model/state_enumeration.hpp"

namespace tarnvex {
namespace {

// Brute-force reference: tries every code from 0 up to candidates - 1 in turn and keeps those the
// predicate accepts, so the result is ascending and has no duplicates. Its cost grows with
// candidates, which keeps the tests below to small sizes.
template <class Keep>
std::vector<StateCode> filtered(std::uint64_t candidates, Keep keep) {
    std::vector<StateCode> out;
    for (StateCode c = 0; c < candidates; ++c)
        if (keep(c)) out.push_back(c);
    return out;
}

// Bits 0, 2, 4 and so on. The electron filter takes a code's up part as c & even_bits and its down
// part from the odd bits shifted down by one.
constexpr StateCode even_bits = 0x5555555555555555ULL;

TEST(StateEnumeration, PopcountCodesMatchFilter) {
    // ones runs one past each end, so a count of -1 or n + 1 must give an empty list, as the
    // filter keeps nothing then.
    for (int n = 1; n <= 12; ++n)
        for (int ones = -1; ones <= n + 1; ++ones) {
            const auto expected = filtered(1ULL << n, [&](StateCode c) { return __builtin_popcountll(c) == ones; });
            EXPECT_EQ(codes_with_popcount(n, ones), expected) << "n=" << n << " ones=" << ones;
        }
}

TEST(StateEnumeration, PopcountCodesReachTheTopBit) {
    // With 62 of the 63 low bits set there are 63 codes, one per missing bit: missing bit 62 gives
    // the smallest, 2^62 - 1, and missing bit 0 gives the largest, 2^63 - 2.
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
                                // With double occupancy barred, any site holding both bits is
                                // dropped. A spin whose count is not fixed accepts every popcount,
                                // so an out-of-range nup or ndn empties the list only when that
                                // spin is fixed.
                                if (!allow_double && (up & dn)) return false;
                                return (!fix_up || __builtin_popcountll(up) == nup) &&
                                       (!fix_dn || __builtin_popcountll(dn) == ndn);
                            });
                            const auto codes = electron_codes(sector);
                            EXPECT_EQ(codes, expected) << "n=" << n << " nup=" << nup << " ndn=" << ndn;
                            // The generator must size its result exactly, leaving no spare
                            // capacity.
                            EXPECT_EQ(codes.capacity(), codes.size());
                        }
}

// Reads c as n base-d digits, least significant first; for example c = 5, d = 3, n = 2 gives
// digits 2 and 1 and sum 3. With d = 1 every digit, and so every sum, is 0.
int digit_sum(StateCode c, int d, int n) {
    int sum = 0;
    for (int i = 0; i < n; ++i, c /= d) sum += static_cast<int>(c % d);
    return sum;
}

TEST(StateEnumeration, DigitCodesMatchFilter) {
    for (int d = 1; d <= 4; ++d)
        for (int n = 1; n <= 4; ++n) {
            const std::uint64_t candidates = saturating_power(d, n);
            for (int sum = -1; sum <= n * (d - 1) + 1; ++sum) {
                const auto expected = filtered(candidates, [&](StateCode c) { return digit_sum(c, d, n) == sum; });
                // The exact count from the filter is passed in, and the capacity check below
                // demands that the result be sized to it.
                const auto codes = digit_codes(n, d, sum, expected.size());
                EXPECT_EQ(codes, expected) << "d=" << d << " n=" << n << " sum=" << sum;
                EXPECT_EQ(codes.capacity(), codes.size());
            }
        }
}

// One state per site over far more sites than a call stack has frames for.
TEST(StateEnumeration, DigitCodesOfManySingleStateSites) {
    EXPECT_EQ(digit_codes(300000, 1, 0, 1), std::vector<StateCode>{0});
    // Every digit of base 1 is 0, so only sum 0 has a code, the single code 0.
    EXPECT_TRUE(digit_codes(300000, 1, 1, 0).empty());
}

// Every count against the digit strings themselves, over all codes of a few sites.
TEST(StateCounting, DigitSumCountsMatchEnumeration) {
    for (int d = 1; d <= 6; ++d)
        for (int n = 1; n <= 7; ++n) {
            // One slot per reachable sum 0 .. n (d - 1); with d = 1 that is a single slot for sum
            // 0.
            std::vector<std::uint64_t> per_sum(static_cast<std::size_t>(n * (d - 1)) + 1, 0);
            for (StateCode c = 0; c < saturating_power(d, n); ++c)
                ++per_sum[static_cast<std::size_t>(digit_sum(c, d, n))];
            for (int sum = -1; sum <= n * (d - 1) + 1; ++sum) {
                const bool inside = sum >= 0 && sum <= n * (d - 1);
                EXPECT_EQ(digit_sum_count(n, d, sum), inside ? per_sum[static_cast<std::size_t>(sum)] : 0u)
                    << "d=" << d << " n=" << n << " sum=" << sum;
            }
        }
}

// Counts near the 64-bit limits of the code, from exact polynomial powers: the few-digit
// cases of a huge base that a table over the sums could not hold, and the many-digit
// cases of a small base whose intermediate terms pass 64 bits.
TEST(StateCounting, DigitSumCountsAtTheLimitsOfTheCode) {
    // Worked counts: two digits of base d summing to d - 1 leave the first free and fix the
    // second, giving d ways, while one digit has exactly one way. 40 ternary digits summing to 79,
    // one short of the top 80, give 40.
    const struct {
        int n;
        int d;
        std::int64_t sum;
        std::uint64_t count;
    } cases[] = {
        {2, 2000000001, 2000000000, 2000000001},
        {1, 2000000001, 1000000000, 1},
        {2, 60001, 60000, 60001},
        {1, 20000001, 10000000, 1},
        {63, 2, 31, 916312070471295267ULL},
        {63, 2, 62, 63},
        {40, 3, 40, 934837217271732457ULL},
        {40, 3, 79, 40},
        {31, 4, 46, 293003808610433280ULL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(digit_sum_count(c.n, c.d, c.sum), c.count) << "d=" << c.d << " n=" << c.n << " sum=" << c.sum;
}

TEST(StateCounting, CountsAndSaturation) {
    // The same count as the 63-digit binary digit-sum case above, reached through the other
    // function.
    EXPECT_EQ(binomial(63, 31), 916312070471295267ULL);
    EXPECT_EQ(binomial(5, -1), 0u);
    EXPECT_EQ(binomial(5, 6), 0u);
    EXPECT_EQ(binomial(67, 33), 14226520737620288370ULL);
    // Results past 2^64 - 1 saturate to the maximum instead of wrapping: 68 choose 34 exceeds it
    // while 67 choose 33 does not, and 3^40 fits while 3^41 does not.
    EXPECT_EQ(binomial(68, 34), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(binomial(2000, 1000), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturating_power(3, 40), 12157665459056928801ULL);
    EXPECT_EQ(saturating_power(3, 41), std::numeric_limits<std::uint64_t>::max());
    // 2^32 times 2^32 is exactly 2^64, one past the largest value, so it saturates too.
    EXPECT_EQ(saturating_product(1ULL << 32, 1ULL << 32), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace tarnvex
