#include "model/spin_s_basis.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "model/state_counting.hpp"
#include "model/state_enumeration.hpp"

namespace tarnvex {

namespace {

std::int32_t local_dimension(double spin) {
    if (!std::isfinite(spin)) throw std::runtime_error("SpinSBasis: S must be finite");
    const double d = std::round(2.0 * spin + 1.0);
    if (d < 0) throw std::runtime_error("SpinSBasis: S must be > -0.75");
    if (d > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("SpinSBasis: 2S + 1 does not fit in a 32-bit local dimension");
    return static_cast<std::int32_t>(d);
}

// d^N, refused when the codes 0 .. d^N - 1 do not fit in 64 bits.
std::uint64_t code_count(std::int32_t n_sites, std::int32_t d) {
    const std::uint64_t count = saturating_power(static_cast<std::uint64_t>(d), n_sites);
    if (count == std::numeric_limits<std::uint64_t>::max())
        throw std::runtime_error("SpinSBasis: d^N does not fit in a 64-bit state code");
    return count;
}

std::int32_t checked_sites(std::int32_t n_sites, double spin) {
    const std::int32_t d = local_dimension(spin);
    if (n_sites <= 0) throw std::runtime_error("SpinSBasis: N must be > 0.");
    code_count(n_sites, d);
    return n_sites;
}

// The sector test proper: twice the total m, summed site by site in double precision.
bool has_twice_sz(const std::vector<int>& digits, double spin, std::int32_t sz2) {
    double m = 0.0;
    for (const int digit : digits) m += static_cast<double>(digit) - spin;
    return std::round(2.0 * m) == static_cast<double>(sz2);
}

std::vector<StateCode> codes_with_sz(std::int32_t n_sites, std::int32_t d, double spin, std::int32_t sz2) {
    if (d == 0) return {};
    // Only digit sums t with 2t - 2NS near sz2 can pass; the exact test decides.
    const double centre = (static_cast<double>(sz2) + 2.0 * n_sites * spin) / 2.0;
    const double slack = 0.25 + 1e-9 * (1.0 + std::abs(centre));
    const int max_total = n_sites * (d - 1);
    const int min_sum = static_cast<int>(std::max(0.0, std::ceil(centre - slack)));
    const int max_sum = static_cast<int>(std::min(static_cast<double>(max_total), std::floor(centre + slack)));
    if (min_sum > max_sum) return {};
    const std::vector<std::uint64_t> per_sum = digit_sum_counts(n_sites, d, max_sum);
    std::uint64_t expected = 0;
    for (int t = min_sum; t <= max_sum; ++t) expected += per_sum[static_cast<std::size_t>(t)];
    return digit_codes(n_sites, d, min_sum, max_sum, expected,
                       [spin, sz2](const std::vector<int>& digits) { return has_twice_sz(digits, spin, sz2); });
}

}  // namespace

SpinSBasis::SpinSBasis(std::int32_t n_sites, double spin, const Sector& sector)
    : ListedBasis(checked_sites(n_sites, spin), sector), spin_(spin), dimension_per_site_(local_dimension(spin)) {
    const std::int32_t d = dimension_per_site_;
    set_states(sector.use_sz ? codes_with_sz(n_sites, d, spin, sector.sz2) : all_codes(code_count(n_sites, d)));
}

}  // namespace tarnvex
