#include "hamiltonian/kokkos_runtime.hpp"

#include <cstdlib>

#include <Kokkos_Core.hpp>

namespace tarnvex {

void ensure_kokkos_initialized(const Device& device) {
    if (Kokkos::is_initialized()) return;
    // Only the device id is chosen here; everything else comes from Kokkos' own environment.
    Kokkos::InitArguments arguments;
    arguments.device_id = device.id;
    Kokkos::initialize(arguments);
    std::atexit(finalize_kokkos_at_exit);
}

void finalize_kokkos_at_exit() {
    if (Kokkos::is_initialized()) Kokkos::finalize();
}

}  // namespace tarnvex
