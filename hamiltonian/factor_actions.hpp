#pragma once

#include <cstddef>
#include <vector>

#include "model/operator_sum.hpp"
#include "model/site.hpp"

namespace tarnvex {

// How the assembly applies factor f of term t to a state. Both forms raise an
// unknown name only when that factor is actually evaluated.

// Through the site's virtual interface: any site type.
template <class Real>
class VirtualFactorActions {
public:
    VirtualFactorActions(const Site<Real>& site, const std::vector<OperatorTerm<Real>>& terms)
        : site_(site), terms_(terms) {}

    LocalAction<Real> apply(std::size_t t, std::size_t f, StateCode state) const {
        const OperatorFactor<Real>& factor = terms_[t].factors[f];
        return site_.apply_local(factor.op, factor.site, state);
    }

private:
    const Site<Real>& site_;
    const std::vector<OperatorTerm<Real>>& terms_;
};

// Through a concrete site type with every name resolved once, up front.
template <class Real, class ConcreteSite>
class ResolvedFactorActions {
public:
    ResolvedFactorActions(const ConcreteSite& site, const std::vector<OperatorTerm<Real>>& terms)
        : site_(site), terms_(terms) {
        first_.reserve(terms.size());
        for (const OperatorTerm<Real>& term : terms) {
            first_.push_back(resolved_.size());
            for (const OperatorFactor<Real>& factor : term.factors)
                resolved_.push_back({site.resolve(factor.op), factor.site});
        }
    }

    LocalAction<Real> apply(std::size_t t, std::size_t f, StateCode state) const {
        const Resolved& r = resolved_[first_[t] + f];
        if (r.code < 0) site_.throw_unknown(terms_[t].factors[f].op);
        return site_.apply_resolved(r.code, r.site, state);
    }

private:
    struct Resolved {
        int code;
        std::int32_t site;
    };

    const ConcreteSite& site_;
    const std::vector<OperatorTerm<Real>>& terms_;
    std::vector<std::size_t> first_;
    std::vector<Resolved> resolved_;
};

}  // namespace tarnvex
