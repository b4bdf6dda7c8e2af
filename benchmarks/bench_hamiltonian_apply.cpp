// Assembly and product of the Heisenberg ring, with the machine's single-thread
// copy bandwidth measured on arrays of the matrix's size in the same process.
// Prints one JSON line: bench_hamiltonian_apply L
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "benchmarks/heisenberg_ring.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double peak_resident_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

template <class F>
double best_of(int repeats, F&& run) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        run();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarnvex;
    const int length = argc > 1 ? std::atoi(argv[1]) : 20;
    auto basis = benchmarks::ring_basis(length);
    auto site = std::make_shared<SpinHalfSite<double>>();
    const auto ops = benchmarks::ring_terms<double>(length);

    const auto assembly_start = Clock::now();
    MatrixFreeHamiltonian<double, Kokkos::Serial> h(basis, site, ops, Device());
    const double assembly = seconds_since(assembly_start);
    const double peak_after_assembly = peak_resident_bytes();

    const std::uint64_t d = h.dimension();
    ComplexVector<double> x("x", d), y("y", d);
    Kokkos::deep_copy(x, Kokkos::complex<double>(1.0, 0.5));
    const double apply = best_of(5, [&] { h.apply(x, y); });
    const std::uint64_t nnz = h.stored_entries();

    // A plain copy of as many bytes as one product moves (read and written counted), and
    // a plain streaming read of the same bytes, which is what a product mostly does.
    const std::size_t bytes = nnz * 24 + d * 32;
    std::vector<char> source(bytes / 2, 1), target(bytes / 2, 0);
    const double copy = best_of(5, [&] { std::memcpy(target.data(), source.data(), source.size()); });
    const double copy_bandwidth = 2.0 * static_cast<double>(source.size()) / copy;
    std::vector<double> stream(bytes / sizeof(double), 1.0);
    double checksum = 0;
    const double read = best_of(5, [&] {
        double lanes[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i + 4 <= stream.size(); i += 4)
            for (int l = 0; l < 4; ++l) lanes[l] += stream[i + l];
        checksum += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    });
    const double read_bandwidth = static_cast<double>(stream.size() * sizeof(double)) / read;

    std::printf(
        "{\"L\": %d, \"dimension\": %llu, \"stored_entries\": %llu, \"assembly_s\": %.6f, \"apply_s\": %.6f, "
        "\"apply_bytes\": %zu, \"copy_bandwidth\": %.6e, \"read_bandwidth\": %.6e, \"peak_after_assembly\": %.6e, "
        "\"checksum\": %g}\n",
        length, static_cast<unsigned long long>(d), static_cast<unsigned long long>(nnz), assembly, apply, bytes,
        copy_bandwidth, read_bandwidth, peak_after_assembly, checksum);
    return 0;
}
