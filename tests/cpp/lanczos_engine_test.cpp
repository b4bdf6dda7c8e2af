// The Lanczos engine's stop rules, checks and edge cases on small spin chains. The
// energies and vectors against dense references are tested from Python.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/spin_half_basis.hpp"
#include "model/spin_half_site.hpp"
#include "solvers/lanczos_engine.hpp"
#include "solvers/lanczos_start_vector.hpp"
#include "solvers/tridiagonal_eigen.hpp"

namespace tarnvex {
namespace {

// Every Hamiltonian in these tests runs on the Kokkos::Serial execution space.
template <class Real>
using Hamiltonian = MatrixFreeHamiltonian<Real, Kokkos::Serial>;

// The shared signature of the three entry points, so that one loop can drive each of them with the
// same Hamiltonian and policy.
template <class Real>
using Solver = std::function<LanczosResult<Real>(const Hamiltonian<Real>&, const LanczosPolicy<Real>&)>;

template <class Real>
struct EntryPoint {
    std::string name;
    Solver<Real> solve;
};

// The names matter: tests skip their vector checks for the entry named "coefficients", which
// returns no vectors.
template <class Real>
std::vector<EntryPoint<Real>> entry_points() {
    return {{"ground_state", lanczos_ground_state<Real>},
            {"two_pass", lanczos_two_pass<Real>},
            {"coefficients", lanczos_coefficients<Real>}};
}

// Restricts the basis with use_sz and sz2; with two sites, sz2 = 6 leaves an empty space and sz2 =
// 2 leaves one state, as the tests below assert.
Sector sz_sector(std::int32_t sz2) {
    Sector sector;
    sector.use_sz = true;
    sector.sz2 = sz2;
    return sector;
}

template <class Real>
Hamiltonian<Real> spin_chain(std::int32_t n_sites, const Sector& sector, const OpSum<Real>& ops) {
    return Hamiltonian<Real>(std::make_shared<SpinHalfBasis>(n_sites, sector), std::make_shared<SpinHalfSite<Real>>(),
                             ops, Device());
}

// An open chain with uneven couplings and a complex exchange phase: no
// degeneracy that would let the recursion break down early.
template <class Real>
Hamiltonian<Real> uneven_chain(std::int32_t n_sites = 8) {
    // Couplings rise by 0.13 per bond, from 1 on the first to 1.78 on the seventh for eight sites;
    // the Sp Sm and Sm Sp terms carry conjugate phases, so their sum stays Hermitian.
    OpSum<Real> ops;
    const Complex<Real> phase(std::cos(0.3), std::sin(0.3));
    for (std::int32_t i = 0; i + 1 < n_sites; ++i) {
        const Real j = Real(1) + Real(0.13) * static_cast<Real>(i);
        ops.add_term({{j, 0}, {{"Sz", i}, {"Sz", i + 1}}});
        ops.add_term({Real(0.5) * j * phase, {{"Sp", i}, {"Sm", i + 1}}});
        ops.add_term({Real(0.5) * j * std::conj(phase), {{"Sm", i}, {"Sp", i + 1}}});
    }
    // A field on site 0 alone breaks the mirror symmetry of the chain.
    ops.add_term({{Real(0.21), 0}, {{"Sz", 0}}});
    return spin_chain(n_sites, sz_sector(0), ops);
}

// Diagonal in the basis, so every unit vector is an eigenvector.
template <class Real>
Hamiltonian<Real> field_chain() {
    OpSum<Real> ops;
    // Fields 0.5, 1.5, 2.5 and 3.5 on the four sites, with a default Sector.
    for (std::int32_t i = 0; i < 4; ++i) ops.add_term({{Real(0.5) + Real(i), 0}, {{"Sz", i}}});
    return spin_chain(4, Sector(), ops);
}

// Only the step limit and tolerance are set; every other field keeps its default.
template <class Real>
LanczosPolicy<Real> policy(std::int32_t max_iter, Real tol) {
    LanczosPolicy<Real> p;
    p.max_iter = max_iter;
    p.tol = tol;
    return p;
}

template <class Real>
bool same_bits(const std::vector<Real>& a, const std::vector<Real>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Real)) == 0;
}

