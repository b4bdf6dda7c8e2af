"""Every main road of the library against another build of the module, side by side in one run:
the Hamiltonian's assembly and product, both Lanczos functions, Davidson, the continued fraction,
the correction vector, the time evolution and the streamed finite-temperature sweep, on the
periodic Heisenberg ring at Sz = 0 (double precision) with the defaults of the Python functions.

    .venv/bin/python benchmarks/bench_main_roads.py --compare DIR [--rounds N] [road ...]

DIR holds the other build (for example the module of an earlier commit, installed with
`pip install --no-deps --target DIR .`). Each road runs in fresh interpreters that take turns,
this build's and the other's, for N rounds (3 by default); the shortest time of each counts,
since a loaded machine only ever adds time. The results of the two builds are compared bit for
bit, so a change of mechanics that should keep them shows here when it does not. No time is
checked: read the ratios.
"""
import argparse
import pathlib

from ring_models import fresh_run

ROADS = {
    # name: (ring length, the call, timed in the child; `h` is the ring's Hamiltonian)
    "assembly": (20, "heisenberg_ring(20).diagonal()"),
    "apply": (20, "[h.apply(x) for _ in range(20)][-1]"),
    "lanczos_ground_state": (20, "tv.lanczos_ground_state_Serial_FP64(h)[1]"),
    "lanczos_two_pass": (20, "tv.lanczos_two_pass_Serial_FP64(h)[1]"),
    "davidson_lowest": (16, "tv.davidson_lowest_Serial_FP64(h, 4, 40).eigenvalues"),
    "continued_fraction_coeffs": (20, "tv.continued_fraction_coeffs_Serial_FP64(h, x)[0]"),
    "correction_vector_spectral": (16, "tv.correction_vector_spectral_Serial_FP64(h, x, -7.0, 1.0)[0]"),
    "time_evolve": (18, "tv.time_evolve_Serial_FP64(h, x, [0.5 * k for k in range(20)], [h], 40)"
                        ".survival_probabilities"),
    "ftlm_sweep_streamed": (16, "tv.ftlm_sweep_streamed_Serial_FP64(h, [0.1 * k for k in range(1, 31)], [h], 5)"
                                ".internal_energies"),
}

CHILD = """
import hashlib, json, time, warnings
import numpy as np
import _tarnvex_cpp as tv
from ring_models import heisenberg_ring
warnings.simplefilter("ignore", RuntimeWarning)  # the same calls on both builds: only the time counts
h = heisenberg_ring({length})
x = np.random.default_rng(1).normal(size=h.dimension()) + 0j
start = time.perf_counter()
value = {call}
seconds = time.perf_counter() - start
print(json.dumps(dict(seconds=seconds, digest=hashlib.sha256(np.asarray(value).tobytes()).hexdigest())))
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--compare", type=pathlib.Path, required=True, help="a folder holding another build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("roads", nargs="*", help="these roads only (all by default): " + ", ".join(ROADS))
    arguments = parser.parse_args()
    unknown = set(arguments.roads) - set(ROADS)
    if unknown:
        parser.error("unknown roads: " + ", ".join(sorted(unknown)))
    print(f"{'road':28s} {'this s':>9s} {'other s':>9s} {'ratio':>7s}  same bits")
    for name, (length, call) in ROADS.items():
        if arguments.roads and name not in arguments.roads:
            continue
        code = CHILD.format(length=length, call=call)
        ours, other = [], []
        for _ in range(arguments.rounds):
            ours.append(fresh_run(code))
            other.append(fresh_run(code, arguments.compare))
        best, best_other = min(r["seconds"] for r in ours), min(r["seconds"] for r in other)
        same = ours[0]["digest"] == other[0]["digest"]
        print(f"{name:28s} {best:9.4f} {best_other:9.4f} {best / best_other:6.2f}x  {'yes' if same else 'no'}")


if __name__ == "__main__":
    main()
