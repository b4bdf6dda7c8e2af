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
HostCsr<Real> assemble_with(const Basis& basis, const Actions& actions, const std::vector<OperatorTerm<Real>>& terms) {
    return CsrAssembly<Real, Actions>(basis, actions, terms).build();
}

// Tries the concrete site types in turn so that the inner loop makes no virtual call.
template <class Real, class Concrete, class... Others>
HostCsr<Real> assemble_dispatch(const Basis& basis, const Site<Real>& site,
                                const std::vector<OperatorTerm<Real>>& terms) {
    if (const auto* concrete = dynamic_cast<const Concrete*>(&site))
        return assemble_with(basis, ResolvedFactorActions<Real, Concrete>(*concrete, terms), terms);
    if constexpr (sizeof...(Others) > 0)
        return assemble_dispatch<Real, Others...>(basis, site, terms);
    else
        return assemble_with(basis, VirtualFactorActions<Real>(site, terms), terms);
}

}  // namespace detail

// The stored matrix of an operator sum on a basis (see CsrAssembly for the convention).
template <class Real>
HostCsr<Real> assemble_csr(const Basis& basis, const Site<Real>& site, const std::vector<OperatorTerm<Real>>& terms) {
    return detail::assemble_dispatch<Real, SpinHalfSite<Real>, SpinSSite<Real>, FermionSite<Real>, HubbardSite<Real>,
                                     TJSite<Real>>(basis, site, terms);
}

}  // namespace tarnvex
