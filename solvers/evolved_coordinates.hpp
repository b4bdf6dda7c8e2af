#pragma once

// A state evolved in the eigenbasis of a tridiagonal matrix, and the forms that read
// operators off such coordinates; the real-time evolution and the finite-temperature
// routines share them.
#include <cmath>
#include <vector>

#include "model/precision.hpp"
#include "solvers/tridiagonal_eigen.hpp"
#include "solvers/unit_time.hpp"

namespace tarnvex {

// Component 0 of every Ritz vector: the overlaps of the normalised start vector with the
// Ritz states.
template <class Real>
std::vector<Real> first_components(const TridiagonalEigenResult<Real>& eigen) {
    std::vector<Real> components;
    for (const auto& vector : eigen.eigenvectors) components.push_back(vector[0]);
    return components;
}

// Krylov coordinates c_l(t) = sum_i e^{-i E_i t} weights_i U_i[l] of e^{-iHt} applied to the
// vector whose overlaps with the Ritz states are `weights`; the phases use the unshifted
// Ritz values, those of H at unit scale.
template <class Real>
std::vector<Complex<Real>> evolved_coordinates(const TridiagonalEigenResult<Real>& pairs,
                                               const std::vector<Real>& weights, const UnitTime<Real>& t) {
    std::vector<Complex<Real>> coordinates(weights.size(), Complex<Real>(0, 0));
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const Real theta = t.phase(-pairs.eigenvalues[i]);
        const Real co = std::cos(theta) * weights[i], si = std::sin(theta) * weights[i];
        for (std::size_t l = 0; l < coordinates.size(); ++l)
            coordinates[l] += Complex<Real>(co * pairs.eigenvectors[i][l], si * pairs.eigenvectors[i][l]);
    }
    return coordinates;
}

template <class Real>
Real conjugated(Real x) {
    return x;
}

template <class Real>
Complex<Real> conjugated(const Complex<Real>& z) {
    return std::conj(z);
}

// sum over l, d of conj(left_l) M[l, d] right_d with M row-major, rows outer; the
// coordinates may be real or complex.
template <class Real, class Left, class Right>
Complex<Real> bilinear_form(const std::vector<Left>& left, const std::vector<Complex<Real>>& matrix,
                            const std::vector<Right>& right) {
    Complex<Real> sum(0, 0);
    for (std::size_t l = 0; l < left.size(); ++l)
        for (std::size_t d = 0; d < right.size(); ++d)
            sum += conjugated(left[l]) * matrix[l * right.size() + d] * right[d];
    return sum;
}

}  // namespace tarnvex
