"""The child process of test_keyboard_interrupt.py: one long call that its parent interrupts
with SIGINT, then a small call of the same function whose result it prints.

    python interrupted_calls.py CASE SUFFIX         prints "ready" and starts the long call;
                                                    prints "interrupted" on KeyboardInterrupt
                                                    ("finished" if the call returned), then the
                                                    small call's fingerprint
    python interrupted_calls.py CASE SUFFIX fresh   prints the small call's fingerprint only

Every long call runs for tens of seconds or more uninterrupted; the setup before "ready" is
short. The small calls work on the Heisenberg ring of 8 sites.
"""
import hashlib
import sys

import numpy as np

import _tarnvex_cpp as tv
import dense_models as dm
from model_builders import PRECISIONS, cls, hamiltonian, operator_sum

SUFFIX, DTYPE = None, None  # the precision set, from the command line


def solver(name):
    return getattr(tv, name + "_Serial" + SUFFIX)


def ring(n):
    sector = tv.Sector()
    sector.use_sz, sector.sz2 = True, 0
    return hamiltonian(tv.SpinHalfBasis(n, sector), cls("SpinHalfSite", SUFFIX)(), dm.heisenberg_ring_terms(n), SUFFIX)


def state(h, seed=5):
    rng = np.random.default_rng(seed)
    return (rng.normal(size=h.dimension()) + 1j * rng.normal(size=h.dimension())).astype(DTYPE)


# Each long call is set up by a function that returns it, so that a fresh process runs the
# small call alone.

def long_assembly():
    """Terms of many S^z factors each: every row walks all of them and stores one entry."""
    sector = tv.Sector()
    sector.use_sz, sector.sz2 = True, 0
    basis, site = tv.SpinHalfBasis(18, sector), cls("SpinHalfSite", SUFFIX)()
    ops = operator_sum([(1.0, [("Sz", i % 18) for i in range(40000)])] * 4, SUFFIX)
    return lambda: cls("MatrixFreeHamiltonianSerial", SUFFIX)(basis, site, ops)


def small_assembly():
    h = ring(8)
    return [h.apply(state(h)), h.diagonal()]


def long_lanczos(name):
    def setup():
        h = ring(14)
        return lambda: solver(name)(h, maxiter=h.dimension(), tol=0.0)
    return setup


def small_lanczos(name):
    return lambda: list(solver(name)(ring(8)))


def long_davidson(n_eig, max_subspace):
    def setup():
        h = ring(14)
        return lambda: solver("davidson_lowest")(h, n_eig, max_subspace, 0.0)
    return setup


def small_davidson():
    result = solver("davidson_lowest")(ring(8), 2, 20, 1e-4)
    return [result.eigenvalues, result.eigenvectors]


def long_continued_fraction():
    h = ring(18)
    psi = state(h)
    return lambda: solver("continued_fraction_coeffs")(h, psi, h.dimension())


def small_continued_fraction():
    h = ring(8)
    return list(solver("continued_fraction_coeffs")(h, state(h), 30))


def correction_vector(h, max_iter, tol):
    return list(solver("correction_vector_spectral")(h, state(h), -5.0, 0.5, 0.1, max_iter, tol))


def long_correction_vector():
    h = ring(18)
    return lambda: correction_vector(h, 10**7, 0.0)


def evolution(h, times, n_steps):
    result = solver("time_evolve")(h, state(h), times, [h] * 4, n_steps)
    return [result.survival_probabilities, result.observable_expectations]


def long_evolution():
    h = ring(12)
    grid = list(np.linspace(0.0, 1.0, 100000))
    return lambda: evolution(h, grid, 100)


BETAS = [0.5, 1.0, 2.0]
LONG_BETA_GRID = list(np.linspace(0.01, 5.0, 100000))


def sweep_values(result):
    return [result.partition_functions, result.internal_energies, result.specific_heats, result.entropies,
            result.observable_expectations, result.observable_errors]


