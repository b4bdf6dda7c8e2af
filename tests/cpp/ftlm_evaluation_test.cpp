// Hand-made sample records whose evaluation is known in closed form. One record with Ritz
// values {0, 1} and equal overlaps, in dimension 2, reproduces the two-level system
// exactly: Z = 1 + e^{-beta}, U = e^{-beta} / Z, C = beta^2 e^{-beta} / Z^2, S = ln Z + beta U.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ftlm/evaluate_sweep.hpp"

namespace tarnvex {
namespace {

template <class Real>
FTLMSample<Real> two_level_record() {
    const Real w = std::sqrt(Real(0.5));
    FTLMSample<Real> record;
    record.dimension = 2;
    record.ritz_values = {0, 1};
    record.first_components = {w, w};
    record.ritz_vectors = {{w, -w}, {w, w}};
    return record;
}

struct TwoLevel {
    long double z, u, c, s;
};

TwoLevel two_level(long double beta) {
    const long double boltzmann = std::exp(-beta);
    const long double z = 1 + boltzmann, u = boltzmann / z;
    return {z, u, beta * beta * boltzmann / (z * z), std::log(z) + beta * u};
}

template <class Real>
std::vector<Real> shuffled_grid(Real from, Real to, int points) {
    std::vector<Real> grid;
    for (int k = 0; k < points; ++k) grid.push_back(from + (to - from) * Real(k) / Real(points - 1));
    std::shuffle(grid.begin(), grid.end(), std::mt19937(5));
    return grid;
}

template <class Real>
bool same_bits(Real a, Real b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

template <class Real>
class FtlmEvaluation : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FtlmEvaluation, Precisions);

TYPED_TEST(FtlmEvaluation, TwoLevelThermodynamicsOnAGridAcrossZero) {
    using Real = TypeParam;
    const std::vector<Real> grid = shuffled_grid<Real>(-3, 3, 601);
    const FTLMSweepResult<Real> result = ftlm_evaluate_sweep<Real>({two_level_record<Real>()}, grid, 0);
    const Real tolerance = std::is_same_v<Real, float> ? Real(2e-5) : Real(1e-9);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const TwoLevel exact = two_level(grid[k]);
        const std::string at = "beta " + std::to_string(grid[k]);
        EXPECT_NEAR(result.partition_functions[k], exact.z, tolerance * exact.z) << at;
        EXPECT_NEAR(result.internal_energies[k], exact.u, tolerance) << at;
        EXPECT_NEAR(result.specific_heats[k], exact.c, tolerance) << at;
        EXPECT_NEAR(result.entropies[k], exact.s, tolerance) << at;
        EXPECT_LE(result.entropies[k], std::log(Real(2)) * (1 + tolerance)) << at;
    }
}

TYPED_TEST(FtlmEvaluation, NegativePointsChangeNoBitAtNonNegativeBeta) {
    using Real = TypeParam;
    const std::vector<Real> non_negative{0, Real(0.5), 1, 2};
    const std::vector<Real> mixed{-2, 1, Real(-0.5), 0, 2, -1, Real(0.5)};
    const auto a = ftlm_evaluate_sweep<Real>({two_level_record<Real>()}, non_negative, 0);
    const auto b = ftlm_evaluate_sweep<Real>({two_level_record<Real>()}, mixed, 0);
    for (std::size_t i = 0; i < non_negative.size(); ++i) {
        const std::size_t j = std::find(mixed.begin(), mixed.end(), non_negative[i]) - mixed.begin();
        EXPECT_TRUE(same_bits(a.entropies[i], b.entropies[j])) << non_negative[i];
        EXPECT_TRUE(same_bits(a.partition_functions[i], b.partition_functions[j])) << non_negative[i];
        EXPECT_TRUE(same_bits(a.internal_energies[i], b.internal_energies[j])) << non_negative[i];
    }
}

TYPED_TEST(FtlmEvaluation, StrongNegativeBetaStaysFinite) {
    using Real = TypeParam;
    // e^{100} overflows in fp32; relative to the highest Ritz value no exponent is positive.
    const auto result = ftlm_evaluate_sweep<Real>({two_level_record<Real>()}, {Real(-100)}, 0);
    const TwoLevel exact = two_level(-100);
    EXPECT_NEAR(result.internal_energies[0], exact.u, 1e-6);
    EXPECT_NEAR(result.specific_heats[0], exact.c, 1e-6);
    if (std::is_same_v<Real, float>)
        EXPECT_EQ(result.partition_functions[0], std::numeric_limits<Real>::infinity());
    else
        EXPECT_NEAR(std::log(result.partition_functions[0]), std::log(exact.z), 1e-12);
}

TYPED_TEST(FtlmEvaluation, NanBetaIsRefusedWithItsPositionEvenWithNothingToEvaluate) {
    using Real = TypeParam;
    const Real nan = std::numeric_limits<Real>::quiet_NaN();
    for (const std::vector<FTLMSample<Real>>& samples : {std::vector<FTLMSample<Real>>{two_level_record<Real>()},
                                                         std::vector<FTLMSample<Real>>{}}) {
        try {
            ftlm_evaluate_sweep<Real>(samples, {1, std::numeric_limits<Real>::infinity(), nan, nan}, 0);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "beta_grid[2] is NaN");
        }
    }
}

