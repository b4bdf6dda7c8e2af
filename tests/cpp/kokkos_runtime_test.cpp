// The runtime's lifetime can only be watched from a fresh process, so these tests run the probe
// program under the profiling tool and read back what Kokkos reported to it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct ProbeRun {
    bool exited_cleanly = false;
    std::vector<std::string> events;

    long count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }
};

ProbeRun run_probe(const std::string& environment, const std::string& actions) {
    const std::string log_path = ::testing::TempDir() + "tarnvex_tool_" + std::to_string(getpid()) + ".log";
    std::remove(log_path.c_str());
    const std::string command = "env KOKKOS_PROFILE_LIBRARY='" TARNVEX_KOKKOS_TOOL "' TARNVEX_TOOL_LOG='" + log_path +
                                "' " + environment + " '" TARNVEX_RUNTIME_PROBE "' " + actions;
    const int status = std::system(command.c_str());
    ProbeRun run;
    run.exited_cleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream log(log_path);
    for (std::string line; std::getline(log, line);) run.events.push_back(line);
    std::remove(log_path.c_str());
    return run;
}

// Kokkos refuses to start with an id that contradicts KOKKOS_DEVICE_ID, which shows whether
// an id reached it.
TEST(KokkosRuntime, HandsTheDeviceIdToKokkos) {
    EXPECT_TRUE(run_probe("KOKKOS_DEVICE_ID=3", "start:3").exited_cleanly);
    EXPECT_FALSE(run_probe("KOKKOS_DEVICE_ID=0", "start:3").exited_cleanly);
}

TEST(KokkosRuntime, StartsOnceIgnoringLaterIdsAndIsFinalisedAtExit) {
    const ProbeRun run = run_probe("KOKKOS_DEVICE_ID=0", "start:0 start:3");
    EXPECT_TRUE(run.exited_cleanly);
    EXPECT_EQ(run.count("init"), 1);
    EXPECT_EQ(run.count("finalize"), 1);
}

TEST(KokkosRuntime, KernelsRunUnderTheirLabels) {
    const ProbeRun run = run_probe("", "start:0 kernels");
    ASSERT_TRUE(run.exited_cleanly);
    for (const char* event : {"parallel_reduce tarnvex::dot", "parallel_for tarnvex::axpy",
                              "parallel_for tarnvex::scal", "allocate tarnvex::probe_x"})
        EXPECT_EQ(run.count(event), 1) << event;
}

}  // namespace
