/*
 * Builds the refusals for operators that do not fit a basis: a site type that reads another base,
 * or a factor on a site the basis lacks.
 */
#include "model/operators_on_basis.hpp"

#include <stdexcept>
#include <string>

namespace tarnvex {

void require_same_encoding(const SiteEncoding& basis, const SiteEncoding& site) {
    // Only the local dimension is compared, so a SpinHalfSite (base 2) on a HubbardBasis (base 4)
    // is refused.
    if (site.local_dimension != basis.local_dimension)
        throw std::invalid_argument("Site type does not match the basis: the site reads base-" +
                                    std::to_string(site.local_dimension) +
                                    " digits of the state code, the basis writes base-" +
                                    std::to_string(basis.local_dimension) + " digits");
}

void throw_factor_outside_basis(std::size_t term, std::int32_t site, std::int32_t n_sites) {
    throw std::invalid_argument("OpSum term " + std::to_string(term) + ": factor on site " + std::to_string(site) +
                                " is outside the basis of " + std::to_string(n_sites) + " sites");
}

}  // namespace tarnvex
