/*
 * Checks the fermion site, where each orbital is one bit of the 64-bit state code. A table fixes
 * single actions: creation or annihilation flips the orbital's bit, with a sign set by the parity
 * of the occupied bits below it. Another table fixes the exact error text for bad names and bad
 * orbitals. Dense matrices over all eight codes of three orbitals then confirm the canonical
 * anticommutation relations.
 */
#include "model/fermion_site.hpp"

#include "site_test_support.hpp"

namespace tarnvex::testing {
namespace {

template <class Real>
class FermionSiteTest : public ::testing::Test {};
TYPED_TEST_SUITE(FermionSiteTest, Precisions);

// top_bit is the code with only orbital 63 occupied, the last bit of the code.
constexpr StateCode top_bit = StateCode{1} << 63;

TYPED_TEST(FermionSiteTest, SignCountsTheOccupiedOrbitalsBelow) {
    // Each row gives the operator, orbital, code, validity, new code and real and imaginary
    // coefficient. For example, C at 63 on top_bit | 1 passes one occupied orbital, so it gives -1
    // and code 1. N on an empty orbital is still valid, with coefficient 0.
    const ActionCase cases[] = {
        {"Cdag", 1, 1, true, 3, -1, 0},
        {"Cdag", 2, 3, true, 7, 1, 0},
        {"Cdag", 2, 1, true, 5, -1, 0},
        {"Cdag", 0, 6, true, 7, 1, 0},  // orbitals above do not count
        {"Cdag", 1, 2, false, 0, 0, 0},
        {"C", 0, 3, true, 2, 1, 0},
        {"C", 1, 3, true, 1, -1, 0},
        {"C", 1, 1, false, 0, 0, 0},
        {"C", 63, top_bit | 1, true, 1, -1, 0},
        {"Cdag", 63, 0, true, top_bit, 1, 0},
        {"N", 0, 0, true, 0, 0, 0},
        {"N", 2, 4, true, 4, 1, 0},
        {"Id", 5, 9, true, 9, 1, 0},
    };
    const FermionSite<TypeParam> site;
    for (const ActionCase& c : cases) expect_action<TypeParam>(site, c);
}

TYPED_TEST(FermionSiteTest, RefusesUnknownNamesAndSitesOutsideTheCode) {
    // Names must match exactly, including case, and orbitals from 64 up or below 0 are refused
    // with a message that names them.
    const ErrorCase cases[] = {
        {"Cd", 0, "Unknown fermion operator: Cd"},
        {"n", 0, "Unknown fermion operator: n"},
        {"", 0, "Unknown fermion operator: "},
        {"C", 64, "FermionSite: site 64 is outside the 64-bit state code"},
        {"N", -3, "FermionSite: site -3 is outside the 64-bit state code"},
    };
    const FermionSite<TypeParam> site;
    for (const ErrorCase& c : cases) expect_error<TypeParam>(site, c);
}

// {C_i, Cdag_j} = delta_ij and {C_i, C_j} = 0 on three orbitals.
TYPED_TEST(FermionSiteTest, OperatorsAnticommute) {
    const FermionSite<TypeParam> site;
    // n = 8 = 2^3 codes cover every occupation of orbitals 0 to 2, so each matrix is complete on
    // them.
    const std::size_t n = 8;
    for (std::int32_t i = 0; i < 3; ++i)
        for (std::int32_t j = 0; j < 3; ++j) {
            SCOPED_TRACE("i=" + std::to_string(i) + " j=" + std::to_string(j));
            const Matrix c_i = operator_matrix<TypeParam>(site, "C", i, n);
            expect_matrix_near<TypeParam>(anticommutator(c_i, operator_matrix<TypeParam>(site, "Cdag", j, n)),
                                          identity(n, i == j ? 1.0 : 0.0));
            expect_matrix_near<TypeParam>(anticommutator(c_i, operator_matrix<TypeParam>(site, "C", j, n)), zeros(n));
        }
}

}  // namespace
}  // namespace tarnvex::testing
