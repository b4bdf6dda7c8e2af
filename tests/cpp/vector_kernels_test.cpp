// References are plain loops over std::complex written here; small integer fixtures keep
// the arithmetic exact so that any wrong sign or missing conjugation shows as a mismatch.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "hamiltonian/vector_kernels.hpp"

namespace tarnvex {
namespace {

// Host-side std::complex values, the form in which fixtures and expected results are written.
template <class Real>
using Values = std::vector<std::complex<Real>>;

template <class Real>
ComplexVector<Real> view_of(const Values<Real>& values) {
    // Copies values into a newly allocated view of the same extent, one element at a time;
    // values_of below reads a view back into std::complex.
    ComplexVector<Real> view("test_vector", values.size());
    for (std::size_t i = 0; i < values.size(); ++i) view(i) = values[i];
    return view;
}

template <class Real>
Values<Real> values_of(const ComplexVector<Real>& view) {
    Values<Real> values;
    for (std::size_t i = 0; i < view.extent(0); ++i) values.emplace_back(view(i).real(), view(i).imag());
    return values;
}

template <class Real>
std::complex<Real> std_complex(const Kokkos::complex<Real>& z) {
    return {z.real(), z.imag()};
}

template <class Real>
Values<Real> random_values(std::size_t n, unsigned seed) {
    // A fixed seed per call makes each fixture reproducible; real and imaginary parts alternate
    // draws from one engine.
    std::mt19937 engine(seed);
    std::uniform_real_distribution<Real> uniform(-1, 1);
    Values<Real> values;
    for (std::size_t i = 0; i < n; ++i) values.emplace_back(uniform(engine), uniform(engine));
    return values;
}

template <class Real>
bool all_parts_nan(const Values<Real>& values) {
    // True only when both parts of every element are NaN; an empty list passes.
    for (const auto& z : values)
        if (!std::isnan(z.real()) || !std::isnan(z.imag())) return false;
    return true;
}

template <class Real>
class VectorKernels : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(VectorKernels, Precisions);

TYPED_TEST(VectorKernels, DotConjugatesTheFirstArgument) {
    using Real = TypeParam;
    using C = std::complex<Real>;
    struct Case {
        Values<Real> x, y;
        C expected;
    };
    // Worked: conj(1 + 2i)(3 + 4i) = (1 - 2i)(3 + 4i) = 11 - 2i. Adding conj(-i)(2 + 5i) = -5 + 2i
    // gives 6 + 0i.
    const Case cases[] = {
        {{}, {}, {0, 0}},
        {{{1, 2}}, {{3, 4}}, {11, -2}},
        {{{1, 2}, {0, -1}}, {{3, 4}, {2, 5}}, {6, 0}},
        {{{2, 0}}, {{1, 1}, {100, 100}}, {2, 2}},  // only the extent of x counts
    };
    for (const auto& c : cases) {
        const auto x = view_of(c.x), y = view_of(c.y);
        EXPECT_EQ(std_complex(dot(x, y)), c.expected);
        // Swapping the arguments conjugates the result; this is checked only when both have the
        // same extent.
        if (c.x.size() == c.y.size()) EXPECT_EQ(std_complex(dot(y, x)), std::conj(c.expected));
    }
}

TEST(VectorKernelsFp64, DotEqualsAPlainLoopInIndexOrder) {
    const auto x = random_values<double>(1000, 1), y = random_values<double>(1000, 2);
    std::complex<double> expected = 0;
    for (std::size_t i = 0; i < x.size(); ++i) expected += std::conj(x[i]) * y[i];
    // Exact equality: a dot that summed in another order could round differently and fail.
    EXPECT_EQ(std_complex(dot(view_of(x), view_of(y))), expected);
}

TEST(VectorKernelsFp32, DotRoundsTheExactSumOnce) {
    const auto x = random_values<float>(1 << 16, 1), y = random_values<float>(1 << 16, 2);
    std::complex<long double> exact = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        exact += std::conj(std::complex<long double>(x[i])) * std::complex<long double>(y[i]);
    const std::complex<float> expected(static_cast<float>(exact.real()), static_cast<float>(exact.imag()));
    EXPECT_EQ(std_complex(dot(view_of(x), view_of(y))), expected);
}

TEST(VectorKernelsFp32, NormOfManyOnesDoesNotStall) {
    // A float accumulator stops at 2^24 for this sum.
    constexpr std::uint64_t n = std::uint64_t{1} << 25;
    const fp32::ComplexVector x("ones", n);
    Kokkos::deep_copy(x, Kokkos::complex<float>(1, 0));
    // sqrt(2^25) = 2^12.5, formed in double and rounded to float once.
    EXPECT_EQ(vector_norm(x), static_cast<float>(std::sqrt(static_cast<double>(n))));
}

TYPED_TEST(VectorKernels, AxpyAddsAlphaTimesXOverTheExtentOfX) {
    using Real = TypeParam;
    struct Case {
        std::complex<Real> alpha;
        Values<Real> x, y;
    };
    // First case: (2 - i)(1 + 3i) = 5 + 5i, added to 1 + i, gives 6 + 6i. The second case leaves
    // y[1] alone as x has one element, and the third leaves y unchanged.
    const Case cases[] = {
        {{2, -1}, {{1, 3}, {0, 1}}, {{1, 1}, {5, 0}}},
        {{1, 0}, {{1, 1}}, {{1, 0}, {7, 7}}},
        {{3, 3}, {}, {{3, 3}}},
    };
    for (const auto& c : cases) {
        auto expected = c.y;
        for (std::size_t i = 0; i < c.x.size(); ++i) expected[i] += c.alpha * c.x[i];
        const auto y = view_of(c.y);
        axpy(Kokkos::complex<Real>(c.alpha.real(), c.alpha.imag()), view_of(c.x), y);
        EXPECT_EQ(values_of(y), expected);
    }
}

TYPED_TEST(VectorKernels, ScalMultipliesEveryElement) {
    using Real = TypeParam;
    const Values<Real> values{{1, 3}, {-2, 0.5}, {0, -4}};
    // Multiplying by i turns 1 + 3i into -3 + i, a rotation that shows any swapped or wrongly
    // signed part.
    for (const std::complex<Real> alpha : {std::complex<Real>(2, -1), std::complex<Real>(0, 1)}) {
        Values<Real> expected;
        for (const auto& z : values) expected.push_back(alpha * z);
        const auto x = view_of(values);
        scal(Kokkos::complex<Real>(alpha.real(), alpha.imag()), x);
        EXPECT_EQ(values_of(x), expected);
    }
}

TYPED_TEST(VectorKernels, ScalKeepsTheFullComplexProduct) {
    using Real = TypeParam;
    constexpr Real inf = std::numeric_limits<Real>::infinity();
    constexpr Real nan = std::numeric_limits<Real>::quiet_NaN();

    // Zero times inf is NaN in the full product: (0 + 0i)(inf + i) has real part 0 inf - 0 and
    // imaginary part 0 + 0 inf, both NaN. So scal must not skip the product for a zero alpha.
    const auto zeroed = view_of<Real>({{inf, 1}, {nan, 0}, {0, inf}});
    scal(Kokkos::complex<Real>(0, 0), zeroed);
    EXPECT_TRUE(all_parts_nan(values_of(zeroed)));

    // A real scalar still multiplies the imaginary part of alpha, (alpha, 0), into each element.
    const auto doubled = view_of<Real>({{inf, 1}, {1.5, -2}});
    scal(Real(2), doubled);
    const auto result = values_of(doubled);
    // (2 + 0i)(inf + i) = (2 inf - 0, 2 + 0 inf) = (inf, NaN).
    EXPECT_EQ(result[0].real(), inf);
    EXPECT_TRUE(std::isnan(result[0].imag()));
    EXPECT_EQ(result[1], std::complex<Real>(3, -4));
}

TYPED_TEST(VectorKernels, VectorNormIsTheSquareRootOfTheRealDot) {
    using Real = TypeParam;
    constexpr Real inf = std::numeric_limits<Real>::infinity();
    // Half the largest value, so its square overflows Real.
    const Real big = std::numeric_limits<Real>::max() / 2;
    // A norm that fits comes out although its square does not fit: in double for a float
    // vector, at unit scale for a double one.
    const Real norm_of_big = big;
    struct Case {
        Values<Real> x;
        Real expected;
    };
    // Worked: 1 + 4 + 4 + 16 = 25 gives 5.
    const Case cases[] = {
        {{}, 0},
        {{{3, 4}}, 5},
        {{{1, 2}, {2, 0}, {0, 4}}, 5},
        {{{big, 0}}, norm_of_big},
        {{{0, -big}}, norm_of_big},
        {{{big, 0}, {inf, 0}}, inf},
    };
    for (const auto& c : cases) EXPECT_EQ(vector_norm(view_of(c.x)), c.expected);
    EXPECT_TRUE(std::isnan(vector_norm(view_of<Real>({{1, 0}, {std::numeric_limits<Real>::quiet_NaN(), 0}}))));
    // NaN still wins beside an entry large enough to need scaling.
    EXPECT_TRUE(std::isnan(vector_norm(view_of<Real>({{big, 0}, {std::numeric_limits<Real>::quiet_NaN(), 0}}))));
}

// Eighths of small integers times 2^k are exact down to the smallest subnormal, so the
// norm of the scaled vector is the exact norm scaled, and its direction the same bits.
template <class Real>
Values<Real> eighths(std::size_t n, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> numerator(-7, 7);
    Values<Real> values;
    for (std::size_t i = 0; i < n; ++i) values.emplace_back(Real(numerator(engine)) / 8, Real(numerator(engine)) / 8);
    return values;
}

template <class Real>
Values<Real> times_two_to(const Values<Real>& values, int exponent) {
    Values<Real> scaled;
    for (const auto& z : values) scaled.emplace_back(std::ldexp(z.real(), exponent), std::ldexp(z.imag(), exponent));
    return scaled;
}

// Exponents whose squares overflow, underflow, reach subnormal entries, or whose norm
// exceeds the range (inf).
template <class Real>
std::vector<int> extreme_exponents() {
    // For float, 2^-140 puts the entries among the subnormals, which start below 2^-126, yet above
    // denorm_min at 2^-149. For double, -1060 does the same.
    if (std::is_same_v<Real, float>) return {100, -100, -64, -140, 127};
    return {600, -600, -520, -1060, 1023};
}

TYPED_TEST(VectorKernels, NormAndDirectionAtTheEndsOfTheRange) {
    using Real = TypeParam;
    const auto values = eighths<Real>(40, 9);
    // Each square is an integer over 64 and the 80 terms stay small, so the double sum is exact.
    double exact_squares = 0;  // sums of squared eighths are exact in double
    for (const auto& z : values) exact_squares += double(z.real()) * z.real() + double(z.imag()) * z.imag();
    const auto direction = view_of(values);
    normalize(direction);
    for (const int exponent : extreme_exponents<Real>()) {
        SCOPED_TRACE("2^" + std::to_string(exponent));
        const auto x = view_of(times_two_to(values, exponent));
        // The exact norm is scaled in double and rounded to Real once; the computed norm must
        // match it bit for bit.
        EXPECT_EQ(vector_norm(x), static_cast<Real>(std::ldexp(std::sqrt(exact_squares), exponent)));
        normalize(x);
        // Every scaled copy, including the one whose norm is inf, must normalize to the same bits
        // as the unscaled vector.
        EXPECT_EQ(values_of(x), values_of(direction));
    }
}

TYPED_TEST(VectorKernels, NormalizeMultipliesByTheReciprocalFormedInDouble) {
    using Real = TypeParam;
    const auto values = random_values<Real>(64, 3);
    long double sum = 0;
    for (const auto& z : values) sum += std::norm(std::complex<long double>(z));
    const Real norm = std::sqrt(static_cast<Real>(sum));
    // The reciprocal 1 / norm is formed in double and rounded to Real. Each part is multiplied by
    // it, not divided by the norm.
    const Real reciprocal = static_cast<Real>(1.0 / static_cast<double>(norm));

    Values<Real> expected;
    bool division_differs = false;
    for (const auto& z : values) {
        expected.emplace_back(reciprocal * z.real(), reciprocal * z.imag());
        // Records whether dividing by the norm would give other bits for any element.
        division_differs |= z / norm != expected.back();
    }
    ASSERT_TRUE(division_differs) << "the fixture must tell scaling from division";

    const auto x = view_of(values);
    normalize(x);
    EXPECT_EQ(values_of(x), expected);
}

TYPED_TEST(VectorKernels, NormalizeLeavesZeroAloneAndSpreadsNaN) {
    using Real = TypeParam;
    const Values<Real> zeros{{0, 0}, {-0.0, 0}};
    const auto zero = view_of(zeros);
    normalize(zero);
    // The zero vector is left as it is rather than divided by a zero norm. The comparison uses ==,
    // so -0 and 0 are not told apart.
    EXPECT_EQ(values_of(zero), zeros);

    // NaN must reach every part, whether the other entries are 1 or as small as denorm_min.
    for (const Real size : {Real(1), std::numeric_limits<Real>::denorm_min()}) {
        const auto with_nan = view_of<Real>({{size, 0}, {std::numeric_limits<Real>::quiet_NaN(), 0}, {0, size}});
        normalize(with_nan);
        EXPECT_TRUE(all_parts_nan(values_of(with_nan)));
    }
}

TYPED_TEST(VectorKernels, FillZeroAndCopyToViewCoverTheWholeView) {
    using Real = TypeParam;
    const Values<Real> values{{1, -1}, {std::numeric_limits<Real>::quiet_NaN(), 2}, {3, 0}};
    const auto x = view_of(values);
    fill_zero(x);
    // fill_zero overwrites NaN too; Values(size) is all zeros.
    EXPECT_EQ(values_of(x), Values<Real>(values.size()));

    const HostVector<Real> source{{1, -1}, {2, 2}, {3, 0}};
    copy_to_view(source, x);
    EXPECT_EQ(values_of(x), (Values<Real>{{1, -1}, {2, 2}, {3, 0}}));

    const ComplexVector<Real> empty("empty", 0);
    EXPECT_NO_THROW(fill_zero(empty));
    // An empty source and an empty view must pass without error.
    EXPECT_NO_THROW(copy_to_view(HostVector<Real>{}, empty));
}

TYPED_TEST(VectorKernels, CopyToViewRefusesADifferentExtent) {
    using Real = TypeParam;
    const Values<Real> before{{9, 9}, {8, 8}, {7, 7}, {6, 6}};
    const auto destination = view_of(before);
    try {
        copy_to_view(HostVector<Real>{{1, 0}, {2, 0}, {3, 0}}, destination);
        FAIL() << "no error for a three-element source and a four-element view";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("extents of views don't match"), std::string::npos) << error.what();
    }
    // The failed copy must leave the destination unchanged.
    EXPECT_EQ(values_of(destination), before);
}

}  // namespace
}  // namespace tarnvex
