/*
 * Keeps a basis's sorted state codes and finds where a code sits. The constructor decides once
 * whether the list is dense (exactly 0 .. size-1); if it is, a lookup is the code itself.
 * Otherwise it builds a table that splits codes by their top bits, and find() binary-searches only
 * one bucket's slice. at() and index_of() are the checked forms of indexing and lookup.
 */
#include "model/state_list.hpp"

#include <algorithm>
#include <stdexcept>

namespace tarnvex {

namespace {

unsigned bit_width(std::uint64_t value) { return value == 0 ? 0 : 64 - static_cast<unsigned>(__builtin_clzll(value)); }

}  // namespace

void throw_missing_state() { throw std::runtime_error("State not present in basis"); }

StateList::StateList(std::vector<StateCode> codes)
    : codes_(std::move(codes)), dense_(codes_.empty() || codes_.back() == codes_.size() - 1) {
    if (!dense_) build_bucket_starts();
}

// At most one table entry per eight codes keeps the table within an eighth of the list.
void StateList::build_bucket_starts() {
    const unsigned code_bits = bit_width(codes_.back());
    const unsigned size_bits = bit_width(codes_.size());
    // Buckets are at most 2^(size_bits-4) <= size/8; e.g. 100 codes up to 1000 give code_bits 10,
    // size_bits 7, bucket_bits 3, shift 7, 8 buckets.
    const unsigned bucket_bits = size_bits > 4 ? std::min(code_bits, size_bits - 4) : 0;
    // Capped because code_bits 64 with bucket_bits 0 would shift a 64-bit value by 64, which is
    // undefined.
    shift_ = std::min(code_bits - bucket_bits, 63u);
    const std::uint64_t buckets = (codes_.back() >> shift_) + 1;
    // The extra last entry, left at size, closes the final bucket's range.
    bucket_starts_.assign(buckets + 1, codes_.size());
    std::uint64_t next_bucket = 0;
    // An empty bucket takes the start of the next filled one, so [start[b], start[b+1]) always
    // holds exactly bucket b's codes.
    for (std::uint64_t i = 0; i < codes_.size(); ++i)
        for (const std::uint64_t bucket = codes_[i] >> shift_; next_bucket <= bucket; ++next_bucket)
            bucket_starts_[next_bucket] = i;
}

StateCode StateList::at(std::uint64_t index) const {
    if (index >= codes_.size()) throw std::out_of_range("invalid vector subscript");
    return codes_[index];
}

std::uint64_t StateList::index_of(StateCode code) const {
    const std::uint64_t found = find(code);
    if (found == not_found) throw_missing_state();
    return found;
}

}  // namespace tarnvex
