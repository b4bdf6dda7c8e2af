"""Real-time evolution against scipy.linalg.expm of dense matrices built in the test."""
import numpy as np
import pytest
import scipy.linalg

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import PRECISIONS, cls, hamiltonian

TOLERANCE = {"_FP64": 1e-10, "_FP32": 1e-4}
N = 5
D = 2**N
TIMES = [0.0, 0.3, -0.3, 1.7, -4.0]
# Hermitian and non-Hermitian observables; the library evaluates <psi|M|psi> with M its stored matrix.
OBSERVABLES = [[(1.0, [("Sz", 0)])], [(1.0, [("Sx", 2)]), (0.5, [("Sz", 1), ("Sz", 3)])], [(1.0, [("Sp", 4)])]]


def spin_half(terms, suffix, n=N):
    return hamiltonian(tv.SpinHalfBasis(n), cls("SpinHalfSite", suffix)(), terms, suffix)


def dense(terms, n=N):
    return dm.stored_matrix(terms, dm.spin_half_ops(n), 2**n, list(range(2**n)))


@pytest.fixture
def chain(suffix):
    terms = dm.random_field_chain_terms(np.random.default_rng(7), N)
    return spin_half(terms, suffix), dense(terms)


def start_state(suffix, seed=3):
    rng = np.random.default_rng(seed)
    return (rng.normal(size=D) + 1j * rng.normal(size=D)).astype(PRECISIONS[suffix][0])


def evolve(suffix, h, psi0, times, observables=(), **kwargs):
    return getattr(tv, "time_evolve_Serial" + suffix)(h, psi0, times, list(observables), **kwargs)


def exact(matrix, psi0, times, observables):
    psi0 = psi0.astype(complex) / np.linalg.norm(psi0.astype(complex))
    states = [scipy.linalg.expm(-1j * matrix * t) @ psi0 for t in times]
    amplitudes = [np.vdot(psi0, psi) for psi in states]
    expectations = [[np.vdot(psi, o @ psi) for psi in states] for o in observables]
    return np.array(amplitudes), np.array(expectations).reshape(len(observables), len(times))


# Entries near 2^67 square beyond the float range although the norm fits; a power of two
# scales the direction without rounding.
@pytest.mark.parametrize("scale", [1.0, 2.0**67])
def test_full_krylov_space_is_exact(suffix, chain, scale):
    h, matrix = chain
    psi0 = (scale * start_state(suffix)).astype(PRECISIONS[suffix][0])
    result = evolve(suffix, h, psi0, TIMES, [spin_half(o, suffix) for o in OBSERVABLES], n_steps=D + 5)
    amplitudes, expectations = exact(matrix, psi0, TIMES, [dense(o) for o in OBSERVABLES])
    assert result.time_grid == pytest.approx(TIMES)
    np.testing.assert_allclose(result.survival_probabilities, amplitudes, atol=TOLERANCE[suffix], rtol=0)
    np.testing.assert_allclose(result.observable_expectations, expectations, atol=TOLERANCE[suffix], rtol=0)


@pytest.mark.filterwarnings("ignore:.*(not converged|too small).*:RuntimeWarning")  # stops short by design
@pytest.mark.parametrize("n_steps", [1, 4, D])
def test_negative_time_conjugates_and_scaling_changes_nothing(suffix, chain, n_steps):
    h, _ = chain
    psi0 = start_state(suffix)
    forward = evolve(suffix, h, psi0, [0.0, 0.8, 2.5], n_steps=n_steps).survival_probabilities
    backward = evolve(suffix, h, psi0, [0.0, -0.8, -2.5], n_steps=n_steps).survival_probabilities
    scaled = evolve(suffix, h, (psi0 * (0.25 - 3j)).astype(psi0.dtype), [0.0, 0.8, 2.5], n_steps=n_steps)
    np.testing.assert_allclose(backward, np.conj(forward), atol=TOLERANCE[suffix])
    np.testing.assert_allclose(scaled.survival_probabilities, forward, atol=TOLERANCE[suffix])
    assert forward[0] == pytest.approx(1.0, abs=TOLERANCE[suffix])


