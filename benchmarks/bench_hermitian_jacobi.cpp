// The Jacobi eigen-solver on random dense complex Hermitian matrices, against the
// solver as it was when every pivot came from a search of the whole upper triangle
// (the reference of the C++ tests), measured side by side in one process.
//   bench_hermitian_jacobi [--without-full-search] [n ...]     (n = 50 100 150 200 by default)
// The full search grows as n^4: the defaults take about a minute and a half, n = 300 about five
// minutes more and n = 600 over an hour; --without-full-search times the solver alone. Each
// size prints its line as soon as it is measured, also into a pipe.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "solvers/hermitian_jacobi_eigen.hpp"
#include "tests/cpp/full_search_jacobi.hpp"

namespace {

using Matrix = std::vector<std::vector<std::complex<double>>>;
using Clock = std::chrono::steady_clock;

Matrix random_hermitian(std::size_t n) {
    std::mt19937_64 engine(n);
    std::normal_distribution<double> normal;
    Matrix a(n, std::vector<std::complex<double>>(n));
    for (std::size_t i = 0; i < n; ++i) {
        a[i][i] = normal(engine);
        for (std::size_t j = i + 1; j < n; ++j) {
            a[i][j] = {normal(engine), normal(engine)};
            a[j][i] = std::conj(a[i][j]);
        }
    }
    return a;
}

template <class Solve>
double seconds(Solve&& solve, tarnvex::HermitianEigenResult<double>& result) {
    const auto start = Clock::now();
    result = solve();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool same_bits(const tarnvex::HermitianEigenResult<double>& a, const tarnvex::HermitianEigenResult<double>& b) {
    if (a.eigenvalues != b.eigenvalues) return false;
    for (std::size_t m = 0; m < a.eigenvectors.size(); ++m)
        if (std::memcmp(a.eigenvectors[m].data(), b.eigenvectors[m].data(),
                        a.eigenvectors[m].size() * sizeof(std::complex<double>)) != 0)
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool full_search = true;
    std::vector<std::size_t> orders;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--without-full-search")
            full_search = false;
        else
            orders.push_back(std::strtoul(argv[i], nullptr, 10));
    }
    if (orders.empty()) orders = {50, 100, 150, 200};
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    std::printf("%6s %12s %16s %8s %10s\n", "n", "solver s", "full search s", "ratio", "same bits");
    for (const auto n : orders) {
        const Matrix a = random_hermitian(n);
        tarnvex::HermitianEigenResult<double> fast, reference;
        const double solver = seconds([&] { return tarnvex::hermitian_jacobi_eigen(a); }, fast);
        if (!full_search) {
            std::printf("%6zu %12.3f %16s %8s %10s\n", n, solver, "-", "-", "-");
            continue;
        }
        const double old = seconds([&] { return tarnvex::testing::full_search_jacobi_eigen(a); }, reference);
        std::printf("%6zu %12.3f %16.3f %7.1fx %10s\n", n, solver, old, old / solver,
                    same_bits(fast, reference) ? "yes" : "NO");
    }
}
