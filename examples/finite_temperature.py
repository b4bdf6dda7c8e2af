"""Thermodynamics of the periodic spin-1/2 Heisenberg ring by finite-temperature Lanczos over all
2^L states: energy, specific heat and entropy per site and the nearest-neighbour correlation
<Sz_0 Sz_1>, each at a grid of inverse temperatures beta, with the statistical errors of the
random sampling.

Usage: finite_temperature.py [L]   (L = 12 by default, at least 3; odd lengths too)
"""
import sys

import _tarnvex_cpp as tv

from ring_model import length_argument, ring_terms, run_reporting_refusals, spin_half_operator

# The samples are reused at every beta, so a fine grid costs little. Every tenth point is printed.
BETAS = [0.05 * k for k in range(81)]
PRINT_EVERY = 10
N_RANDOM = 20
N_STEPS = 60


def main():
    length = length_argument(sys.argv, 12)
    basis = tv.SpinHalfBasis(length)
    h = spin_half_operator(basis, ring_terms(length))
    correlation = spin_half_operator(basis, [(1.0, "Sz", 0, "Sz", 1)])
    # H itself as an observable gives the internal energy its error bar.
    sweep = tv.ftlm_sweep_Serial_FP64(h, BETAS, [h, correlation], n_random=N_RANDOM, n_steps=N_STEPS)
    print(f"Heisenberg ring L = {length}: dimension {sweep.dimension:,d}, "
          f"{N_RANDOM} random vectors of {N_STEPS} Lanczos steps")
    energy_errors, correlations, correlation_errors = (
        sweep.observable_errors[0], sweep.observable_expectations[1], sweep.observable_errors[1])
    for k in range(0, len(BETAS), PRINT_EVERY):
        beta = sweep.beta_grid[k]
        print(f"beta = {beta:.2f}   E/N = {sweep.internal_energies[k] / length:+.6f} +- {energy_errors[k] / length:.6f}"
              f"   C/N = {sweep.specific_heats[k] / length:.6f}   S/N = {sweep.entropies[k] / length:.6f}"
              f"   <Sz_0 Sz_1> = {correlations[k].real:+.6f} +- {correlation_errors[k]:.6f}")


if __name__ == "__main__":
    run_reporting_refusals(main)
