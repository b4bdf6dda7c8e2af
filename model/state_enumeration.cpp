#include "model/state_enumeration.hpp"

#include <algorithm>

#include "model/state_counting.hpp"
#include "model/state_list_size.hpp"

namespace tarnvex {

std::vector<StateCode> all_codes(std::uint64_t count) {
    std::vector<StateCode> codes = reserved_state_codes(count);
    for (StateCode code = 0; code < count; ++code) codes.push_back(code);
    return codes;
}

std::vector<StateCode> codes_with_popcount(int n_bits, int ones) {
    const std::uint64_t count = binomial(n_bits, ones);
    std::vector<StateCode> codes = reserved_state_codes(count);
    if (count == 0) return codes;
    StateCode code = ones == 0 ? 0 : (~StateCode{0} >> (64 - ones));
    codes.push_back(code);
    for (std::uint64_t i = 1; i < count; ++i) {
        // Next larger code with the same number of set bits.
        const StateCode filled = code | (code - 1);
        code = (filled + 1) | (((~filled & (filled + 1)) - 1) >> (__builtin_ctzll(code) + 1));
        codes.push_back(code);
    }
    return codes;
}

namespace {

// A fixed count outside 0 .. n admits no state; refusing it first keeps n - count in 0 .. n.
std::uint64_t electron_code_count(const ElectronSector& s) {
    const int n = s.n_sites;
    const bool fix_up = s.fix_up;
    const bool fix_dn = s.fix_dn;
    const auto outside = [n](int count) { return count < 0 || count > n; };
    if ((fix_up && outside(s.nup)) || (fix_dn && outside(s.ndn))) return 0;
    if (s.allow_double_occupancy) {
        const std::uint64_t ups = fix_up ? binomial(n, s.nup) : saturating_power(2, n);
        const std::uint64_t dns = fix_dn ? binomial(n, s.ndn) : saturating_power(2, n);
        return saturating_product(ups, dns);
    }
    if (fix_up && fix_dn) return saturating_product(binomial(n, s.nup), binomial(n - s.nup, s.ndn));
    if (fix_up) return saturating_product(binomial(n, s.nup), saturating_power(2, n - s.nup));
    if (fix_dn) return saturating_product(binomial(n, s.ndn), saturating_power(2, n - s.ndn));
    return saturating_power(3, n);
}

// Depth-first over sites from the top, the site's two bits taken as a digit
// 0..3 in ascending order, so codes come out ascending.
struct ElectronWalk {
    bool allow_double;
    bool fix_up;
    bool fix_dn;
    std::vector<StateCode>& out;

    bool feasible(int sites_left, int ups_left, int dns_left) const {
        if (fix_up && (ups_left < 0 || ups_left > sites_left)) return false;
        if (fix_dn && (dns_left < 0 || dns_left > sites_left)) return false;
        if (!allow_double && fix_up && fix_dn && ups_left + dns_left > sites_left) return false;
        return true;
    }

    void visit(int site, StateCode prefix, int ups_left, int dns_left) {
        if (site < 0) {
            out.push_back(prefix);
            return;
        }
        const int last_digit = allow_double ? 3 : 2;
        for (int digit = 0; digit <= last_digit; ++digit) {
            const int up = digit & 1;
            const int dn = digit >> 1;
            if (!feasible(site, ups_left - up, dns_left - dn)) continue;
            visit(site - 1, prefix | (static_cast<StateCode>(digit) << (2 * site)), ups_left - up, dns_left - dn);
        }
    }
};

// The codes with a given digit sum in ascending order, like an odometer read from the most
// significant digit: each step raises the lowest digit that can still rise and gives the
// digits below it their smallest completion. The position is kept in arrays over the sites
// rather than on the call stack, so any number of sites is walked.
class DigitOdometer {
public:
    DigitOdometer(int n_sites, int d, std::int64_t digit_sum)
        : n_sites_(n_sites), base_(static_cast<StateCode>(d)), top_(d - 1),
          digit_(static_cast<std::size_t>(n_sites) + 1, 0), left_(digit_.size(), digit_sum),
          prefix_(digit_.size(), 0) {
        complete_below(n_sites);  // site n_sites is a leading zero digit above the code
    }

    StateCode code() const { return prefix_[0]; }

    // Moves to the next larger code; false after the last one.
    bool advance() {
        for (int site = 1; site < n_sites_; ++site) {
            const auto i = static_cast<std::size_t>(site);
            if (digit_[i] < top_ && digit_[i] < left_[i]) {
                ++digit_[i];
                prefix_[i] = prefix_[i + 1] * base_ + static_cast<StateCode>(digit_[i]);
                complete_below(site);
                return true;
            }
        }
        return false;
    }

private:
    // Sites below `site` take the smallest digits that still make up the sum left to them.
    void complete_below(int site) {
        for (auto i = static_cast<std::size_t>(site); i-- > 0;) {
            left_[i] = left_[i + 1] - digit_[i + 1];
            digit_[i] = std::max<std::int64_t>(0, left_[i] - static_cast<std::int64_t>(i) * top_);
            prefix_[i] = prefix_[i + 1] * base_ + static_cast<StateCode>(digit_[i]);
        }
    }

    int n_sites_;
    StateCode base_;
    std::int64_t top_;
    std::vector<std::int64_t> digit_;   // digit_[i] of site i
    std::vector<std::int64_t> left_;    // left_[i]: what sites i .. 0 must add up to
    std::vector<StateCode> prefix_;     // prefix_[i]: the code of the digits n-1 .. i
};

}  // namespace

std::vector<StateCode> digit_codes(int n_sites, int d, std::int64_t digit_sum, std::uint64_t expected) {
    if (digit_sum < 0 || digit_sum > std::int64_t{n_sites} * (d - 1)) return {};
    std::vector<StateCode> codes = reserved_state_codes(expected);
    DigitOdometer odometer(n_sites, d, digit_sum);
    do codes.push_back(odometer.code());
    while (odometer.advance());
    return codes;
}

std::vector<StateCode> electron_codes(const ElectronSector& sector) {
    const std::uint64_t count = electron_code_count(sector);
    std::vector<StateCode> codes = reserved_state_codes(count);
    if (count == 0) return codes;
    ElectronWalk walk{sector.allow_double_occupancy, sector.fix_up, sector.fix_dn, codes};
    walk.visit(sector.n_sites - 1, 0, sector.nup, sector.ndn);
    return codes;
}

}  // namespace tarnvex
