// The tridiagonal solver against closed-form spectra, residuals and orthonormality,
// and its eigenvalues-only entry against the full call, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "solvers/tridiagonal_eigen.hpp"
#include "tests/cpp/eigen_checks.hpp"

namespace tarnvex {
namespace {

using testing::DenseMatrix;
using testing::rounding;

// alphas hold the diagonal and betas the coupling between entries i and i + 1. dense reads only
// the betas present, so a short list leaves later couplings zero and a long one has its tail
// ignored.
struct Tridiagonal {
    std::string name;
    std::vector<double> alphas;
    std::vector<double> betas;
};

struct KnownSpectrum {
    Tridiagonal matrix;
    std::vector<double> eigenvalues;  // ascending
};

const double pi = std::acos(-1.0);

// a on the diagonal, b beside it: eigenvalues a + 2 b cos(k pi / (n + 1)).
KnownSpectrum toeplitz(int n, double a, double b) {
    // n - 1 betas. The sort is needed because the cosine falls as k rises, so for b > 0 the
    // formula lists the spectrum descending, while for n = 2, a = 2, b = -1 it already gives 1
    // then 3.
    KnownSpectrum known{{"toeplitz n=" + std::to_string(n), std::vector<double>(n, a), std::vector<double>(n - 1, b)},
                        {}};
    for (int k = 1; k <= n; ++k) known.eigenvalues.push_back(a + 2 * b * std::cos(k * pi / (n + 1)));
    std::sort(known.eigenvalues.begin(), known.eigenvalues.end());
    return known;
}

// Laplacian of the path with n vertices: eigenvalues 2 - 2 cos(k pi / n), k = 0 .. n-1.
KnownSpectrum path_laplacian(int n) {
    KnownSpectrum known{{"path n=" + std::to_string(n), std::vector<double>(n, 2.0), std::vector<double>(n - 1, -1.0)},
                        {}};
    // Setting the two ends to 1 makes each diagonal entry the vertex degree. k = 0 gives the zero
    // eigenvalue, and since k pi / n stays below pi the list is already ascending.
    known.matrix.alphas.front() = known.matrix.alphas.back() = 1.0;
    for (int k = 0; k < n; ++k) known.eigenvalues.push_back(2 - 2 * std::cos(k * pi / n));
    return known;
}

Tridiagonal random_tridiagonal(int n, unsigned seed) {
    // A fixed seed makes each matrix reproducible; all alphas are drawn before any beta, from the
    // same engine.
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Tridiagonal t{"random n=" + std::to_string(n), {}, {}};
    for (int i = 0; i < n; ++i) t.alphas.push_back(uniform(engine));
    for (int i = 0; i + 1 < n; ++i) t.betas.push_back(uniform(engine));
    return t;
}

// Matrices without a closed form that stress the iteration: near-degenerate
// pairs (Wilkinson's W21+), widely graded entries, split blocks.
std::vector<Tridiagonal> hard_matrices() {
    std::vector<Tridiagonal> matrices;
    // Seed 17 + n gives each size its own draws.
    for (int n : {2, 3, 7, 31, 64}) matrices.push_back(random_tridiagonal(n, 17u + n));
    Tridiagonal wilkinson{"wilkinson 21", {}, std::vector<double>(20, 1.0)};
    // Diagonal |10 - i| runs from 10 down to 0 and back to 10, so the matrix reads the same from
    // either end.
    for (int i = 0; i < 21; ++i) wilkinson.alphas.push_back(std::abs(10 - i));
    matrices.push_back(wilkinson);
    Tridiagonal graded{"graded", {}, {}};
    // Diagonal from 1e-6 to 1e5, with each coupling at the half exponent between its two
    // neighbours.
    for (int i = 0; i < 12; ++i) graded.alphas.push_back(std::pow(10.0, i - 6));
    for (int i = 0; i < 11; ++i) graded.betas.push_back(std::pow(10.0, i - 6.5));
    matrices.push_back(graded);
    // The zero couplings at positions 2 and 4 cut the matrix into the blocks {1, 2, 3}, {4, 5} and
    // {6, 7}.
    matrices.push_back({"split blocks", {1, 2, 3, 4, 5, 6, 7}, {0.5, 0.5, 0, 0.25, 0, 1}});
    return matrices;
}

template <class Real>
std::vector<Real> narrowed(const std::vector<double>& values) {
    // Rounds each double to Real, so float tests see the float nearest to each fixture entry.
    return {values.begin(), values.end()};
}

template <class Real>
DenseMatrix<Real> dense(const std::vector<Real>& alphas, const std::vector<Real>& betas) {
    const std::size_t n = alphas.size();
    DenseMatrix<Real> t(n, std::vector<Real>(n, Real(0)));
    for (std::size_t i = 0; i < n; ++i) t[i][i] = alphas[i];
    for (std::size_t i = 0; i + 1 < n && i < betas.size(); ++i) t[i][i + 1] = t[i + 1][i] = betas[i];
    return t;
}

template <class Real>
double norm_bound(const std::vector<Real>& alphas, const std::vector<Real>& betas) {
    double bound = 0;
    for (Real a : alphas) bound = std::max(bound, std::abs(double(a)));
    for (Real b : betas) bound = std::max(bound, std::abs(double(b)));
    // Each row has at most three entries, so three times the largest magnitude bounds the row sums
    // and hence the size of every eigenvalue. This is the scale for the tolerances.
    return 3 * bound;
}

template <class Real>
bool same_bits(const std::vector<Real>& a, const std::vector<Real>& b) {
    // memcmp compares representations, which is stricter than ==: -0 and +0 differ. Equal sizes
    // are checked first so the read stays in bounds.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Real)) == 0;
}

template <class Real>
void expect_eigen_decomposition(const std::vector<Real>& alphas, const std::vector<Real>& betas,
                                const TridiagonalEigenResult<Real>& result, double slack = 0) {
    testing::expect_eigenpairs(dense(alphas, betas), result.eigenvalues, result.eigenvectors,
                               norm_bound(alphas, betas), slack);
}

template <class Real>
class TridiagonalEigenTest : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(TridiagonalEigenTest, Precisions);

TYPED_TEST(TridiagonalEigenTest, ClosedFormSpectra) {
    using Real = TypeParam;
    const std::vector<KnownSpectrum> cases{toeplitz(2, 2.0, -1.0),   toeplitz(5, 2.0, -1.0), toeplitz(40, -0.3, 1.7),
                                           toeplitz(200, 2.0, -1.0), path_laplacian(3),      path_laplacian(30),
                                           path_laplacian(100)};
    for (const auto& known : cases) {
        SCOPED_TRACE(known.matrix.name);
        const auto alphas = narrowed<Real>(known.matrix.alphas), betas = narrowed<Real>(known.matrix.betas);
        const auto result = tridiagonal_eigen(alphas, betas, static_cast<std::int32_t>(alphas.size()));
        expect_eigen_decomposition(alphas, betas, result);
        const double scale = norm_bound(alphas, betas);
        for (std::size_t k = 0; k < known.eigenvalues.size(); ++k)
            EXPECT_NEAR(result.eigenvalues[k], known.eigenvalues[k], rounding<Real>(scale)) << "k=" << k;
    }
}

TYPED_TEST(TridiagonalEigenTest, HardMatricesGiveEigenpairs) {
    using Real = TypeParam;
    for (const auto& matrix : hard_matrices()) {
        SCOPED_TRACE(matrix.name);
        const auto alphas = narrowed<Real>(matrix.alphas), betas = narrowed<Real>(matrix.betas);
        expect_eigen_decomposition(alphas, betas, tridiagonal_eigen(alphas, betas, std::int32_t(alphas.size())));
    }
}

TYPED_TEST(TridiagonalEigenTest, UncoupledMatrixIsOnlySorted) {
    using Real = TypeParam;
    const std::vector<Real> alphas{3, -1, 2, -1.5};
    // Sorting the diagonal puts -1.5 (row 3) first, then -1 (row 1), 2 (row 2) and 3 (row 0), so
    // eigenvector k must be the unit vector at source_index[k].
    const std::vector<std::int32_t> source_index{3, 1, 2, 0};
    // An empty beta list and explicit zero couplings must give the same result.
    for (const auto& betas : {std::vector<Real>{}, std::vector<Real>{0, 0, 0}}) {
        const auto result = tridiagonal_eigen(alphas, betas, 4);
        EXPECT_EQ(result.eigenvalues, (std::vector<Real>{-1.5, -1, 2, 3}));
        for (std::size_t k = 0; k < 4; ++k) {
            std::vector<Real> unit(4, Real(0));
            unit[source_index[k]] = 1;
            EXPECT_EQ(result.eigenvectors[k], unit) << "k=" << k;
        }
    }
}

TYPED_TEST(TridiagonalEigenTest, OrderBelowTwo) {
    using Real = TypeParam;
    const std::vector<Real> alphas{2.5, 7}, betas{9};
    // Zero and negative orders return nothing from both entry points, although alphas holds
    // entries.
    for (std::int32_t n : {0, -3}) {
        const auto result = tridiagonal_eigen(alphas, betas, n);
        EXPECT_TRUE(result.eigenvalues.empty());
        EXPECT_TRUE(result.eigenvectors.empty());
        EXPECT_TRUE(tridiagonal_eigenvalues(alphas, betas, n).empty());
    }
    // Order 1 reads only alphas[0]; the beta of 9 is not used.
    const auto single = tridiagonal_eigen(alphas, betas, 1);
    EXPECT_EQ(single.eigenvalues, std::vector<Real>{2.5});
    EXPECT_EQ(single.eigenvectors, std::vector<std::vector<Real>>{{1}});
}

// Lanczos hands over as many betas as alphas, and sometimes more alphas than n.
TYPED_TEST(TridiagonalEigenTest, ReadsOnlyTheLeadingBlock) {
    using Real = TypeParam;
    // Order 4 needs alphas[0..3] and betas[0..2]. If 50, 60 or 100 were read, the spectrum would
    // change, so bit equality with the trimmed reference shows they are not.
    const std::vector<Real> alphas{1, -2, 0.5, 4, 100}, betas{0.3, -0.7, 0.2, 50, 60};
    const auto reference = tridiagonal_eigen(std::vector<Real>(alphas.begin(), alphas.begin() + 4),
                                             std::vector<Real>(betas.begin(), betas.begin() + 3), 4);
    const auto result = tridiagonal_eigen(alphas, betas, 4);
    EXPECT_TRUE(same_bits(result.eigenvalues, reference.eigenvalues));
    for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(same_bits(result.eigenvectors[k], reference.eigenvectors[k]));
}

// A coupling exactly at (|d0| + |d1|) * 4 eps is dropped, the next float up is not.
TYPED_TEST(TridiagonalEigenTest, DeflationThresholdIsInclusive) {
    using Real = TypeParam;
    const std::vector<Real> alphas{1, 3};
    // For double this is 16 eps = 2^-48. The pair is already ascending, so a dropped coupling
    // leaves alphas as the eigenvalues and the identity as the eigenvectors.
    const Real threshold = (1 + 3) * 4 * std::numeric_limits<Real>::epsilon();
    const auto at = tridiagonal_eigen(alphas, std::vector<Real>{threshold}, 2);
    EXPECT_EQ(at.eigenvalues, alphas);
    EXPECT_EQ(at.eigenvectors, (std::vector<std::vector<Real>>{{1, 0}, {0, 1}}));
    const auto above =
        tridiagonal_eigen(alphas, std::vector<Real>{std::nextafter(threshold, Real(1))}, 2);
    EXPECT_NE(above.eigenvectors[0][1], Real(0));
    EXPECT_NE(above.eigenvectors[1][0], Real(0));
}

// Equal diagonal entries with a coupling that survives deflation although its
// square underflows: the shift would be 0 / 0. Dropping the coupling is the
// remedy, so the pairs are exact only up to its size.
TYPED_TEST(TridiagonalEigenTest, CouplingWhoseSquareUnderflows) {
    using Real = TypeParam;
    // tiny^2 is a quarter of denorm_min and rounds to 0, while level is eight times tiny. The
    // second assertion keeps tiny above the deflation threshold for the equal pair, so the
    // coupling is not dropped early.
    const Real tiny = std::sqrt(std::numeric_limits<Real>::denorm_min()) / 2;
    const Real level = 8 * tiny;
    const Real delta = 4 * std::numeric_limits<Real>::epsilon();
    ASSERT_EQ(tiny * tiny, Real(0));
    ASSERT_LT((level + level) * delta, tiny);
    const double split = std::sqrt(0.5);  // the 2 by 2 {2, 1; 0.5} has eigenvalues 1.5 -+ split
    struct Layout {
        std::string name;
        std::vector<Real> alphas, betas;
        std::vector<double> eigenvalues;
    };
    // Expected values ascend: the equal pair at level, tiny away from its true eigenvalues level
    // -+ tiny, sits below the 2 by 2 block's 1.5 - split, about 0.79, wherever the pair lies in
    // the matrix.
    const std::vector<Layout> layouts{
        {"alone", {level, level}, {tiny}, {level, level}},
        {"alone at zero", {0, 0}, {tiny}, {0, 0}},
        {"below a block", {2, 1, level, level}, {0.5, 0, tiny}, {level, level, 1.5 - split, 1.5 + split}},
        {"above a block", {level, level, 2, 1}, {tiny, 0, 0.5}, {level, level, 1.5 - split, 1.5 + split}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const auto result = tridiagonal_eigen(layout.alphas, layout.betas, std::int32_t(layout.alphas.size()));
        // Slack tiny: the dropped coupling leaves residuals of about its own size.
        expect_eigen_decomposition(layout.alphas, layout.betas, result, tiny);
        for (std::size_t k = 0; k < layout.eigenvalues.size(); ++k)
            EXPECT_NEAR(result.eigenvalues[k], layout.eigenvalues[k], tiny + rounding<Real>(layout.eigenvalues[k]))
                << "k=" << k;
    }
}

// Entries whose squares overflow the working precision (2^65 to 2^100, 3.7e19 to 1.3e30,
// in float), against the double solver on the same matrix divided by a power of two.
TYPED_TEST(TridiagonalEigenTest, EntriesWhoseSquaresOverflow) {
    using Real = TypeParam;
    // For float max_exponent is 128, so the exponents are 65, 84 and 100; for double they are 513,
    // 532 and 548, where the squares exceed the range.
    const int half_range = std::numeric_limits<Real>::max_exponent / 2;
    const std::vector<Tridiagonal> matrices{random_tridiagonal(7, 3), random_tridiagonal(31, 4),
                                            toeplitz(12, 0.5, 1.0).matrix, {"equal diagonal", {1, 1}, {0.75}}};
    for (const int above : {1, 20, 36}) {
        const int exponent = half_range + above;
        for (const auto& matrix : matrices) {
            SCOPED_TRACE(matrix.name + " times 2^" + std::to_string(exponent));
            const auto unit_alphas = narrowed<Real>(matrix.alphas), unit_betas = narrowed<Real>(matrix.betas);
            const auto n = static_cast<std::int32_t>(unit_alphas.size());
            // The reference runs in double on the already rounded unit entries. Scaling by a power
            // of two is exact, so its eigenvalues times 2^exponent are the target.
            const auto reference = tridiagonal_eigen(std::vector<double>(unit_alphas.begin(), unit_alphas.end()),
                                                     std::vector<double>(unit_betas.begin(), unit_betas.end()), n);
            std::vector<Real> alphas, betas;
            for (const Real a : unit_alphas) alphas.push_back(std::ldexp(a, exponent));
            for (const Real b : unit_betas) betas.push_back(std::ldexp(b, exponent));
            const auto result = tridiagonal_eigen(alphas, betas, n);
            expect_eigen_decomposition(alphas, betas, result);
            const double scale = norm_bound(alphas, betas);
            for (std::int32_t k = 0; k < n; ++k)
                EXPECT_NEAR(result.eigenvalues[k], std::ldexp(reference.eigenvalues[k], exponent), rounding<Real>(scale))
                    << "k=" << k;
        }
    }
}

TYPED_TEST(TridiagonalEigenTest, EigenvaluesOnlyMatchTheFullCallBitForBit) {
    using Real = TypeParam;
    auto matrices = hard_matrices();
    for (const auto& known : {toeplitz(200, 2.0, -1.0), path_laplacian(30)}) matrices.push_back(known.matrix);
    matrices.push_back({"uncoupled", {3, -1, 2, -1.5}, {}});
    // Order 1 with a stray beta, and a case with as many betas as alphas, exercise the trimming in
    // both calls.
    matrices.push_back({"one", {2.5}, {9}});
    matrices.push_back({"extra betas", {1, -2, 0.5}, {0.3, -0.7, 0.2}});
    for (const auto& matrix : matrices) {
        SCOPED_TRACE(matrix.name);
        const auto alphas = narrowed<Real>(matrix.alphas), betas = narrowed<Real>(matrix.betas);
        const auto n = static_cast<std::int32_t>(alphas.size());
        // Both entry points must produce identical bits, not just close values.
        EXPECT_TRUE(same_bits(tridiagonal_eigenvalues(alphas, betas, n), tridiagonal_eigen(alphas, betas, n).eigenvalues));
    }
}

}  // namespace
}  // namespace tarnvex
