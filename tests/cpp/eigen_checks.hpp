// Checks of an eigen-decomposition that trust nothing but the matrix itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace tarnvex::testing {

template <class Real>
Real conjugate(Real x) {
    return x;
}
template <class Real>
std::complex<Real> conjugate(const std::complex<Real>& z) {
    return std::conj(z);
}

template <class Scalar>
using DenseMatrix = std::vector<std::vector<Scalar>>;

// Largest ||A v_k - lambda_k v_k|| over the pairs, accumulated in double.
template <class Scalar, class Real>
double largest_residual(const DenseMatrix<Scalar>& a, const std::vector<Real>& values,
                        const std::vector<std::vector<Scalar>>& vectors) {
    double largest = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
        double squares = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            std::complex<double> r = -static_cast<double>(values[k]) * std::complex<double>(vectors[k][i]);
            for (std::size_t j = 0; j < a.size(); ++j)
                r += std::complex<double>(a[i][j]) * std::complex<double>(vectors[k][j]);
            squares += std::norm(r);
        }
        largest = std::max(largest, std::sqrt(squares));
    }
    return largest;
}

// Largest |<v_i, v_j> - delta_ij| over every pair.
template <class Scalar>
double orthonormality_error(const std::vector<std::vector<Scalar>>& vectors) {
    double largest = 0;
    for (std::size_t i = 0; i < vectors.size(); ++i)
        for (std::size_t j = 0; j < vectors.size(); ++j) {
            std::complex<double> product = 0;
            for (std::size_t l = 0; l < vectors[i].size(); ++l)
                product += std::complex<double>(conjugate(vectors[i][l])) * std::complex<double>(vectors[j][l]);
            largest = std::max(largest, std::abs(product - (i == j ? 1.0 : 0.0)));
        }
    return largest;
}

// A generous multiple of the working precision's rounding at the given scale.
template <class Real>
double rounding(double scale) {
    return 64 * std::numeric_limits<Real>::epsilon() * scale;
}

// Eigenvalues ascending, every pair an eigenpair of a to rounding at the scale of
// a (plus slack), the vectors orthonormal.
template <class Scalar, class Real>
void expect_eigenpairs(const DenseMatrix<Scalar>& a, const std::vector<Real>& values,
                       const std::vector<std::vector<Scalar>>& vectors, double scale, double slack = 0) {
    const auto n = a.size();
    ASSERT_EQ(values.size(), n);
    ASSERT_EQ(vectors.size(), n);
    for (const auto& v : vectors) ASSERT_EQ(v.size(), n);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    const double root_n = std::sqrt(static_cast<double>(n));
    EXPECT_LE(largest_residual(a, values, vectors), rounding<Real>(scale) * root_n + slack);
    EXPECT_LE(orthonormality_error(vectors), rounding<Real>(root_n));
}

}  // namespace tarnvex::testing
