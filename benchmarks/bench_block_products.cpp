// The block products A^H B (the m x m projection of m vectors, and m dots against one vector)
// and V Y (m combinations of m vectors), each by every candidate kernel, on D x m blocks of
// uniform random values. Per candidate: the best time, GFlop/s (8 per complex multiply-add),
// the speed-up over separate dots or axpys, whether repeats, a moved copy of the inputs and
// the separate calls give the same bits, the largest error against long double on sampled
// entries, and a hash of the result to compare across processes.
// Prints one JSON line per shape: bench_block_products [D ...]   (default 12870 184756)
#include <cblas.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef TARNVEX_BENCH_KOKKOS_KERNELS
#include <KokkosBlas3_gemm.hpp>
#endif

#include "benchmarks/blocked_loops.hpp"
#include "hamiltonian/block_products.hpp"
#include "hamiltonian/kokkos_runtime.hpp"
#include "hamiltonian/vector_kernels.hpp"

namespace {

using namespace tarnvex;
using Clock = std::chrono::steady_clock;
using Window = std::pair<std::size_t, std::size_t>;

template <class Real>
using Product = std::function<void(const ComplexBlock<Real>&, const ComplexBlock<Real>&, const ComplexBlock<Real>&)>;

template <class Real>
struct Candidate {
    std::string name;
    Product<Real> run;
};

template <class Real>
ComplexBlock<Real> uniform_block(std::size_t rows, std::size_t columns, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<Real> uniform(-1, 1);
    ComplexBlock<Real> block("bench_block", rows, columns);
    for (std::size_t e = 0; e < block.size(); ++e) block.data()[e] = Kokkos::complex<Real>(uniform(engine), uniform(engine));
    return block;
}

// The same values one row further down a block with a spare row, at another address and
// alignment and with another leading dimension.
template <class Real>
ComplexBlock<Real> moved_copy(const ComplexBlock<Real>& block) {
    ComplexBlock<Real> parent("bench_parent", block.extent(0) + 2, block.extent(1));
    const ComplexBlock<Real> copy = Kokkos::subview(parent, Window(1, 1 + block.extent(0)), Kokkos::ALL);
    Kokkos::deep_copy(copy, block);
    return copy;
}

template <class Real>
ComplexVector<Real> column(const ComplexBlock<Real>& block, std::size_t j) {
    return Kokkos::subview(block, Kokkos::ALL, j);
}

template <class Real>
bool same_bits(const ComplexBlock<Real>& x, const ComplexBlock<Real>& y) {
    return std::memcmp(x.data(), y.data(), x.size() * sizeof(Kokkos::complex<Real>)) == 0;
}

template <class Real>
unsigned long long fnv1a(const ComplexBlock<Real>& x) {
    const auto* byte = reinterpret_cast<const unsigned char*>(x.data());
    unsigned long long hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < x.size() * sizeof(Kokkos::complex<Real>); ++i) hash = (hash ^ byte[i]) * 1099511628211ull;
    return hash;
}

template <class F>
double best_time(F&& run) {
    double best = 1e300, total = 0;
    for (int r = 0; r < 3 || total < 0.3; ++r) {
        const auto start = Clock::now();
        run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::min(best, seconds);
        total += seconds;
    }
    return best;
}

using Exact = std::complex<long double>;

template <class Real>
Exact exact(const Kokkos::complex<Real>& z) {
    return {z.real(), z.imag()};
}

// The error of a sum of terms over the sum of their magnitudes, the scale of its rounding.
template <class Real, class Term>
double relative_error(const Kokkos::complex<Real>& got, std::size_t count, Term term) {
    Exact sum = 0;
    long double scale = 0;
    for (std::size_t t = 0; t < count; ++t) {
        const Exact value = term(t);
        sum += value;
        scale += std::abs(value);
    }
    return static_cast<double>(std::abs(exact(got) - sum) / scale);
}

// x and y are a and b of a^H b, or v and y of v y.
template <class Real>
double largest_sampled_error(const std::string& shape, const ComplexBlock<Real>& x, const ComplexBlock<Real>& y,
                             const ComplexBlock<Real>& out) {
    double worst = 0;
    std::mt19937 pick(1);
    for (int s = 0; s < 16; ++s) {
        const std::size_t i = pick() % out.extent(0), j = pick() % out.extent(1);
        const double error =
            shape == "combine"
                ? relative_error(out(i, j), x.extent(1), [&](std::size_t l) { return exact(y(l, j)) * exact(x(i, l)); })
                : relative_error(out(i, j), x.extent(0),
                                 [&](std::size_t k) { return std::conj(exact(x(k, i))) * exact(y(k, j)); });
        worst = std::max(worst, error);
    }
    return worst;
}

template <class Real>
void gram_by_dots(const ComplexBlock<Real>& a, const ComplexBlock<Real>& b, const ComplexBlock<Real>& g) {
    for (std::size_t j = 0; j < b.extent(1); ++j)
        for (std::size_t i = 0; i < a.extent(1); ++i) g(i, j) = dot(column(a, i), column(b, j));
}

template <class Real>
void combine_by_axpys(const ComplexBlock<Real>& v, const ComplexBlock<Real>& y, const ComplexBlock<Real>& out) {
    for (std::size_t j = 0; j < y.extent(1); ++j) {
        fill_zero(column(out, j));
        for (std::size_t l = 0; l < v.extent(1); ++l) axpy(y(l, j), column(v, l), column(out, j));
    }
}