template <class Real>
bool same_bits(const HostVector<Real>& a, const HostVector<Real>& b) {
    // Compares raw bytes, so a NaN matches itself while 0 and -0 count as different.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
}

template <class Real>
void expect_same_run(const LanczosResult<Real>& a, const LanczosResult<Real>& b) {
    // The energies are wrapped in one-element vectors so that they too are compared bit for bit.
    EXPECT_TRUE(same_bits(std::vector<Real>{a.energy}, std::vector<Real>{b.energy}));
    EXPECT_TRUE(same_bits(a.eigenvalues, b.eigenvalues));
    EXPECT_EQ(a.iterations, b.iterations);
    EXPECT_EQ(a.converged, b.converged);
    EXPECT_TRUE(same_bits(a.alphas, b.alphas));
    EXPECT_TRUE(same_bits(a.betas, b.betas));
}

template <class Real>
double norm_of(const HostVector<Real>& v) {
    // Squares are summed in double so that a float vector's norm is not rounded in float.
    double squares = 0;
    for (const auto& z : v) squares += double(z.real()) * z.real() + double(z.imag()) * z.imag();
    return std::sqrt(squares);
}

template <class Real>
class LanczosEngine : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(LanczosEngine, Precisions);

// Every way a run can end, with a given start vector and with a seed.
TYPED_TEST(LanczosEngine, EntryPointsAgreeBitForBit) {
    using Real = TypeParam;
    const auto H = uneven_chain<Real>();
    struct Case {
        std::string name;
        LanczosPolicy<Real> policy;
    };
    // Cases 3 to 5 share a plain policy here and are adjusted below by index, so the order of this
    // list matters.
    std::vector<Case> cases{{"energy test", policy<Real>(200, Real(1e-5))},
                            {"step limit", policy<Real>(12, Real(0))},
                            {"space exhausted", policy<Real>(500, Real(0))},
                            {"tests spaced", policy<Real>(200, Real(1e-5))},
                            {"given vector", policy<Real>(200, Real(1e-5))},
                            {"seed", policy<Real>(30, Real(0))}};
    // Tests start at step 5 and then come every third step.
    cases[3].policy.min_iter_before_check = 5;
    cases[3].policy.check_every = 3;
    // A start vector of the Hamiltonian's length with real parts 1 to 7, so no entry is zero.
    for (std::uint64_t i = 0; i < H.dimension(); ++i)
        cases[4].policy.initial_vector.emplace_back(Real(1) + Real(i % 7), Real(0.25) * Real(i % 3));
    cases[5].policy.has_seed = true;
    cases[5].policy.seed = 7;
    // Each case runs the three entry points and needs identical coefficients, one identical vector
    // from the two vector-producing ones, and a repeated two_pass run equal to the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto one_pass = lanczos_ground_state(H, c.policy);
        const auto two_pass = lanczos_two_pass(H, c.policy);
        const auto coefficients = lanczos_coefficients(H, c.policy);
        expect_same_run(one_pass, two_pass);
        expect_same_run(one_pass, coefficients);
        EXPECT_TRUE(same_bits(one_pass.eigenvector, two_pass.eigenvector));
        ASSERT_EQ(two_pass.eigenvectors.size(), 1u);
        EXPECT_TRUE(same_bits(two_pass.eigenvectors[0], two_pass.eigenvector));
        EXPECT_NEAR(norm_of(one_pass.eigenvector), 1.0, 1e-5);
        EXPECT_TRUE(coefficients.eigenvector.empty());
        EXPECT_TRUE(coefficients.eigenvectors.empty());
        const auto again = lanczos_two_pass(H, c.policy);
        expect_same_run(two_pass, again);
        EXPECT_TRUE(same_bits(two_pass.eigenvector, again.eigenvector));
    }
}

