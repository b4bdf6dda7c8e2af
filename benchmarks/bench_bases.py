"""Enumeration speed and peak memory of large symmetry sectors.

Each case runs in a fresh interpreter so that its peak resident memory (VmHWM)
belongs to that case alone; memory is reported relative to the state list
(8 bytes per state) after subtracting the interpreter's resident size before
the basis is built.

    .venv/bin/python benchmarks/bench_bases.py
"""
import json
import os
import subprocess
import sys

CASES = [
    ("SpinHalfBasis", 24, dict(use_sz=True, sz2=0)),
    ("SpinHalfBasis", 28, dict(use_sz=True, sz2=0)),
    ("SpinHalfBasis", 32, dict(use_sz=True, sz2=0)),
    ("HubbardBasis", 12, dict(use_nup=True, nup=6, use_ndn=True, ndn=6)),
    ("HubbardBasis", 14, dict(use_nup=True, nup=7, use_ndn=True, ndn=7)),
    ("TJBasis", 16, dict(use_nup=True, nup=7, use_ndn=True, ndn=7)),
]

CHILD = r"""
import json, sys, time
sys.path.insert(0, sys.argv[2])
import _tarnvex_cpp as tv
from ring_models import resident_bytes as status

name, n, fields = json.loads(sys.argv[1])
sector = tv.Sector()
for key, value in fields.items():
    setattr(sector, key, value)
before = status("VmRSS:")
start = time.perf_counter()
basis = getattr(tv, name)(n, sector)
elapsed = time.perf_counter() - start
print(json.dumps(dict(size=basis.size(), seconds=elapsed, peak=status("VmHWM:") - before)))
"""


def main():
    print(f"{'basis':14s} {'N':>3s} {'states':>14s} {'seconds':>9s} {'Mstates/s':>10s} {'peak/list':>10s}")
    for name, n, fields in CASES:
        out = subprocess.run([sys.executable, "-c", CHILD, json.dumps([name, n, fields]), os.path.dirname(os.path.abspath(__file__))],
                             check=True, capture_output=True, text=True).stdout
        r = json.loads(out)
        ratio = r["peak"] / (8 * r["size"])
        print(f"{name:14s} {n:3d} {r['size']:14,d} {r['seconds']:9.3f} {r['size'] / r['seconds'] / 1e6:10.1f} "
              f"{ratio:10.3f}")


if __name__ == "__main__":
    main()
