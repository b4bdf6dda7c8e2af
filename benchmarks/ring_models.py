"""What the benchmarks share: the periodic Heisenberg ring in its Sz = 0 sector, built by the
library (the example's builder) and independently with numpy, this process's memory, the
shortest time of repeated runs, scipy's eigsh brought to a given accuracy, and runs in a
fresh interpreter on this build of the module or another one."""
import json
import os
import pathlib
import subprocess
import sys
import time

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "examples"))
from ground_state import heisenberg_ring  # noqa: E402,F401  (the library's ring, shared with the example)


HERE = pathlib.Path(__file__).resolve().parent


def fresh_run(code, module_dir=None):
    """The JSON that code prints as its last line, run in a fresh interpreter that imports the
    benchmarks' helpers and, if module_dir is given, the module found there (another build,
    for example main installed with `pip install --no-deps --target DIR .`)."""
    env = dict(os.environ)
    if module_dir:
        env["PYTHONPATH"] = os.pathsep.join(filter(None, [str(module_dir), env.get("PYTHONPATH")]))
    prelude = f"import sys\nsys.path.insert(0, {str(HERE)!r})\n"
    out = subprocess.run([sys.executable, "-c", prelude + code], check=True, env=env, capture_output=True,
                         text=True).stdout
    return json.loads(out.splitlines()[-1])


def resident_bytes(key):
    """A /proc/self/status figure in bytes: "VmRSS:" now, "VmHWM:" the peak."""
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1]) * 1024
    raise KeyError(key)


def ring_csr(length):
    """The Sz = 0 block of sum S_i . S_{i+1}: codes with L/2 set bits, ascending as in the library."""
    all_codes = np.arange(2**length, dtype=np.int64)
    ones = np.zeros_like(all_codes)
    for bit in range(length):
        ones += (all_codes >> bit) & 1
    codes = all_codes[ones == length // 2]
    del all_codes, ones
    d = codes.size
    diagonal = np.zeros(d)
    rows, cols, flips = [np.arange(d)], [np.arange(d)], []
    for i in range(length):
        j = (i + 1) % length
        differ = ((codes >> i) ^ (codes >> j)) & 1
        diagonal += np.where(differ == 1, -0.25, 0.25)
        flipping = np.nonzero(differ)[0]
        rows.append(flipping)
        cols.append(np.searchsorted(codes, codes[flipping] ^ ((1 << i) | (1 << j))))
        flips.append(np.full(flipping.size, 0.5))
    values = np.concatenate([diagonal] + flips).astype(np.complex128)
    return sp.csr_matrix((values, (np.concatenate(rows), np.concatenate(cols))), shape=(d, d))


def timed(run, repeats=3):
    """The shortest wall time of repeated runs (a loaded machine only ever adds time), and the last value."""
    best, value = float("inf"), None
    for _ in range(repeats):
        start = time.perf_counter()
        value = run()
        best = min(best, time.perf_counter() - start)
    return best, value


def residuals(matrix, values, vectors):
    return [float(np.linalg.norm(matrix @ v - e * v) / np.linalg.norm(v)) for e, v in zip(values, vectors)]


class CountingOperator(scipy.sparse.linalg.LinearOperator):
    def __init__(self, matrix):
        super().__init__(matrix.dtype, matrix.shape)
        self.matrix, self.products = matrix, 0

    def _matvec(self, x):
        self.products += 1
        return self.matrix @ x


def eigsh_at_accuracy(matrix, n_eig, target, tolerances, repeats=3):
    """eigsh (which = 'SA') at the first of the tolerances whose largest residual is within target.

    Its time is the shortest of that run and repeats - 1 more at the same tolerance; its products
    are those of that run."""
    for tol in tolerances:
        operator = CountingOperator(matrix)
        solve = lambda: scipy.sparse.linalg.eigsh(operator, k=n_eig, which="SA", tol=tol)  # noqa: E731
        seconds, (values, vectors) = timed(solve, repeats=1)
        worst = max(residuals(matrix, values, vectors.T))
        if worst <= target:
            products = operator.products
            if repeats > 1:
                seconds = min(seconds, timed(solve, repeats - 1)[0])
            return dict(tol=tol, seconds=seconds, products=products, eigenvalues=sorted(values),
                        max_residual=worst)
    raise RuntimeError("eigsh did not reach the target accuracy")