// Levels 0 and g at beta = b / g are the two-level system at b, however small g is: the
// energy spread enters only through beta (E - E0), never through beta^2, which overflows
// here in both precisions.
TYPED_TEST(FtlmEvaluation, TinyGapAtHugeBetaIsTheTwoLevelSystem) {
    using Real = TypeParam;
    const Real gap = std::is_same_v<Real, float> ? Real(1e-30) : Real(1e-300);
    FTLMSample<Real> record = two_level_record<Real>();
    record.ritz_values = {0, gap};
    const std::vector<Real> positive{Real(0.5), 1, 3}, negative{-3, -1, Real(-0.5)};
    for (const std::vector<Real>& scaled : {positive, negative}) {
        std::vector<Real> grid;
        for (const Real b : scaled) grid.push_back(b / gap);
        const auto result = ftlm_evaluate_sweep<Real>({record}, grid, 0);
        for (std::size_t k = 0; k < grid.size(); ++k) {
            const long double b = static_cast<long double>(grid[k]) * gap;
            const TwoLevel exact = two_level(b);
            const std::string at = "beta " + std::to_string(b) + " / gap";
            EXPECT_NEAR(result.partition_functions[k], exact.z, 1e-6 * exact.z) << at;
            EXPECT_NEAR(result.internal_energies[k] / gap, exact.u, 1e-6) << at;
            EXPECT_NEAR(result.specific_heats[k], exact.c, 1e-6) << at;
            EXPECT_NEAR(result.entropies[k], exact.s, 1e-6) << at;
        }
    }
}

// Three Ritz states with equal overlaps 1/sqrt(3) in dimension 3; the Ritz vectors form an
// orthonormal basis whose first components are those overlaps.
template <class Real>
FTLMSample<Real> three_level_record(std::vector<Real> levels) {
    const Real a = 1 / std::sqrt(Real(3)), b = 1 / std::sqrt(Real(2)), c = 1 / std::sqrt(Real(6));
    FTLMSample<Real> record;
    record.dimension = 3;
    record.ritz_values = std::move(levels);
    record.first_components = {a, a, a};
    record.ritz_vectors = {{a, b, c}, {a, -b, c}, {a, 0, -2 * c}};
    return record;
}

template <class Real>
void expect_close(Real actual, long double expected, Real tolerance, const std::string& what) {
    if (std::isinf(expected))
        EXPECT_EQ(actual, static_cast<Real>(expected)) << what;
    else
        EXPECT_NEAR(actual, expected, tolerance * std::max(1.0L, std::abs(expected))) << what;
}

