// Profiling tool that Kokkos loads from KOKKOS_PROFILE_LIBRARY when it starts. It appends to the
// file named by TARNVEX_TOOL_LOG one line "<event> <label>" per kernel launch and view allocation,
// and a line "init" or "finalize" when Kokkos starts or stops, so tests can see what ran and how.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <impl/Kokkos_Profiling_C_Interface.h>

namespace {

std::FILE* log_file = nullptr;

void record(const char* event, const char* label = nullptr) {
    if (log_file == nullptr) return;
    if (label == nullptr)
        std::fprintf(log_file, "%s\n", event);
    else
        std::fprintf(log_file, "%s %s\n", event, label);
    // A process that aborts must still leave what it did in the log.
    std::fflush(log_file);
}

}  // namespace

extern "C" {

void kokkosp_init_library(int, std::uint64_t, std::uint32_t, Kokkos_Profiling_KokkosPDeviceInfo*) {
    if (const char* path = std::getenv("TARNVEX_TOOL_LOG")) log_file = std::fopen(path, "a");
    record("init");
}

void kokkosp_finalize_library() {
    record("finalize");
    if (log_file != nullptr) std::fclose(log_file);
    log_file = nullptr;
}

void kokkosp_begin_parallel_for(const char* label, std::uint32_t, std::uint64_t* kernel_id) {
    *kernel_id = 0;
    record("parallel_for", label);
}

void kokkosp_begin_parallel_reduce(const char* label, std::uint32_t, std::uint64_t* kernel_id) {
    *kernel_id = 0;
    record("parallel_reduce", label);
}

void kokkosp_allocate_data(Kokkos_Profiling_SpaceHandle, const char* label, const void*, std::uint64_t) {
    record("allocate", label);
}

}  // extern "C"
