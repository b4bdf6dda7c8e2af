/*
 * Checks the spin-half site, where each site is one bit of the state code, read as up when set. A
 * table fixes Sz, Sp, Sm, Sx and Sy on single codes. Error cases fix the exact messages. The
 * resolve/apply_resolved pair is checked against the name-based call. Dense matrices over three
 * sites then confirm the SU(2) commutation relation and that Sx is the mean of the ladder
 * operators.
 */
#include "model/spin_half_site.hpp"

#include "site_test_support.hpp"

namespace tarnvex::testing {
namespace {

template <class Real>
class SpinHalfSiteTest : public ::testing::Test {};
TYPED_TEST_SUITE(SpinHalfSiteTest, Precisions);

// top_bit is the code with only bit 63 set, the last site of the code.
constexpr StateCode top_bit = StateCode{1} << 63;

TYPED_TEST(SpinHalfSiteTest, ActsOnItsBit) {
    // Sz gives +0.5 on a set bit and -0.5 on a clear one. Sp on a set bit and Sm on a clear bit
    // are invalid. Sx flips the bit with 0.5, and Sy flips it with -0.5i going up and +0.5i going
    // down.
    const ActionCase cases[] = {
        {"Sz", 2, 4, true, 4, 0.5, 0},
        {"Sz", 2, 0, true, 0, -0.5, 0},
        {"Sz", 10, 0, true, 0, -0.5, 0},  // beyond the lattice reads as down
        {"Sp", 0, 1, false, 0, 0, 0},
        {"Sp", 1, 1, true, 3, 1, 0},
        {"Sp", 63, 0, true, top_bit, 1, 0},
        {"Sm", 0, 1, true, 0, 1, 0},
        {"Sm", 0, 2, false, 0, 0, 0},
        {"Sx", 1, 0, true, 2, 0.5, 0},
        {"Sx", 1, 2, true, 0, 0.5, 0},
        {"Sy", 0, 0, true, 1, 0, -0.5},
        {"Sy", 0, 1, true, 0, 0, 0.5},
    };
    const SpinHalfSite<TypeParam> site;
    for (const ActionCase& c : cases) expect_action<TypeParam>(site, c);
}

TYPED_TEST(SpinHalfSiteTest, RefusesUnknownNamesAndSitesOutsideTheCode) {
    // Matching is exact: lower case, a trailing space or a bare "S" are all refused.
    const ErrorCase cases[] = {
        {"sz", 0, "Unknown spin operator: sz"},
        {"Sz ", 0, "Unknown spin operator: Sz "},
        {"S", 0, "Unknown spin operator: S"},
        {"Sz", 64, "SpinHalfSite: site 64 is outside the 64-bit state code"},
        {"Sp", -1, "SpinHalfSite: site -1 is outside the 64-bit state code"},
    };
    const SpinHalfSite<TypeParam> site;
    for (const ErrorCase& c : cases) expect_error<TypeParam>(site, c);
}

TYPED_TEST(SpinHalfSiteTest, ResolvesEachNameOnce) {
    const SpinHalfSite<TypeParam> site;
    // resolve returns the class's code for a known name and -1 for an unknown one.
    EXPECT_EQ(site.resolve("Sy"), SpinHalfSite<TypeParam>::Sy);
    EXPECT_EQ(site.resolve("Sy2"), -1);
    // The resolved code bypasses the name lookup; Sp at site 3 on code 0 sets bit 3, giving 8.
    const LocalAction<TypeParam> a = site.apply_resolved(site.resolve("Sp"), 3, 0);
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.new_state, 8u);
    EXPECT_THROW(site.throw_unknown("Q"), std::runtime_error);
}

// [Sx, Sy] = i Sz on every site of a three-site code, and the spin
// components of different sites commute.
TYPED_TEST(SpinHalfSiteTest, SpinComponentsObeyTheSu2Algebra) {
    const SpinHalfSite<TypeParam> site;
    const std::size_t n = 8;
    for (std::int32_t i = 0; i < 3; ++i) {
        const Matrix sx = operator_matrix<TypeParam>(site, "Sx", i, n);
        const Matrix sy = operator_matrix<TypeParam>(site, "Sy", i, n);
        const Matrix sz = operator_matrix<TypeParam>(site, "Sz", i, n);
        // combine(i, Sz, 0, Sz) is just i·Sz; the second operand carries zero weight.
        expect_matrix_near<TypeParam>(commutator(sx, sy), combine(std::complex<double>(0, 1), sz, 0.0, sz));
        const Matrix sp = operator_matrix<TypeParam>(site, "Sp", i, n);
        const Matrix sm = operator_matrix<TypeParam>(site, "Sm", i, n);
        // Sx must equal Sp/2 + Sm/2.
        expect_matrix_near<TypeParam>(combine(0.5, sp, 0.5, sm), sx);
        // Sx on one site must commute with Sy on every other site.
        for (std::int32_t j = 0; j < 3; ++j)
            if (j != i) expect_matrix_near<TypeParam>(commutator(sx, operator_matrix<TypeParam>(site, "Sy", j, n)), zeros(n));
    }
}

}  // namespace
}  // namespace tarnvex::testing