// At beta = +-inf, and at every finite beta so large that all other weights are 0, only
// the lowest (highest) level counts.
TYPED_TEST(FtlmEvaluation, InfiniteAndHugeBetaKeepTheLowestOrHighestLevelAlone) {
    using Real = TypeParam;
    constexpr Real inf = std::numeric_limits<Real>::infinity();
    constexpr long double infinite = std::numeric_limits<long double>::infinity();
    const long double ln2 = std::log(2.0L);
    struct Case {
        std::string name;
        std::vector<FTLMSample<Real>> samples;
        Real sign;
        long double z, f, u, s;  // C is 0 in every case
    };
    const std::vector<Case> cases = {
        // Z = (D / R) sum_r (weight of the level in r) e^{-beta E}; S = ln of the prefactor.
        {"doubly degenerate ground level", {three_level_record<Real>({-1, -1, 2})}, 1, infinite, -1, -1, ln2},
        {"top level of the same record", {three_level_record<Real>({-1, -1, 2})}, -1, infinite, 0, 2, 0},
        {"ground level at zero energy", {three_level_record<Real>({0, 0, 1})}, 1, 2, 0, 0, ln2},
        {"top level at zero energy", {three_level_record<Real>({-1, 0, 0})}, -1, 2, 0, 0, ln2},
        {"positive ground level", {three_level_record<Real>({1, 2, 3})}, 1, 0, 1, 1, 0},
        // A sample whose lowest Ritz value lies above the reference adds no weight.
        {"sample above the reference",
         {three_level_record<Real>({-1, -1, 2}), three_level_record<Real>({Real(-0.5), 1, 2})},
         1, infinite, -1, -1, 0},
    };
    const Real huge = std::is_same_v<Real, float> ? Real(1e30) : Real(1e300);
    const Real tolerance = std::is_same_v<Real, float> ? Real(1e-6) : Real(1e-14);
    for (const Case& c : cases) {
        const std::vector<Real> grid{c.sign * huge, c.sign * std::numeric_limits<Real>::max(), c.sign * inf};
        const auto result = ftlm_evaluate_sweep<Real>(c.samples, grid, 0);
        for (std::size_t k = 0; k < grid.size(); ++k) {
            const std::string at = c.name + " at beta " + std::to_string(grid[k]);
            expect_close(result.partition_functions[k], c.z, tolerance, at + ": Z");
            expect_close(result.free_energies[k], c.f, tolerance, at + ": F");
            expect_close(result.internal_energies[k], c.u, tolerance, at + ": U");
            EXPECT_EQ(result.specific_heats[k], 0) << at;
        }
        // No point lies near beta = 0, so each point's own S stands on either side.
        for (std::size_t k = 0; k < grid.size(); ++k) expect_close(result.entropies[k], c.s, tolerance, c.name + ": S");
    }
}

// Two samples whose lowest Ritz values differ by `distance` in dimension 3.
template <class Real>
std::vector<FTLMSample<Real>> two_samples_apart(Real distance) {
    return {three_level_record<Real>({-1, Real(-0.98), 2}), three_level_record<Real>({-1 + distance, Real(-0.98), 2})};
}

// Ritz values a few ulps apart are one level: at a huge beta both samples keep their weight
// in it. A gap that the precision resolves keeps the levels apart, and the upper one drops out.
TYPED_TEST(FtlmEvaluation, RitzValuesThePrecisionCannotTellApartAreOneLevel) {
    using Real = TypeParam;
    constexpr Real eps = std::numeric_limits<Real>::epsilon();
    constexpr Real inf = std::numeric_limits<Real>::infinity();
    const Real resolved_gap = std::is_same_v<Real, float> ? Real(1e-4) : Real(1e-9);
    const std::vector<Real> grid{Real(1e3) / resolved_gap, std::numeric_limits<Real>::max(), inf};
    for (const Real ulps : {Real(1), Real(4), Real(16)}) {
        const auto result = ftlm_evaluate_sweep<Real>(two_samples_apart<Real>(ulps * eps), grid, 0);
        for (std::size_t k = 0; k < grid.size(); ++k) {
            const std::string at = std::to_string(ulps) + " ulps at beta " + std::to_string(grid[k]);
            EXPECT_EQ(result.effective_samples[k], 2) << at;
            EXPECT_EQ(result.specific_heats[k], 0) << at;
            EXPECT_NEAR(result.internal_energies[k], -1, 16 * eps) << at;
        }
    }
    const auto apart = ftlm_evaluate_sweep<Real>(two_samples_apart<Real>(resolved_gap), grid, 0);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        EXPECT_EQ(apart.effective_samples[k], 1) << grid[k];
        EXPECT_EQ(apart.internal_energies[k], -1) << grid[k];
    }
}

