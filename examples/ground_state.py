"""Ground-state energy of the periodic spin-1/2 Heisenberg ring, sum of S_i . S_{i+1}, at Sz = 0.

Usage: ground_state.py [L]   (L = 16 by default)
"""
import sys
import time

import _tarnvex_cpp as tv

from ring_model import length_argument, ring_terms, spin_half_operator, sz_sector


def heisenberg_ring(length):
    return spin_half_operator(tv.SpinHalfBasis(length, sz_sector(0)), ring_terms(length))


def main():
    length = length_argument(sys.argv, 16)
    start = time.perf_counter()
    h = heisenberg_ring(length)
    energy, _ = tv.lanczos_ground_state_Serial_FP64(h)
    elapsed = time.perf_counter() - start
    print(f"Heisenberg ring L = {length}, Sz = 0: dimension {h.dimension():,d}, "
          f"ground-state energy {energy:.12f}, {elapsed:.2f} s")


if __name__ == "__main__":
    main()
