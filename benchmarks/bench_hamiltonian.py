"""Assembly and product of the periodic Heisenberg ring (Sz = 0) against scipy.sparse.

For each length the C++ benchmark (build/dev/benchmarks/bench_hamiltonian_apply) reports
assembly time, peak resident memory, stored entries, the time of one product on views and
the single-thread copy bandwidth (bytes read plus
bytes written by memcpy, per second) and streaming-read bandwidth on arrays of the same size; this script then builds the same matrix independently with
numpy (complex128 values, int64 indices: the same 24 bytes per entry) and times scipy's CSR
matvec on it.

    .venv/bin/python benchmarks/bench_hamiltonian.py [L ...]
"""
import json
import pathlib
import subprocess
import sys
import time

import numpy as np

from ring_models import ring_csr

BINARY = pathlib.Path(__file__).resolve().parents[1] / "build/dev/benchmarks/bench_hamiltonian_apply"


def heisenberg_csr(length):
    """scipy's CSR matrix of the ring with 64-bit indices, the same 24 bytes per entry as the library's."""
    m = ring_csr(length)
    m.indices = m.indices.astype(np.int64)
    m.indptr = m.indptr.astype(np.int64)
    return m


def best_of(repeats, run):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def main(lengths):
    print(f"{'L':>3s} {'D':>10s} {'entries':>11s} {'assembly s':>10s} {'peak MB':>8s} {'apply ms':>9s} "
          f"{'GB/s':>6s} {'copy GB/s':>9s} {'% copy':>6s} {'read GB/s':>9s} {'% read':>6s} {'scipy ms':>9s} "
          f"{'asm/apply':>9s}")
    for length in lengths:
        r = json.loads(subprocess.run([str(BINARY), str(length)], check=True, capture_output=True,
                                      text=True).stdout)
        m = heisenberg_csr(length)
        assert m.nnz == r["stored_entries"], (m.nnz, r["stored_entries"])
        x = np.full(m.shape[0], 1 + 0.5j)
        scipy_apply = best_of(5, lambda: m @ x)
        rate = r["apply_bytes"] / r["apply_s"] / 1e9
        print(f"{length:3d} {r['dimension']:10,d} {r['stored_entries']:11,d} {r['assembly_s']:10.3f} "
              f"{r['peak_after_assembly'] / 1e6:8.0f} {r['apply_s'] * 1e3:9.2f} {rate:6.1f} "
              f"{r['copy_bandwidth'] / 1e9:9.1f} {100 * rate / (r['copy_bandwidth'] / 1e9):6.0f} "
              f"{r['read_bandwidth'] / 1e9:9.1f} {100 * rate / (r['read_bandwidth'] / 1e9):6.0f} "
              f"{scipy_apply * 1e3:9.2f} {r['assembly_s'] / r['apply_s']:9.1f}")


if __name__ == "__main__":
    main([int(a) for a in sys.argv[1:]] or [16, 20, 24])