def long_ftlm():
    h = ring(16)
    return lambda: solver("ftlm")(h, 1.0, 2000, 100)


def small_ftlm():
    result = solver("ftlm")(ring(8), 1.0, 3, 20)
    return [result.partition_function, result.internal_energy, result.entropy]


def long_sweep(name, length, betas, n_random):
    def setup():
        h = ring(length)
        return lambda: solver(name)(h, betas, [h], n_random, 100)
    return setup


def small_sweep(name):
    return lambda: sweep_values(solver(name)(ring(8), BETAS, [ring(8)], 3, 20))


def long_sample():
    """Long Lanczos runs: the eigenvectors of their tridiagonal matrices are most of the work."""
    h = ring(14)
    return lambda: solver("ftlm_sample")(h, [], 5, 2000)


def small_sample_evaluation():
    return sweep_values(solver("ftlm_evaluate_sweep")(solver("ftlm_sample")(ring(8), [ring(8)], 3, 20), BETAS))


def long_evaluation():
    h = ring(12)
    samples = solver("ftlm_sample")(h, [h, h], 20, 100)
    return lambda: solver("ftlm_evaluate_sweep")(samples, LONG_BETA_GRID)


def correlations(h, times, n_random, n_steps):
    result = solver("ftlm_dynamics")(h, 1.0, h, h, times, n_random, n_steps)
    return [result.correlations, result.correlation_errors]


def long_dynamics():
    h = ring(14)
    grid = list(np.linspace(0.0, 10.0, 100000))
    return lambda: correlations(h, grid, 10, 100)


def small_dynamics():
    return correlations(ring(8), [0.0, 0.5], 3, 20)


CASES = {
    "assembly": (long_assembly, small_assembly),
    "lanczos_ground_state": (long_lanczos("lanczos_ground_state"), small_lanczos("lanczos_ground_state")),
    "lanczos_two_pass": (long_lanczos("lanczos_two_pass"), small_lanczos("lanczos_two_pass")),
    "davidson_lowest": (long_davidson(10, 300), small_davidson),
    # Many wanted states make the projected matrix large from the first step on.
    "davidson_lowest, large projected matrix": (long_davidson(400, 800), small_davidson),
    "continued_fraction_coeffs": (long_continued_fraction, small_continued_fraction),
    "correction_vector_spectral": (long_correction_vector, lambda: correction_vector(ring(8), 500, 1e-5)),
    "time_evolve": (long_evolution, lambda: evolution(ring(8), [0.0, 0.1, 0.2], 30)),
    "ftlm": (long_ftlm, small_ftlm),
    "ftlm_sweep": (long_sweep("ftlm_sweep", 16, BETAS, 2000), small_sweep("ftlm_sweep")),
    "ftlm_sweep_streamed, long beta grid": (long_sweep("ftlm_sweep_streamed", 12, LONG_BETA_GRID, 20),
                                            small_sweep("ftlm_sweep_streamed")),
    "ftlm_sample": (long_sample, small_sample_evaluation),
    "ftlm_evaluate_sweep": (long_evaluation, small_sample_evaluation),
    "ftlm_dynamics": (long_dynamics, small_dynamics),
}


def fingerprint(values):
    """A digest of the exact bits of every number in values."""
    digest = hashlib.sha256()
    for value in values:
        digest.update(np.asarray(value).tobytes())
    return digest.hexdigest()


def main():
    global SUFFIX, DTYPE
    name, SUFFIX = sys.argv[1:3]
    DTYPE = PRECISIONS[SUFFIX][0]
    setup, small_call = CASES[name]
    if sys.argv[3:] != ["fresh"]:
        long_call = setup()
        print("ready", flush=True)
        try:
            long_call()
            print("finished", flush=True)
        except KeyboardInterrupt:
            print("interrupted", flush=True)
    print(fingerprint(small_call()), flush=True)


if __name__ == "__main__":
    main()
