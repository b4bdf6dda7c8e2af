"""Ground-state energy of the periodic spin-1/2 Heisenberg ring, sum of S_i . S_{i+1}, at Sz = 0
(Sz = 1/2 on an odd ring).

Usage: ground_state.py [L]   (L = 16 by default, at least 3)
"""
import sys
import time

import _tarnvex_cpp as tv

from ring_model import length_argument, lowest_sz_sector, ring_terms, run_reporting_refusals, spin_half_operator


def heisenberg_ring(length):
    """The ring in the sector of its ground state."""
    return spin_half_operator(tv.SpinHalfBasis(length, lowest_sz_sector(length)[0]), ring_terms(length))


def main():
    length = length_argument(sys.argv, 16)
    _, sz = lowest_sz_sector(length)
    start = time.perf_counter()
    h = heisenberg_ring(length)
    energy, _ = tv.lanczos_ground_state_Serial_FP64(h)
    elapsed = time.perf_counter() - start
    print(f"Heisenberg ring L = {length}, Sz = {sz}: dimension {h.dimension():,d}, "
          f"ground-state energy {energy:.12f}, {elapsed:.2f} s")


if __name__ == "__main__":
    run_reporting_refusals(main)
