"""The examples, run as a user runs them: each exits cleanly at its default size, at small even and
odd sizes the numbers it prints agree with dense numpy references of the same ring, and an argument
it cannot take ends it with one line on stderr."""
import math
import pathlib
import re
import subprocess
import sys

import numpy as np
import pytest
import scipy.linalg

import dense_models as dm

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
GUIDE = ROOT / "docs" / "guide.md"
NUMBER = r"[-+]?\d+(?:\.\d*)?(?:e[-+]?\d+)?"


def run(*arguments):
    return subprocess.run([sys.executable, *map(str, arguments)], capture_output=True, text=True, timeout=300)


def run_python(*arguments):
    completed = run(*arguments)
    # A solver that stops short warns on stderr: a clean run writes nothing there.
    assert (completed.returncode, completed.stderr) == (0, "")
    return completed.stdout


def run_example(script, *arguments):
    return run_python(EXAMPLES / script, *arguments)


def values(label, output):
    """Every number printed right after `label` (an exact piece of text), in order."""
    return [float(x) for x in re.findall(re.escape(label) + r"\s*(" + NUMBER + ")", output)]


def value_pairs(label, output):
    """Every "value +- error" printed right after `label`, in order."""
    found = re.findall(re.escape(label) + r"\s*(" + NUMBER + r") \+- (" + NUMBER + ")", output)
    return [(float(v), float(e)) for v, e in found]


def ring_matrix(length):
    """sum of S_i . S_{i+1} on all 2^L codes, from Kronecker products."""
    return dm.operator_sum_matrix(dm.heisenberg_ring_terms(length), dm.spin_half_ops(length), 2**length)


def lowest_sz_block(matrix, length):
    """The block of total S^z = 0 on an even ring, S^z = 1/2 on an odd one."""
    codes = lowest_sz_codes(length)
    return matrix[np.ix_(codes, codes)]


