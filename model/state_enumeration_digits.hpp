#pragma once

#include <vector>

namespace tarnvex {

namespace detail {

// Depth-first over sites from the most significant down, smallest digit first,
// which visits the codes in ascending order; the sum bounds prune every branch
// that cannot reach an accepted leaf.
template <class Accept>
struct DigitWalk {
    int d;
    int min_sum;
    int max_sum;
    Accept& accept;
    std::vector<int> digits;
    std::vector<StateCode>& out;

    void visit(int site, StateCode prefix, int sum) {
        if (site < 0) {
            if (accept(digits)) out.push_back(prefix);
            return;
        }
        const int room = site * (d - 1);  // largest sum the sites below can add
        for (int digit = 0; digit < d; ++digit) {
            const int reached = sum + digit;
            if (reached > max_sum) break;
            if (reached + room < min_sum) continue;
            digits[static_cast<std::size_t>(site)] = digit;
            visit(site - 1, prefix * static_cast<StateCode>(d) + static_cast<StateCode>(digit), reached);
        }
    }
};

}  // namespace detail

template <class Accept>
std::vector<StateCode> digit_codes(int n_sites, int d, int min_sum, int max_sum, std::uint64_t expected,
                                   Accept accept) {
    std::vector<StateCode> out;
    out.reserve(expected);
    detail::DigitWalk<Accept> walk{d, min_sum, max_sum, accept, std::vector<int>(static_cast<std::size_t>(n_sites)),
                                   out};
    walk.visit(n_sites - 1, 0, 0);
    if (out.size() < out.capacity()) out.shrink_to_fit();
    return out;
}

}  // namespace tarnvex
