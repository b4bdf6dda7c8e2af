// Small compressed-row matrices whose largest absolute row sum is known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "hamiltonian/norm_bound_scale.hpp"

namespace tarnvex {
namespace {

// Rows builds a compressed-row matrix: offsets starts at 0 and, after each row, holds the running
// entry count, so row r spans values[offsets[r], offsets[r+1]).
template <class Real>
struct Rows {
    std::vector<std::uint64_t> offsets{0};
    std::vector<Kokkos::complex<Real>> values;

    // An empty entries list adds a row whose two offsets are equal; returning *this lets rows be
    // chained.
    Rows& row(std::vector<Kokkos::complex<Real>> entries) {
        values.insert(values.end(), entries.begin(), entries.end());
        offsets.push_back(values.size());
        return *this;
    }

    // The row count is the offset count minus one, which is 0 for a fresh Rows; the bound is taken
    // with a final argument of 0 and then turned into a power-of-two exponent.
    int exponent() const {
        const std::uint64_t rows = offsets.size() - 1;
        const Real bound = scaled_row_sum_bound(offsets.data(), values.data(), rows, 0);
        return norm_bound_unit_exponent(bound, offsets.data(), values.data(), rows);
    }
};

template <class Real>
class NormBoundScaleTest : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(NormBoundScaleTest, Precisions);

TYPED_TEST(NormBoundScaleTest, BringsTheLargestRowSumIntoOneToTwo) {
    using Real = TypeParam;
    using Z = Kokkos::complex<Real>;
    // Row sums of |Re| + |Im|: 0.75 + 1.5 = 2.25 and 3 + 4 = 7, so 2^-2 * 7 lies in [1, 2).
    Rows<Real> rows;
    rows.row({Z(0.75, 0), Z(0, -1.5)}).row({Z(-3, 4)});
    EXPECT_EQ(rows.exponent(), -2);
    // Multiplying every entry by 2^k multiplies each row sum by 2^k, so the exponent must shift by
    // exactly -k; for example, k = 30 gives -32.
    for (int k : {-100, -30, 0, 30, 100}) {
        Rows<Real> scaled = rows;
        for (auto& z : scaled.values) z = times_power_of_two(z, k);
        EXPECT_EQ(scaled.exponent(), -2 - k) << k;
    }
}

TYPED_TEST(NormBoundScaleTest, NeedsNoScaleWhereNoneHelps) {
    using Real = TypeParam;
    using Z = Kokkos::complex<Real>;
    const Real nan = std::numeric_limits<Real>::quiet_NaN();
    const Real inf = std::numeric_limits<Real>::infinity();
    // No rows, an empty row and an all-zero row all give 0. A NaN entry also gives 0, even though
    // the row holding 8 alone would give -3. An infinite entry gives 0 as well.
    EXPECT_EQ(Rows<Real>().exponent(), 0);
    EXPECT_EQ(Rows<Real>().row({}).row({Z(0, 0)}).exponent(), 0);
    EXPECT_EQ(Rows<Real>().row({Z(nan, 0)}).row({Z(8, 0)}).exponent(), 0);
    EXPECT_EQ(Rows<Real>().row({Z(inf, 0)}).exponent(), 0);
}

TYPED_TEST(NormBoundScaleTest, RowSumsBeyondTheRangeAreTakenAtUnitScale) {
    using Real = TypeParam;
    using Z = Kokkos::complex<Real>;
    // top is the exponent of the largest power of two, for example 127 for float, so big = 2^top.
    const int top = std::numeric_limits<Real>::max_exponent - 1;
    const Real big = std::ldexp(Real(1), top);
    // 3 * 2^top overflows; its exponent is top + 1, so the scale is 2^-(top + 1).
    Rows<Real> rows;
    rows.row({Z(big, big), Z(big, 0)});
    // The scaled sum is 3 * 2^top * 2^-(top + 1) = 1.5, which lies in [1, 2).
    EXPECT_EQ(rows.exponent(), -(top + 1));
}

TYPED_TEST(NormBoundScaleTest, SubnormalEntriesAreBroughtToUnitScale) {
    using Real = TypeParam;
    using Z = Kokkos::complex<Real>;
    using limits = std::numeric_limits<Real>;
    // The smallest subnormal is 2^(min_exponent - digits); 3 of it lies in [2, 4) times that.
    const int smallest = limits::min_exponent - limits::digits;
    Rows<Real> rows;
    rows.row({Z(limits::denorm_min(), 0)});
    // denorm_min is 2^smallest, so the scale 2^-smallest brings it to exactly 1.
    EXPECT_EQ(rows.exponent(), -smallest);
    Rows<Real> three;
    three.row({Z(limits::denorm_min(), limits::denorm_min()), Z(limits::denorm_min(), 0)});
    // The row sums to 3 * 2^smallest, and 2^(-smallest - 1) brings it to 1.5.
    EXPECT_EQ(three.exponent(), -smallest - 1);
}

// The two factors multiply to 2^exponent; where the products stay in range the entries take
// none of it, elsewhere as much as a normal power of two holds.
TYPED_TEST(NormBoundScaleTest, TheProductScaleIsSplitOnlyWhereTheProductsLeaveTheRange) {
    using Real = TypeParam;
    using limits = std::numeric_limits<Real>;
    // ilogb gives the unbiased exponent, including for subnormals, so it reads the power of each
    // factor.
    const auto exponent_of = [](Real x) { return std::ilogb(x); };
    struct Case {
        Real bound;
        int exponent;
        int on_entries;
    };
    // top and bottom are the exponents of the largest and smallest normal powers of two. deepest
    // is minus the exponent of the smallest subnormal, for example 1074 for double.
    const int top = limits::max_exponent - 1, bottom = limits::min_exponent - 1;
    const int deepest = limits::digits - limits::min_exponent;  // that of the smallest subnormal
    const Real subnormal = limits::denorm_min() * 3;
    const Real inf = limits::infinity();
    // Normal bounds, even max() and tiny normals, keep the whole scale on the sum. A subnormal
    // bound puts 2^top on the entries. For 0.5 * min() the entries take the whole exponent. The
    // infinite bound puts 2^bottom on the entries, which for double leaves 2^(-1023 - 3 + 1022) =
    // 2^-4 for the sum.
    for (const Case c : {Case{Real(3), -1, 0}, Case{Real(1e-20), 66, 0}, Case{limits::max(), -top, 0},
                         Case{limits::min() / limits::epsilon(), -bottom - limits::digits + 1, 0},
                         Case{subnormal, deepest - 1, top}, Case{Real(0.5) * limits::min(), -bottom + 1, -bottom + 1},
                         Case{inf, -top - 3, bottom}}) {
        // products_leave_range must be true exactly in the cases that give the entries a nonzero
        // share.
        EXPECT_EQ(products_leave_range(c.bound), c.on_entries != 0) << c.bound;
        const ProductScale<Real> scale = product_scale(c.exponent, c.bound);
        EXPECT_EQ(exponent_of(scale.entry), c.on_entries) << c.bound;
        EXPECT_EQ(exponent_of(scale.entry) + exponent_of(scale.sum), c.exponent) << c.bound;
        // The sum factor must be the exact power of two, not merely a value with the right
        // exponent.
        EXPECT_EQ(scale.sum, std::ldexp(Real(1), c.exponent - c.on_entries)) << c.bound;
    }
    // A zero or NaN bound never counts as leaving the range.
    EXPECT_FALSE(products_leave_range(Real(0)));
    EXPECT_FALSE(products_leave_range(limits::quiet_NaN()));
}

}  // namespace
}  // namespace tarnvex
