"""Ground-state energy of the periodic spin-1/2 Heisenberg ring, sum of S_i . S_{i+1}, at Sz = 0.

Usage: ground_state.py [L]   (L = 16 by default)
"""
import sys
import time

import _tarnvex_cpp as tv


def heisenberg_ring(length):
    sector = tv.Sector()
    sector.use_sz = True
    sector.sz2 = 0
    ops = tv.OpSum_FP64()
    for i in range(length):
        j = (i + 1) % length
        ops += (1.0, "Sz", i, "Sz", j)
        ops += (0.5, "Sp", i, "Sm", j)
        ops += (0.5, "Sm", i, "Sp", j)
    return tv.MatrixFreeHamiltonianSerial_FP64(tv.SpinHalfBasis(length, sector), tv.SpinHalfSite_FP64(), ops)


def main():
    length = int(sys.argv[1]) if len(sys.argv) > 1 else 16
    start = time.perf_counter()
    h = heisenberg_ring(length)
    energy, _ = tv.lanczos_ground_state_Serial_FP64(h)
    elapsed = time.perf_counter() - start
    print(f"Heisenberg ring L = {length}, Sz = 0: dimension {h.dimension():,d}, "
          f"ground-state energy {energy:.12f} ({energy / length:.12f} per site), {elapsed:.2f} s")


if __name__ == "__main__":
    main()
