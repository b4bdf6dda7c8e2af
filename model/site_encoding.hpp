#pragma once

#include <cstdint>
#include <limits>

namespace tarnvex {

// How a state code holds the sites of one kind: site i is digit i of the code in base
// local_dimension. A field of k bits is a base-2^k digit, so this one number describes
// every kind, and a site type reads the codes of a basis as they were written exactly
// when both have the same local dimension.
struct SiteEncoding {
    std::int32_t local_dimension;
    // The largest N with d^N <= 2^64 - 1: the most sites a basis can list (codes 0 .. d^N - 1),
    // and the highest digit a site type can reach (its place value d^N is still a 64-bit number).
    std::int32_t max_sites;
};

constexpr SiteEncoding digits_in_base(std::int32_t d) {
    if (d <= 1) return {d, std::numeric_limits<std::int32_t>::max()};
    const auto base = static_cast<std::uint64_t>(d);
    std::int32_t n = 0;
    for (std::uint64_t place = 1; place <= std::numeric_limits<std::uint64_t>::max() / base; place *= base) ++n;
    return {d, n};
}

// Spin 1/2 (bit set = up) and spinless fermions (bit set = occupied).
inline constexpr SiteEncoding one_bit_per_site = digits_in_base(2);
// Electrons with spin, with or without double occupancy: bit 2i up, bit 2i+1 down.
inline constexpr SiteEncoding two_bits_per_site = digits_in_base(4);

// Spin S as one base-(2S + 1) digit per site, digit f standing for m = f - S. Refuses, with
// messages prefixed by `kind`, an S that is not finite, at or below -3/4 (no digit at all), not
// a multiple of 1/2 (2S + 1 would not count the states m = -S .. S) or whose 2S + 1 exceeds int32.
SiteEncoding spin_s_encoding(const char* kind, double spin);

}  // namespace tarnvex
