"""Davidson, the finite-temperature observables and the Python product, each as a ratio to its
baseline, every pair measured side by side in this one run.

On the periodic Heisenberg ring in its Sz = 0 sector, double precision (complex), one thread:
1. davidson_lowest (n_eig = 4, max_subspace = 40) against scipy's eigsh (k = 4, which = 'SA')
   on the same matrix built with numpy, at equal accuracy: eigsh's tolerance goes down from
   1e-6 by factors of 100 until its largest residual |A v - lambda v| is at most Davidson's,
   both measured on the numpy matrix. L = 18, and also 20 with --large.
2. ftlm_sweep_streamed (R = 5 random vectors, 100 steps, 50 betas 0.05 .. 2.5) with H as its
   one observable against the same sweep without, L = 16.
3. the same sweep with H against QuSpin's finite-temperature Lanczos loop with H: for each of
   5 random vectors lanczos_iter (100 steps, the vectors regenerated rather than stored, as the
   streamed sweep does) then FTLM_static_iteration, Z and <H> summed over the same betas;
   L = 16 and 20. The thermal energies of both are printed at a few betas: with other random
   vectors they agree only within the statistical error. Skipped unless QuSpin is installed.
4. H.apply(x) against scipy's CSR A @ x on the same matrix, L = 20.
A time is the shortest of three runs (of twenty for a single product; for eigsh, of three at
the tolerance found); the load average is printed with the table, since other work on the
machine only ever adds time. No time is checked: read the ratios against the goals.

    .venv/bin/python benchmarks/bench_side_roads.py [--large]
    .venv/bin/pip install quspin      # once, for the third figure; never a dependency
"""
import os

for _name in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[_name] = "1"

import argparse  # noqa: E402

import numpy as np  # noqa: E402

import _tarnvex_cpp as tv  # noqa: E402
from ring_models import eigsh_at_accuracy, heisenberg_ring, residuals, ring_csr, timed  # noqa: E402

try:
    from quspin.basis import spin_basis_1d  # noqa: E402
    from quspin.operators import hamiltonian  # noqa: E402
    from quspin.tools.lanczos import FTLM_static_iteration, lanczos_iter  # noqa: E402
except ImportError:
    hamiltonian = None

N_EIG, MAX_SUBSPACE = 4, 40
N_RANDOM, N_STEPS = 5, 100
BETAS = [0.05 * (k + 1) for k in range(50)]
SHOWN_BETAS = (0.5, 1.0, 2.5)
PRODUCT_REPEATS = 20


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def davidson_against_eigsh(length):
    h = heisenberg_ring(length)
    ours_s, result = timed(lambda: tv.davidson_lowest_Serial_FP64(h, n_eig=N_EIG, max_subspace=MAX_SUBSPACE))
    matrix = ring_csr(length)
    target = max(residuals(matrix, result.eigenvalues, np.array(result.eigenvectors)))
    eigsh = eigsh_at_accuracy(matrix, N_EIG, target, [10.0**-k for k in range(6, 16, 2)])
    print(f"L = {length}: Davidson max residual {target:.1e}; eigsh tol {eigsh['tol']:.0e}, "
          f"max residual {eigsh['max_residual']:.1e}, {eigsh['products']} products")
    return ours_s, eigsh["seconds"]


def streamed_sweep(h, observables):
    return timed(lambda: tv.ftlm_sweep_streamed_Serial_FP64(h, BETAS, observables, N_RANDOM, N_STEPS))


def quspin_ring(length):
    basis = spin_basis_1d(length, Nup=length // 2, pauli=False)
    bonds = [[1.0, i, (i + 1) % length] for i in range(length)]
    flips = [[0.5, i, (i + 1) % length] for i in range(length)]
    return hamiltonian([["zz", bonds], ["+-", flips], ["-+", flips]], [], basis=basis, dtype=np.complex128,
                       check_herm=False, check_symm=False, check_pcon=False)


def quspin_thermal_energies(h, seed=42):
    """<H> over the betas from N_RANDOM normalised complex Gaussian vectors."""
    rng = np.random.default_rng(seed)
    betas = np.array(BETAS)
    weights, energies = np.zeros(betas.size), np.zeros(betas.size, dtype=np.complex128)
    for _ in range(N_RANDOM):
        v0 = rng.normal(size=h.Ns) + 1j * rng.normal(size=h.Ns)
        v0 /= np.linalg.norm(v0)
        e, v, lanczos_vectors = lanczos_iter(h, v0, N_STEPS)
        per_vector, identity = FTLM_static_iteration({"H": h}, e, v, lanczos_vectors, beta=betas)
        weights += identity
        energies += per_vector["H"]
    return (energies / weights).real


def print_thermal_energies(length, result, peer_energies):
    """Both are estimates from R random vectors, ours with its standard error (which so few
    vectors themselves estimate only roughly)."""
    for beta in SHOWN_BETAS:
        k = BETAS.index(min(BETAS, key=lambda b: abs(b - beta)))
        ours, error = result.internal_energies[k], result.observable_errors[0][k]
        print(f"L = {length}, beta = {BETAS[k]:.2f}: U ours {ours:.4f} +- {error:.4f}, QuSpin {peer_energies[k]:.4f}")


def product_against_csr(length):
    h, matrix = heisenberg_ring(length), ring_csr(length)
    x = np.random.default_rng(1).normal(size=h.dimension()) + 0j
    ours_s, y = timed(lambda: h.apply(x), PRODUCT_REPEATS)
    csr_s, y_csr = timed(lambda: matrix @ x, PRODUCT_REPEATS)
    print(f"L = {length}: |H.apply(x) - A @ x| / |A @ x| = {np.linalg.norm(y - y_csr) / np.linalg.norm(y_csr):.1e}")
    return ours_s, csr_s


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--large", action="store_true", help="also the Davidson figure at L = 20 (slower)")
    large = parser.parse_args().large
    print(f"load average at the start: {load_average()}")
    rows = []

    for length in [18, 20] if large else [18]:
        rows.append((f"Davidson n_eig={N_EIG} vs eigsh k={N_EIG}, L = {length}",
                     *davidson_against_eigsh(length), "<= 2x"))

    for length in (16, 20):
        h = heisenberg_ring(length)
        with_s, result = streamed_sweep(h, [h])
        if length == 16:
            without_s, _ = streamed_sweep(h, [])
            rows.append((f"streamed sweep with H vs without, L = {length}", with_s, without_s, "<= 2.5x"))
        if hamiltonian is None:
            print(f"L = {length}: QuSpin is not installed, pip install quspin to compare")
            continue
        peer = quspin_ring(length)
        peer_s, peer_energies = timed(lambda: quspin_thermal_energies(peer))
        print_thermal_energies(length, result, peer_energies)
        rows.append((f"streamed sweep with H vs QuSpin FTLM, L = {length}", with_s, peer_s, "< 1x"))

    rows.append(("H.apply(x) vs scipy CSR A @ x, L = 20", *product_against_csr(20), "<= 1.0x"))

    print(f"\nload average at the end: {load_average()}")
    print(f"{'figure':50s} {'ours s':>10s} {'baseline s':>11s} {'ratio':>7s}  goal")
    for figure, ours_s, baseline_s, goal in rows:
        print(f"{figure:50s} {ours_s:10.4f} {baseline_s:11.4f} {ours_s / baseline_s:6.2f}x  {goal}")


if __name__ == "__main__":
    main()
