/*
 * Checks the TJ site's operator table in each precision of Precisions. A list of named actions
 * goes through the shared expect_action checker, and a second list of names and site indices goes
 * through expect_error with the exact text each must raise.
 */
#include "model/tj_site.hpp"

#include "site_test_support.hpp"

namespace tarnvex::testing {
namespace {

template <class Real>
class TJSiteTest : public ::testing::Test {};
TYPED_TEST_SUITE(TJSiteTest, Precisions);

TYPED_TEST(TJSiteTest, CreatesOnlyOnEmptySites) {
    const ActionCase cases[] = {
        {"CdagUp", 0, 2, false, 0, 0, 0},
        {"CdagDn", 0, 1, false, 0, 0, 0},
        {"CdagUp", 0, 0, true, 1, 1, 0},
        {"CdagDn", 1, 1, true, 9, -1, 0},
        {"CdagUp", 1, 2, true, 6, -1, 0},
        {"CUp", 1, 6, true, 2, -1, 0},
        {"CDn", 0, 6, true, 4, 1, 0},
        {"CDn", 0, 4, false, 0, 0, 0},
        {"Nup", 0, 1, true, 1, 1, 0},
        {"Ndn", 0, 1, true, 1, 0, 0},
    };
    const TJSite<TypeParam> site;
    for (const ActionCase& c : cases) expect_action<TypeParam>(site, c);
}

TYPED_TEST(TJSiteTest, RefusesUnknownNamesAndSitesOutsideTheCode) {
    // Names must match exactly, so CdagUP is refused though CdagUp is accepted. Site 32 is refused
    // as well as a negative index.
    const ErrorCase cases[] = {
        {"Nupdn", 0, "Unknown TJ operator: Nupdn"},
        {"CdagUP", 0, "Unknown TJ operator: CdagUP"},
        {"CUp", 32, "TJSite: site 32 is outside the 64-bit state code"},
        {"CDn", -2, "TJSite: site -2 is outside the 64-bit state code"},
    };
    const TJSite<TypeParam> site;
    for (const ErrorCase& c : cases) expect_error<TypeParam>(site, c);
}

}  // namespace
}  // namespace tarnvex::testing
