#include "solvers/hermitian_jacobi_eigen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "solvers/ascending_order.hpp"

namespace tarnvex {

namespace {

template <class Real>
using Rows = std::vector<std::vector<Complex<Real>>>;

template <class Real>
Real modulus(const Complex<Real>& z) {
    return std::hypot(z.real(), z.imag());
}

template <class Real>
struct Pivot {
    std::size_t p = 0, q = 0;
    Real modulus = 0;
};

// The first largest entry of the strict upper triangle, row by row; NaN never wins.
template <class Real>
Pivot<Real> largest_off_diagonal(const Rows<Real>& s) {
    Pivot<Real> pivot;
    for (std::size_t j = 0; j < s.size(); ++j)
        for (std::size_t k = j + 1; k < s.size(); ++k) {
            const Real candidate = modulus(s[j][k]);
            if (candidate > pivot.modulus) pivot = {j, k, candidate};
        }
    return pivot;
}

// Classical Jacobi needs of the order of n^2 rotations, so a fixed cap cut off
// Davidson's larger projected matrices well before convergence; this one only
// stops an iteration that does not converge.
std::int64_t rotation_limit(std::size_t n) {
    const auto order = static_cast<std::int64_t>(n);
    return std::max<std::int64_t>(1000, 50 * order * order);
}

// Half the angle that annihilates the pivot; fp32 takes the arc tangent in double
// so that both precisions see the same angle up to their final rounding.
template <class Real>
Real half_angle(Real twice_modulus, Real diagonal_gap) {
    return static_cast<Real>(std::atan2(static_cast<double>(twice_modulus), static_cast<double>(diagonal_gap)) * 0.5);
}

// J with J[p][p] = J[q][q] = c, J[q][p] = sigma, J[p][q] = -conj(sigma).
template <class Real>
struct Rotation {
    Real c;
    Complex<Real> sigma;

    // The entries at p and q of a row times J.
    void apply(Complex<Real>& at_p, Complex<Real>& at_q) const {
        const Complex<Real> u = at_p, w = at_q;
        at_p = c * u + sigma * w;
        at_q = -std::conj(sigma) * u + c * w;
    }
};

// S becomes J^H S J and every column pair (p, q) of V becomes that of V J;
// v holds the columns of V.
template <class Real>
void rotate(Rows<Real>& s, Rows<Real>& v, const Pivot<Real>& pivot) {
    const auto p = pivot.p, q = pivot.q;
    const Real f = pivot.modulus;
    const Complex<Real> a = s[p][q], spp = s[p][p], sqq = s[q][q];
    const Real h = half_angle(2 * f, spp.real() - sqq.real());
    const Real sine = std::sin(h);
    const Rotation<Real> rotation{std::cos(h), Complex<Real>(a.real() * sine / f, -(a.imag() * sine / f))};
    for (std::size_t k = 0; k < v.size(); ++k) rotation.apply(v[p][k], v[q][k]);
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (k == p || k == q) continue;
        rotation.apply(s[k][p], s[k][q]);
        s[p][k] = std::conj(s[k][p]);
        s[q][k] = std::conj(s[k][q]);
    }
    const Real c = rotation.c, sr = rotation.sigma.real(), si = rotation.sigma.imag();
    const Real c2 = c * c, s2 = sr * sr + si * si;
    const Real t = 2 * (a.real() * (c * sr) - a.imag() * (c * si));
    s[p][p] = {(c2 * spp.real() + s2 * sqq.real()) + t, c2 * spp.imag() + s2 * sqq.imag()};
    s[q][q] = {(s2 * spp.real() + c2 * sqq.real()) - t, s2 * spp.imag() + c2 * sqq.imag()};
    s[p][q] = s[q][p] = 0;
}

template <class Real>
Rows<Real> identity(std::size_t n) {
    Rows<Real> columns(n, std::vector<Complex<Real>>(n, Complex<Real>(0, 0)));
    for (std::size_t l = 0; l < n; ++l) columns[l][l] = Complex<Real>(1, 0);
    return columns;
}

}  // namespace

template <class Real>
HermitianEigenResult<Real> hermitian_jacobi_eigen(const std::vector<std::vector<Complex<Real>>>& a) {
    constexpr Real tau = 10 * std::numeric_limits<Real>::epsilon();
    const std::size_t n = a.size();
    Rows<Real> s = a;
    Rows<Real> v = identity<Real>(n);
    const auto limit = rotation_limit(n);
    for (std::int64_t rotations = 0; rotations < limit; ++rotations) {
        const auto pivot = largest_off_diagonal(s);
        if (pivot.modulus < tau) break;
        rotate(s, v, pivot);
    }
    std::vector<Real> diagonal(n);
    for (std::size_t i = 0; i < n; ++i) diagonal[i] = s[i][i].real();
    HermitianEigenResult<Real> result;
    for (const auto index : ascending_order(diagonal)) {
        result.eigenvalues.push_back(diagonal[index]);
        result.eigenvectors.push_back(std::move(v[index]));
    }
    return result;
}

template HermitianEigenResult<float> hermitian_jacobi_eigen(const std::vector<std::vector<Complex<float>>>&);
template HermitianEigenResult<double> hermitian_jacobi_eigen(const std::vector<std::vector<Complex<double>>>&);

}  // namespace tarnvex
