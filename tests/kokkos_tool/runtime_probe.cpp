// Runs the actions named on its command line in a fresh process, so that tests can watch the
// Kokkos runtime start and stop through the profiling tool:
//   start:<id>  ensure_kokkos_initialized with that device id
//   kernels     run dot, axpy and scal on a labelled vector
#include <cstdlib>
#include <iostream>
#include <string>

#include "hamiltonian/kokkos_runtime.hpp"
#include "hamiltonian/vector_kernels.hpp"

namespace {

void run_kernels() {
    namespace fp64 = tarnvex::fp64;
    const fp64::ComplexVector x("tarnvex::probe_x", 3);
    fp64::fill_zero(x);
    fp64::axpy(Kokkos::complex<double>(1, 0), x, x);
    fp64::scal(Kokkos::complex<double>(2, 0), x);
    fp64::dot(x, x);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string start = "start:";
    for (int i = 1; i < argc; ++i) {
        const std::string action = argv[i];
        if (action.rfind(start, 0) == 0)
            tarnvex::ensure_kokkos_initialized(tarnvex::Device(std::stoi(action.substr(start.size()))));
        else if (action == "kernels")
            run_kernels();
        else {
            std::cerr << "unknown action: " << action << '\n';
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
