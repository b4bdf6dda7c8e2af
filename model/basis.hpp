#pragma once

#include <cstdint>

#include "model/site_encoding.hpp"

namespace tarnvex {

using StateCode = std::uint64_t;

// A Hilbert-space basis: the state codes of N sites, in ascending order.
class Basis {
public:
    virtual ~Basis() = default;
    virtual std::int32_t nsites() const = 0;
    virtual SiteEncoding encoding() const = 0;
    virtual std::uint64_t size() const = 0;
    virtual StateCode state(std::uint64_t index) const = 0;
    virtual std::uint64_t index(StateCode code) const = 0;
    virtual bool contains(StateCode code) const = 0;

    // One lookup serving both contains and index: the position of code, or not_found.
    static constexpr std::uint64_t not_found = ~std::uint64_t{0};
    virtual std::uint64_t find(StateCode code) const { return contains(code) ? index(code) : not_found; }
};

}  // namespace tarnvex
