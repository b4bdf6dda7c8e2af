"""Kernel and view labels, as a Kokkos profiling tool sees them in a fresh process."""
import os
import subprocess
import sys

from profiling_tool import TOOL, needs_tool

SCRIPT = """
import numpy as np, _tarnvex_cpp as tv
ops = tv.OpSum{s}()
ops += (1.0, 'Sz', 0, 'Sz', 1)
ops += (0.5, 'Sp', 0, 'Sm', 1)
h = tv.MatrixFreeHamiltonianSerial{s}(tv.SpinHalfBasis(2), tv.SpinHalfSite{s}(), ops)
h.apply(np.ones(4, dtype=complex))
h.apply(np.ones(4, dtype=complex))
h.diagonal()
"""


@needs_tool
def test_hamiltonian_labels(tmp_path, suffix):
    log = tmp_path / "events.log"
    env = {k: v for k, v in os.environ.items() if not k.startswith("KOKKOS_")}
    env.update(KOKKOS_PROFILE_LIBRARY=TOOL, TARNVEX_TOOL_LOG=str(log))
    subprocess.run([sys.executable, "-c", SCRIPT.format(s=suffix)], check=True, env=env)
    events = log.read_text().splitlines()
    allocations = [e.split(" ", 1)[1] for e in events if e.startswith("allocate ")]
    # The products work on the caller's arrays in place: only the construction allocates.
    assert allocations == ["tarnvex::row_offsets", "tarnvex::col_indices", "tarnvex::values", "tarnvex::diagonal"]
    assert events.count("parallel_for tarnvex::H_apply") == 2
    assert events.count("init") == 1 and events[-1] == "finalize"
