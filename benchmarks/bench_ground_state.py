"""Ground state of the periodic Heisenberg ring at Sz = 0: one-pass and two-pass Lanczos of the
library (on the ring of examples/ground_state.py) against scipy.sparse.linalg.eigsh on the same
matrix, built here with numpy.

    .venv/bin/python benchmarks/bench_ground_state.py [L ...]     (L = 20 22 24 by default)

Every solve runs in a fresh interpreter of its own, one after the other, so that its peak
resident memory belongs to it alone: the peak is reset (/proc/self/clear_refs) once the matrix
is built and is reported above the resident size just before the solve, in units of one
complex128 vector of the dimension. glibc is told to map every large block on its own, so that
freed blocks leave the resident size. BLAS runs on one thread, like the library.

Products with H are counted by the library's Kokkos profiling tool (launches of the product
kernel) and by a counting LinearOperator around the scipy matrix. eigsh runs at the largest
tolerance of a ladder whose energy is at least as accurate as the one-pass energy; the
reference energy is eigsh at tolerance 0 (machine precision).
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

from ring_models import heisenberg_ring, resident_bytes, ring_csr

ROOT = pathlib.Path(__file__).resolve().parent.parent
TOOL = ROOT / "build/dev/tests/kokkos_tool/libtarnvex_kokkos_tool.so"
EIGSH_TOLERANCES = [1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-12]


def reset_peak():
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")


def measured(solve):
    reset_peak()
    before = resident_bytes("VmRSS:")
    start = time.perf_counter()
    energy = solve()
    seconds = time.perf_counter() - start
    return energy, seconds, resident_bytes("VmHWM:") - before


def library_child(length, function):
    import numpy  # noqa: F401  (the returned array needs numpy; its import is not the solver's memory)

    import _tarnvex_cpp as tv

    before = resident_bytes("VmRSS:")
    h = heisenberg_ring(length)
    matrix = resident_bytes("VmRSS:") - before
    products_before = count_products()
    energy, seconds, peak = measured(lambda: getattr(tv, function)(h)[0])
    return dict(dimension=h.dimension(), matrix=matrix, energy=energy, seconds=seconds, peak=peak,
                products=count_products() - products_before)


def count_products():
    log = os.environ.get("TARNVEX_TOOL_LOG")
    if not log:
        return None
    with open(log) as f:
        return sum(1 for line in f if line.strip() == "parallel_for tarnvex::H_apply")


def eigsh_child(length, tol):
    from scipy.sparse.linalg import LinearOperator, eigsh

    before = resident_bytes("VmRSS:")
    m = ring_csr(length)
    matrix = resident_bytes("VmRSS:") - before
    products = [0]

    def matvec(x):
        products[0] += 1
        return m @ x

    operator = LinearOperator(m.shape, matvec=matvec, dtype=m.dtype)
    energy, seconds, peak = measured(lambda: float(eigsh(operator, k=1, which="SA", tol=tol)[0][0]))
    return dict(dimension=m.shape[0], matrix=matrix, energy=energy, seconds=seconds, peak=peak,
                products=products[0])


def run_child(*args):
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1", MKL_NUM_THREADS="1",
               MALLOC_MMAP_THRESHOLD_="131072")
    with tempfile.NamedTemporaryFile(suffix=".log") as log:
        if TOOL.exists():
            env.update(KOKKOS_PROFILE_LIBRARY=str(TOOL), TARNVEX_TOOL_LOG=log.name)
        out = subprocess.run([sys.executable, __file__, "--child", json.dumps(args)], env=env, check=True,
                             capture_output=True, text=True).stdout
    return json.loads(out.splitlines()[-1])


def report(length, label, r, reference):
    vector = 16 * r["dimension"]
    products = "n/a" if r["products"] is None else str(r["products"])
    print(f"{length:3d} {r['dimension']:>10,d} {label:28s} {r['seconds']:9.2f} {products:>9s} "
          f"{r['matrix'] / 2**20:9.0f} {r['peak'] / 2**20:9.0f} {r['peak'] / vector:8.1f} "
          f"{abs(r['energy'] - reference):10.1e}  {r['energy']:.12f}", flush=True)


def benchmark(length):
    reference = run_child("eigsh", length, 0.0)
    one_pass = run_child("library", length, "lanczos_ground_state_Serial_FP64")
    two_pass = run_child("library", length, "lanczos_two_pass_Serial_FP64")
    target = abs(one_pass["energy"] - reference["energy"])
    for tol in EIGSH_TOLERANCES:
        matched = run_child("eigsh", length, tol)
        if abs(matched["energy"] - reference["energy"]) <= target:
            break
    else:
        tol, matched = 0.0, reference
    report(length, "lanczos_ground_state", one_pass, reference["energy"])
    report(length, "lanczos_two_pass", two_pass, reference["energy"])
    report(length, f"eigsh tol={tol:g}", matched, reference["energy"])
    report(length, "eigsh tol=0 (reference)", reference, reference["energy"])


def main():
    lengths = [int(a) for a in sys.argv[1:]] or [20, 22, 24]
    print(f"{'L':>3s} {'dimension':>10s} {'solver':28s} {'seconds':>9s} {'products':>9s} {'matrix MB':>9s} "
          f"{'peak MB':>9s} {'vectors':>8s} {'|E-Eref|':>10s}  energy")
    for length in lengths:
        benchmark(length)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--child":
        kind, *args = json.loads(sys.argv[2])
        print(json.dumps(library_child(*args) if kind == "library" else eigsh_child(*args)))
    else:
        main()
