"""The Python product H.apply(x) against scipy's CSR product on the same matrix: the periodic
Heisenberg ring at Sz = 0 (L = 20 by default, 184756 states), built by the library and
independently with numpy (ring_csr), with scipy's own 32-bit indices and with 64-bit ones,
the library's 24 bytes per entry. Both products are timed in one process, interleaved, and
the shortest of repeated runs counts; the results are checked to agree.

    .venv/bin/python benchmarks/bench_python_apply.py [--compare DIR] [--rounds N] [L ...]

With --compare DIR the same is measured also on the module found in DIR (another build),
in fresh interpreters that take turns with this build's for N rounds (3 by default; the
shortest of each figure counts), and the two products are compared bit for bit.
"""
import argparse
import pathlib

from ring_models import fresh_run

CHILD = """
import hashlib, json, time
import numpy as np
import _tarnvex_cpp as tv
from ring_models import heisenberg_ring, ring_csr
h = heisenberg_ring({length})
scipy32 = ring_csr({length})
scipy64 = scipy32.copy()
scipy64.indices, scipy64.indptr = scipy32.indices.astype(np.int64), scipy32.indptr.astype(np.int64)
rng = np.random.default_rng(1)
x = rng.normal(size=h.dimension()) + 1j * rng.normal(size=h.dimension())
y = h.apply(x)
assert np.allclose(y, scipy32 @ x, rtol=0, atol=1e-12)
runs = dict(apply=lambda: h.apply(x), scipy32=lambda: scipy32 @ x, scipy64=lambda: scipy64 @ x)
best = dict.fromkeys(runs, float("inf"))
for _ in range({repeats}):
    for name, run in runs.items():
        start = time.perf_counter()
        run()
        best[name] = min(best[name], time.perf_counter() - start)
print(json.dumps(dict(best, dimension=h.dimension(), digest=hashlib.sha256(y.tobytes()).hexdigest(),
                      module=tv.__file__)))
"""


def row(label, r):
    return (f"{label:>14s} {r['apply'] * 1e3:9.2f} {r['scipy32'] * 1e3:10.2f} {r['scipy64'] * 1e3:10.2f} "
            f"{r['apply'] / r['scipy32']:9.3f} {r['apply'] / r['scipy64']:9.3f}")


def shortest(runs):
    return {key: min(r[key] for r in runs) if key in TIMED else runs[0][key] for key in runs[0]}


TIMED = ("apply", "scipy32", "scipy64")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compare", type=pathlib.Path, help="a folder holding another build of the module")
    parser.add_argument("--repeats", type=int, default=50)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("lengths", type=int, nargs="*", default=[20])
    args = parser.parse_args()
    for length in args.lengths:
        child = CHILD.format(length=length, repeats=args.repeats)
        this_runs, other_runs = [], []
        for _ in range(args.rounds if args.compare else 1):
            this_runs.append(fresh_run(child))
            if args.compare:
                other_runs.append(fresh_run(child, args.compare))
        this = shortest(this_runs)
        print(f"L = {length}, dimension {this['dimension']}, shortest of {args.repeats} runs")
        print(f"{'':>14s} {'apply ms':>9s} {'scipy32 ms':>10s} {'scipy64 ms':>10s} {'/ scipy32':>9s} {'/ scipy64':>9s}")
        print(row("this build", this))
        if args.compare:
            other = shortest(other_runs)
            assert other["module"] != this["module"], "--compare found this build's module"
            print(row("compared", other))
            print(f"same bits: {'yes' if other['digest'] == this['digest'] else 'NO'}")


if __name__ == "__main__":
    main()
