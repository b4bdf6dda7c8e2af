"""Davidson for many states: davidson_lowest_Serial_FP64 with n_eig = 80 and 100 on the
Heisenberg ring of L = 12 sites at Sz = 0 (924 states), where the projected matrices reach
a few hundred rows and their dense eigen-solver weighs.

    .venv/bin/python benchmarks/bench_davidson_many_states.py [--compare DIR] [n_eig ...]

With --compare DIR the same calls run also on the module found in DIR (another build), one
after the other in the same run, and the eigenvalues of the two are compared bit for bit.
"""
import argparse
import pathlib

from ring_models import fresh_run

CHILD = """
import json, time
import _tarnvex_cpp as tv
from ring_models import heisenberg_ring
h = heisenberg_ring(12)
start = time.perf_counter()
result = tv.davidson_lowest_Serial_FP64(h, n_eig={n_eig})
seconds = time.perf_counter() - start
print(json.dumps(dict(seconds=seconds, eigenvalues=[e.hex() for e in result.eigenvalues], module=tv.__file__)))
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compare", type=pathlib.Path, help="a folder holding another build of the module")
    parser.add_argument("n_eig", type=int, nargs="*", default=[80, 100])
    args = parser.parse_args()
    print(f"{'n_eig':>5s} {'this build s':>13s}" + (f" {'compared s':>11s} {'ratio':>7s} {'same bits':>9s}"
                                                  if args.compare else ""))
    for n_eig in args.n_eig:
        this = fresh_run(CHILD.format(n_eig=n_eig))
        line = f"{n_eig:5d} {this['seconds']:13.2f}"
        if args.compare:
            other = fresh_run(CHILD.format(n_eig=n_eig), args.compare)
            assert other["module"] != this["module"], "--compare found this build's module"
            same = "yes" if other["eigenvalues"] == this["eigenvalues"] else "NO"
            line += f" {other['seconds']:11.2f} {other['seconds'] / this['seconds']:6.1f}x {same:>9s}"
        print(line, flush=True)


if __name__ == "__main__":
    main()