// One BLAS call over all rows: as fast as it gets, but a float gram then sums in float.
template <class Real>
void gram_by_one_gemm(const ComplexBlock<Real>& a, const ComplexBlock<Real>& b, const ComplexBlock<Real>& g) {
    block_products::gemm(CblasConjTrans, a.extent(1), b.extent(1), a.extent(0), a.data(), a.stride(1), b.data(),
                         b.stride(1), 0, g.data(), g.extent(0));
}

template <class Real>
std::vector<Candidate<Real>> gram_candidates() {
    std::vector<Candidate<Real>> candidates = {
        {"separate_dots", gram_by_dots<Real>},
        {"blocked_loops", benchmarks::blocked_loop_gram<Real>},
        {"openblas_one_gemm", gram_by_one_gemm<Real>},
#ifdef TARNVEX_BENCH_KOKKOS_KERNELS
        {"kokkos_kernels_gemm",
         [](const ComplexBlock<Real>& a, const ComplexBlock<Real>& b, const ComplexBlock<Real>& g) {
             KokkosBlas::gemm("C", "N", Kokkos::complex<Real>(1, 0), a, b, Kokkos::complex<Real>(0, 0), g);
         }},
#endif
        {"gram_block",
         [](const ComplexBlock<Real>& a, const ComplexBlock<Real>& b, const ComplexBlock<Real>& g) {
             Kokkos::deep_copy(g, gram_block(a, b));
         }},
    };
    return candidates;
}

template <class Real>
std::vector<Candidate<Real>> combine_candidates() {
    std::vector<Candidate<Real>> candidates = {
        {"separate_axpys", combine_by_axpys<Real>},
        {"blocked_loops", benchmarks::blocked_loop_combine<Real>},
#ifdef TARNVEX_BENCH_KOKKOS_KERNELS
        {"kokkos_kernels_gemm",
         [](const ComplexBlock<Real>& v, const ComplexBlock<Real>& y, const ComplexBlock<Real>& out) {
             KokkosBlas::gemm("N", "N", Kokkos::complex<Real>(1, 0), v, y, Kokkos::complex<Real>(0, 0), out);
         }},
#endif
        {"combine_block", combine_block<ComplexBlock<Real>, ComplexBlock<Real>, ComplexBlock<Real>>},
    };
    return candidates;
}

// The first candidate is the separate calls that the others replace.
template <class Real>
void measure(const std::string& shape, const std::vector<Candidate<Real>>& candidates, const ComplexBlock<Real>& x,
             const ComplexBlock<Real>& y, std::size_t out_rows, std::size_t out_columns) {
    const std::size_t terms = shape == "combine" ? x.extent(1) : x.extent(0);
    const double flops = 8.0 * static_cast<double>(terms) * static_cast<double>(out_rows * out_columns);
    const ComplexBlock<Real> moved_x = moved_copy(x), moved_y = moved_copy(y);
    ComplexBlock<Real> separate("separate", out_rows, out_columns), first("first", out_rows, out_columns),
        again("again", out_rows, out_columns);
    double separate_seconds = 0;
    std::string methods;
    for (const Candidate<Real>& c : candidates) {
        c.run(x, y, first);
        const double seconds = best_time([&] { c.run(x, y, again); });
        const bool repeated = same_bits(first, again);
        c.run(moved_x, moved_y, again);
        const bool moved = same_bits(first, again);
        if (separate_seconds == 0) {
            separate_seconds = seconds;
            Kokkos::deep_copy(separate, first);
        }
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s\"%s\": {\"seconds\": %.6e, \"gflops\": %.2f, \"speedup\": %.2f, \"same_bits_repeated\": %s, "
                      "\"same_bits_moved\": %s, \"same_bits_as_separate\": %s, \"max_error\": %.2e, \"hash\": "
                      "\"%016llx\"}",
                      methods.empty() ? "" : ", ", c.name.c_str(), seconds, flops / seconds * 1e-9,
                      separate_seconds / seconds, repeated ? "true" : "false", moved ? "true" : "false",
                      same_bits(first, separate) ? "true" : "false", largest_sampled_error(shape, x, y, first),
                      fnv1a(first));
        methods += line;
    }
    std::printf("{\"precision\": \"%s\", \"D\": %zu, \"m\": %zu, \"shape\": \"%s\", \"methods\": {%s}}\n",
                sizeof(Real) == sizeof(double) ? "complex<double>" : "complex<float>", x.extent(0),
                shape == "combine" ? x.extent(1) : out_rows, shape.c_str(), methods.c_str());
    std::fflush(stdout);
}

template <class Real>
void run_all(std::size_t d, std::size_t m) {
    const ComplexBlock<Real> a = uniform_block<Real>(d, m, 1), b = uniform_block<Real>(d, m, 2);
    const ComplexBlock<Real> y = uniform_block<Real>(m, m, 3);
    const ComplexBlock<Real> w = Kokkos::subview(b, Kokkos::ALL, Window(0, 1));
    measure<Real>("gram", gram_candidates<Real>(), a, b, m, m);
    measure<Real>("gram_vector", gram_candidates<Real>(), a, w, m, 1);
    measure<Real>("combine", combine_candidates<Real>(), a, y, d, m);
}

}  // namespace

int main(int argc, char** argv) {
    ensure_kokkos_initialized(Device());
    std::vector<std::size_t> dimensions;
    for (int i = 1; i < argc; ++i) dimensions.push_back(std::strtoull(argv[i], nullptr, 10));
    if (dimensions.empty()) dimensions = {12870, 184756};
    std::printf("{\"openblas_core\": \"%s\", \"openblas_config\": \"%s\"}\n", openblas_get_corename(),
                openblas_get_config());
    for (const std::size_t d : dimensions)
        for (const std::size_t m : {20, 40, 100}) {
            run_all<double>(d, m);
            run_all<float>(d, m);
        }
    return 0;
}
