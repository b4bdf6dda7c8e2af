#pragma once

#include "hamiltonian/csr_assembly.hpp"
#include "hamiltonian/factor_actions.hpp"
#include "model/fermion_site.hpp"
#include "model/hubbard_site.hpp"
#include "model/spin_half_site.hpp"
#include "model/spin_s_site.hpp"
#include "model/tj_site.hpp"

namespace tarnvex {

namespace detail {

template <class Real, class Actions>
CsrSummary<Real> assemble_with(const Basis& basis, const Actions& actions,
                               const std::vector<OperatorTerm<Real>>& terms, const CsrTarget<Real>& target) {
    return CsrAssembly<Real, Actions>(basis, actions, terms).build(target);
}

// Tries the concrete site types in turn so that the inner loop makes no virtual call.
template <class Real, class Concrete, class... Others>
CsrSummary<Real> assemble_dispatch(const Basis& basis, const Site<Real>& site,
                                   const std::vector<OperatorTerm<Real>>& terms, const CsrTarget<Real>& target) {
    if (const auto* concrete = dynamic_cast<const Concrete*>(&site))
        return assemble_with(basis, ResolvedFactorActions<Real, Concrete>(*concrete, terms), terms, target);
    if constexpr (sizeof...(Others) > 0)
        return assemble_dispatch<Real, Others...>(basis, site, terms, target);
    else
        return assemble_with(basis, VirtualFactorActions<Real>(site, terms), terms, target);
}

}  // namespace detail

// Writes the stored matrix of an operator sum on a basis into target (see CsrAssembly
// for the convention) and returns the number of stored entries with a bound on the norm.
template <class Real>
CsrSummary<Real> assemble_csr(const Basis& basis, const Site<Real>& site,
                              const std::vector<OperatorTerm<Real>>& terms, const CsrTarget<Real>& target) {
    return detail::assemble_dispatch<Real, SpinHalfSite<Real>, SpinSSite<Real>, FermionSite<Real>, HubbardSite<Real>,
                                     TJSite<Real>>(basis, site, terms, target);
}

}  // namespace tarnvex
