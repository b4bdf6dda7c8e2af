// The normal values are checked against the polar formula evaluated in long double on the
// same raw engine outputs; only s = u1^2 + u2^2 is formed in the precision itself, since
// the acceptance test and the logarithm near s = 1 depend on its rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "ftlm/gaussian_random_vector.hpp"
#include "ftlm/plain_lanczos.hpp"
#include "ftlm/standard_normal.hpp"

namespace tarnvex {
namespace {

// Maps a 64-bit draw to [-1, 1) by keeping its top 24 (float) or 53 (double) bits as a fraction of
// one, then doubling and subtracting one. For example, 2^63 keeps 2^23, which gives 0.5 and then
// 0.
template <class Real>
long double reference_uniform(std::uint64_t draw);
template <>
long double reference_uniform<float>(std::uint64_t draw) {
    return 2.0L * std::ldexp(static_cast<long double>(draw >> 40), -24) - 1.0L;
}
template <>
long double reference_uniform<double>(std::uint64_t draw) {
    return 2.0L * std::ldexp(static_cast<long double>(draw >> 11), -53) - 1.0L;
}

template <class Real>
struct ReferencePair {
    long double first, second;
    bool small_s;
};

// Each attempt takes two draws, and a pair with s of at least 1 or a zero coordinate is drawn
// again. The reference engine stays in step with the library's engine only while both reject the
// same pairs. The accepted pair is (u1 q, u2 q) with q = sqrt(-2 ln s / s).
template <class Real>
ReferencePair<Real> reference_pair(std::mt19937_64& engine) {
    for (;;) {
        const auto u1 = static_cast<Real>(reference_uniform<Real>(engine()));
        const auto u2 = static_cast<Real>(reference_uniform<Real>(engine()));
        const Real s = u1 * u1 + u2 * u2;
        if (!(s < 1 && u1 != 0 && u2 != 0)) continue;
        // The test is written as not above, so s equal to 1e-4 also counts as small. For those
        // pairs s is rebuilt in long double from the rounded u1 and u2.
        const bool small = !(s > Real(1e-4));
        const long double exact_s = small ? static_cast<long double>(u1) * u1 + static_cast<long double>(u2) * u2
                                          : static_cast<long double>(s);
        const long double q = std::sqrt(-2.0L * std::log(exact_s) / exact_s);
        return {u1 * q, u2 * q, small};
    }
}

TEST(FtlmRandom, UniformValuesKeepTheTopMantissaBitsOfADraw) {
    constexpr std::uint64_t top = ~std::uint64_t{0};
    EXPECT_EQ(uniform_from_draw<float>(0), -1.0f);
    EXPECT_EQ(uniform_from_draw<float>(std::uint64_t{1} << 63), 0.0f);
    // In float, 2^40 is the lowest bit kept, worth one step of 2^-24, which doubles to -1 + 2^-23.
    EXPECT_EQ(uniform_from_draw<float>(std::uint64_t{1} << 40), -1.0f + 0x1p-23f);
    EXPECT_EQ(uniform_from_draw<float>((std::uint64_t{1} << 40) - 1), -1.0f);  // bits below the top 24 drop
    // With all bits set, float keeps 2^24 - 1, giving 2 (1 - 2^-24) - 1 = 1 - 2^-23.
    EXPECT_EQ(uniform_from_draw<float>(top), 1.0f - 0x1p-23f);                 // never rounded up to 1
    EXPECT_EQ(uniform_from_draw<double>(0), -1.0);
    EXPECT_EQ(uniform_from_draw<double>(std::uint64_t{1} << 11), -1.0 + 0x1p-52);
    EXPECT_EQ(uniform_from_draw<double>(top), 1.0 - 0x1p-52);
}

template <class Real>
class FtlmRandom : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FtlmRandom, Precisions);

TYPED_TEST(FtlmRandom, PolarMethodGivesBothValuesOfEveryPairInOrder) {
    using Real = TypeParam;
    // Both engines share a seed, so the normal generator and the reference consume the same raw
    // outputs.
    std::mt19937_64 engine(20240611), reference_engine(20240611);
    StandardNormal<Real> normal;
    int small_pairs = 0;
    for (int pair = 0; pair < 200000; ++pair) {
        const ReferencePair<Real> expected = reference_pair<Real>(reference_engine);
        small_pairs += expected.small_s;
        // The first and second values must come out in that order, each within 8 epsilon of its
        // reference, relative to its size.
        for (const long double value : {expected.first, expected.second}) {
            const Real got = normal(engine);
            ASSERT_LE(std::abs(got - value), 8 * std::numeric_limits<Real>::epsilon() * std::abs(value))
                << "pair " << pair << (expected.small_s ? " (small s)" : "");
        }
    }
    // Confirms that the small-s branch ran at least once in 200000 pairs.
    EXPECT_GT(small_pairs, 0);
}

TYPED_TEST(FtlmRandom, VectorTakesTheFirstValueOfEachPairAsImaginaryPart) {
    using Real = TypeParam;
    std::mt19937_64 engine(7), reference_engine(7);
    StandardNormal<Real> normal, reference_normal;
    const GaussianVector<Real> vector = gaussian_random_vector(engine, normal, 5);
    double squares = 0;
    for (const auto& component : vector.values) {
        // The imaginary part is drawn before the real part.
        EXPECT_EQ(component.imag(), reference_normal(reference_engine));
        EXPECT_EQ(component.real(), reference_normal(reference_engine));
        squares += double(component.real()) * component.real() + double(component.imag()) * component.imag();
    }
    EXPECT_NEAR(vector.norm, std::sqrt(squares), 4 * std::numeric_limits<Real>::epsilon() * std::sqrt(squares));
}

// 2^20 complex entries give 2^21 squares, which are summed here in long double.
TEST(FtlmRandomFp32, NormOfALongVectorIsNotBiased) {
    // A float running sum of 2^21 squares near 1 loses about a percent.
    std::mt19937_64 engine(3);
    StandardNormal<float> normal;
    const GaussianVector<float> vector = gaussian_random_vector(engine, normal, std::uint64_t{1} << 20);
    long double squares = 0;
    for (const auto& z : vector.values)
        squares += static_cast<long double>(z.real()) * z.real() + static_cast<long double>(z.imag()) * z.imag();
    EXPECT_NEAR(vector.norm, std::sqrt(squares), 1e-6 * std::sqrt(squares));
}

// The limit is the smaller of the step count and the dimension. 2^32 + 5 would become 5 if cut to
// 32 bits, and 2^31 does not fit a signed 32-bit value.
TEST(FtlmLanczos, StepLimitComparesTheDimensionInSixtyFourBits) {
    struct Case {
        std::int32_t n_steps;
        std::uint64_t dimension, expected;
    };
    const Case cases[] = {{100, 7, 7}, {100, 100, 100}, {100, (std::uint64_t{1} << 32) + 5, 100},
                          {3, std::uint64_t{1} << 31, 3}};
    for (const Case& c : cases) EXPECT_EQ(lanczos_step_limit(c.n_steps, c.dimension), c.expected);
}

}  // namespace
}  // namespace tarnvex
