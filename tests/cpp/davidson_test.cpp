// What Python cannot see of Davidson: the iteration count, the convergence flag, how close the
// run came to its tolerance and whether it was still falling, on models whose answer is known
// without any solver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "benchmarks/heisenberg_ring.hpp"
#include "solvers/davidson.hpp"

namespace tarnvex {
namespace {

template <class Real>
using H = MatrixFreeHamiltonian<Real, Kokkos::Serial>;

template <class Real>
H<Real> spin_half(int sites, const OpSum<Real>& ops, Sector sector = Sector()) {
    return H<Real>(std::make_shared<SpinHalfBasis>(sites, sector), std::make_shared<SpinHalfSite<Real>>(), ops,
                   Device());
}

// sum_i fields[i] Sz_i: diagonal, with every code's energy distinct for these fields.
template <class Real>
H<Real> field_chain() {
    OpSum<Real> ops;
    const double fields[] = {1.0, -2.5, 0.75};
    for (int i = 0; i < 3; ++i) ops.add_term({{static_cast<Real>(fields[i]), 0}, {{"Sz", i}}});
    return spin_half<Real>(3, ops);
}

template <class Real>
H<Real> ring(int length) {
    return H<Real>(benchmarks::ring_basis(length), std::make_shared<SpinHalfSite<Real>>(),
                   benchmarks::ring_terms<Real>(length), Device());
}

template <class Real>
H<Real> empty() {
    Sector impossible;
    impossible.use_sz = true;
    impossible.sz2 = 10;
    return spin_half<Real>(2, benchmarks::ring_terms<Real>(2), impossible);
}

template <class Real>
class Davidson : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Davidson, Precisions);

TYPED_TEST(Davidson, IterationsConvergenceAndTrend) {
    using Real = TypeParam;
    struct Case {
        std::string name;
        H<Real> h;
        std::int32_t n_eig, max_subspace;
        Real tol;
        std::int32_t iterations;  // -1: more than one, fewer than the limit
        bool converged;
        std::size_t states;
        bool still_falling;
    };
    const bool double_precision = sizeof(Real) == 8;
    const Case cases[] = {
        {"empty Hamiltonian", empty<Real>(), 2, 20, 1e-4f, 0, false, 0, false},
        {"no state wanted", ring<Real>(6), 0, 20, 1e-4f, 1, true, 0, false},
        {"diagonal: the random part of the start is removed", field_chain<Real>(), 3, 20, 1e-4f, -1, true, 3, true},
        {"more states than the dimension: nothing before the one iteration", ring<Real>(4), 10, 20, 1e-4f, 1, true, 6,
         true},
        {"unreachable tolerance: stalled at the rounding floor", ring<Real>(6), 1, 20, -1, 100, false, 1, false},
        // The same call stalls at the floor of single precision and is cut off while still
        // converging in double precision.
        {"unreachable tolerance in a space of three", ring<Real>(10), 1, 3, -1, 100, false, 1, double_precision},
        {"ring", ring<Real>(10), 2, 20, 1e-4f, -1, true, 2, true},
        {"ring with restarts on every growth: slow to the end", ring<Real>(10), 1, 2, 1e-4f, -1, true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = davidson_lowest(c.h, c.n_eig, c.max_subspace, c.tol);
        if (c.iterations < 0) {
            EXPECT_GT(result.iterations, 1);
            EXPECT_LT(result.iterations, 100);
        } else {
            EXPECT_EQ(result.iterations, c.iterations);
        }
        EXPECT_EQ(result.converged, c.converged);
        EXPECT_EQ(result.still_falling, c.still_falling);
        // A converged run is closest at its last iteration, in the same units.
        if (result.converged) EXPECT_EQ(result.smallest_largest_residual, result.largest_residual);
        EXPECT_LE(result.smallest_largest_residual, result.largest_residual);
        EXPECT_EQ(result.eigenvalues.size(), c.states);
        ASSERT_EQ(result.eigenvectors.size(), c.states);
        for (const auto& v : result.eigenvectors) EXPECT_EQ(v.size(), c.h.dimension());
    }
}

TYPED_TEST(Davidson, DiagonalHamiltonianGivesItsSmallestEntries) {
    using Real = TypeParam;
    const Real tol = sizeof(Real) == 4 ? 1e-4f : 1e-10;
    const auto result = davidson_lowest(field_chain<Real>(), 3, 20, tol);
    // The three lowest of the eight sums over i of fields[i] * (bit i of the code set ? 1/2 : -1/2).
    const double expected[] = {-2.125, -1.375, -1.125};
    ASSERT_EQ(result.eigenvalues.size(), 3u);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(result.eigenvalues[j], expected[j], tol);
}

TYPED_TEST(Davidson, RingGroundStateIsFoundWithAndWithoutRestarts) {
    using Real = TypeParam;
    const double tolerance = sizeof(Real) == 4 ? 1e-4 : 1e-10;
    for (const std::int32_t max_subspace : {2, 20}) {
        const auto result = davidson_lowest(ring<Real>(8), 1, max_subspace, Real(1e-6));
        EXPECT_NEAR(result.eigenvalues.at(0), -3.651093408937176, tolerance) << max_subspace;
    }
}

}  // namespace
}  // namespace tarnvex