TYPED_TEST(LanczosEngine, SeedAndGivenVectorChangeTheRun) {
    using Real = TypeParam;
    const auto H = uneven_chain<Real>();
    // Changing only the seed must change the coefficients, while the default seed reproduces a run
    // with no seed set.
    auto seeded = policy<Real>(5, Real(0));
    seeded.has_seed = true;
    seeded.seed = 7;
    auto default_seed = seeded;
    default_seed.seed = default_lanczos_seed;
    const auto plain = lanczos_coefficients(H, policy<Real>(5, Real(0)));
    EXPECT_FALSE(same_bits(lanczos_coefficients(H, seeded).alphas, plain.alphas));
    EXPECT_TRUE(same_bits(lanczos_coefficients(H, default_seed).alphas, plain.alphas));
    // With has_seed false the seed field is ignored, even though it still holds 7.
    auto unread_seed = seeded;
    unread_seed.has_seed = false;
    EXPECT_TRUE(same_bits(lanczos_coefficients(H, unread_seed).alphas, plain.alphas));
}

// The first due step k whose lowest eigenvalue of the leading k by k matrix is
// within tol of the one at the previous due step; 0 when none is. The run stops
// at its step limit before a test.
template <class Real>
std::int32_t expected_test_stop(const LanczosResult<Real>& long_run, const LanczosPolicy<Real>& p) {
    // Walks the due steps of the long run's recursion: with min_iter_before_check 6 and
    // check_every 4 they are 8, 12, 16 and so on. The first due step only records its energy, and
    // a later one stops when the change is strictly below tol.
    bool tested = false;
    Real previous = 0;
    // The bound is strict, so a step equal to the limit is never tested.
    for (std::int32_t k = 1; k < std::min(long_run.iterations, p.max_iter); ++k) {
        if (k < p.min_iter_before_check || k % p.check_every != 0) continue;
        const Real energy = tridiagonal_eigenvalues(long_run.alphas, long_run.betas, k).front();
        if (tested && std::abs(energy - previous) < p.tol) return k;
        tested = true;
        previous = energy;
    }
    return 0;
}

