#pragma once

#include <cstdint>
#include <string>

namespace tarnvex {

// The execution device handed to Kokkos when it starts. This build has only the serial back end.
struct Device {
    std::int32_t id = 0;

    Device() = default;
    explicit Device(std::int32_t device_id) : id(device_id) {}
    // "cpu", "" or a string without ':' give 0; otherwise the integer after the first ':'.
    explicit Device(const std::string& device_string);

    static bool is_gpu_build() { return false; }
    static std::string backend_name() { return "serial"; }
    static std::int32_t gpu_count() { return 0; }
};

}  // namespace tarnvex
