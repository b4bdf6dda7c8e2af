/*
 * Shared by the site tests and built only on Site::apply_local. expect_action compares one action
 * with exact equality, and expect_error requires a runtime_error with exactly the given message.
 * operator_matrix turns an operator into a dense complex<double> matrix, which product, combine,
 * commutator and anticommutator combine. expect_matrix_near then compares element-wise within an
 * absolute tolerance scaled by the precision under test.
 */
#pragma once

// Shared pieces of the site tests: a table row checked against apply_local, and
// dense matrices of one local operator over every code of a few sites, so the
// operator algebra can be checked with plain matrix products.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model/site.hpp"

namespace tarnvex::testing {

using Precisions = ::testing::Types<float, double>;

// ActionCase holds one table row. When valid is false, new_code, re and im are ignored and zeros
// are expected instead.
struct ActionCase {
    const char* op;
    std::int32_t site;
    StateCode code;
    bool valid;
    StateCode new_code;
    double re;
    double im;
};

// The coefficient is formed in double and rounded once, so it must equal the
// rounded reference exactly.
template <class Real>
void expect_action(const Site<Real>& site, const ActionCase& c) {
    SCOPED_TRACE(std::string(c.op) + " at site " + std::to_string(c.site) + " of code " + std::to_string(c.code));
    const LocalAction<Real> a = site.apply_local(c.op, c.site, c.code);
    EXPECT_EQ(a.valid, c.valid);
    // An invalid action must report new_state 0 and a zero coefficient, not leftover values.
    EXPECT_EQ(a.new_state, c.valid ? c.new_code : 0);
    EXPECT_EQ(a.coefficient.real(), c.valid ? static_cast<Real>(c.re) : Real(0));
    EXPECT_EQ(a.coefficient.imag(), c.valid ? static_cast<Real>(c.im) : Real(0));
}

// ErrorCase holds the operator name, the site and the exact expected text of what().
struct ErrorCase {
    const char* op;
    std::int32_t site;
    const char* message;
};

template <class Real>
void expect_error(const Site<Real>& site, const ErrorCase& c) {
    SCOPED_TRACE(std::string(c.op) + " at site " + std::to_string(c.site));
    try {
        // The code is always 0, since the tested errors come from the name or the site. Exceptions
        // other than runtime_error are not caught here.
        site.apply_local(c.op, c.site, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
}

using Matrix = std::vector<std::vector<std::complex<double>>>;

// zeros returns an n by n matrix of complex zeros.
inline Matrix zeros(std::size_t n) { return Matrix(n, std::vector<std::complex<double>>(n)); }

// value lets a test ask for a scaled identity, such as S(S+1) times the identity or the zero
// matrix.
inline Matrix identity(std::size_t n, std::complex<double> value = 1.0) {
    Matrix m = zeros(n);
    for (std::size_t i = 0; i < n; ++i) m[i][i] = value;
    return m;
}

// m[new][old] = <new|op|old> over the codes 0 .. n_codes - 1.
template <class Real>
Matrix operator_matrix(const Site<Real>& site, const std::string& op, std::int32_t at, std::size_t n_codes) {
    Matrix m = zeros(n_codes);
    // The codes run from 0 to n_codes - 1 and must be all codes of a whole number of sites. A
    // new_state outside that range fails the test and is left out of the matrix.
    for (StateCode code = 0; code < n_codes; ++code) {
        const LocalAction<Real> a = site.apply_local(op, at, code);
        if (!a.valid) continue;
        EXPECT_LT(a.new_state, n_codes) << op << " left the codes of the sites";
        // Entries are added with += and the coefficient is widened to complex<double>.
        if (a.new_state < n_codes) m[a.new_state][code] += std::complex<double>(a.coefficient);
    }
    return m;
}

// product is a plain triple loop that takes the size of a and assumes both operands are square of
// that size.
inline Matrix product(const Matrix& a, const Matrix& b) {
    Matrix c = zeros(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t k = 0; k < a.size(); ++k)
            for (std::size_t j = 0; j < a.size(); ++j) c[i][j] += a[i][k] * b[k][j];
    return c;
}

// combine returns x·a + y·b element by element.
inline Matrix combine(std::complex<double> x, const Matrix& a, std::complex<double> y, const Matrix& b) {
    Matrix c = zeros(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a.size(); ++j) c[i][j] = x * a[i][j] + y * b[i][j];
    return c;
}

inline Matrix commutator(const Matrix& a, const Matrix& b) { return combine(1.0, product(a, b), -1.0, product(b, a)); }
inline Matrix anticommutator(const Matrix& a, const Matrix& b) { return combine(1.0, product(a, b), 1.0, product(b, a)); }

template <class Real>
double tolerance() {
    // The tolerance is 64 epsilons of Real, about 7.6e-6 for float and 1.4e-14 for double, and is
    // used as an absolute bound.
    return 64 * std::numeric_limits<Real>::epsilon();
}

template <class Real>
void expect_matrix_near(const Matrix& actual, const Matrix& expected) {
    // Each element is compared on its own, and a failing element is reported with its row and
    // column.
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (std::size_t j = 0; j < actual.size(); ++j)
            EXPECT_LT(std::abs(actual[i][j] - expected[i][j]), tolerance<Real>()) << "element (" << i << ", " << j << ")";
}

}  // namespace tarnvex::testing
