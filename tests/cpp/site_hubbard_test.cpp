/*
 * Checks the Hubbard site, which gives each site two bits of the state code: up at bit 2*site and
 * down at bit 2*site + 1. A table fixes ladder and number actions, whose sign is the parity of the
 * occupied bits below the changed one. For a down operator that parity includes the up bit of its
 * own site. Error cases fix the refused names and sites. Dense matrices over the 16 codes of two
 * sites then check anticommutation, and check that the number operators are products of ladder
 * operators.
 */
#include "model/hubbard_site.hpp"

#include "site_test_support.hpp"

namespace tarnvex::testing {
namespace {

template <class Real>
class HubbardSiteTest : public ::testing::Test {};
TYPED_TEST_SUITE(HubbardSiteTest, Precisions);

constexpr StateCode top_bit = StateCode{1} << 63;

TYPED_TEST(HubbardSiteTest, DownSignCountsTheUpElectronOfItsSite) {
    // For example, CDn at site 1 on code 9 (bits 0 and 3) clears bit 3 and passes the occupied bit
    // 0, giving -1 and code 1. Ndn at site 1 on code 4 reads only the up bit, so it gives 0.
    // CdagDn at site 31 sets bit 63.
    const ActionCase cases[] = {
        {"CdagDn", 0, 1, true, 3, -1, 0},
        {"CdagUp", 0, 2, true, 3, 1, 0},
        {"CdagUp", 1, 3, true, 7, 1, 0},
        {"CdagUp", 1, 1, true, 5, -1, 0},
        {"CdagDn", 1, 4, true, 12, -1, 0},
        {"CdagDn", 0, 2, false, 0, 0, 0},
        {"CDn", 0, 3, true, 1, -1, 0},
        {"CDn", 1, 9, true, 1, -1, 0},
        {"CUp", 0, 3, true, 2, 1, 0},
        {"CUp", 1, 13, true, 9, -1, 0},
        {"CUp", 0, 2, false, 0, 0, 0},
        {"CdagDn", 31, 0, true, top_bit, 1, 0},
        {"Nupdn", 0, 3, true, 3, 1, 0},
        {"Nupdn", 0, 1, true, 1, 0, 0},
        {"Nup", 1, 4, true, 4, 1, 0},
        {"Ndn", 1, 4, true, 4, 0, 0},
        {"Ndn", 5, 0, true, 0, 0, 0},
    };
    const HubbardSite<TypeParam> site;
    for (const ActionCase& c : cases) expect_action<TypeParam>(site, c);
}

TYPED_TEST(HubbardSiteTest, RefusesUnknownNamesAndSitesOutsideTheCode) {
    // Site 32 would need bits 64 and 65, so it is refused. Spin suffixes are case-sensitive, so
    // "Cup" is unknown.
    const ErrorCase cases[] = {
        {"Cup", 0, "Unknown Hubbard operator: Cup"},
        {"N", 0, "Unknown Hubbard operator: N"},
        {"CdagUp", 32, "HubbardSite: site 32 is outside the 64-bit state code"},
        {"Nup", -1, "HubbardSite: site -1 is outside the 64-bit state code"},
    };
    const HubbardSite<TypeParam> site;
    for (const ErrorCase& c : cases) expect_error<TypeParam>(site, c);
}

struct Orbital {
    std::int32_t site;
    const char* spin;
};
// The four orbitals of sites 0 and 1 are listed in bit order; the spin text is appended to "C" or
// "Cdag" to form the operator name.
constexpr Orbital orbitals[] = {{0, "Up"}, {0, "Dn"}, {1, "Up"}, {1, "Dn"}};

// {C_a, Cdag_b} = delta_ab and {C_a, C_b} = 0 over the four orbitals of two sites.
TYPED_TEST(HubbardSiteTest, OrbitalOperatorsAnticommute) {
    const HubbardSite<TypeParam> site;
    // n = 16 = 2^4 codes cover both states of each of the four orbitals.
    const std::size_t n = 16;
    for (std::size_t a = 0; a < 4; ++a)
        for (std::size_t b = 0; b < 4; ++b) {
            SCOPED_TRACE("a=" + std::to_string(a) + " b=" + std::to_string(b));
            const Orbital& oa = orbitals[a];
            const Orbital& ob = orbitals[b];
            const Matrix c_a = operator_matrix<TypeParam>(site, std::string("C") + oa.spin, oa.site, n);
            expect_matrix_near<TypeParam>(
                anticommutator(c_a, operator_matrix<TypeParam>(site, std::string("Cdag") + ob.spin, ob.site, n)),
                identity(n, a == b ? 1.0 : 0.0));
            expect_matrix_near<TypeParam>(
                anticommutator(c_a, operator_matrix<TypeParam>(site, std::string("C") + ob.spin, ob.site, n)), zeros(n));
        }
}

// For each site, Nup and Ndn must equal Cdag·C of the same spin, and Nupdn must be the product
// Nup·Ndn.
TYPED_TEST(HubbardSiteTest, NumbersAreProductsOfLadderOperators) {
    const HubbardSite<TypeParam> site;
    const std::size_t n = 16;
    for (std::int32_t i = 0; i < 2; ++i) {
        const Matrix n_up = operator_matrix<TypeParam>(site, "Nup", i, n);
        const Matrix n_down = operator_matrix<TypeParam>(site, "Ndn", i, n);
        expect_matrix_near<TypeParam>(
            n_up, product(operator_matrix<TypeParam>(site, "CdagUp", i, n), operator_matrix<TypeParam>(site, "CUp", i, n)));
        expect_matrix_near<TypeParam>(
            n_down, product(operator_matrix<TypeParam>(site, "CdagDn", i, n), operator_matrix<TypeParam>(site, "CDn", i, n)));
        expect_matrix_near<TypeParam>(operator_matrix<TypeParam>(site, "Nupdn", i, n), product(n_up, n_down));
    }
}

}  // namespace
}  // namespace tarnvex::testing
