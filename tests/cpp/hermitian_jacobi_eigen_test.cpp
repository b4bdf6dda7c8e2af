// The Jacobi solver against complex Hermitian matrices of known spectrum built
// here as U diag U^H, and against the rules that decide whether it rotates at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "solvers/hermitian_jacobi_eigen.hpp"
#include "tests/cpp/eigen_checks.hpp"
#include "tests/cpp/full_search_jacobi.hpp"

namespace tarnvex {
namespace {

using testing::DenseMatrix;
using testing::expect_eigenpairs;
using testing::rounding;
using Cd = std::complex<double>;

DenseMatrix<Cd> identity(int n) {
    DenseMatrix<Cd> m(n, std::vector<Cd>(n, 0.0));
    for (int i = 0; i < n; ++i) m[i][i] = 1.0;
    return m;
}

// m times the Householder reflector I - 2 w w^H / (w^H w).
void reflect_columns(DenseMatrix<Cd>& m, const std::vector<Cd>& w) {
    double norm2 = 0;
    for (const Cd& x : w) norm2 += std::norm(x);
    for (auto& row : m) {
        Cd projection = 0;
        for (std::size_t j = 0; j < w.size(); ++j) projection += row[j] * w[j];
        for (std::size_t j = 0; j < w.size(); ++j) row[j] -= 2.0 / norm2 * projection * std::conj(w[j]);
    }
}

// A product of reflectors with random complex directions: unitary with no structure.
DenseMatrix<Cd> random_unitary(int n, unsigned seed) {
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> normal;
    auto u = identity(n);
    for (int reflection = 0; reflection < 3; ++reflection) {
        std::vector<Cd> w(n);
        for (Cd& x : w) x = Cd(normal(engine), normal(engine));
        reflect_columns(u, w);
    }
    return u;
}

// U diag(spectrum) U^H, rounded to the working precision and made exactly Hermitian.
template <class Real>
DenseMatrix<Complex<Real>> hermitian_with_spectrum(const std::vector<double>& spectrum, unsigned seed) {
    const int n = static_cast<int>(spectrum.size());
    const auto u = random_unitary(n, seed);
    DenseMatrix<Complex<Real>> a(n, std::vector<Complex<Real>>(n));
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
            Cd entry = 0;
            for (int k = 0; k < n; ++k) entry += u[i][k] * spectrum[k] * std::conj(u[j][k]);
            a[i][j] = Complex<Real>(entry);
            a[j][i] = std::conj(a[i][j]);
        }
    for (int i = 0; i < n; ++i) a[i][i].imag(0);
    return a;
}

struct KnownSpectrum {
    std::string name;
    std::vector<double> ascending;
};

KnownSpectrum spread(int n) {
    KnownSpectrum known{"spread n=" + std::to_string(n), {}};
    for (int i = 0; i < n; ++i) known.ascending.push_back(-0.4 * n + i + 0.3 * std::sin(i));
    return known;
}

template <class Real>
class HermitianJacobiEigenTest : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(HermitianJacobiEigenTest, Precisions);

// Orders 30 and 40 need several thousand rotations, far more than a fixed cap of 1000.
TYPED_TEST(HermitianJacobiEigenTest, KnownSpectra) {
    using Real = TypeParam;
    const std::vector<KnownSpectrum> cases{
        spread(2), spread(5), spread(12), spread(30), spread(40),
        {"degenerate", {-2, -2, -2, -0.5, 1, 1, 3.25, 4}},
    };
    for (const auto& known : cases) {
        SCOPED_TRACE(known.name);
        const auto a = hermitian_with_spectrum<Real>(known.ascending, 7u + known.ascending.size());
        const auto result = hermitian_jacobi_eigen(a);
        const double scale = std::max(std::abs(known.ascending.front()), std::abs(known.ascending.back()));
        expect_eigenpairs(a, result.eigenvalues, result.eigenvectors, scale);
        for (std::size_t m = 0; m < known.ascending.size(); ++m)
            EXPECT_NEAR(result.eigenvalues[m], known.ascending[m], rounding<Real>(scale)) << "m=" << m;
    }
}

// (x, y; conj y, z) has the eigenvalues (x + z)/2 -+ sqrt(((x - z)/2)^2 + |y|^2).
TYPED_TEST(HermitianJacobiEigenTest, TwoByTwoClosedForm) {
    using Real = TypeParam;
    using C = Complex<Real>;
    struct Case {
        std::string name;
        Real x, z;
        C y;
    };
    const std::vector<Case> cases{
        {"equal diagonal", 1, 1, C(0, 0.5)},
        {"falling diagonal", 3, -1, C(0.6, -0.8)},
        {"rising diagonal", -1, 3, C(-0.25, 2)},
        {"real coupling", 0.5, 0.75, C(-1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DenseMatrix<C> a{{C(c.x), c.y}, {std::conj(c.y), C(c.z)}};
        const auto result = hermitian_jacobi_eigen(a);
        expect_eigenpairs(a, result.eigenvalues, result.eigenvectors, 4.0);
        const double mean = (double(c.x) + c.z) / 2, half_gap = (double(c.x) - c.z) / 2;
        const double radius = std::sqrt(half_gap * half_gap + std::norm(std::complex<double>(c.y)));
        EXPECT_NEAR(result.eigenvalues[0], mean - radius, rounding<Real>(4.0));
        EXPECT_NEAR(result.eigenvalues[1], mean + radius, rounding<Real>(4.0));
    }
}

// Off-diagonal moduli below 10 eps leave the matrix as it is; exactly 10 eps rotates.
TYPED_TEST(HermitianJacobiEigenTest, RotatesOnlyFromTheStopThreshold) {
    using Real = TypeParam;
    using C = Complex<Real>;
    const Real tau = 10 * std::numeric_limits<Real>::epsilon();
    const auto matrix = [](C coupling) {
        // Imaginary parts on the diagonal are carried but decide nothing.
        return DenseMatrix<C>{{C(2, 0.25), coupling, C(0)}, {std::conj(coupling), C(-1, -0.5), C(0)},
                              {C(0), C(0), C(0.5, 1)}};
    };
    const auto below = hermitian_jacobi_eigen(matrix(C(0.6f * tau, 0.6f * tau)));
    EXPECT_EQ(below.eigenvalues, (std::vector<Real>{-1, 0.5, 2}));
    EXPECT_EQ(below.eigenvectors, (DenseMatrix<C>{{C(0), C(1), C(0)}, {C(0), C(0), C(1)}, {C(1), C(0), C(0)}}));
    const auto at = hermitian_jacobi_eigen(matrix(C(0, tau)));
    EXPECT_NE(at.eigenvectors[0][0], C(0));
    EXPECT_NE(at.eigenvectors[2][1], C(0));
}

TYPED_TEST(HermitianJacobiEigenTest, OrderBelowTwo) {
    using Real = TypeParam;
    using C = Complex<Real>;
    const auto empty = hermitian_jacobi_eigen(DenseMatrix<C>{});
    EXPECT_TRUE(empty.eigenvalues.empty());
    EXPECT_TRUE(empty.eigenvectors.empty());
    const auto single = hermitian_jacobi_eigen(DenseMatrix<C>{{C(-3.5, 0.125)}});
    EXPECT_EQ(single.eigenvalues, std::vector<Real>{-3.5});
    EXPECT_EQ(single.eigenvectors, DenseMatrix<C>{{C(1)}});
}

// A Hermitian matrix with real diagonal whose upper entries are drawn one by one.
template <class Real>
DenseMatrix<Complex<Real>> hermitian_drawn(int n, const std::function<Cd(std::mt19937_64&)>& draw) {
    std::mt19937_64 engine(1234u + n);
    DenseMatrix<Complex<Real>> a(n, std::vector<Complex<Real>>(n));
    for (int i = 0; i < n; ++i) {
        a[i][i] = Complex<Real>(static_cast<Real>(draw(engine).real()), 0);
        for (int j = i + 1; j < n; ++j) {
            a[i][j] = Complex<Real>(draw(engine));
            a[j][i] = std::conj(a[i][j]);
        }
    }
    return a;
}

Cd normal_entry(std::mt19937_64& engine) {
    std::normal_distribution<double> normal;
    return {normal(engine), normal(engine)};
}

// Two moduli only, so that nearly every search starts among equal candidates.
Cd unit_or_half(std::mt19937_64& engine) {
    const Cd choices[] = {1.0, -1.0, Cd(0, 1), Cd(0, -1), 0.5, Cd(0, -0.5)};
    return choices[std::uniform_int_distribution<int>(0, 5)(engine)];
}

Cd small_integer(std::mt19937_64& engine) {
    return std::uniform_int_distribution<int>(-2, 2)(engine);
}

Cd mostly_zero(std::mt19937_64& engine) {
    return std::uniform_real_distribution<double>()(engine) < 0.8 ? Cd(0) : normal_entry(engine);
}

// Magnitudes from subnormal to near overflow, where squares of the moduli overflow,
// underflow or lose their precision.
template <class Real>
Cd wide_range(std::mt19937_64& engine) {
    using limits = std::numeric_limits<Real>;
    std::uniform_int_distribution<int> exponent(limits::min_exponent - 10, limits::max_exponent - 10);
    return std::ldexp(1.0, exponent(engine)) * normal_entry(engine);
}

// The hopping matrix of a ring: equal couplings and a doubly degenerate spectrum.
template <class Real>
DenseMatrix<Complex<Real>> ring(int n) {
    DenseMatrix<Complex<Real>> a(n, std::vector<Complex<Real>>(n));
    for (int i = 0; i < n; ++i) a[i][(i + 1) % n] = a[(i + 1) % n][i] = Complex<Real>(-1, 0);
    return a;
}

// Site 0 coupled alike to the pairs (1, 4) and (2, 3), which rotate one after the
// other with the same arithmetic: the second rotation makes an entry of row 0 at
// column 3 equal to the maximum it had just made at column 4, and the earlier
// column must take over as the row's pivot.
template <class Real>
DenseMatrix<Complex<Real>> mirrored_pairs() {
    using C = Complex<Real>;
    return {{C(0), C(1), C(1), C(-2), C(-2)},
            {C(1), C(0), C(0), C(0), C(10)},
            {C(1), C(0), C(0), C(10), C(0)},
            {C(-2), C(0), C(10), C(0), C(0)},
            {C(-2), C(10), C(0), C(0), C(0)}};
}

// Row 0 holds at columns 1 and 2 two entries of moduli an fp64 unit apart, the later
// one larger, with phases a quarter turn apart, so that the real rotation of (1, 2)
// keeps both moduli up to rounding: the kept maximum at column 2 grows, yet column 1
// ends no smaller and must take over.
template <class Real>
DenseMatrix<Complex<Real>> quarter_turn_pair() {
    using C = Complex<Real>;
    const C u(-1.6108957429147803, 1.2488731338468546), w(-1.2488731338468551, -1.6108957429147803);
    const C coupling(9.5866002293708892, 0);
    return {{C(0.59766735771880941), u, w},
            {std::conj(u), C(0.387593539950226), coupling},
            {std::conj(w), coupling, C(0.091810246370752371)}};
}

// Two entries of row 0 whose fp64 moduli order them one way and whose squares the
// other: the later one has the larger modulus and must become the pivot.
template <class Real>
DenseMatrix<Complex<Real>> moduli_against_squares() {
    using C = Complex<Real>;
    const C first(0.7297780729213712, 0.8180155221116604), second(0.72977807292137109, 0.81801552211166051);
    return {{C(0), first, second}, {std::conj(first), C(1), C(0)}, {std::conj(second), C(0), C(-1)}};
}

// The first rotation, of (1, 2), turns row 0's largest entry into NaN; the row's
// pivot must fall back to the finite entry at column 3, the next pivot.
template <class Real>
DenseMatrix<Complex<Real>> nan_in_a_rotated_column() {
    using C = Complex<Real>;
    const C nan(std::numeric_limits<Real>::quiet_NaN(), 0);
    return {{C(0), nan, C(3), C(2.5), C(0)},
            {nan, C(0), C(10), C(0), C(0)},
            {C(3), C(10), C(0), C(0), C(0)},
            {C(2.5), C(0), C(0), C(1), C(0)},
            {C(0), C(0), C(0), C(0), C(-1)}};
}

template <class Real>
DenseMatrix<Complex<Real>> with_nan(DenseMatrix<Complex<Real>> a) {
    a[1][3] = Complex<Real>(std::numeric_limits<Real>::quiet_NaN(), 0.5);
    a[3][1] = std::conj(a[1][3]);
    return a;
}

template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Keeping row maxima must choose the very pivots of a search of the whole upper
// triangle, ties and NaN included, so every bit of the result stays as it was.
TYPED_TEST(HermitianJacobiEigenTest, SameRotationsAsAFullSearch) {
    using Real = TypeParam;
    struct Case {
        std::string name;
        DenseMatrix<Complex<Real>> a;
    };
    std::vector<Case> cases{
        {"dense n=3", hermitian_drawn<Real>(3, normal_entry)},
        {"dense n=60", hermitian_drawn<Real>(60, normal_entry)},
        {"two moduli n=7", hermitian_drawn<Real>(7, unit_or_half)},
        {"two moduli n=40", hermitian_drawn<Real>(40, unit_or_half)},
        {"small integers n=9", hermitian_drawn<Real>(9, small_integer)},
        {"small integers n=40", hermitian_drawn<Real>(40, small_integer)},
        {"mostly zero n=40", hermitian_drawn<Real>(40, mostly_zero)},
        {"wide range n=12", hermitian_drawn<Real>(12, wide_range<Real>)},
        {"ring n=24", ring<Real>(24)},
        {"mirrored pairs", mirrored_pairs<Real>()},
        {"moduli against squares", moduli_against_squares<Real>()},
        {"quarter-turn pair", quarter_turn_pair<Real>()},
        {"degenerate", hermitian_with_spectrum<Real>({-2, -2, -2, -2, 0.5, 0.5, 3, 3, 3, 3, 3, 7}, 5u)},
        {"NaN entry", with_nan(hermitian_drawn<Real>(12, normal_entry))},
        {"NaN in a rotated column", nan_in_a_rotated_column<Real>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fast = hermitian_jacobi_eigen(c.a);
        const auto reference = testing::full_search_jacobi_eigen(c.a);
        EXPECT_TRUE(same_bits(fast.eigenvalues, reference.eigenvalues));
        ASSERT_EQ(fast.eigenvectors.size(), reference.eigenvectors.size());
        for (std::size_t m = 0; m < fast.eigenvectors.size(); ++m)
            EXPECT_TRUE(same_bits(fast.eigenvectors[m], reference.eigenvectors[m])) << "m=" << m;
    }
}

}  // namespace
}  // namespace tarnvex
