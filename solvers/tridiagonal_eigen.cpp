#include "solvers/tridiagonal_eigen.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "hamiltonian/interruption.hpp"
#include "hamiltonian/power_of_two_scaling.hpp"
#include "solvers/ascending_order.hpp"

namespace tarnvex {

namespace {

// Column l of the accumulated rotations, stored contiguously so that a rotation
// of two columns runs over two contiguous arrays.
template <class Real>
using Columns = std::vector<std::vector<Real>>;

template <class Real>
Columns<Real> identity(std::int32_t n) {
    Columns<Real> columns(n, std::vector<Real>(n, Real(0)));
    for (std::int32_t l = 0; l < n; ++l) columns[l][l] = Real(1);
    return columns;
}

template <class Real>
std::vector<Real> padded_off_diagonal(const std::vector<Real>& betas, std::int32_t n) {
    std::vector<Real> e(n, Real(0));
    const auto present = std::min<std::size_t>(betas.size(), static_cast<std::size_t>(n - 1));
    std::copy(betas.begin(), betas.begin() + present, e.begin());
    return e;
}

template <class Real>
void zero_negligible_couplings(const std::vector<Real>& d, std::vector<Real>& e) {
    constexpr Real delta = 4 * std::numeric_limits<Real>::epsilon();
    for (std::size_t j = 0; j + 1 < d.size(); ++j)
        if ((std::abs(d[j]) + std::abs(d[j + 1])) * delta >= std::abs(e[j])) e[j] = 0;
}

// The eigenvalue of the 2 by 2 {upper, coupling; coupling, lower} that lies nearer to
// lower. None when the denominator vanishes: equal diagonal entries with a coupling whose
// square underflows.
template <class Real>
std::optional<Real> nearer_eigenvalue(Real upper, Real lower, Real coupling) {
    const Real o = (upper - lower) * Real(0.5);
    const Real h = coupling * coupling;
    const Real r = std::sqrt(o * o + h);
    const Real denominator = o > 0 ? r + o : o - r;
    if (denominator == 0) return std::nullopt;
    return lower - h / denominator;
}

// The eigenvalue of the trailing 2 by 2 of the block that lies nearer to d[j]. Where its
// squares overflow although the entries are finite, it is found for the entries scaled by
// the power of two that brings the largest to unit size, and scaled back.
template <class Real>
std::optional<Real> wilkinson_shift(const std::vector<Real>& d, const std::vector<Real>& e, std::int32_t j) {
    const Real upper = d[j - 1], lower = d[j], coupling = e[j - 1];
    const auto shift = nearer_eigenvalue(upper, lower, coupling);
    if (!shift || std::isfinite(*shift) || !std::isfinite(upper) || !std::isfinite(lower) || !std::isfinite(coupling))
        return shift;
    const int exponent = unit_scale_exponent(std::max({std::abs(upper), std::abs(lower), std::abs(coupling)}));
    const auto scaled = nearer_eigenvalue(std::ldexp(upper, exponent), std::ldexp(lower, exponent),
                                          std::ldexp(coupling, exponent));
    if (!scaled) return scaled;
    return std::ldexp(*scaled, -exponent);
}

template <class Real>
void rotate_columns(std::vector<Real>& left, std::vector<Real>& right, Real c, Real s) {
    for (std::size_t m = 0; m < left.size(); ++m) {
        const Real u = left[m], v = right[m];
        left[m] = v * s + u * c;
        right[m] = u * s - v * c;
    }
}

// One implicit QR step with shift mu on the unreduced block of rows k .. j; the
// statement order fixes the rounding, which tridiagonal_eigenvalues relies on.
template <class Real>
void chase_bulge(std::vector<Real>& d, std::vector<Real>& e, std::int32_t k, std::int32_t j, Real mu,
                 Columns<Real>* z) {
    Real x = d[k] - mu;
    Real y = e[k];
    for (std::int32_t l = k; l < j; ++l) {
        const Real rho = std::hypot(x, y);
        const Real c = x / rho, s = y / rho;
        if (l > k) e[l - 1] = rho;
        const Real a = d[l], b = e[l], g = d[l + 1];
        d[l] = (g * s + b * c) * s + (b * s + a * c) * c;
        const Real p = a * s - b * c;
        const Real q = b * s - g * c;
        e[l] = q * s + p * c;
        d[l + 1] = p * s - q * c;
        if (z) rotate_columns((*z)[l], (*z)[l + 1], c, s);
        if (l < j - 1) {
            x = e[l];
            y = e[l + 1] * s;
            e[l + 1] = -c * e[l + 1];
        }
    }
}

// Drives d to the eigenvalues (and z, when given, to the eigenvectors); a run
// that hits the sweep limit leaves the residual coupling in place.
template <class Real>
void diagonalise(std::vector<Real>& d, std::vector<Real>& e, Columns<Real>* z) {
    const auto n = static_cast<std::int32_t>(d.size());
    const std::int32_t sweep_limit = std::max(1000, 100 * n);
    // A sweep looks at every coupling and rotates the rows of one block and, with
    // eigenvectors, as many columns of n entries: eigenvectors of a few thousand rows take seconds.
    const std::uint64_t column_length = z ? static_cast<std::uint64_t>(n) : 1;
    InterruptionPacer pacer;
    for (std::int32_t sweep = 0; sweep < sweep_limit; ++sweep) {
        zero_negligible_couplings(d, e);
        std::int32_t j = n - 1;
        while (j > 0 && e[j - 1] == 0) --j;
        if (j == 0) return;
        std::int32_t k = j - 1;
        while (k > 0 && e[k - 1] != 0) --k;
        pacer.advance(static_cast<std::uint64_t>(n) + static_cast<std::uint64_t>(j - k) * column_length);
        const auto mu = wilkinson_shift(d, e, j);
        if (mu) {
            chase_bulge(d, e, k, j, *mu, z);
        } else {
            // The coupling squares to zero, so it is below the square root of the
            // smallest subnormal: dropping it moves no eigenvalue by more than that.
            e[j - 1] = 0;
        }
    }
}

}  // namespace

template <class Real>
TridiagonalEigenResult<Real> tridiagonal_eigen(const std::vector<Real>& alphas, const std::vector<Real>& betas,
                                               std::int32_t n) {
    TridiagonalEigenResult<Real> result;
    if (n <= 0) return result;
    std::vector<Real> d(alphas.begin(), alphas.begin() + n);
    auto e = padded_off_diagonal(betas, n);
    auto z = identity<Real>(n);
    diagonalise(d, e, &z);
    for (const auto index : ascending_order(d)) {
        result.eigenvalues.push_back(d[index]);
        result.eigenvectors.push_back(std::move(z[index]));
    }
    return result;
}

template <class Real>
std::vector<Real> tridiagonal_eigenvalues(const std::vector<Real>& alphas, const std::vector<Real>& betas,
                                          std::int32_t n) {
    std::vector<Real> eigenvalues;
    if (n <= 0) return eigenvalues;
    std::vector<Real> d(alphas.begin(), alphas.begin() + n);
    auto e = padded_off_diagonal(betas, n);
    diagonalise<Real>(d, e, nullptr);
    for (const auto index : ascending_order(d)) eigenvalues.push_back(d[index]);
    return eigenvalues;
}

template TridiagonalEigenResult<float> tridiagonal_eigen(const std::vector<float>&, const std::vector<float>&,
                                                         std::int32_t);
template TridiagonalEigenResult<double> tridiagonal_eigen(const std::vector<double>&, const std::vector<double>&,
                                                          std::int32_t);
template std::vector<float> tridiagonal_eigenvalues(const std::vector<float>&, const std::vector<float>&,
                                                    std::int32_t);
template std::vector<double> tridiagonal_eigenvalues(const std::vector<double>&, const std::vector<double>&,
                                                     std::int32_t);

}  // namespace tarnvex
