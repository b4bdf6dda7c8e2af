/*
 * Holds the check in one file-local pointer, which installing overwrites and each beat calls when
 * set.
 */
#include "hamiltonian/interruption.hpp"

namespace tarnvex {

namespace {

InterruptionCheck installed_check = nullptr;

}  // namespace

void install_interruption_check(InterruptionCheck check) { installed_check = check; }

void check_for_interruption() {
    if (installed_check) installed_check();
}

}  // namespace tarnvex
