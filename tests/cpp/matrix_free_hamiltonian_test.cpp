// What Python cannot reach: the product on views and its extent guard.
#include <gtest/gtest.h>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "model/spin_half_basis.hpp"
#include "model/spin_half_site.hpp"

namespace tarnvex {
namespace {

// HamiltonianOnViews runs each test once for float and once for double, with a serial Kokkos
// execution space.
template <class Real>
class HamiltonianOnViews : public ::testing::Test {
protected:
    using H = MatrixFreeHamiltonian<Real, Kokkos::Serial>;

    // flip_pair builds a Hamiltonian on a two-site spin-half basis with a single Sx term on site
    // 0, so its dimension is 4 and each product can be traced by hand.
    static H flip_pair() {
        OpSum<Real> ops;
        ops.add_term({{1, 0}, {{"Sx", 0}}});
        return H(std::make_shared<SpinHalfBasis>(2, Sector()), std::make_shared<SpinHalfSite<Real>>(), ops, Device());
    }
};

using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(HamiltonianOnViews, Precisions);

TYPED_TEST(HamiltonianOnViews, RefusesViewsShorterThanTheDimension) {
    auto h = TestFixture::flip_pair();
    ComplexVector<TypeParam> full("x", 4), short_one("s", 3);
    // A view shorter than the dimension 4 must be refused with invalid_argument, whether it is the
    // input or the output.
    EXPECT_THROW(h.apply(short_one, full), std::invalid_argument);
    EXPECT_THROW(h.apply(full, short_one), std::invalid_argument);
}

TYPED_TEST(HamiltonianOnViews, LongerViewsKeepTheirTail) {
    auto h = TestFixture::flip_pair();
    ComplexVector<TypeParam> x("x", 5), y("y", 5);
    for (int i = 0; i < 5; ++i) x(i) = Kokkos::complex<TypeParam>(i + 1, 0);
    y(4) = Kokkos::complex<TypeParam>(9, 9);
    // The views have one entry more than the dimension, and apply writes only entries 0 to 3.
    h.apply(x, y);
    // With x = 1..5, y(0) = x(1)/2 = 1, y(1) = x(0)/2 = 0.5, y(2) = x(3)/2 = 2 and y(3) = x(2)/2 =
    // 1.5.
    const TypeParam expected[] = {1, 0.5, 2, 1.5};  // Sx on site 0 swaps codes 0<->1 and 2<->3, times 1/2
    for (int i = 0; i < 4; ++i) EXPECT_EQ(y(i), Kokkos::complex<TypeParam>(expected[i], 0)) << i;
    EXPECT_EQ(y(4), Kokkos::complex<TypeParam>(9, 9));
}

TYPED_TEST(HamiltonianOnViews, CopiesShareTheMatrixAndOutliveTheSource) {
    auto source = std::make_unique<typename TestFixture::H>(TestFixture::flip_pair());
    // The copy is taken before the source is destroyed, so the calls below run on a copy whose
    // source no longer exists.
    const typename TestFixture::H copy = *source;
    source.reset();
    ComplexVector<TypeParam> x("x", 4), y("y", 4);
    x(0) = Kokkos::complex<TypeParam>(2, 0);
    copy.apply(x, y);
    // Only x(0) = 2 is set, and Sx sends code 0 to code 1 with 1/2, so y(1) = 1.
    EXPECT_EQ(y(1), Kokkos::complex<TypeParam>(1, 0));
    // Sx on site 0 maps each of the 4 codes to exactly one other code, giving 4 stored entries.
    EXPECT_EQ(copy.stored_entries(), 4u);
}

}  // namespace
}  // namespace tarnvex
