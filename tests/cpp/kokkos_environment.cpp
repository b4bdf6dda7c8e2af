// Views can only be made once Kokkos runs; ctest starts a process per test, so every
// process starts it here before its tests.
#include <gtest/gtest.h>

#include "hamiltonian/kokkos_runtime.hpp"

namespace {

class KokkosEnvironment : public ::testing::Environment {
public:
    void SetUp() override { tarnvex::ensure_kokkos_initialized(tarnvex::Device()); }
};

[[maybe_unused]] ::testing::Environment* const kokkos_environment =
    ::testing::AddGlobalTestEnvironment(new KokkosEnvironment);

}  // namespace
