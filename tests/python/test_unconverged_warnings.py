"""Runs that stop short of their own test warn; converged runs stay silent.

The references are dense matrices built in the test and diagonalised by numpy, which
gives the energies and the exact survival amplitudes sum_n |<n|psi0>|^2 exp(-i E_n t).
"""
import math
import re
import warnings

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import PRECISIONS, cls, hamiltonian, read_matrix

KRYLOV_THRESHOLD = {"_FP64": math.sqrt(np.finfo(np.float64).eps), "_FP32": math.sqrt(np.finfo(np.float32).eps)}


def ring(length, suffix, coupling=1.0):
    basis = tv.SpinHalfBasis(length, make_sector(tv.Sector, use_sz=True, sz2=0))
    return hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(length, coupling), suffix)


def spin_one_ring(length, suffix):
    basis = tv.SpinSBasis(length, 1.0, make_sector(tv.Sector, use_sz=True, sz2=0))
    return hamiltonian(basis, cls("SpinSSite", suffix)(1.0), dm.heisenberg_ring_terms(length), suffix)


def ring_hopping(length):
    hopping = [(-1.0, [(c, (i + 1) % length), (a, i)]) for i in range(length) for a, c in
               [("CUp", "CdagUp"), ("CDn", "CdagDn")]]
    return hopping + [(-1.0, [(c, i), (a, (i + 1) % length)]) for i in range(length) for a, c in
                      [("CUp", "CdagUp"), ("CDn", "CdagDn")]]


def chain_hopping(length):
    """Hopping -1 of both spins, both ways, between the neighbours of an open chain."""
    bonds = [(i, i + 1) for i in range(length - 1)]
    return [(-1.0, [(a, j), (c, i)]) for i, j in bonds + [(j, i) for i, j in bonds]
            for a, c in [("CUp", "CdagUp"), ("CDn", "CdagDn")]]


def electron_sector(nup, ndn):
    return make_sector(tv.Sector, use_nup=True, nup=nup, use_ndn=True, ndn=ndn)


