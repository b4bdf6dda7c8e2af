#pragma once

#include <cstdint>

namespace tarnvex {

// Sector sizes, saturating at UINT64_MAX so that an impossible request still
// fails in the reservation instead of wrapping to a small number.
std::uint64_t binomial(int n, int k);
std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b);
std::uint64_t saturating_power(std::uint64_t base, int exponent);

// Number of strings of n digits in 0 .. d-1 whose digits add up to sum; requires d^n <= 2^64 - 1.
std::uint64_t digit_sum_count(int n, int d, std::int64_t sum);

}  // namespace tarnvex
