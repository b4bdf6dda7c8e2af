// The Jacobi solver as it was when every pivot came from a search of the whole upper
// triangle: the reference whose rotations the faster pivot search must repeat bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "solvers/ascending_order.hpp"
#include "solvers/hermitian_jacobi_eigen.hpp"

namespace tarnvex::testing {

// Diagonalises a Hermitian matrix with complex Jacobi rotations, each zeroing the largest
// off-diagonal modulus found by scanning the whole upper triangle. It rotates its own copy s,
// accumulates the rotations into the rows of v, and returns eigenvalues and eigenvector rows
// sorted by the real diagonal.
template <class Real>
HermitianEigenResult<Real> full_search_jacobi_eigen(std::vector<std::vector<Complex<Real>>> s) {
    const std::size_t n = s.size();
    const auto modulus = [](const Complex<Real>& z) { return std::hypot(z.real(), z.imag()); };
    std::vector<std::vector<Complex<Real>>> v(n, std::vector<Complex<Real>>(n, Complex<Real>(0, 0)));
    for (std::size_t l = 0; l < n; ++l) v[l][l] = Complex<Real>(1, 0);
    const auto order = static_cast<std::int64_t>(n);
    // The cap grows with the square of the order: n = 40 allows 80000 rotations, while any order
    // up to 4 keeps the floor of 1000.
    const std::int64_t limit = std::max<std::int64_t>(1000, 50 * order * order);
    for (std::int64_t rotations = 0; rotations < limit; ++rotations) {
        std::size_t p = 0, q = 0;
        Real f = 0;
        // Strict > keeps the first maximum in row-major order on ties, and a NaN modulus never
        // wins; with no positive modulus f stays 0 and the test below stops.
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k)
                if (modulus(s[j][k]) > f) p = j, q = k, f = modulus(s[j][k]);
        // A modulus of exactly 10 eps still rotates; orders 0 and 1 stop here at once.
        if (f < 10 * std::numeric_limits<Real>::epsilon()) break;
        const Complex<Real> a = s[p][q], spp = s[p][p], sqq = s[q][q];
        const Real gap = spp.real() - sqq.real();
        const Real h = static_cast<Real>(std::atan2(static_cast<double>(2 * f), static_cast<double>(gap)) * 0.5);
        const Real c = std::cos(h), sine = std::sin(h);
        const Complex<Real> sigma(a.real() * sine / f, -(a.imag() * sine / f));
        const auto turn = [&](Complex<Real>& at_p, Complex<Real>& at_q) {
            const Complex<Real> u = at_p, w = at_q;
            at_p = c * u + sigma * w;
            at_q = -std::conj(sigma) * u + c * w;
        };
        for (std::size_t k = 0; k < n; ++k) turn(v[p][k], v[q][k]);
        for (std::size_t k = 0; k < n; ++k) {
            if (k == p || k == q) continue;
            turn(s[k][p], s[k][q]);
            s[p][k] = std::conj(s[k][p]);
            s[q][k] = std::conj(s[k][q]);
        }
        const Real c2 = c * c, s2 = sigma.real() * sigma.real() + sigma.imag() * sigma.imag();
        // Since sigma is sin(h) conj(a)/|a|, t reduces to 2 c sin(h) |a|.
        const Real t = 2 * (a.real() * (c * sigma.real()) - a.imag() * (c * sigma.imag()));
        s[p][p] = {(c2 * spp.real() + s2 * sqq.real()) + t, c2 * spp.imag() + s2 * sqq.imag()};
        s[q][q] = {(s2 * spp.real() + c2 * sqq.real()) - t, s2 * spp.imag() + c2 * sqq.imag()};
        // The pivot becomes exactly zero rather than keeping a rounded residue.
        s[p][q] = s[q][p] = 0;
    }
    std::vector<Real> diagonal(n);
    for (std::size_t i = 0; i < n; ++i) diagonal[i] = s[i][i].real();
    HermitianEigenResult<Real> result;
    for (const auto index : ascending_order(diagonal)) {
        result.eigenvalues.push_back(diagonal[index]);
        result.eigenvectors.push_back(v[index]);
    }
    return result;
}

}  // namespace tarnvex::testing