def hubbard_ring(length, suffix, u=4.0):
    interaction = [(u, [("Nupdn", i)]) for i in range(length)]
    return hamiltonian(tv.HubbardBasis(length, electron_sector(length // 2, length - length // 2)),
                       cls("HubbardSite", suffix)(), ring_hopping(length) + interaction, suffix)


def hubbard_ring_of_every_filling(length, suffix, u=4.0, mu=2.0):
    interaction = [(u, [("Nupdn", i)]) for i in range(length)]
    chemical = [(-mu, [(n, i)]) for i in range(length) for n in ("Nup", "Ndn")]
    return hamiltonian(tv.HubbardBasis(length), cls("HubbardSite", suffix)(),
                       ring_hopping(length) + interaction + chemical, suffix)


def open_t_j_chain(length, suffix, j=0.5, units=1.0):
    """Hopping without double occupation and j S_i.S_{i+1}, over every filling."""
    exchange = []
    for i in range(length - 1):
        k = i + 1
        exchange += [(j / 4 * sign, [(a, i), (b, k)]) for a, b, sign in
                     [("Nup", "Nup", 1), ("Ndn", "Ndn", 1), ("Nup", "Ndn", -1), ("Ndn", "Nup", -1)]]
        exchange += [(j / 2, [("CUp", k), ("CdagDn", k), ("CDn", i), ("CdagUp", i)]),
                     (j / 2, [("CDn", k), ("CdagUp", k), ("CUp", i), ("CdagDn", i)])]
    terms = [(units * coeff, factors) for coeff, factors in chain_hopping(length) + exchange]
    return hamiltonian(tv.TJBasis(length), cls("TJSite", suffix)(), terms, suffix)


def t_j_ring(length, suffix, j=0.5):
    """Two holes hopping without double occupation, j n_up n_down between neighbours."""
    exchange = [(j, [("Nup", i), ("Ndn", (i + 1) % length)]) for i in range(length)]
    return hamiltonian(tv.TJBasis(length, electron_sector(length // 2 - 1, length // 2 - 1)),
                       cls("TJSite", suffix)(), ring_hopping(length) + exchange, suffix)


def solver(name, suffix):
    return getattr(tv, name + "_Serial" + suffix)


def call_recording(function, *args, **kwargs):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = function(*args, **kwargs)
    return result, [str(w.message) for w in caught if issubclass(w.category, RuntimeWarning)]


def test_converged_ordinary_calls_stay_silent(suffix):
    h = ring(10, suffix)
    psi0 = np.eye(h.dimension(), dtype=PRECISIONS[suffix][0])[7]
    tol = 1e-8 if suffix == "_FP64" else 1e-4
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        solver("lanczos_ground_state", suffix)(h)
        solver("lanczos_two_pass", suffix)(h)
        solver("davidson_lowest", suffix)(h, n_eig=3, tol=tol)
        solver("time_evolve", suffix)(h, psi0, [0.0, 0.5, 1.0], n_steps=60)
        empty = hamiltonian(tv.SpinHalfBasis(2, make_sector(tv.Sector, use_sz=True, sz2=10)),
                            cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(2), suffix)
        solver("lanczos_ground_state", suffix)(empty, maxiter=0)
        solver("davidson_lowest", suffix)(empty, n_eig=2)


@pytest.mark.parametrize("name", ["lanczos_ground_state", "lanczos_two_pass"])
def test_lanczos_cut_off_by_maxiter_warns(suffix, name):
    h = ring(8, suffix)
    exact = np.linalg.eigvalsh(read_matrix(h, suffix).astype(complex))[0]
    cases = [
        (0, rf"^{name}_Serial{suffix}: not converged after 0 iterations: no energy change measured; raise maxiter$"),
        (1, rf"^{name}_Serial{suffix}: not converged after 1 iterations: no energy change measured; raise maxiter$"),
        (2, rf"^{name}_Serial{suffix}: not converged after 2 iterations: last energy change \S+ is not below "
            rf"tol = 1e-12; raise maxiter$"),
    ]
    for maxiter, pattern in cases:
        (energy, _), messages = call_recording(solver(name, suffix), h, maxiter=maxiter)
        assert len(messages) == 1 and re.match(pattern, messages[0]), (maxiter, messages)
        assert energy > exact + 0.1  # the answer the warning is about is indeed far off
    (energy, _), messages = call_recording(solver(name, suffix), h, maxiter=200)
    assert messages == [] and energy == pytest.approx(exact, abs=1e-5)


def test_lanczos_step_below_tol_at_maxiter_counts_as_met(suffix):
    # A loose tol is met by the last step's change although maxiter ends the run first.
    h = ring(10, suffix)
    _, messages = call_recording(solver("lanczos_ground_state", suffix), h, maxiter=40, tol=1e-3)
    assert messages == []


@pytest.mark.parametrize("name,argument,kwargs", [
    ("lanczos_ground_state", "maxiter", dict(maxiter=-1)),
    ("lanczos_two_pass", "maxiter", dict(maxiter=-5)),
    ("continued_fraction_coeffs", "n_iter", dict(n_iter=-1)),
    ("correction_vector_spectral", "max_iter", dict(max_iter=-1)),
    ("time_evolve", "n_steps", dict(n_steps=-1)),
])
def test_negative_iteration_counts_are_named(suffix, name, argument, kwargs):
    h = ring(6, suffix)
    state = np.ones(h.dimension(), dtype=PRECISIONS[suffix][0])
    args = {"continued_fraction_coeffs": (state,), "correction_vector_spectral": (state, 0.0, 1.0),
            "time_evolve": (state, [0.0, 1.0])}.get(name, ())
    with pytest.raises(ValueError, match=f"^{argument} must be non-negative$"):
        solver(name, suffix)(h, *args, **kwargs)


def test_davidson_that_runs_out_of_iterations_warns(suffix):
    h = ring(12, suffix)
    exact = np.linalg.eigvalsh(read_matrix(h, suffix).astype(complex))[:12]
    result, messages = call_recording(solver("davidson_lowest", suffix), h, n_eig=12)
    pattern = (rf"^davidson_lowest_Serial{suffix}: not converged after 100 iterations: largest residual (\S+) "
               rf"is not within tol = 1e-08; raise max_subspace or tol$")
    assert len(messages) == 1
    match = re.match(pattern, messages[0])
    assert match and float(match.group(1)) > 1e-8
    assert np.abs(np.array(result.eigenvalues) - exact).max() > 1e-6  # what the warning is about


def test_davidson_short_of_room_is_told_to_raise_max_subspace():
    # Four states in a space of eight stall far above what double precision can reach.
    h = ring(14, "_FP64")
    _, messages = call_recording(solver("davidson_lowest", "_FP64"), h, n_eig=4, max_subspace=8)
    pattern = (r"^davidson_lowest_Serial_FP64: not converged after 100 iterations: largest residual \S+ is not "
               r"within tol = 1e-08; raise max_subspace or tol$")
    assert len(messages) == 1 and re.match(pattern, messages[0]), messages
    _, messages = call_recording(solver("davidson_lowest", "_FP64"), h, n_eig=4, max_subspace=20)
    assert messages == []


def davidson_warning(message):
    """(largest residual, tol, advice, the tol the advice names or None) of a Davidson warning."""
    match = re.match(r"^davidson_lowest_Serial_FP(?:32|64): not converged after 100 iterations: "
                     r"largest residual (\S+) is not within tol = ([^;]+)(.*)$", message)
    assert match, message
    named = re.search(r"raise tol to ([^\s,]+)", match.group(3))
    return float(match.group(1)), float(match.group(2)), match.group(3), named and float(named.group(1))


def expected_advice(suffix, verdict, met):
    """The advice of each verdict: far from the floor, cut off while falling, or near the floor
    where the run cannot tell whether room would help (its trend named)."""
    if verdict == "far":
        return "; raise max_subspace or tol"
    if verdict == "cut off":
        return "; the largest residual was still falling at the iteration limit: raise max_subspace or tol"
    finer = ", use davidson_lowest_Serial_FP64" if suffix == "_FP32" else ""
    return (f"; the largest residual {verdict} near the rounding floor of this precision for H: "
            f"raise tol to {met:.3g}{finer} or raise max_subspace")


FLOOR_MODELS = {
    "ring 12": lambda suffix: ring(12, suffix),
    "ring 8 of couplings 4e307": lambda suffix: ring(8, suffix, 4e307),
    "hubbard 6": lambda suffix: hubbard_ring(6, suffix, u=8.0),
    "t-J 8": lambda suffix: t_j_ring(8, suffix),
    "spin-1 ring 6": lambda suffix: spin_one_ring(6, suffix),
    "hubbard 4 of every filling": lambda suffix: hubbard_ring_of_every_filling(4, suffix),
    "open t-J 5": lambda suffix: open_t_j_chain(5, suffix),
}

# Single precision at its default tol and at 1e-6, double precision at a tol below its floor,
# and at its default tol for couplings so large that 1e-8 lies far below the floor relative to H.
FLOOR_CASES = [
    ("_FP32", "ring 12", 1, 1e-8),
    ("_FP32", "ring 12", 1, 1e-6),
    ("_FP32", "hubbard 6", 1, 1e-8),
    ("_FP32", "t-J 8", 1, 1e-8),
    ("_FP32", "spin-1 ring 6", 1, 1e-6),
    ("_FP32", "ring 12", 3, 1e-6),
    ("_FP32", "hubbard 6", 3, 1e-6),
    ("_FP64", "ring 12", 1, 1e-15),
    ("_FP64", "ring 8 of couplings 4e307", 1, 1e-8),
    ("_FP64", "ring 8 of couplings 4e307", 3, 1e-8),
]


@pytest.mark.parametrize("suffix,model,n_eig,tol", FLOOR_CASES)
def test_davidson_stalled_at_the_rounding_floor_names_a_tol_it_meets(suffix, model, n_eig, tol):
    run = solver("davidson_lowest", suffix)
    h = FLOOR_MODELS[model](suffix)
    _, messages = call_recording(run, h, n_eig=n_eig, tol=tol)
    assert len(messages) == 1
    residual, _, advice, met = davidson_warning(messages[0])
    assert advice == expected_advice(suffix, "stopped falling", met)
    assert tol < met <= 100 * residual
    result, messages = call_recording(run, h, n_eig=n_eig, tol=met)
    assert messages == []
    exact = np.linalg.eigvalsh(read_matrix(h, suffix).astype(complex))[:n_eig]
    np.testing.assert_allclose(result.eigenvalues, exact, rtol=0, atol=2 * met)  # within the residual met


# One state each, near the rounding floor. The first run is cut off by the iteration limit while
# its residual still falls; the second falls alike, towards a tol below where the floors lie; the
# third stalls, although a larger space happens to meet its tol.
NEAR_FLOOR_CASES = [
    ("_FP64", "open t-J 5", 1e-14, "cut off", True),
    ("_FP64", "open t-J 5", 1e-15, "was still falling", False),
    ("_FP32", "hubbard 4 of every filling", 1e-5, "stopped falling", True),
]


@pytest.mark.parametrize("suffix,model,tol,verdict,larger_space_meets_tol", NEAR_FLOOR_CASES)
def test_davidson_near_the_rounding_floor_names_remedies_that_work_first(suffix, model, tol, verdict,
                                                                         larger_space_meets_tol):
    h = FLOOR_MODELS[model](suffix)
    exact = np.linalg.eigvalsh(read_matrix(h, suffix).astype(complex))[0]
    _, messages = call_recording(solver("davidson_lowest", suffix), h, tol=tol)
    assert len(messages) == 1
    _, _, advice, met = davidson_warning(messages[0])
    assert advice == expected_advice(suffix, verdict, met)
    remedies = {"larger space": (suffix, dict(max_subspace=40, tol=tol))}
    if met is not None:
        remedies["the tol named"] = (suffix, dict(tol=met))
    if suffix == "_FP32":
        remedies["double precision"] = ("_FP64", dict(tol=tol))
    for remedy, (precision, kwargs) in remedies.items():
        result, messages = call_recording(solver("davidson_lowest", precision), FLOOR_MODELS[model](precision),
                                          **kwargs)
        if remedy == "larger space" and not larger_space_meets_tol:
            assert len(messages) == 1
            continue
        assert messages == [], remedy
        assert result.eigenvalues[0] == pytest.approx(exact, abs=2 * kwargs["tol"]), remedy


@pytest.mark.parametrize("suffix,model,n_eig,tol,verdict", [
    ("_FP32", "ring 12", 1, 1e-8, "stopped falling"),
    ("_FP64", "ring 12", 1, 1e-15, "stopped falling"),
    ("_FP64", "ring 12", 3, 1e-15, "far"),  # three states in a space of 20 end far above the floor
    ("_FP64", "open t-J 5", 1, 1e-14, "cut off"),
])
def test_davidson_verdict_does_not_depend_on_the_units_of_h(suffix, model, n_eig, tol, verdict):
    scaled = {"ring 12": lambda s: ring(12, suffix, s), "open t-J 5": lambda s: open_t_j_chain(5, suffix, units=s)}
    warnings_at = {}
    for s in [1.0, 2.0**-40, 2.0**60]:
        _, messages = call_recording(solver("davidson_lowest", suffix), scaled[model](s), n_eig=n_eig, tol=tol * s)
        assert len(messages) == 1
        warnings_at[s] = davidson_warning(messages[0])
    residual, _, _, met = warnings_at[1.0]
    for s, (scaled_residual, _, scaled_advice, scaled_met) in warnings_at.items():
        assert scaled_residual == pytest.approx(residual * s, rel=1e-2)
        assert scaled_advice == expected_advice(suffix, verdict, scaled_met)
        if met is not None:
            assert scaled_met == pytest.approx(met * s, rel=2e-2)


def test_davidson_nan_tol_is_never_met(suffix):
    h = ring(8, suffix)
    exact = np.linalg.eigvalsh(read_matrix(h, suffix).astype(complex))[0]
    result, messages = call_recording(solver("davidson_lowest", suffix), h, tol=float("nan"))
    assert len(messages) == 1 and "not converged after 100 iterations" in messages[0]
    assert "tol = nan" in messages[0]
    assert result.eigenvalues[0] == pytest.approx(exact, abs=1e-4)  # not the start guess -2


def evolution_errors(h, suffix, psi0, times, n_steps):
    energies, vectors = np.linalg.eigh(read_matrix(h, suffix).astype(complex))
    result, messages = call_recording(solver("time_evolve", suffix), h, psi0, times, n_steps=n_steps)
    start = psi0.astype(complex) / np.linalg.norm(psi0.astype(complex))
    weights = np.abs(vectors.conj().T @ start) ** 2
    exact = [np.sum(weights * np.exp(-1j * energies * t)) for t in times]
    return np.abs(np.array(result.survival_probabilities) - exact).max(), messages


@pytest.mark.parametrize("model,times,too_small", [
    ("ring", [1.0, 50.0], True),
    ("hubbard", [0.5, 10.0], True),
    ("ring", [0.0, 0.5, 1.0], False),
    ("hubbard", [0.25, 1.0], False),
])
def test_time_evolution_warns_when_the_krylov_space_is_too_small(suffix, model, times, too_small):
    h = ring(12, suffix) if model == "ring" else hubbard_ring(7, suffix)
    psi0 = np.eye(h.dimension(), dtype=PRECISIONS[suffix][0])[h.dimension() // 3]
    n_steps = 30 if too_small else 60
    error, messages = evolution_errors(h, suffix, psi0, times, n_steps)
    if too_small:
        assert error > 0.05
        assert len(messages) == 1
        pattern = (rf"^time_evolve_Serial{suffix}: the Krylov space of 30 vectors is too small for "
                   rf"t = {times[-1]:g}: error estimate (\S+) is above \S+; raise n_steps$")
        match = re.match(pattern, messages[0])
        assert match and float(match.group(1)) > KRYLOV_THRESHOLD[suffix]
    else:
        assert messages == []
        assert error < 1e-4 if suffix == "_FP32" else error < 1e-10


def test_time_evolution_estimate_tracks_the_true_error():
    # Over a range of space sizes, a silent run is accurate and an inaccurate run warns.
    suffix = "_FP64"
    h = ring(10, suffix)
    rng = np.random.default_rng(5)
    psi0 = rng.normal(size=h.dimension()) + 1j * rng.normal(size=h.dimension())
    for n_steps in [2, 5, 10, 15, 20, 25, 30, 40]:
        error, messages = evolution_errors(h, suffix, psi0, [0.3, 2.0, 6.0], n_steps)
        if not messages:
            assert error < 10 * KRYLOV_THRESHOLD[suffix], n_steps
        if error > 1e-6:
            assert messages, n_steps


def test_time_evolution_with_an_empty_krylov_space_warns_beyond_t_zero(suffix):
    h = ring(6, suffix)
    psi0 = np.ones(h.dimension(), dtype=PRECISIONS[suffix][0])
    result, messages = call_recording(solver("time_evolve", suffix), h, psi0, [0.0], n_steps=0)
    assert result.survival_probabilities == [1 + 0j] and messages == []
    result, messages = call_recording(solver("time_evolve", suffix), h, psi0, [0.0, 0.5], n_steps=0)
    assert result.survival_probabilities == [1 + 0j, 0j]
    assert messages == [f"time_evolve_Serial{suffix}: the Krylov space of 0 vectors is too small for t = 0.5: "
                        f"error estimate 1 is above {KRYLOV_THRESHOLD[suffix]:.3g}; raise n_steps"]


def test_warnings_as_errors_raise_instead_of_returning(suffix):
    h = ring(8, suffix)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(RuntimeWarning, match="not converged after 2 iterations"):
            solver("lanczos_ground_state", suffix)(h, maxiter=2)
