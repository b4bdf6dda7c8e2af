"""Davidson for many states: davidson_lowest_Serial_FP64 with n_eig = 80 and 100 on the
Heisenberg ring of L = 12 sites at Sz = 0 (924 states), where the projected matrices reach
a few hundred rows and their dense eigen-solver weighs.

    .venv/bin/python benchmarks/bench_davidson_many_states.py [--compare DIR] [n_eig ...]

With --compare DIR, the same calls run also on the module found in DIR (another build, for
example main installed with `pip install --no-deps --target DIR .`), one after the other in
one run, and the eigenvalues of the two are compared bit for bit.
"""
import argparse
import json
import os
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent

CHILD = """
import json, sys, time
sys.path.insert(0, {here!r})
import _tarnvex_cpp as tv
from ring_models import heisenberg_ring
h = heisenberg_ring(12)
start = time.perf_counter()
result = tv.davidson_lowest_Serial_FP64(h, n_eig={n_eig})
seconds = time.perf_counter() - start
print(json.dumps(dict(seconds=seconds, eigenvalues=[e.hex() for e in result.eigenvalues], module=tv.__file__)))
"""


def run(n_eig, module_dir):
    env = dict(os.environ)
    if module_dir:
        env["PYTHONPATH"] = os.pathsep.join(filter(None, [str(module_dir), env.get("PYTHONPATH")]))
    out = subprocess.run([sys.executable, "-c", CHILD.format(here=str(HERE), n_eig=n_eig)], check=True, env=env,
                         capture_output=True, text=True).stdout
    return json.loads(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compare", type=pathlib.Path, help="a folder holding another build of the module")
    parser.add_argument("n_eig", type=int, nargs="*", default=[80, 100])
    args = parser.parse_args()
    print(f"{'n_eig':>5s} {'this build s':>13s}" + (f" {'compared s':>11s} {'ratio':>7s} {'same bits':>9s}"
                                                  if args.compare else ""))
    for n_eig in args.n_eig:
        this = run(n_eig, None)
        line = f"{n_eig:5d} {this['seconds']:13.2f}"
        if args.compare:
            other = run(n_eig, args.compare)
            assert other["module"] != this["module"], "--compare found the same module"
            same = "yes" if other["eigenvalues"] == this["eigenvalues"] else "NO"
            line += f" {other['seconds']:11.2f} {other['seconds'] / this['seconds']:6.1f}x {same:>9s}"
        print(line, flush=True)


if __name__ == "__main__":
    main()