TYPED_TEST(LanczosEngine, StopRules) {
    using Real = TypeParam;
    const auto H = uneven_chain<Real>();
    const auto dim = static_cast<std::int32_t>(H.dimension());
    // With tol 0 and a limit equal to the dimension the run goes the full length, giving every
    // leading tridiagonal matrix that expected_test_stop needs.
    const auto long_run = lanczos_coefficients(H, policy<Real>(dim, Real(0)));
    ASSERT_EQ(long_run.iterations, dim);
    // The change of the tested energy between steps 5 and 6, to probe the strict comparison.
    const Real step_change = std::abs(tridiagonal_eigenvalues(long_run.alphas, long_run.betas, 6).front() -
                                      tridiagonal_eigenvalues(long_run.alphas, long_run.betas, 5).front());
    struct Case {
        std::string name;
        std::int32_t max_iter, min_iter, check_every;
        Real tol;
        bool stops_by_test;
    };
    // With min_iter 5 and check_every 1, step 6 is the first that can stop. "change exactly tol"
    // must not stop there, since the comparison is strict, and nextafter towards 1 lifts tol just
    // above step_change in the next case. "test never runs" has no due step below its limit of 20.
    const std::vector<Case> cases{
        {"every step", 200, 1, 1, Real(1e-4), true},
        {"from step 6 every 4th", 200, 6, 4, Real(1e-4), true},
        {"change exactly tol", 200, 5, 1, step_change, true},
        {"change just below tol", 200, 5, 1, std::nextafter(step_change, Real(1)), true},
        {"test never runs", 20, 20, 1, Real(1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = policy<Real>(c.max_iter, c.tol);
        p.min_iter_before_check = c.min_iter;
        p.check_every = c.check_every;
        const auto stop = expected_test_stop(long_run, p);
        ASSERT_EQ(stop != 0, c.stops_by_test);
        const auto result = lanczos_coefficients(H, p);
        // A run that ends at its limit or at the end of the space has one beta fewer than alphas,
        // while one stopped by the test has as many of each.
        if (stop == 0) {
            EXPECT_EQ(result.iterations, std::min(c.max_iter, dim));
            EXPECT_EQ(result.betas.size(), result.alphas.size() - 1);
        } else {
            EXPECT_EQ(result.iterations, stop);
            EXPECT_TRUE(result.converged);
            EXPECT_EQ(result.betas.size(), result.alphas.size());
        }
        EXPECT_EQ(result.alphas.size(), static_cast<std::size_t>(result.iterations));
    }
    // The two tol cases around step_change only probe the comparison if step 6 is where they part.
    auto at_change = policy<Real>(200, step_change);
    at_change.min_iter_before_check = 5;
    EXPECT_NE(expected_test_stop(long_run, at_change), 6);
    at_change.tol = std::nextafter(step_change, Real(1));
    EXPECT_EQ(expected_test_stop(long_run, at_change), 6);
}

TYPED_TEST(LanczosEngine, StepLimitAndExhaustion) {
    using Real = TypeParam;
    const auto H = uneven_chain<Real>();
    const auto dim = static_cast<std::int32_t>(H.dimension());
    struct Case {
        std::int32_t max_iter;
        std::int32_t iterations;
        bool converged;
    };
    // Limits below the dimension end unconverged, while reaching the end of the space counts as
    // converged, even when the limit is 40 steps beyond it.
    for (const auto& c : {Case{1, 1, false}, Case{9, 9, false}, Case{dim, dim, true}, Case{dim + 40, dim, true}}) {
        SCOPED_TRACE("max_iter " + std::to_string(c.max_iter));
        const auto result = lanczos_two_pass(H, policy<Real>(c.max_iter, Real(0)));
        EXPECT_EQ(result.iterations, c.iterations);
        EXPECT_EQ(result.converged, c.converged);
        // The betas always number one fewer than the steps here.
        EXPECT_EQ(result.betas.size(), static_cast<std::size_t>(c.iterations - 1));
        EXPECT_EQ(result.eigenvector.size(), H.dimension());
    }
}

// A unit vector of a diagonal Hamiltonian spans an invariant space: w is exactly 0.
TYPED_TEST(LanczosEngine, BreakdownOnAnEigenvector) {
    using Real = TypeParam;
    const auto H = field_chain<Real>();
    const auto diagonal = H.diagonal();
    for (const auto& entry : entry_points<Real>()) {
        SCOPED_TRACE(entry.name);
        auto p = policy<Real>(50, Real(1e-12));
        // The start vector is -3i times unit vector 5; the expected eigenvector is -i there,
        // scaled to unit norm but keeping the phase.
        p.initial_vector.assign(H.dimension(), {0, 0});
        p.initial_vector[5] = Kokkos::complex<Real>(0, -3);
        const auto result = entry.solve(H, p);
        EXPECT_EQ(result.iterations, 1);
        EXPECT_TRUE(result.converged);
        EXPECT_TRUE(result.betas.empty());
        // One step gives exactly the diagonal entry, with no rounding allowed.
        EXPECT_EQ(result.energy, diagonal[5].real());
        if (entry.name == "coefficients") continue;
        auto expected = HostVector<Real>(H.dimension(), {0, 0});
        expected[5] = Kokkos::complex<Real>(0, -1);
        EXPECT_EQ(result.eigenvector, expected);
    }
}

TYPED_TEST(LanczosEngine, BreakdownThresholdIsStrict) {
    using Real = TypeParam;
    const auto H = uneven_chain<Real>();
    // The first beta of an undisturbed run sets the breakdown threshold.
    const Real first_beta = lanczos_coefficients(H, policy<Real>(3, Real(0))).betas.at(0);
    auto p = policy<Real>(3, Real(0));
    // A beta equal to the threshold does not break down; raising the threshold by one ulp stops
    // the run after a single step, which counts as converged.
    p.breakdown_tol = first_beta;
    EXPECT_EQ(lanczos_coefficients(H, p).iterations, 3);
    p.breakdown_tol = std::nextafter(first_beta, Real(10));
    const auto broken = lanczos_coefficients(H, p);
    EXPECT_EQ(broken.iterations, 1);
    EXPECT_TRUE(broken.converged);
}

TYPED_TEST(LanczosEngine, EmptyHamiltonianIgnoresThePolicy) {
    using Real = TypeParam;
    // Two sites with sz2 = 6 leave no states.
    const auto H = spin_chain<Real>(2, sz_sector(6), OpSum<Real>());
    ASSERT_EQ(H.dimension(), 0u);
    // A negative limit, two eigenpairs and a start vector of the wrong length would each be
    // refused on a non-empty space, yet here every entry point returns an all-empty result.
    auto p = policy<Real>(-1, Real(0));
    p.n_eig = 2;
    p.initial_vector = {{1, 0}};
    for (const auto& entry : entry_points<Real>()) {
        SCOPED_TRACE(entry.name);
        const auto result = entry.solve(H, p);
        EXPECT_EQ(result.energy, Real(0));
        EXPECT_TRUE(result.eigenvalues.empty());
        EXPECT_TRUE(result.eigenvector.empty());
        EXPECT_TRUE(result.eigenvectors.empty());
        EXPECT_TRUE(result.alphas.empty());
        EXPECT_TRUE(result.betas.empty());
        EXPECT_EQ(result.iterations, 0);
        EXPECT_FALSE(result.converged);
    }
}

TYPED_TEST(LanczosEngine, SingleState) {
    using Real = TypeParam;
    OpSum<Real> ops;
    ops.add_term({{Real(0.75), 0}, {{"Sz", 0}}});
    ops.add_term({{Real(0.5), 0}, {{"Sp", 0}, {"Sm", 1}}});
    // Two sites with sz2 = 2 leave one state.
    const auto H = spin_chain<Real>(2, sz_sector(2), ops);
    ASSERT_EQ(H.dimension(), 1u);
    for (const auto& entry : entry_points<Real>()) {
        SCOPED_TRACE(entry.name);
        const auto result = entry.solve(H, policy<Real>(200, Real(1e-12)));
        EXPECT_EQ(result.iterations, 1);
        EXPECT_TRUE(result.converged);
        EXPECT_TRUE(result.betas.empty());
        // 0.375 is the field of 0.75 times an Sz of one half.
        EXPECT_NEAR(result.energy, 0.375, 1e-6);
        if (entry.name != "coefficients") EXPECT_NEAR(norm_of(result.eigenvector), 1.0, 1e-6);
    }
}

TYPED_TEST(LanczosEngine, NoStepAllowed) {
    using Real = TypeParam;
    const auto H = uneven_chain<Real>(4);
    for (const auto& entry : entry_points<Real>()) {
        SCOPED_TRACE(entry.name);
        // A limit of 0 is accepted: no steps, energy 0 and no convergence.
        const auto result = entry.solve(H, policy<Real>(0, Real(1e-12)));
        EXPECT_EQ(result.energy, Real(0));
        EXPECT_TRUE(result.eigenvalues.empty());
        EXPECT_TRUE(result.alphas.empty());
        EXPECT_TRUE(result.betas.empty());
        EXPECT_EQ(result.iterations, 0);
        EXPECT_FALSE(result.converged);
        // The vector-producing entry points still return a zero vector of full length, and exactly
        // one eigenvector, also zero.
        if (entry.name == "coefficients") continue;
        const HostVector<Real> zeros(H.dimension(), {0, 0});
        EXPECT_EQ(result.eigenvector, zeros);
        ASSERT_EQ(result.eigenvectors.size(), 1u);
        EXPECT_EQ(result.eigenvectors[0], zeros);
    }
}

TYPED_TEST(LanczosEngine, VectorOnlyWhenWanted) {
    using Real = TypeParam;
    const auto H = uneven_chain<Real>(4);
    auto p = policy<Real>(50, Real(1e-12));
    // Turning the vector off changes nothing else: the run must match, bit for bit, a ground_state
    // run with the vector on.
    p.want_vector = false;
    for (const auto& entry : entry_points<Real>()) {
        SCOPED_TRACE(entry.name);
        const auto without = entry.solve(H, p);
        EXPECT_TRUE(without.eigenvector.empty());
        EXPECT_TRUE(without.eigenvectors.empty());
        expect_same_run(without, lanczos_ground_state(H, policy<Real>(50, Real(1e-12))));
    }
}

TYPED_TEST(LanczosEngine, OnlyOneEigenpairIsOffered) {
    using Real = TypeParam;
    const auto H = uneven_chain<Real>(4);
    const auto reference = lanczos_coefficients(H, policy<Real>(50, Real(1e-12)));
    // An n_eig of 0, a negative one and 1 are all accepted and change nothing, unlike 2, which is
    // refused below.
    for (std::int32_t n_eig : {0, -3, 1}) {
        auto p = policy<Real>(50, Real(1e-12));
        p.n_eig = n_eig;
        expect_same_run(lanczos_coefficients(H, p), reference);
    }
}

TYPED_TEST(LanczosEngine, RefusedPolicies) {
    using Real = TypeParam;
    const auto H = uneven_chain<Real>(4);  // dimension 6
    // Each of the six entries (tiny, tiny) gives a norm of sqrt(12) eps/4, about 0.87 eps.
    const Real tiny = std::numeric_limits<Real>::epsilon() / 4;
    struct Case {
        std::string name;
        std::function<void(LanczosPolicy<Real>&)> change;
        std::string message;
    };
    const std::vector<Case> cases{
        {"two eigenpairs", [](auto& p) { p.n_eig = 2; },
         "Selected Lanczos policy only supports ground-state calculations (n_eig = 1). Use policy::OnePass_DKGS for "
         "an arbitrary number of low energy states."},
        {"vector too long", [](auto& p) { p.initial_vector.assign(7, {1, 0}); },
         "initial_vector size (7) does not match Hamiltonian dimension (6)"},
        {"vector too short", [](auto& p) { p.initial_vector.assign(1, {1, 0}); },
         "initial_vector size (1) does not match Hamiltonian dimension (6)"},
        {"zero vector", [](auto& p) { p.initial_vector.assign(6, {0, 0}); }, "initial_vector has zero norm"},
        {"norm below 4 eps", [tiny](auto& p) { p.initial_vector.assign(6, {tiny, tiny}); },
         "initial_vector has zero norm"},
    };
    // Every entry point must refuse each case with exactly this message.
    for (const auto& entry : entry_points<Real>())
        for (const auto& c : cases) {
            SCOPED_TRACE(entry.name + ": " + c.name);
            auto p = policy<Real>(20, Real(1e-12));
            c.change(p);
            try {
                entry.solve(H, p);
                ADD_FAILURE() << "no error";
            } catch (const std::invalid_argument& error) {
                EXPECT_EQ(std::string(error.what()), c.message);
            }
        }
}

TYPED_TEST(LanczosEngine, StepLimitIsCheckedAndReservesNoMoreThanTheSpace) {
    using Real = TypeParam;
    const auto H = uneven_chain<Real>(4);
    for (const auto& entry : entry_points<Real>()) {
        SCOPED_TRACE(entry.name);
        try {
            entry.solve(H, policy<Real>(-1, Real(0)));
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), "maxiter must be non-negative");
        }
        // The largest limit reserves room for the steps the space allows, not for the limit.
        const auto run = entry.solve(H, policy<Real>(std::numeric_limits<std::int32_t>::max(), Real(0)));
        EXPECT_EQ(static_cast<std::uint64_t>(run.iterations), H.dimension());
        EXPECT_TRUE(run.converged);
    }
}

