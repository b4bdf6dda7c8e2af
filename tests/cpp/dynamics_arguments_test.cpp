// What only direct callers meet: the solvers' own checks of a state's length, which the
// Python functions make first with messages of their own.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "benchmarks/heisenberg_ring.hpp"
#include "solvers/continued_fraction.hpp"
#include "solvers/correction_vector.hpp"

namespace tarnvex {
namespace {

// The suite runs each test once in float and once in double.
template <class Real>
class DynamicsArguments : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(DynamicsArguments, Precisions);

// Returns the text of a std::invalid_argument thrown by the call, or "nothing raised" if it
// returns normally, so a missing check shows up as a readable mismatch; any other exception
// escapes and fails the test.
template <class F>
std::string invalid_argument_message(F&& call) {
    try {
        call();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "nothing raised";
}

TYPED_TEST(DynamicsArguments, StateOfAnotherLengthIsRefused) {
    using Real = TypeParam;
    // The expected message reports this four-site ring as dimension 6, so the five-entry state is
    // one short.
    const MatrixFreeHamiltonian<Real, Kokkos::Serial> h(benchmarks::ring_basis(4), std::make_shared<SpinHalfSite<Real>>(),
                                                        benchmarks::ring_terms<Real>(4), Device());
    const HostVector<Real> short_state(5, Kokkos::complex<Real>(1, 0));
    // The two solvers word their refusals differently, and only the continued fraction names both
    // lengths.
    EXPECT_EQ(invalid_argument_message([&] { correction_vector_spectral<Real>(h, short_state, 0, 0, 0.1f, 10, 0); }),
              "correction_vector_spectral: Op_psi0 size must match Hamiltonian dimension");
    EXPECT_EQ(invalid_argument_message([&] { continued_fraction_coeffs<Real>(h, short_state, 10); }),
              "initial_vector size (5) does not match Hamiltonian dimension (6)");
}

}  // namespace
}  // namespace tarnvex