// H s at beta / s weighs every Ritz value alike: scaling the Ritz values by a power of two and
// beta by its inverse changes no bit, also where copies a few ulps apart count as one level.
// The entropy too, on a grid that reaches beta = 0 in either units.
TYPED_TEST(FtlmEvaluation, ScaledEnergiesAtInverselyScaledBetaChangeNoBit) {
    using Real = TypeParam;
    constexpr Real eps = std::numeric_limits<Real>::epsilon();
    constexpr Real inf = std::numeric_limits<Real>::infinity();
    const std::vector<Real> grid{0,   Real(1e-3),  Real(0.5), 200,  1000, Real(1e10), Real(1e15),
                                 inf, Real(-1e-3), -200,      Real(-1e15), -inf};
    const std::vector<FTLMSample<Real>> samples = two_samples_apart<Real>(4 * eps);
    const auto plain = ftlm_evaluate_sweep<Real>(samples, grid, 0);
    for (const int exponent : {20, -20}) {
        std::vector<FTLMSample<Real>> scaled = samples;
        for (FTLMSample<Real>& record : scaled)
            for (Real& energy : record.ritz_values) energy = std::ldexp(energy, exponent);
        std::vector<Real> scaled_grid;
        for (const Real beta : grid) scaled_grid.push_back(std::ldexp(beta, -exponent));
        const auto result = ftlm_evaluate_sweep<Real>(scaled, scaled_grid, 0);
        for (std::size_t k = 0; k < grid.size(); ++k) {
            const std::string at = "2^" + std::to_string(exponent) + " at beta " + std::to_string(grid[k]);
            EXPECT_TRUE(same_bits(result.partition_functions[k], plain.partition_functions[k])) << at;
            EXPECT_TRUE(same_bits(result.free_energies[k], std::ldexp(plain.free_energies[k], exponent))) << at;
            EXPECT_TRUE(same_bits(result.internal_energies[k], std::ldexp(plain.internal_energies[k], exponent))) << at;
            EXPECT_TRUE(same_bits(result.specific_heats[k], plain.specific_heats[k])) << at;
            EXPECT_TRUE(same_bits(result.entropies[k], plain.entropies[k])) << at;
            EXPECT_TRUE(same_bits(result.effective_samples[k], plain.effective_samples[k])) << at;
        }
    }
}

// An infinite Ritz value weighs nothing at beta > 0 and leaves the other levels apart.
TYPED_TEST(FtlmEvaluation, AnInfiniteRitzValueLeavesTheOtherLevelsApart) {
    using Real = TypeParam;
    const FTLMSample<Real> record = three_level_record<Real>({0, 1, std::numeric_limits<Real>::infinity()});
    const std::vector<Real> grid{Real(0.5), 1, 3};
    const auto result = ftlm_evaluate_sweep<Real>({record}, grid, 0);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const TwoLevel exact = two_level(grid[k]);  // D = 3 times the mean weight 1/3 + e^{-beta} / 3
        EXPECT_NEAR(result.partition_functions[k], exact.z, 1e-6 * exact.z) << grid[k];
        EXPECT_NEAR(result.internal_energies[k], exact.u, 1e-6) << grid[k];
        EXPECT_NEAR(result.specific_heats[k], exact.c, 1e-6) << grid[k];
    }
}

