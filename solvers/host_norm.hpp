#pragma once

#include "hamiltonian/complex_vector.hpp"
#include "hamiltonian/power_of_two_scaling.hpp"

namespace tarnvex {

// The norm of a caller's start vector, summed in index order before any view exists, so
// that a zero vector is turned away without one. Squares, sum and root are taken in double
// and rounded once, so a float vector whose norm fits a float never overflows; a double
// vector whose squares leave the range is summed again at unit scale.
template <class Real>
Real host_norm(const HostVector<Real>& v) {
    double sum = 0;
    for (const auto& z : v) {
        const double re = z.real(), im = z.imag();
        sum = sum + (re * re + im * im);
    }
    return static_cast<Real>(root_of_squares(sum, v.data(), v.size()));
}

}  // namespace tarnvex
