"""Dynamics of the periodic spin-1/2 Heisenberg ring at Sz = 0: the quench from the Neel state
(return probability and staggered magnetisation against time), and the spin structure factor
S(pi, omega) of the ground state, from its continued fraction and by the correction vector.

Usage: dynamics.py [L]   (L = 14 by default, an even number of at least 4)

An odd ring is refused: it has no Neel state, and pi is none of its momenta 2 pi k / L; the
alternating pattern that both need breaks at one bond.
"""
import math
import sys

import numpy as np
import _tarnvex_cpp as tv

from ring_model import length_argument, refuse, ring_terms, run_reporting_refusals, spin_half_operator, sz_sector

TIMES = [0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0]
# Krylov vectors for every time up to 4; doubled once below to show that they suffice. The amplitude
# <psi0|psi(t)> converges with about half as many as psi(t) itself, so the observable is compared too.
N_STEPS = 40
FREQUENCIES = [0.5, 1.0, 1.5, 2.0, 3.0]
ETA = 0.1  # Lorentzian broadening of the spectral function


def staggered_sz(length, scale):
    """scale * sum of (-1)^i Sz_i."""
    return [(scale * (-1) ** i, "Sz", i) for i in range(length)]


def largest_change(values, more_accurate_values):
    return max(abs(a - b) for a, b in zip(values, more_accurate_values))


def quench(basis, h, length):
    neel = sum(1 << i for i in range(0, length, 2))  # up on the even sites
    psi0 = np.zeros(h.dimension(), dtype=complex)
    psi0[basis.index(neel)] = 1
    magnetisation = spin_half_operator(basis, staggered_sz(length, 1 / length))
    run = tv.time_evolve_Serial_FP64(h, psi0, TIMES, [magnetisation], n_steps=N_STEPS)
    longer = tv.time_evolve_Serial_FP64(h, psi0, TIMES, [magnetisation], n_steps=2 * N_STEPS)
    print("Quench from the Neel state:")
    for t, amplitude, m in zip(TIMES, run.survival_probabilities, run.observable_expectations[0]):
        print(f"t = {t:.2f}   |<psi0|psi(t)>|^2 = {abs(amplitude) ** 2:.10f}   staggered magnetisation = {m.real:+.10f}")
    print(f"largest change from n_steps = {N_STEPS} to {2 * N_STEPS}: "
          f"<psi0|psi(t)> by {largest_change(run.survival_probabilities, longer.survival_probabilities):.1e}, "
          f"staggered magnetisation by "
          f"{largest_change(run.observable_expectations[0], longer.observable_expectations[0]):.1e}")


def structure_factor(basis, h, length):
    # The energy converges faster than the vector: at the default tol its residual is near 1e-7,
    # which bounds the digits of S(pi, omega) printed below.
    e0, ground = tv.lanczos_ground_state_Serial_FP64(h)
    sz_pi = spin_half_operator(basis, staggered_sz(length, 1 / math.sqrt(length)))
    phi = sz_pi.apply(ground)
    alphas, betas, norm = tv.continued_fraction_coeffs_Serial_FP64(h, phi, n_iter=100)
    print(f"S(pi, omega) of the ground state, E0 = {e0:.12f}, eta = {ETA}, <Sz(pi) Sz(pi)> = {norm ** 2:.6f}:")
    for omega in FREQUENCIES:
        fraction = tv.evaluate_spectral_function_FP64(alphas, betas, norm, omega, e0, ETA)
        _, corrected, _, _ = tv.correction_vector_spectral_Serial_FP64(h, phi, e0, omega, eta=ETA)
        print(f"omega = {omega:.2f}   continued fraction {fraction:.6f}   correction vector {corrected:.6f}")


def main():
    length = length_argument(sys.argv, 14)
    if length % 2:
        refuse(sys.argv, f"the Neel state and the momentum pi need an even ring length, got {length}")
    basis = tv.SpinHalfBasis(length, sz_sector(0))
    h = spin_half_operator(basis, ring_terms(length))
    print(f"Heisenberg ring L = {length}, Sz = 0: dimension {h.dimension():,d}")
    quench(basis, h, length)
    structure_factor(basis, h, length)


if __name__ == "__main__":
    run_reporting_refusals(main)
