"""The lowest states of the periodic spin-1/2 Heisenberg ring at Sz = 0 by Davidson, with their
excitation energies above the ground state.

Usage: lowest_states.py [L]   (L = 16 by default)
"""
import sys

import _tarnvex_cpp as tv

from ring_model import length_argument, ring_terms, spin_half_operator, sz_sector

N_EIG = 4


def main():
    length = length_argument(sys.argv, 16)
    h = spin_half_operator(tv.SpinHalfBasis(length, sz_sector(0)), ring_terms(length))
    lowest = tv.davidson_lowest_Serial_FP64(h, n_eig=N_EIG)
    print(f"Heisenberg ring L = {length}, Sz = 0: dimension {h.dimension():,d}, {N_EIG} lowest states")
    ground = lowest.eigenvalues[0]
    print(f"E0 = {ground:.12f}")
    for k, energy in enumerate(lowest.eigenvalues[1:], start=1):
        print(f"E{k} = {energy:.12f}   E{k} - E0 = {energy - ground:.12f}")


if __name__ == "__main__":
    main()
