/*
 * Checks the general spin-S site, which stores each site as one base-(2S + 1) digit of the state
 * code, with Sz = digit - S. Tables fix the ladder coefficients and Sz for S = 1 and S = 3/2.
 * Error cases fix refusals of Sx, Sy, unknown names, sites whose place value leaves 64 bits, and
 * spins with no usable dimension. Dense matrices over two sites confirm the Casimir value and the
 * ladder commutator.
 */
#include "model/spin_s_site.hpp"

#include <cmath>
#include <limits>

#include "site_test_support.hpp"

namespace tarnvex::testing {
namespace {

template <class Real>
class SpinSSiteTest : public ::testing::Test {};
TYPED_TEST_SUITE(SpinSSiteTest, Precisions);

const double sqrt2 = std::sqrt(2.0);
const double sqrt3 = std::sqrt(3.0);

TYPED_TEST(SpinSSiteTest, SpinOneLaddersOverBaseThreeDigits) {
    // Digits read from site 0 upward. Code 5 = 1*3 + 2 has digit 1 at site 1, so Sz there is 0. Sp
    // at site 1 on code 7 = 2*3 + 1 meets the top digit and is invalid. Sm at site 1 on code 5
    // lowers the code by 3, giving 2.
    const ActionCase cases[] = {
        {"Sp", 0, 0, true, 1, sqrt2, 0},
        {"Sp", 1, 0, true, 3, sqrt2, 0},
        {"Sp", 0, 1, true, 2, sqrt2, 0},
        {"Sp", 0, 2, false, 0, 0, 0},
        {"Sp", 1, 7, false, 0, 0, 0},
        {"Sm", 0, 0, false, 0, 0, 0},
        {"Sm", 0, 2, true, 1, sqrt2, 0},
        {"Sm", 1, 5, true, 2, sqrt2, 0},
        {"Sz", 0, 2, true, 2, 1, 0},
        {"Sz", 1, 5, true, 5, 0, 0},
        {"Sz", 4, 0, true, 0, -1, 0},
        {"Sp", 40, 0, true, 12157665459056928801ULL, sqrt2, 0},  // 3^40, the last place value in 64 bits
    };
    const SpinSSite<TypeParam> site(1.0);
    EXPECT_EQ(site.dimension_per_site(), 3);
    for (const ActionCase& c : cases) expect_action<TypeParam>(site, c);
}

TYPED_TEST(SpinSSiteTest, SpinThreeHalvesCoefficients) {
    // For S = 3/2, Sp from digit 0 gives sqrt3 and from digit 1 gives 2. Code 4 = 1*4 + 0 has
    // digit 1 at site 1, so Sz = 1 - 1.5 = -0.5.
    const ActionCase cases[] = {
        {"Sp", 0, 0, true, 1, sqrt3, 0},
        {"Sp", 0, 1, true, 2, 2, 0},
        {"Sm", 0, 3, true, 2, sqrt3, 0},
        {"Sz", 1, 4, true, 4, -0.5, 0},
    };
    const SpinSSite<TypeParam> site(1.5);
    EXPECT_EQ(site.dimension_per_site(), 4);
    for (const ActionCase& c : cases) expect_action<TypeParam>(site, c);
}

const char* const sx_message = "SpinSSite: For S > 1/2, please express Sx as 0.5*Sp + 0.5*Sm in OpSum.";
const char* const sy_message = "SpinSSite: For S > 1/2, please express Sy as -0.5i*Sp + 0.5i*Sm in OpSum.";

TYPED_TEST(SpinSSiteTest, RefusesSxSyUnknownNamesAndSitesOutsideTheCode) {
    // Sx and Sy are refused for every spin shown, including 1/2. Site 41 is refused for d = 3
    // because 3^41 exceeds 64 bits, and site 64 is refused for d = 2.
    const struct {
        double spin;
        ErrorCase error;
    } cases[] = {
        {0.5, {"Sx", 0, sx_message}},
        {0.5, {"Sy", 0, sy_message}},
        {2.0, {"Sx", 0, sx_message}},
        {1.0, {"S+", 0, "Unknown spin operator for SpinSSite: S+"}},
        {1.0, {"sz", 0, "Unknown spin operator for SpinSSite: sz"}},
        {1.0, {"Sz", 41, "SpinSSite: site 41 is outside the 64-bit state code"}},
        {0.5, {"Sp", 64, "SpinSSite: site 64 is outside the 64-bit state code"}},
        {2.0, {"Sz", -1, "SpinSSite: site -1 is outside the 64-bit state code"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("S=" + std::to_string(c.spin));
        expect_error<TypeParam>(SpinSSite<TypeParam>(c.spin), c.error);
    }
}

// Sx and Sy are known names: resolving them succeeds, applying them fails.
TYPED_TEST(SpinSSiteTest, SxResolvesButFailsWhenApplied) {
    const SpinSSite<TypeParam> site(1.0);
    // resolve must give a non-negative code for Sx, and applying that code must throw.
    const int code = site.resolve("Sx");
    EXPECT_GE(code, 0);
    EXPECT_THROW(site.apply_resolved(code, 0, 0), std::runtime_error);
    EXPECT_EQ(site.resolve("Sxx"), -1);
}

TEST(SpinSSiteConstruction, RefusesSpinsWithoutAUsableDimension) {
    // -inf reports a non-positive spin, while NaN and +inf report a non-finite one. 1073741823.5
    // would give 2S + 1 = 2^31, which is beyond int32. 1.0000001 is not a multiple of 1/2.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double spin;
        const char* message;
    } cases[] = {
        {0.0, "SpinSSite: Spin S must be positive (e.g., 0.5, 1.0, 1.5, 2.0, 2.5)."},
        {-1.0, "SpinSSite: Spin S must be positive (e.g., 0.5, 1.0, 1.5, 2.0, 2.5)."},
        {-inf, "SpinSSite: Spin S must be positive (e.g., 0.5, 1.0, 1.5, 2.0, 2.5)."},
        {std::nan(""), "SpinSSite: S must be finite"},
        {inf, "SpinSSite: S must be finite"},
        {1073741823.5, "SpinSSite: 2S + 1 does not fit in a 32-bit local dimension"},
        {0.2, "SpinSSite: S must be a multiple of 1/2"},
        {0.25, "SpinSSite: S must be a multiple of 1/2"},
        {0.75, "SpinSSite: S must be a multiple of 1/2"},
        {1.0000001, "SpinSSite: S must be a multiple of 1/2"},
    };
    for (const auto& c : cases) {
        try {
            SpinSSite<double> site(c.spin);
            ADD_FAILURE() << "built a site for S=" << c.spin;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message) << "S=" << c.spin;
        }
    }
}

TEST(SpinSSiteConstruction, DimensionIsTwiceTheSpinPlusOne) {
    const struct {
        double spin;
        std::int32_t d;
    } cases[] = {{0.5, 2}, {1.0, 3}, {2.5, 6}, {1073741823.0, 2147483647}};
    for (const auto& c : cases) {
        const SpinSSite<float> site(c.spin);
        EXPECT_EQ(site.dimension_per_site(), c.d) << "S=" << c.spin;
        EXPECT_EQ(site.spin(), c.spin);
    }
}

// The largest local dimension still leaves two digits in the code.
TEST(SpinSSiteConstruction, LargestDimensionHoldsTwoSites) {
    // With d = 2^31 - 1, d^2 fits in 64 bits but d^3 does not, so Sp at site 2 reaches d*d while
    // site 3 must throw.
    const SpinSSite<double> site(1073741823.0);
    const StateCode d = 2147483647;
    EXPECT_EQ(site.apply_local("Sp", 1, 0).new_state, d);
    EXPECT_EQ(site.apply_local("Sp", 2, 0).new_state, d * d);
    EXPECT_THROW(site.apply_local("Sp", 3, 0), std::runtime_error);
}

// Sz^2 + (Sp Sm + Sm Sp) / 2 = S(S+1) and [Sp, Sm] = 2 Sz on each of two sites.
TYPED_TEST(SpinSSiteTest, LadderOperatorsObeyTheSpinAlgebra) {
    // n = d^2 codes cover two sites; for S = 1 the Casimir must equal 2 times the identity.
    for (const double spin : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE("S=" + std::to_string(spin));
        const SpinSSite<TypeParam> site(spin);
        const std::size_t d = static_cast<std::size_t>(site.dimension_per_site());
        const std::size_t n = d * d;
        for (std::int32_t i = 0; i < 2; ++i) {
            const Matrix sz = operator_matrix<TypeParam>(site, "Sz", i, n);
            const Matrix sp = operator_matrix<TypeParam>(site, "Sp", i, n);
            const Matrix sm = operator_matrix<TypeParam>(site, "Sm", i, n);
            const Matrix casimir = combine(1.0, product(sz, sz), 0.5, anticommutator(sp, sm));
            expect_matrix_near<TypeParam>(casimir, identity(n, spin * (spin + 1)));
            expect_matrix_near<TypeParam>(commutator(sp, sm), combine(2.0, sz, 0.0, sz));
        }
    }
}

}  // namespace
}  // namespace tarnvex::testing
