#pragma once

#include "model/site.hpp"

namespace tarnvex {

// Fermionic operators on one orbital (one bit) of a state code. Their sign is
// that of moving the operator past the occupied orbitals below it, read on the
// state before the operator acts.
template <class Real>
Real parity_sign(StateCode state, int bit) {
    const StateCode below = state & ((StateCode{1} << bit) - 1);
    return (__builtin_popcountll(below) & 1) ? Real(-1) : Real(1);
}

inline bool occupied(StateCode state, int bit) { return (state >> bit) & 1; }

template <class Real>
LocalAction<Real> orbital_number(StateCode state, int bit) {
    return {true, state, {occupied(state, bit) ? Real(1) : Real(0), Real(0)}};
}

template <class Real>
LocalAction<Real> orbital_annihilate(StateCode state, int bit) {
    if (!occupied(state, bit)) return {};
    return {true, state & ~(StateCode{1} << bit), {parity_sign<Real>(state, bit), Real(0)}};
}

template <class Real>
LocalAction<Real> orbital_create(StateCode state, int bit) {
    if (occupied(state, bit)) return {};
    return {true, state | (StateCode{1} << bit), {parity_sign<Real>(state, bit), Real(0)}};
}

}  // namespace tarnvex
