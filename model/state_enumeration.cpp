#include "model/state_enumeration.hpp"

#include "model/state_counting.hpp"

namespace tarnvex {

std::vector<StateCode> all_codes(std::uint64_t count) {
    std::vector<StateCode> codes;
    codes.reserve(count);
    for (StateCode code = 0; code < count; ++code) codes.push_back(code);
    return codes;
}

std::vector<StateCode> codes_with_popcount(int n_bits, int ones) {
    const std::uint64_t count = binomial(n_bits, ones);
    std::vector<StateCode> codes;
    codes.reserve(count);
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

std::uint64_t electron_code_count(const ElectronSector& s) {
    const int n = s.n_sites;
    const bool fix_up = s.fix_up;
    const bool fix_dn = s.fix_dn;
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

}  // namespace

std::vector<StateCode> electron_codes(const ElectronSector& sector) {
    const std::uint64_t count = electron_code_count(sector);
    std::vector<StateCode> codes;
    codes.reserve(count);
    if (count == 0) return codes;
    ElectronWalk walk{sector.allow_double_occupancy, sector.fix_up, sector.fix_dn, codes};
    walk.visit(sector.n_sites - 1, 0, sector.nup, sector.ndn);
    return codes;
}

}  // namespace tarnvex