def lowest_sz_codes(length):
    return [c for c in range(2**length) if bin(c).count("1") == (length + 1) // 2]


def sector_headline(length):
    """What the Lanczos and Davidson examples print first about the ring and the sector they use."""
    sz = "1/2" if length % 2 else "0"
    return f"Heisenberg ring L = {length}, Sz = {sz}: dimension {len(lowest_sz_codes(length))}, "


def site_sum(length, coefficients):
    """sum of coefficients[i] Sz_i on all 2^L codes."""
    sz = dm.spin_half_ops(length)
    return sum(c * sz("Sz", i) for i, c in enumerate(coefficients))


@pytest.mark.parametrize("script,headline,line_count", [
    ("ground_state.py", "Heisenberg ring L = 16, Sz = 0: dimension 12,870", 1),
    ("lowest_states.py", "Heisenberg ring L = 16, Sz = 0: dimension 12,870, 4 lowest states", 1 + 4),
    ("dynamics.py", "Heisenberg ring L = 14, Sz = 0: dimension 3,432", 1 + 1 + 7 + 1 + 1 + 5),
    ("finite_temperature.py", "Heisenberg ring L = 12: dimension 4,096", 1 + 9),
])
def test_example_runs_at_its_default_size(script, headline, line_count):
    output = run_example(script)
    assert output.startswith(headline)
    assert len(output.splitlines()) == line_count
    assert not re.search(r"\bnan\b|\binf\b", output)


@pytest.mark.parametrize("length", [3, 4, 5, 7, 8])
def test_ground_state_energy_is_the_lowest_eigenvalue_of_the_ring(length):
    output = run_example("ground_state.py", length)
    assert output.startswith(sector_headline(length) + "ground-state energy")
    (energy,) = values("ground-state energy", output)
    # The whole spectrum: the printed sector must hold the ground state (-2 for four sites, -3/4 for three).
    exact = np.linalg.eigvalsh(ring_matrix(length))[0]
    assert energy == pytest.approx(exact, abs=1e-10)


# Three sites at Sz = 1/2 have only three states; five and seven sites a degenerate ground doublet.
@pytest.mark.parametrize("length", [3, 5, 7, 8])
def test_lowest_states_are_the_lowest_eigenvalues_of_the_sector(length):
    output = run_example("lowest_states.py", length)
    exact = np.linalg.eigvalsh(lowest_sz_block(ring_matrix(length), length))[:4]
    assert output.startswith(sector_headline(length) + f"{len(exact)} lowest states\n")
    assert len(output.splitlines()) == 1 + len(exact)
    energies = [values(f"E{k} =", output)[0] for k in range(len(exact))]
    np.testing.assert_allclose(energies, exact, atol=1e-8)
    np.testing.assert_allclose([values(f"E{k} - E0 =", output)[0] for k in range(1, len(exact))],
                               exact[1:] - exact[0], atol=1e-8)


def test_dynamics_agrees_with_the_exponential_and_the_resolvent():
    length = 8
    output = run_example("dynamics.py", length)
    h = ring_matrix(length)
    neel = np.zeros(2**length, dtype=complex)
    neel[sum(1 << i for i in range(0, length, 2))] = 1
    staggered = site_sum(length, [(-1) ** i / length for i in range(length)])
    times = values("t =", output)
    assert times == [0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0]
    evolved = [scipy.linalg.expm(-1j * h * t) @ neel for t in times]
    np.testing.assert_allclose(values("|<psi0|psi(t)>|^2 =", output), [abs(np.vdot(neel, psi)) ** 2 for psi in evolved],
                               atol=1e-9)
    np.testing.assert_allclose(values("staggered magnetisation =", output),
                               [np.vdot(psi, staggered @ psi).real for psi in evolved], atol=1e-9)
    # Both runs agree with the exponential above, so neither quantity may change between them.
    changes = values("<psi0|psi(t)> by", output) + values("staggered magnetisation by", output)
    assert len(changes) == 2 and max(changes) < 1e-9

    energies, vectors = np.linalg.eigh(h)
    phi = site_sum(length, [(-1) ** i / math.sqrt(length) for i in range(length)]) @ vectors[:, 0]
    (e0,) = values("E0 =", output)
    (eta,) = values("eta =", output)
    assert e0 == pytest.approx(energies[0], abs=1e-10)
    # Printed to six decimals: the Lanczos ground-state vector is good to about 1e-7.
    assert values("<Sz(pi) Sz(pi)> =", output)[0] == pytest.approx(np.vdot(phi, phi).real, abs=1e-6)
    omegas = values("omega =", output)
    exact = [-np.vdot(phi, np.linalg.solve((w + energies[0] + 1j * eta) * np.eye(len(h)) - h, phi)).imag / np.pi
             for w in omegas]
    np.testing.assert_allclose(values("continued fraction", output), exact, atol=1e-6)
    np.testing.assert_allclose(values("correction vector", output), exact, atol=1e-6)


@pytest.mark.parametrize("length", [5, 6, 7])
def test_thermodynamics_agree_with_the_exact_traces_within_their_errors(length):
    output = run_example("finite_temperature.py", length)
    assert f"dimension {2**length}" in output
    betas = values("beta =", output)
    energies, vectors = np.linalg.eigh(ring_matrix(length))
    correlation = dm.spin_half_ops(length)("Sz", 0) @ dm.spin_half_ops(length)("Sz", 1)
    diagonal_correlation = np.einsum("ji,jk,ki->i", vectors.conj(), correlation, vectors).real
    energy_rows, correlation_rows = value_pairs("E/N =", output), value_pairs("<Sz_0 Sz_1> =", output)
    assert len(energy_rows) == len(correlation_rows) == len(betas)
    for beta, (energy, energy_error), (zz, zz_error) in zip(betas, energy_rows, correlation_rows):
        weights = np.exp(-beta * (energies - energies[0]))
        weights /= weights.sum()
        # The sampling is seeded, so this holds or fails for good; four error bars leave room
        # for the spread of a sample of twenty start vectors.
        assert abs(energy - weights @ energies / length) <= 4 * energy_error
        assert abs(zz - weights @ diagonal_correlation) <= 4 * zz_error
    assert betas[0] == 0.0
    assert values("S/N =", output)[0] == pytest.approx(math.log(2), abs=1e-6)
    assert values("C/N =", output)[0] == 0.0


@pytest.mark.parametrize("script,argument,reason", [
    ("ground_state.py", "x", "the ring length must be an integer, got 'x'"),
    ("lowest_states.py", "6.0", "the ring length must be an integer, got '6.0'"),
    ("finite_temperature.py", "", "the ring length must be an integer, got ''"),
    ("ground_state.py", 2, "a ring needs at least 3 sites, got 2"),
    ("lowest_states.py", 1, "a ring needs at least 3 sites, got 1"),
    ("finite_temperature.py", -4, "a ring needs at least 3 sites, got -4"),
    ("dynamics.py", 0, "a ring needs at least 3 sites, got 0"),
    ("dynamics.py", 5, "the Neel state and the momentum pi need an even ring length, got 5"),
    ("ground_state.py", (6, 7), "usage: ground_state.py [L] (one argument at most, got 2)"),
    ("lowest_states.py", (6, "x"), "usage: lowest_states.py [L] (one argument at most, got 2)"),
    ("dynamics.py", (6, 6, 6), "usage: dynamics.py [L] (one argument at most, got 3)"),
    ("finite_temperature.py", (6, ""), "usage: finite_temperature.py [L] (one argument at most, got 2)"),
])
def test_an_argument_the_example_cannot_take_ends_it_with_one_line(script, argument, reason):
    completed = run(EXAMPLES / script, *(argument if isinstance(argument, tuple) else (argument,)))
    assert completed.returncode != 0
    assert completed.stdout == ""
    assert completed.stderr == f"{script}: {reason}\n"


TOO_LARGE = ("more than can be allocated", "failed to allocate memory")


@pytest.mark.parametrize("script", ["ground_state.py", "lowest_states.py", "dynamics.py", "finite_temperature.py"])
@pytest.mark.parametrize("length,refusal", [
    (40, TOO_LARGE),  # beyond the memory
    (52, TOO_LARGE),  # the full space's matrix beyond the address space
    (63, TOO_LARGE),
    (64, ("N must satisfy 1 <= N <= 63",)),  # beyond the basis
    (100, ("N must satisfy 1 <= N <= 63",)),
])
def test_a_ring_the_library_refuses_ends_the_example_with_one_line(script, length, refusal):
    completed = run(EXAMPLES / script, length)
    assert completed.returncode == 1
    assert completed.stdout == ""
    (line,) = completed.stderr.splitlines()
    assert line.startswith(f"{script}: ") and "Traceback" not in line
    if script == "dynamics.py" and length % 2:
        refusal = ("need an even ring length",)
    assert any(text in line for text in refusal), line


def test_the_code_of_the_guide_runs_block_after_block():
    blocks = re.findall(r"```python\n(.*?)```", GUIDE.read_text(), re.S)
    assert blocks
    run_python("-c", "\n".join(blocks))


GUIDE_BLOCKS = re.findall(r"```python\n(.*?)```", GUIDE.read_text(), re.S)


@pytest.mark.parametrize("block", GUIDE_BLOCKS, ids=[f"block {k + 1}" for k in range(len(GUIDE_BLOCKS))])
def test_each_block_of_the_guide_runs_alone(block):
    # A reader copies one block into a fresh interpreter: it must bring its own imports.
    run_python("-c", block)
