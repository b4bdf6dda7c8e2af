"""A Kokkos view that cannot be allocated is a MemoryError, in the Hamiltonian and in every solver."""
import json
import os
import subprocess
import sys

import pytest

import _tarnvex_cpp as tv
from model_builders import cls

KOKKOS_FAILURE = "MemoryError: Kokkos failed to allocate memory for label "


def outcome(call):
    try:
        call()
    except Exception as error:  # noqa: BLE001 - the type is what is checked
        return f"{type(error).__name__}: {error}"
    return "no error"


def test_hamiltonian_beyond_memory_fails_at_once(suffix):
    ops = cls("OpSum", suffix)()
    ops += (1.0, "Sz", 0)
    # 2^50 states: the row offsets alone would take 8 PiB.
    build = lambda: cls("MatrixFreeHamiltonianSerial", suffix)(  # noqa: E731
        tv.SpinHalfBasis(50), cls("SpinHalfSite", suffix)(), ops)
    assert outcome(build).startswith(KOKKOS_FAILURE + '"tarnvex::row_offsets"')


@pytest.mark.parametrize("n_sites,terms", [(63, 3 * 63), (63, 0), (59, 1), (62, 2)])
def test_hamiltonian_beyond_the_address_space_says_its_size(suffix, n_sites, terms):
    # Room for one entry per term in every row, as column index and value, the row offsets and
    # the diagonal: more bytes than one allocation can hold, so refused before any view is made.
    ops = cls("OpSum", suffix)()
    for k in range(terms):
        ops += (1.0, "Sz", k % n_sites, "Sz", (k + 1) % n_sites)
    states = 2**n_sites
    value = 16 if suffix == "_FP64" else 8
    needed = (states + 1) * 8 + states * terms * (8 + value) + states * value
    words = f"{terms} term" + ("" if terms == 1 else "s")
    expected = (f"ValueError: MatrixFreeHamiltonian: the matrix of the {states} states of this basis and {words} "
                f"needs up to {needed} bytes, more than can be allocated")
    build = lambda: cls("MatrixFreeHamiltonianSerial", suffix)(  # noqa: E731
        tv.SpinHalfBasis(n_sites), cls("SpinHalfSite", suffix)(), ops)
    assert outcome(build) == expected


# Runs every solver on 2^20 states with the address space capped at half a vector, one and a
# half and two and a half vectors above what the process holds, so that the first, second or
# third vector-sized allocation fails at once without memory being used. Prints the outcomes.
CAPPED_SOLVERS = r"""
import json, resource, sys
import numpy as np
import _tarnvex_cpp as tv

suffix = sys.argv[1]
of = lambda name: getattr(tv, name + suffix)
ops = of("OpSum")()
ops += (1.0, "Sz", 0, "Sz", 1)
h = of("MatrixFreeHamiltonianSerial")(tv.SpinHalfBasis(20), of("SpinHalfSite")(), ops)
psi = np.ones(h.dimension(), dtype=np.complex64 if suffix == "_FP32" else np.complex128)
solver = lambda name: getattr(tv, name + "Serial" + suffix)
calls = {
    "apply": lambda: h.apply(psi),
    "lanczos_ground_state": lambda: solver("lanczos_ground_state_")(h, 5),
    "lanczos_two_pass": lambda: solver("lanczos_two_pass_")(h, 5),
    "davidson_lowest": lambda: solver("davidson_lowest_")(h, 1, 4),
    "continued_fraction_coeffs": lambda: solver("continued_fraction_coeffs_")(h, psi, 5),
    "correction_vector_spectral": lambda: solver("correction_vector_spectral_")(h, psi, 0.0, 1.0),
    "time_evolve": lambda: solver("time_evolve_")(h, psi, [0.0, 1.0]),
    "ftlm_sweep_streamed": lambda: solver("ftlm_sweep_streamed_")(h, [1.0], [h], 2, 3),
    "ftlm_sample": lambda: solver("ftlm_sample_")(h, [h], 2, 3),
    "ftlm_dynamics": lambda: solver("ftlm_dynamics_")(h, 1.0, h, h, [0.0], 2, 3),
}

def address_space():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[0]) * resource.getpagesize()

soft, hard = resource.getrlimit(resource.RLIMIT_AS)
outcomes = {}
for name, call in calls.items():
    for vectors in (0.5,) if name == "apply" else (0.5, 1.5, 2.5):  # the product allocates only its result
        resource.setrlimit(resource.RLIMIT_AS, (address_space() + int(vectors * psi.nbytes), hard))
        try:
            call()
            result = "no error"
        except Exception as error:
            result = f"{type(error).__name__}: {error}"
        finally:
            resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
        outcomes.setdefault(name, []).append(result)
print(json.dumps(outcomes))
"""


def test_solver_vectors_beyond_the_address_space(suffix):
    # glibc maps every vector-sized block on its own and unmaps it when freed, so that memory a
    # call has freed does not stay in the heap to hold the next call's vectors within its caps.
    env = dict(os.environ, MALLOC_MMAP_THRESHOLD_=str(1 << 20))
    run = subprocess.run([sys.executable, "-c", CAPPED_SOLVERS, suffix], capture_output=True, text=True,
                         check=True, env=env)
    for name, outcomes in json.loads(run.stdout).items():
        assert all(o.startswith("MemoryError: ") for o in outcomes), (name, outcomes)
        if name != "apply":  # its result is a plain buffer, not a Kokkos view
            assert any(o.startswith(KOKKOS_FAILURE) for o in outcomes), (name, outcomes)