// The extreme draws pin the shift and the scale of the mapping to [-1, 1).
TYPED_TEST(LanczosEngine, DrawsMapToTheHalfOpenInterval) {
    using Real = TypeParam;
    // float has 24 bits of significand and double 53, so the lowest draw that changes the value is
    // 2^40 for float and 2^11 for double.
    constexpr int bits = std::numeric_limits<Real>::digits;
    const std::uint64_t lowest_kept = std::uint64_t{1} << (64 - bits);
    struct Case {
        std::uint64_t draw;
        Real value;
    };
    // The cases fit value = -1 + (draw >> (64 - bits)) times 2^(1 - bits): for a draw of 2^63 the
    // kept bits are 2^(bits - 1), giving 0, and the largest draw gives 1 - 2^(1 - bits), so 1 is
    // never reached.
    const std::vector<Case> cases{{0, Real(-1)},
                                  {lowest_kept - 1, Real(-1)},
                                  {lowest_kept, Real(-1) + std::ldexp(Real(1), 1 - bits)},
                                  {std::uint64_t{1} << 63, Real(0)},
                                  {~std::uint64_t{0}, Real(1) - std::ldexp(Real(1), 1 - bits)}};
    for (const auto& c : cases) EXPECT_EQ(uniform_from_draw<Real>(c.draw), c.value) << c.draw;
}

}  // namespace
}  // namespace tarnvex
