"""View and kernel labels of the dynamics solvers, as a Kokkos profiling tool sees them."""
import pytest

from profiling_tool import needs_tool, tool_events

SETUP = """
import numpy as np, _tarnvex_cpp as tv
ops = tv.OpSum{s}()
for i in range(4):
    ops += (1.0, 'Sz', i, 'Sz', (i + 1) % 4)
    ops += (0.5, 'Sp', i, 'Sm', (i + 1) % 4)
    ops += (0.5, 'Sm', i, 'Sp', (i + 1) % 4)
    ops += (0.3 * (i + 1), 'Sx', i)
h = tv.MatrixFreeHamiltonianSerial{s}(tv.SpinHalfBasis(4), tv.SpinHalfSite{s}(), ops)
psi = np.linspace(1, 2, 16).astype(np.complex128)
"""
HAMILTONIAN = ["tarnvex::row_offsets", "tarnvex::col_indices", "tarnvex::values", "tarnvex::diagonal"]
CASES = {
    # Davidson's blocks are multiplied by BLAS, which the tool does not see.
    "davidson": ("tv.davidson_lowest_Serial{s}(h, 1, 2, 1e-4)",
                 ["v", "hv", "r", "t", "tarnvex::gram_block", "ritz_y", "ritz_theta_y", "ritz_v", "ritz_hv"],
                 "davidson_precond"),
    "time_evolve": ("tv.time_evolve_Serial{s}(h, psi, [0.5], [h], 3)",
                    ["v_prev", "v_curr", "w", "basis_v", "projection_products", "tarnvex::gram_block"], None),
    "correction_vector": ("tv.correction_vector_spectral_Serial{s}(h, psi, -1.0, 0.5)",
                          ["tarnvex::cv::" + name for name in ("Op_psi0", "b", "z", "Ap", "x", "r", "p")], None),
}


def first_seen(labels):
    return list(dict.fromkeys(labels))


@needs_tool
@pytest.mark.parametrize("case", list(CASES))
def test_solver_labels(tmp_path, suffix, case):
    call, views, own_kernel = CASES[case]
    events = tool_events((SETUP + call).format(s=suffix), tmp_path)
    # Kokkos' own scratch space for reductions is not ours.
    allocations = [e.split(" ", 1)[1] for e in events if e.startswith("allocate ") and "Kokkos::" not in e]
    assert allocations[:4] == HAMILTONIAN
    assert first_seen(allocations[4:]) == views
    kernels = {e.split(" ", 1)[1] for e in events if e.startswith("parallel_")}
    assert {"tarnvex::H_apply", "tarnvex::dot", "tarnvex::scal"} <= kernels
    assert case == "davidson" or "tarnvex::axpy" in kernels
    assert own_kernel is None or own_kernel in kernels
