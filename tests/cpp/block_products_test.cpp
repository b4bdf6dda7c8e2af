// References are plain loops over std::complex written here. Small integer fixtures keep
// every sum exact in either precision, whatever order the kernels add in, so a wrong
// conjugation, transposition, leading dimension or chunk of rows shows as a mismatch.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hamiltonian/block_products.hpp"

namespace tarnvex {
namespace {

using Window = std::pair<std::size_t, std::size_t>;

template <class Real>
std::complex<Real> std_complex(const Kokkos::complex<Real>& z) {
    return {z.real(), z.imag()};
}

template <class Real, class Distribution>
ComplexBlock<Real> random_block(std::size_t rows, std::size_t columns, unsigned seed, Distribution draw) {
    std::mt19937 engine(seed);
    ComplexBlock<Real> block("test_block", rows, columns);
    for (std::size_t e = 0; e < block.size(); ++e) block.data()[e] = Kokkos::complex<Real>(draw(engine), draw(engine));
    return block;
}

template <class Real>
ComplexBlock<Real> integer_block(std::size_t rows, std::size_t columns, unsigned seed) {
    return random_block<Real>(rows, columns, seed, std::uniform_int_distribution<int>(-3, 3));
}

template <class Real>
ComplexBlock<Real> uniform_block(std::size_t rows, std::size_t columns, unsigned seed) {
    return random_block<Real>(rows, columns, seed, std::uniform_real_distribution<Real>(-1, 1));
}

// The same values two rows further down a block with three spare rows and one spare column,
// so that the copy sits at another address with another leading dimension.
template <class Real>
auto moved_copy(const ComplexBlock<Real>& block) {
    ComplexBlock<Real> parent("test_parent", block.extent(0) + 3, block.extent(1) + 1);
    const auto copy = Kokkos::subview(parent, Window(2, 2 + block.extent(0)), Window(1, 1 + block.extent(1)));
    Kokkos::deep_copy(copy, block);
    return copy;
}

template <class Block>
std::vector<unsigned char> bytes_of(const Block& block) {
    std::vector<unsigned char> bytes;
    for (std::size_t j = 0; j < block.extent(1); ++j)
        for (std::size_t i = 0; i < block.extent(0); ++i) {
            const auto* first = reinterpret_cast<const unsigned char*>(&block(i, j));
            bytes.insert(bytes.end(), first, first + sizeof(block(i, j)));
        }
    return bytes;
}

struct Shape {
    std::size_t rows, m, n;
};

// Empty blocks, single vectors, and more rows than one chunk of the running sums (2500 rows
// make two full chunks and a partial one).
const Shape shapes[] = {{0, 2, 3}, {4, 0, 2}, {4, 2, 0}, {1, 1, 1}, {7, 3, 5}, {2500, 4, 3}};

template <class Real>
class BlockProducts : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(BlockProducts, Precisions);

TYPED_TEST(BlockProducts, GramConjugatesTheLeftBlock) {
    using Real = TypeParam;
    for (const Shape& s : shapes)
        for (const bool moved : {false, true}) {
            const auto a = integer_block<Real>(s.rows, s.m, 1), b = integer_block<Real>(s.rows, s.n, 2);
            const auto g = moved ? gram_block(moved_copy(a), moved_copy(b)) : gram_block(a, b);
            ASSERT_EQ(g.extent(0), s.m);
            ASSERT_EQ(g.extent(1), s.n);
            for (std::size_t i = 0; i < s.m; ++i)
                for (std::size_t j = 0; j < s.n; ++j) {
                    std::complex<Real> expected(0, 0);
                    for (std::size_t k = 0; k < s.rows; ++k)
                        expected += std::conj(std_complex(a(k, i))) * std_complex(b(k, j));
                    EXPECT_EQ(std_complex(g(i, j)), expected) << s.rows << " rows, entry " << i << ", " << j;
                }
        }
}

TYPED_TEST(BlockProducts, CombineReplacesAndAddCombinedAdds) {
    using Real = TypeParam;
    const std::complex<Real> before(7, -1);
    for (const Shape& s : shapes)
        for (const bool moved : {false, true}) {
            const auto v = integer_block<Real>(s.rows, s.m, 3), y = integer_block<Real>(s.m, s.n, 4);
            ComplexBlock<Real> replaced("replaced", s.rows, s.n), added("added", s.rows, s.n);
            Kokkos::deep_copy(replaced, Kokkos::complex<Real>(before.real(), before.imag()));
            Kokkos::deep_copy(added, Kokkos::complex<Real>(before.real(), before.imag()));
            if (moved) {
                combine_block(moved_copy(v), moved_copy(y), replaced);
                add_combined_block(moved_copy(v), moved_copy(y), added);
            } else {
                combine_block(v, y, replaced);
                add_combined_block(v, y, added);
            }
            for (std::size_t k = 0; k < s.rows; ++k)
                for (std::size_t j = 0; j < s.n; ++j) {
                    std::complex<Real> expected(0, 0);
                    for (std::size_t l = 0; l < s.m; ++l) expected += std_complex(y(l, j)) * std_complex(v(k, l));
                    EXPECT_EQ(std_complex(replaced(k, j)), expected) << s.m << " vectors, entry " << k << ", " << j;
                    EXPECT_EQ(std_complex(added(k, j)), before + expected) << s.m << " vectors, entry " << k << ", " << j;
                }
        }
}

// The stored, streamed and dispatching paths hold their vectors in different buffers and
// must still agree bit for bit, and a batch of right-hand columns must give the entries that
// the whole block gives.
TYPED_TEST(BlockProducts, BitsDependNeitherOnAddressesNorOnOtherRightHandColumns) {
    using Real = TypeParam;
    const std::size_t rows = 3000;
    const auto a = uniform_block<Real>(rows, 6, 5), b = uniform_block<Real>(rows, 5, 6);
    const auto y = uniform_block<Real>(6, 5, 7);
    const Window columns(1, 4);

    const auto g = gram_block(a, b);
    EXPECT_EQ(bytes_of(gram_block(moved_copy(a), moved_copy(b))), bytes_of(g));
    EXPECT_EQ(bytes_of(gram_block(a, Kokkos::subview(b, Kokkos::ALL, columns))),
              bytes_of(Kokkos::subview(g, Kokkos::ALL, columns)));

    ComplexBlock<Real> out("out", rows, 5), moved_out("moved_out", rows, 5), part("part", rows, 3);
    combine_block(a, y, out);
    combine_block(moved_copy(a), moved_copy(y), moved_out);
    EXPECT_EQ(bytes_of(moved_out), bytes_of(out));
    combine_block(a, Kokkos::subview(y, Kokkos::ALL, columns), part);
    EXPECT_EQ(bytes_of(part), bytes_of(Kokkos::subview(out, Kokkos::ALL, columns)));
}

// Every term of |a|^2 is positive, so a sum carried in float over the whole vector drifts by
// many units in the last place; carried in double it stays within one rounding.
TEST(BlockProducts, FloatGramSumsInDoubleAcrossChunks) {
    const std::size_t rows = 200000, columns = 8;
    const auto a = uniform_block<float>(rows, columns, 8);
    const auto g = gram_block(a, a);
    for (std::size_t i = 0; i < columns; ++i) {
        double exact = 0;
        for (std::size_t k = 0; k < rows; ++k) exact += std::norm(std::complex<double>(std_complex(a(k, i))));
        EXPECT_LE(std::abs(g(i, i).real() - exact), 2 * std::numeric_limits<float>::epsilon() * exact) << i;
    }
}

TYPED_TEST(BlockProducts, RefusesBlocksThatDoNotFit) {
    using Real = TypeParam;
    using Unmanaged = Kokkos::View<Kokkos::complex<Real>**, Kokkos::LayoutLeft, Kokkos::HostSpace,
                                   Kokkos::MemoryTraits<Kokkos::Unmanaged>>;
    const ComplexBlock<Real> a("a", 4, 2), b("b", 5, 3), y("y", 3, 2), out("out", 4, 2);
    // Never read: the extent is refused before any product starts.
    Kokkos::complex<Real> storage[1];
    const Unmanaged huge(storage, static_cast<std::size_t>(INT_MAX) + 1, 1);
    const Unmanaged one_row(storage, 1, 1);
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[&] { gram_block(a, b); }, "gram_block: a has 4 rows but b has 5"},
        {[&] { combine_block(a, y, out); }, "combine_block: v has 2 columns but y has 3 rows"},
        {[&] { add_combined_block(b, y, out); }, "add_combined_block: out is 4 x 2 but v y is 5 x 2"},
        {[&] { gram_block(huge, huge); }, "block products: 2147483648 exceeds the BLAS integer range"},
        {[&] { combine_block(huge, one_row, huge); }, "block products: 2147483648 exceeds the BLAS integer range"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception, expected: " << c.message;
        } catch (const std::logic_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace tarnvex
