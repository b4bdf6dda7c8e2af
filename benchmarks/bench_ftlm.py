"""Streamed finite-temperature sweep of the Heisenberg ring (Sz = 0) against its products.

For L = 16 and 20, R = 20 random vectors, n_steps = 100 and 50 betas, with no observable
and with H itself as the observable, it reports:
- the time of ftlm_sweep_streamed_ divided by that of R x n_steps Hamiltonian products
  (twice that with an observable), a product taking the best of three runs of
  build/dev/benchmarks/bench_hamiltonian_apply (each the best of five);
- the peak memory above the resident size after H is built (the high-water mark is reset
  there) of the streamed sweep at R / 4 and at R, and of the stored way (ftlm_sample_ then
  ftlm_evaluate_sweep_) at R.
Every case runs in a fresh interpreter so that its peak (VmHWM) is its own; a case shorter
than half a minute runs three times and keeps its shortest time, since a loaded machine
only ever adds time.

    .venv/bin/python benchmarks/bench_ftlm.py [L ...]
"""
import json
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
APPLY_BENCH = ROOT / "build/dev/benchmarks/bench_hamiltonian_apply"
N_RANDOM, N_STEPS, N_BETAS = 20, 100, 50

CHILD = r"""
import json, sys, time
sys.path.insert(0, sys.argv[2])
import _tarnvex_cpp as tv
from ring_models import heisenberg_ring, resident_bytes as status

length, n_random, n_steps, n_betas, with_observable, way = json.loads(sys.argv[1])
h = heisenberg_ring(length)
grid = [0.05 * (k + 1) for k in range(n_betas)]
observables = [h] if with_observable else []
# The assembly's temporaries set a high-water mark of their own; start a new one here.
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
before = status("VmRSS:")
start = time.perf_counter()
if way == "streamed":
    tv.ftlm_sweep_streamed_Serial_FP64(h, grid, observables, n_random, n_steps)
else:
    tv.ftlm_evaluate_sweep_Serial_FP64(tv.ftlm_sample_Serial_FP64(h, observables, n_random, n_steps), grid)
elapsed = time.perf_counter() - start
print(json.dumps(dict(dimension=h.dimension(), seconds=elapsed, peak=status("VmHWM:") - before)))
"""


def run_once(length, n_random, with_observable, way):
    arguments = json.dumps([length, n_random, N_STEPS, N_BETAS, with_observable, way])
    out = subprocess.run([sys.executable, "-c", CHILD, arguments, str(ROOT / "benchmarks")], check=True,
                         capture_output=True, text=True)
    return json.loads(out.stdout)


def run_case(*case):
    runs = [run_once(*case)]
    while len(runs) < 3 and runs[0]["seconds"] < 30:
        runs.append(run_once(*case))
    return min(runs, key=lambda run: run["seconds"])


def product_seconds(length):
    def once():
        out = subprocess.run([str(APPLY_BENCH), str(length)], check=True, capture_output=True, text=True)
        return json.loads(out.stdout)["apply_s"]
    return min(once() for _ in range(3))


def main():
    if not APPLY_BENCH.exists():
        sys.exit(f"{APPLY_BENCH} is missing: build it with scripts/dev.sh setup")
    lengths = [int(a) for a in sys.argv[1:]] or [16, 20]
    print(f"R = {N_RANDOM}, n_steps = {N_STEPS}, {N_BETAS} betas; peak memory in MiB above the resident size "
          "after H is built")
    print(f"{'L':>3s} {'D':>8s} {'obs':>4s} {'streamed s':>11s} {'products s':>11s} {'ratio':>6s} "
          f"{'peak R/4':>9s} {'peak R':>8s} {'stored s':>9s} {'stored peak':>12s}")
    for length in lengths:
        apply = product_seconds(length)
        for with_observable in (False, True):
            streamed = run_case(length, N_RANDOM, with_observable, "streamed")
            quarter = run_case(length, N_RANDOM // 4, with_observable, "streamed")
            stored = run_case(length, N_RANDOM, with_observable, "stored")
            products = apply * N_RANDOM * N_STEPS * (2 if with_observable else 1)
            mib = 2.0**20
            print(f"{length:3d} {streamed['dimension']:8d} {'H' if with_observable else '-':>4s} "
                  f"{streamed['seconds']:11.3f} {products:11.3f} {streamed['seconds'] / products:6.2f} "
                  f"{quarter['peak'] / mib:9.1f} {streamed['peak'] / mib:8.1f} {stored['seconds']:9.3f} "
                  f"{stored['peak'] / mib:12.1f}")


if __name__ == "__main__":
    main()
