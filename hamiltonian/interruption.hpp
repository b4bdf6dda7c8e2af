#pragma once

#include <cstdint>

namespace tarnvex {

// A long call asks whether it should stop at its natural beats: once per Hamiltonian
// product, and every so much work in the loops that make none. The check itself belongs to
// whoever embeds the library (the Python module looks for pending signals); it stops the
// call by throwing. None is installed by default, and then a beat costs one test of a null
// pointer. The check runs between kernels, never inside one.
using InterruptionCheck = void (*)();

// Replaces the process-wide check; nullptr removes it.
void install_interruption_check(InterruptionCheck check);

void check_for_interruption();

// For loops whose single steps are too short to be worth a check each: the caller counts
// the work of each step in rough multiply-adds, and the check runs once per about a million
// of them, a millisecond or so, which keeps its cost out of sight and a request answered at once.
class InterruptionPacer {
public:
    void advance(std::uint64_t work) {
        done_ += work;
        if (done_ < work_between_checks) return;
        done_ = 0;
        check_for_interruption();
    }

private:
    static constexpr std::uint64_t work_between_checks = std::uint64_t{1} << 20;
    std::uint64_t done_ = 0;
};

}  // namespace tarnvex