// Every point takes its own S, the entropy of e^{-beta H} / Z, on either side of beta = 0 and
// at it, whatever the other points are: the same bits as the point alone.
TYPED_TEST(FtlmEvaluation, EveryPointTakesItsOwnEntropyWhateverTheGrid) {
    using Real = TypeParam;
    const Real tolerance = std::is_same_v<Real, float> ? Real(2e-5) : Real(1e-9);
    const std::vector<std::vector<Real>> grids{{-3, -2, -1}, {-1000}, {-2, Real(-0.5), 1, 3}, {Real(-1e-5), 2, 1},
                                               {0, Real(1e-3), Real(3.16), 316}, {Real(5e-5)}, {0, 4, Real(1e8)}};
    for (const std::vector<Real>& grid : grids) {
        const auto result = ftlm_evaluate_sweep<Real>({two_level_record<Real>()}, grid, 0);
        for (std::size_t k = 0; k < grid.size(); ++k) {
            EXPECT_NEAR(result.entropies[k], two_level(grid[k]).s, tolerance) << "beta " << grid[k];
            const auto alone = ftlm_evaluate_sweep<Real>({two_level_record<Real>()}, {grid[k]}, 0);
            EXPECT_TRUE(same_bits(result.entropies[k], alone.entropies[0])) << "beta " << grid[k];
        }
    }
}

TYPED_TEST(FtlmEvaluation, InfinitePointsChangeNoBitAtFiniteBeta) {
    using Real = TypeParam;
    constexpr Real inf = std::numeric_limits<Real>::infinity();
    // The second grid reaches beta = 0 from both sides.
    for (const std::vector<Real>& finite : {std::vector<Real>{Real(0.5), 1, 2}, std::vector<Real>{1, 0, -1}}) {
        const std::vector<Real> with_infinities{-inf, finite[0], inf, finite[1], -inf, finite[2], inf};
        const auto a = ftlm_evaluate_sweep<Real>({two_level_record<Real>()}, finite, 0);
        const auto b = ftlm_evaluate_sweep<Real>({two_level_record<Real>()}, with_infinities, 0);
        for (std::size_t i = 0; i < finite.size(); ++i) {
            const std::size_t k = 2 * i + 1;
            EXPECT_TRUE(same_bits(a.entropies[i], b.entropies[k])) << finite[i];
            EXPECT_TRUE(same_bits(a.partition_functions[i], b.partition_functions[k])) << finite[i];
            EXPECT_TRUE(same_bits(a.free_energies[i], b.free_energies[k])) << finite[i];
            EXPECT_TRUE(same_bits(a.internal_energies[i], b.internal_energies[k])) << finite[i];
            EXPECT_TRUE(same_bits(a.specific_heats[i], b.specific_heats[k])) << finite[i];
        }
    }
}

TYPED_TEST(FtlmEvaluation, RecordsWithoutRitzValuesCountAsSamplesOnly) {
    using Real = TypeParam;
    const FTLMSample<Real> empty;
    FTLMSample<Real> undimensioned = two_level_record<Real>();
    undimensioned.dimension = 0;
    const Real beta = 1;
    const long double exact_z = two_level(beta).z;
    struct Case {
        std::vector<FTLMSample<Real>> samples;
        long double partition_function;
    };
    const std::vector<Case> cases = {
        // One of two samples adds nothing: the mean weight halves.
        {{empty, two_level_record<Real>()}, exact_z / 2},
        // No dimension anywhere: D = 1.
        {{undimensioned}, exact_z / 2},
    };
    for (const Case& c : cases) {
        const auto result = ftlm_evaluate_sweep<Real>(c.samples, {beta}, 0);
        EXPECT_NEAR(result.partition_functions[0], c.partition_function, 1e-6);
        EXPECT_NEAR(result.internal_energies[0], two_level(beta).u, 1e-6);
    }
    const auto nothing = ftlm_evaluate_sweep<Real>({empty, empty}, {beta}, 0);
    EXPECT_EQ(nothing.dimension, 0u);
    EXPECT_TRUE(nothing.beta_grid.empty() && nothing.partition_functions.empty() && nothing.entropies.empty());
}

}  // namespace
}  // namespace tarnvex
