#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/basis.hpp"
#include "model/operator_sum.hpp"
#include "model/site.hpp"

namespace tarnvex {

// A site type that reads the codes in another base than the basis wrote them, or a factor
// on a site the basis does not have, would still give a matrix, but one of another model
// (a ring closed on site N instead of site 0 is an open chain); both are refused before
// any state is acted on.
void require_same_encoding(const SiteEncoding& basis, const SiteEncoding& site);
[[noreturn]] void throw_factor_outside_basis(std::size_t term, std::int32_t site, std::int32_t n_sites);

template <class Real>
void require_operators_on_basis(const Basis& basis, const Site<Real>& site,
                                const std::vector<OperatorTerm<Real>>& terms) {
    require_same_encoding(basis.encoding(), site.encoding());
    const std::int32_t n_sites = basis.nsites();
    for (std::size_t t = 0; t < terms.size(); ++t)
        for (const OperatorFactor<Real>& factor : terms[t].factors)
            if (factor.site < 0 || factor.site >= n_sites) throw_factor_outside_basis(t, factor.site, n_sites);
}

}  // namespace tarnvex
