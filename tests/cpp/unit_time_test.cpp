// Phases E t of a caller's time on H at unit scale, against the plain product where t at unit
// scale is a normal number and against the exact product where it is not.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "solvers/unit_time.hpp"

namespace tarnvex {
namespace {

template <class Real>
class UnitTimeTest : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(UnitTimeTest, Precisions);

TYPED_TEST(UnitTimeTest, ANormalTimeAtUnitScaleGivesThePlainProduct) {
    using Real = TypeParam;
    for (const int exponent : {-3, 0, 5, 40})
        for (const Real t : {Real(0), Real(0.3), Real(-7.25), Real(1e20)})
            for (const Real energy : {Real(-1.7), Real(0.123456789), Real(0)}) {
                const Real plain = energy * std::ldexp(t, -exponent);
                EXPECT_EQ(UnitTime<Real>(t, exponent).phase(energy), plain) << t << " 2^" << -exponent;
            }
    EXPECT_TRUE(UnitTime<Real>(Real(0), 7).is_zero());
    EXPECT_FALSE(UnitTime<Real>(std::numeric_limits<Real>::denorm_min(), 7).is_zero());
}

// t 2^-e overflows (H beyond unit norm) or is subnormal (H of subnormal couplings), while E t
// fits: the phase is E t rounded once, as if formed in exact arithmetic.
TYPED_TEST(UnitTimeTest, ATimeBeyondTheRangeAtUnitScaleStillGivesItsPhase) {
    using Real = TypeParam;
    using limits = std::numeric_limits<Real>;
    const Real largest = limits::max();
    EXPECT_EQ(UnitTime<Real>(largest, -1).phase(Real(0.5)), largest);
    EXPECT_EQ(UnitTime<Real>(largest / 4, -3).phase(Real(-0.25)), -largest / 2);
    // t 2^-deep is subnormal and would keep few of t's digits; E t 2^-deep needs them all.
    const int deep = limits::max_exponent + 20;
    const Real t = 1 + std::ldexp(Real(1), 4 - limits::digits);
    const Real energy = std::ldexp(Real(1.25), limits::max_exponent - 28);
    EXPECT_EQ(UnitTime<Real>(t, deep).phase(energy), std::ldexp(Real(1.25) * t, -48));
    EXPECT_NE(energy * std::ldexp(t, -deep), std::ldexp(Real(1.25) * t, -48));
}

TYPED_TEST(UnitTimeTest, APhaseThatIsNotANumberIsRefused) {
    using Real = TypeParam;
    using limits = std::numeric_limits<Real>;
    const auto refused = [](Real t, int exponent, Real energy, const char* message) {
        try {
            UnitTime<Real>(t, exponent).phase(energy);
            ADD_FAILURE() << "no error at t = " << t;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), message);
        }
    };
    refused(limits::infinity(), 0, Real(1), "at t = inf a phase E t is beyond the range of the precision");
    refused(limits::max(), -1, Real(-1), (std::string("at t = ") + number_text(limits::max()) +
                                           " a phase E t is beyond the range of the precision").c_str());
    refused(limits::quiet_NaN(), 0, Real(1), "at t = nan a phase E t is not a number");
    refused(limits::infinity(), 0, Real(0), "at t = inf a phase E t is not a number");
}

}  // namespace
}  // namespace tarnvex
