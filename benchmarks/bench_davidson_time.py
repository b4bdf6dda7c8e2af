"""Davidson and real-time evolution on the Heisenberg ring, measured in Hamiltonian products.

For the ring of L = 20 sites in its Sz = 0 sector (184756 states), in double precision:
- the time of one product, from build/dev/benchmarks/bench_hamiltonian_apply;
- davidson_lowest (n_eig = 4, with the default search space of 20 vectors and with 40)
  and time_evolve (n_steps = 30): wall time, the number of products they make (counted
  by the test build's Kokkos profiling tool in a separate run, so the counting costs the
  timed run nothing) and the time per product relative to a bare one;
- scipy.sparse.linalg.eigsh (k = 4, which = 'SA') on the same matrix, built with numpy
  alone (ring_csr of benchmarks/ring_models.py), at the accuracy Davidson reached:
  every residual |H v - lambda v| is measured on the numpy matrix for both.
BLAS runs on one thread, as the library does.

    .venv/bin/python benchmarks/bench_davidson_time.py [L]
"""
import os

for _name in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[_name] = "1"

import json  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import tempfile  # noqa: E402

import numpy as np  # noqa: E402

import _tarnvex_cpp as tv  # noqa: E402
from ring_models import eigsh_at_accuracy, residuals, ring_csr, timed  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APPLY = os.path.join(ROOT, "build", "dev", "benchmarks", "bench_hamiltonian_apply")
TOOL = os.path.join(ROOT, "build", "dev", "tests", "kokkos_tool", "libtarnvex_kokkos_tool.so")
N_EIG, N_STEPS, TIMES = 4, 30, [0.1 * k for k in range(21)]

SOLVERS = {
    "davidson": "tv.davidson_lowest_Serial_FP64(h, n_eig={n_eig})",
    "davidson_40": "tv.davidson_lowest_Serial_FP64(h, n_eig={n_eig}, max_subspace=40)",
    "time_evolve": "tv.time_evolve_Serial_FP64(h, psi0, {times}, [], {n_steps})",
}

SETUP = """
import sys
sys.path.insert(0, {folder!r})
import numpy as np, _tarnvex_cpp as tv
from ring_models import heisenberg_ring
h = heisenberg_ring({L})
psi0 = np.zeros(h.dimension(), dtype=np.complex128); psi0[0] = 1.0; psi0[-1] = 1.0
"""


def library_ring(length):
    scope = {}
    exec(SETUP.format(folder=os.path.dirname(os.path.abspath(__file__)), L=length), scope)
    return scope["h"], scope["psi0"]


def product_seconds(length):
    return json.loads(subprocess.check_output([APPLY, str(length)], text=True))["apply_s"]


def products_made(length, solver):
    """Hamiltonian products of one call, as the profiling tool sees them (assembly makes none)."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "events.log")
        env = {k: v for k, v in os.environ.items() if not k.startswith("KOKKOS_")}
        env.update(KOKKOS_PROFILE_LIBRARY=TOOL, TARNVEX_TOOL_LOG=log)
        call = SOLVERS[solver].format(n_eig=N_EIG, n_steps=N_STEPS, times=TIMES)
        subprocess.run([sys.executable, "-c", SETUP.format(folder=os.path.dirname(os.path.abspath(__file__)), L=length) + call], check=True, env=env)
        with open(log) as events:
            return sum(1 for line in events if line.strip() == "parallel_for tarnvex::H_apply")


def eigsh_like_davidson(matrix, target):
    """The loosest eigsh tolerance (by decades) whose largest residual is within target."""
    return eigsh_at_accuracy(matrix, N_EIG, target, [10.0**-k for k in range(6, 16)])


def row(label, seconds, products, apply_s, extra=""):
    per_product = seconds / products if products else float("nan")
    print(f"{label:38s} {seconds:9.3f} s {products:7d} {per_product * 1e3:9.2f} ms {per_product / apply_s:8.2f}x"
          f"  {extra}")


def main():
    length = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    apply_s = product_seconds(length)
    h, psi0 = library_ring(length)
    davidson_s, result = timed(lambda: tv.davidson_lowest_Serial_FP64(h, n_eig=N_EIG))
    wide_s, wide = timed(lambda: tv.davidson_lowest_Serial_FP64(h, n_eig=N_EIG, max_subspace=40))
    evolve_s, _ = timed(lambda: tv.time_evolve_Serial_FP64(h, psi0, TIMES, [], N_STEPS))
    complex_matrix = ring_csr(length)
    matrix = complex_matrix.real.tocsr()
    scipy_apply_s, _ = timed(lambda: complex_matrix @ psi0, repeats=5)
    davidson_residual = max(residuals(matrix, result.eigenvalues, np.array(result.eigenvectors)))
    eigsh_complex = eigsh_like_davidson(complex_matrix, davidson_residual)
    eigsh_real = eigsh_like_davidson(matrix, davidson_residual)
    wide_residual = max(residuals(matrix, wide.eigenvalues, np.array(wide.eigenvectors)))
    eigsh_wide = eigsh_like_davidson(complex_matrix, wide_residual)

    print(f"Heisenberg ring L = {length}, Sz = 0, dimension {h.dimension()}, fp64, one thread")
    print(f"one product: library {apply_s * 1e3:.2f} ms, scipy complex128 CSR {scipy_apply_s * 1e3:.2f} ms")
    print(f"{'':38s} {'time':>11s} {'products':>7s} {'per product':>12s} {'/ bare':>8s}")
    row(f"davidson_lowest n_eig={N_EIG} tol=1e-8", davidson_s, products_made(length, "davidson"), apply_s,
        f"max residual {davidson_residual:.1e}")
    row(f"  the same with max_subspace=40", wide_s, products_made(length, "davidson_40"), apply_s,
        f"max residual {wide_residual:.1e}")
    row(f"eigsh complex128 k={N_EIG} tol={eigsh_complex['tol']:.0e}", eigsh_complex["seconds"],
        eigsh_complex["products"], scipy_apply_s, f"max residual {eigsh_complex['max_residual']:.1e}")
    row(f"eigsh float64 k={N_EIG} tol={eigsh_real['tol']:.0e}", eigsh_real["seconds"], eigsh_real["products"],
        scipy_apply_s, f"max residual {eigsh_real['max_residual']:.1e}")
    row(f"eigsh complex128 k={N_EIG} tol={eigsh_wide['tol']:.0e}", eigsh_wide["seconds"], eigsh_wide["products"],
        scipy_apply_s, f"max residual {eigsh_wide['max_residual']:.1e}")
    row(f"time_evolve n_steps={N_STEPS}, {len(TIMES)} times", evolve_s, products_made(length, "time_evolve"),
        apply_s)
    print("eigenvalues davidson ", " ".join(f"{e:.10f}" for e in result.eigenvalues))
    print("eigenvalues eigsh    ", " ".join(f"{e:.10f}" for e in eigsh_complex["eigenvalues"]))


if __name__ == "__main__":
    main()
