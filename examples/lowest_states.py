"""The lowest states of the periodic spin-1/2 Heisenberg ring at Sz = 0 (Sz = 1/2 on an odd ring) by
Davidson, with their excitation energies above the ground state.

Usage: lowest_states.py [L]   (L = 16 by default, at least 3)
"""
import sys

import _tarnvex_cpp as tv

from ring_model import length_argument, lowest_sz_sector, ring_terms, run_reporting_refusals, spin_half_operator

N_EIG = 4


def main():
    length = length_argument(sys.argv, 16)
    sector, sz = lowest_sz_sector(length)
    h = spin_half_operator(tv.SpinHalfBasis(length, sector), ring_terms(length))
    lowest = tv.davidson_lowest_Serial_FP64(h, n_eig=N_EIG)
    # A sector smaller than N_EIG (three sites at Sz = 1/2) has only as many states as it holds.
    print(f"Heisenberg ring L = {length}, Sz = {sz}: dimension {h.dimension():,d}, "
          f"{len(lowest.eigenvalues)} lowest states")
    ground = lowest.eigenvalues[0]
    print(f"E0 = {ground:.12f}")
    for k, energy in enumerate(lowest.eigenvalues[1:], start=1):
        print(f"E{k} = {energy:.12f}   E{k} - E0 = {energy - ground:.12f}")


if __name__ == "__main__":
    run_reporting_refusals(main)
