/*
 * Lists a spin-S basis as base-(2S + 1) codes: all d^N of them, or only those whose digit sum
 * matches a fixed S^z.
 */
#include "model/spin_s_basis.hpp"

#include <stdexcept>

#include "model/state_counting.hpp"
#include "model/state_enumeration.hpp"

namespace tarnvex {

namespace {

// The spin is validated before N, so a bad S is reported even when N is also wrong; N is then
// bounded so that d^N fits in 64 bits.
SiteEncoding checked_encoding(std::int32_t n_sites, double spin) {
    const SiteEncoding encoding = spin_s_encoding("SpinSBasis", spin);
    if (n_sites <= 0) throw std::runtime_error("SpinSBasis: N must be > 0.");
    if (n_sites > encoding.max_sites) throw std::runtime_error("SpinSBasis: d^N does not fit in a 64-bit state code");
    return encoding;
}

// With S a multiple of 1/2, 2 sum(digit - S) = sz2 fixes the digit sum (sz2 + N (d - 1)) / 2
// exactly, when the parity allows one.
std::vector<StateCode> codes_with_sz(std::int32_t n_sites, std::int32_t d, std::int32_t sz2) {
    // S = 1, N = 2, sz2 = 0: d = 3, twice_sum = 4, digit sum 2. For S = 1/2 and N = 3, sz2 = 0
    // makes twice_sum 3, which is odd, so nothing is listed.
    const std::int64_t twice_sum = std::int64_t{sz2} + std::int64_t{n_sites} * (d - 1);
    if (twice_sum % 2 != 0) return {};
    const std::int64_t digit_sum = twice_sum / 2;
    return digit_codes(n_sites, d, digit_sum, digit_sum_count(n_sites, d, digit_sum));
}

}  // namespace

SpinSBasis::SpinSBasis(std::int32_t n_sites, double spin, const Sector& sector)
    : ListedBasis(n_sites, checked_encoding(n_sites, spin), sector), spin_(spin) {
    const std::int32_t d = dimension_per_site();
    list_states("SpinSBasis", [&] {
        return sector.use_sz ? codes_with_sz(n_sites, d, sector.sz2)
                             : all_codes(saturating_power(static_cast<std::uint64_t>(d), n_sites));
    });
}

}  // namespace tarnvex