@pytest.mark.filterwarnings("ignore:.*(not converged|too small).*:RuntimeWarning")  # stops short by design
def test_one_step_keeps_the_mean_energy_phase(suffix, chain):
    h, matrix = chain
    psi0 = start_state(suffix)
    unit = psi0.astype(complex) / np.linalg.norm(psi0.astype(complex))
    observable = OBSERVABLES[1]
    result = evolve(suffix, h, psi0, TIMES, [spin_half(observable, suffix)], n_steps=1)
    mean = np.vdot(unit, matrix @ unit).real
    np.testing.assert_allclose(result.survival_probabilities, np.exp(-1j * mean * np.array(TIMES)),
                               atol=TOLERANCE[suffix])
    np.testing.assert_allclose(result.observable_expectations[0], [np.vdot(unit, dense(observable) @ unit)] * 5,
                               atol=TOLERANCE[suffix])


def test_eigenvector_start_gives_a_pure_phase(suffix):
    fields = [1.0, -2.5, 0.75]
    h = spin_half([(f, [("Sz", i)]) for i, f in enumerate(fields)], suffix, n=3)
    code = 5  # sites 0 and 2 up
    energy = sum(f * (0.5 if code >> i & 1 else -0.5) for i, f in enumerate(fields))
    psi0 = np.zeros(8, dtype=PRECISIONS[suffix][0])
    psi0[code] = 1j
    result = evolve(suffix, h, psi0, TIMES, [h])
    np.testing.assert_allclose(result.survival_probabilities, np.exp(-1j * energy * np.array(TIMES)),
                               atol=TOLERANCE[suffix])
    np.testing.assert_allclose(result.observable_expectations, [[energy] * 5], atol=TOLERANCE[suffix])


def test_empty_results(suffix, chain):
    h, _ = chain
    psi0 = start_state(suffix)
    empty_h = hamiltonian(tv.SpinHalfBasis(2, make_sector(tv.Sector, use_sz=True, sz2=10)),
                          cls("SpinHalfSite", suffix)(), [], suffix)
    cases = [(h, np.zeros_like(psi0), TIMES), (h, psi0, []), (empty_h, psi0[:0], TIMES)]
    for hamiltonian_, state, times in cases:
        result = evolve(suffix, hamiltonian_, state, times, [hamiltonian_], n_steps=-1)
        assert (result.time_grid, result.survival_probabilities, result.observable_expectations) == ([], [], [])


@pytest.mark.filterwarnings("ignore:.*(not converged|too small).*:RuntimeWarning")  # stops short by design
def test_zero_steps_know_psi0_at_t_zero_only(suffix, chain):
    # An empty Krylov space still holds psi0 itself: t = 0 is psi0, with amplitude 1 and its
    # own expectations; no other time is known.
    h, matrix = chain
    psi0 = start_state(suffix)
    observables = [spin_half(o, suffix) for o in OBSERVABLES]
    none = evolve(suffix, h, psi0, TIMES, [h, *observables], n_steps=0)
    _, expectations = exact(matrix, psi0, [0.0], [matrix] + [dense(o) for o in OBSERVABLES])
    assert none.time_grid == pytest.approx(TIMES)
    assert none.survival_probabilities == [1 + 0j] + [0j] * 4
    np.testing.assert_allclose([row[0] for row in none.observable_expectations], expectations[:, 0],
                               atol=TOLERANCE[suffix], rtol=0)
    assert all(row[1:] == [0j] * 4 for row in none.observable_expectations)
    assert evolve(suffix, h, psi0, TIMES).observable_expectations == []


def test_refused_arguments(suffix, chain):
    h, _ = chain
    psi0 = start_state(suffix)
    other = spin_half(OBSERVABLES[0], suffix, n=N - 1)
    cases = [
        (dict(psi0=psi0[:-1]), ValueError, "psi0 vector size does not match Hamiltonian dimension"),
        (dict(observables=[h, other]), ValueError, r"^observables\[1\]: dimension 16 does not match Hamiltonian dimension 32$"),
        (dict(observables=[other], time_grid=[]), ValueError, r"^observables\[0\]: dimension 16 does not match Hamiltonian dimension 32$"),
        (dict(n_steps=-1), ValueError, "^n_steps must be non-negative$"),
        (dict(time_grid=[0.0, "1"], psi0=psi0[:-1]), TypeError, None),
    ]
    for change, error, message in cases:
        arguments = dict(H=h, psi0=psi0, time_grid=TIMES, observables=[h]) | change
        with pytest.raises(error, match=message):
            getattr(tv, "time_evolve_Serial" + suffix)(**arguments)
