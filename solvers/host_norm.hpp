#pragma once

#include <cmath>

#include "hamiltonian/complex_vector.hpp"

namespace tarnvex {

// The norm of a caller's start vector, summed in index order in the working precision
// before any view exists, so that a negligible vector is turned away without one.
template <class Real>
Real host_norm(const HostVector<Real>& v) {
    Real sum = 0;
    for (const auto& z : v) sum = sum + (z.real() * z.real() + z.imag() * z.imag());
    return std::sqrt(sum);
}

}  // namespace tarnvex
