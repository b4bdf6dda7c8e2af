#pragma once

#include "hamiltonian/device.hpp"

namespace tarnvex {

// Starts Kokkos with the device's id unless it already runs; later ids are ignored.
// Kokkos is asked every time, so whichever caller comes first decides the id.
void ensure_kokkos_initialized(const Device& device);

// Registered with std::atexit by the call that starts Kokkos.
void finalize_kokkos_at_exit();

}  // namespace tarnvex
