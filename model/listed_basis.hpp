#pragma once

#include "model/basis.hpp"
#include "model/sector.hpp"
#include "model/state_list.hpp"
#include "model/state_list_size.hpp"

namespace tarnvex {

// A basis that keeps its enumerated codes; the concrete kinds only enumerate.
class ListedBasis : public Basis {
public:
    std::uint64_t size() const override { return states_.size(); }
    StateCode state(std::uint64_t index) const override { return states_.at(index); }
    std::uint64_t index(StateCode code) const override { return states_.index_of(code); }
    bool contains(StateCode code) const override { return states_.contains(code); }
    std::uint64_t find(StateCode code) const override { return states_.find(code); }

    std::int32_t nsites() const override { return n_sites_; }
    SiteEncoding encoding() const override { return encoding_; }
    const Sector& sector() const { return sector_; }

protected:
    ListedBasis(std::int32_t n_sites, SiteEncoding encoding, const Sector& sector)
        : n_sites_(n_sites), encoding_(encoding), sector_(sector) {}
    // enumerate() returns the codes in ascending order; `kind` names the basis when they do not fit.
    template <class Enumerate>
    void list_states(const char* kind, Enumerate enumerate) {
        try {
            states_ = StateList(enumerate());
        } catch (const StateListTooLarge& failure) {
            throw_basis_too_large(kind, failure);
        }
    }

private:
    std::int32_t n_sites_;
    SiteEncoding encoding_;
    Sector sector_;
    StateList states_;
};

// Refuses a site count outside [1, encoding.max_sites] with "<Kind>: N must satisfy 1 <= N <= <max>".
std::int32_t checked_site_count(const char* kind, std::int32_t n_sites, SiteEncoding encoding);

}  // namespace tarnvex
