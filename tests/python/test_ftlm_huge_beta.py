"""Finite temperature at huge and infinite beta, and the entropy at negative beta, against dense
references built here."""
import math
import sys

import numpy as np
import pytest

import dense_models as dm
from test_ftlm import solver, spin_half
from thermal_reference import Thermal, full_space_matrix

MODELS = {  # name: (Hamiltonian terms, sites, degeneracy of the lowest level, of the highest)
    "6-site ring": (dm.heisenberg_ring_terms(6), 6, 1, 7),
    "5-site ring": (dm.heisenberg_ring_terms(5), 5, 4, 6),
    "two levels": ([(1.0, [("Sz", 0)])], 2, 2, 2),
}
NEIGHBOURS = [(1.0, [("Sz", 0), ("Sz", 1)])]
FP32_MAX = float(np.finfo(np.float32).max)
# From 1e3 on the excited levels of these models weigh nothing. Ritz values just outside the
# extreme level's resolution, of negligible weight, still move the last bits up to about 1e15
# (1e5 in fp32); from SAME_BITS_FROM on every entry is that of beta = inf bit for bit.
HUGE = {"_FP64": [1e3, 1e12, 1e14, 1e16, 1e300, sys.float_info.max],
        "_FP32": [1e3, 1e6, 1e12, 1e14, 1e16, FP32_MAX]}
SAME_BITS_FROM = {"_FP64": 1e16, "_FP32": 1e6}
CLOSE = {"_FP64": 1e-12, "_FP32": 2e-5}
LIMIT = 1e6  # where the dense weights of every excited level are 0 for these models


@pytest.fixture(scope="module")
def dense():
    return {name: Thermal(full_space_matrix(terms, n)) for name, (terms, n, _, _) in MODELS.items()}


def degeneracy(thermal, level):
    return int(np.sum(np.abs(thermal.energies - thermal.energies[level]) < 1e-9))


def observable_entries(result, k):
    return result.observable_expectations[0][k], result.observable_errors[0][k]


def plateau_entries(result, k):
    return (result.internal_energies[k], result.specific_heats[k], result.entropies[k],
            result.effective_samples[k]) + observable_entries(result, k)


@pytest.mark.parametrize("model", list(MODELS))
@pytest.mark.parametrize("sign", [1.0, -1.0])
def test_huge_beta_keeps_every_sample_of_the_extreme_level(dense, suffix, model, sign):
    """The samples round the extreme level differently in its last bits; each keeps its weight
    in it however large beta is, so that U, C = 0, S = ln g, <O> with its error and the effective
    samples stay on the plateau of beta = +-inf."""
    terms, n, lowest, highest = MODELS[model]
    thermal, level = dense[model], 0 if sign > 0 else -1
    assert degeneracy(thermal, level) == (lowest if sign > 0 else highest)
    h, o = spin_half(terms, suffix, n), spin_half(NEIGHBOURS, suffix, n)
    r = 40
    grid = [sign * beta for beta in HUGE[suffix]] + [sign * math.inf]
    result = solver("ftlm_sweep_streamed_", suffix)(h, grid, [o], r, 2**n, 3)
    limit = len(grid) - 1
    close = CLOSE[suffix]
    for k, beta in enumerate(grid[:-1]):
        if abs(beta) >= SAME_BITS_FROM[suffix]:
            assert repr(plateau_entries(result, k)) == repr(plateau_entries(result, limit)), beta
        assert result.specific_heats[k] == pytest.approx(0, abs=close), beta
        assert plateau_entries(result, k) == pytest.approx(plateau_entries(result, limit), rel=close, abs=close), beta

    assert result.internal_energies[limit] == pytest.approx(thermal.energies[level], rel=close)
    assert result.specific_heats[limit] == 0
    entropy, entropy_error = thermal.entropy(sign * LIMIT, r)
    assert entropy == pytest.approx(math.log(degeneracy(thermal, level)))
    assert abs(result.entropies[limit] - entropy) <= 5 * entropy_error
    assert result.effective_samples[limit] >= r / 4
    expectation, error = thermal.observable(full_space_matrix(NEIGHBOURS, n), sign * LIMIT, r)
    got, got_error = observable_entries(result, limit)
    assert abs(got - expectation) <= 5 * error + close
    assert abs(got_error - error) <= error + close


@pytest.mark.parametrize("model", ["6-site ring", "5-site ring"])
@pytest.mark.parametrize("sign", [1.0, -1.0])
def test_dynamics_at_huge_beta_correlates_the_extreme_level(dense, suffix, model, sign):
    """C(t) of the thermal state at every huge and infinite beta; Sz0 Sz0 = 1/4 at t = 0 whatever
    beta is."""
    terms, n, _, _ = MODELS[model]
    thermal = dense[model]
    h, sz0, sz1 = (spin_half(t, suffix, n) for t in (terms, [(1.0, [("Sz", 0)])], [(1.0, [("Sz", 1)])]))
    sz0_matrix, sz1_matrix = full_space_matrix([(1.0, [("Sz", 0)])], n), full_space_matrix([(1.0, [("Sz", 1)])], n)
    dynamics = solver("ftlm_dynamics_", suffix)
    times, r, close = [0.0, 0.7], 12, CLOSE[suffix]
    grid = [sign * beta for beta in [1.0] + HUGE[suffix]] + [sign * math.inf]
    limit = dynamics(h, grid[-1], sz0, sz1, times, r, 2**n, 4)
    for beta in grid:
        same = dynamics(h, beta, sz0, sz0, [0.0], r, 2**n, 4)
        assert same.correlations[0] == pytest.approx(0.25, abs=close), beta
        got = dynamics(h, beta, sz0, sz1, times, r, 2**n, 4)
        if abs(beta) >= SAME_BITS_FROM[suffix]:
            assert repr(got.correlations + got.correlation_errors) == \
                repr(limit.correlations + limit.correlation_errors), beta
        for k, t in enumerate(times):
            exact, error = thermal.correlation(sz0_matrix, sz1_matrix, sign * min(abs(beta), LIMIT), t, r)
            assert abs(got.correlations[k] - exact) <= 5 * error + close, (beta, t)


GAP = {"_FP64": 1e-9, "_FP32": 1e-4}  # relative to the largest |E|, 0.5
# The Ritz vectors of two levels that close are less accurate than the energies.
GAP_TOLERANCE = {"_FP64": 1e-6, "_FP32": 1e-3}


def test_levels_a_small_gap_apart_stay_apart(suffix):
    """Sz0 + gap Sz1: the ground state alone has Sz1 = -1/2; at beta gap = 2 the two lowest levels
    mix, and from beta gap = 1e3 on the upper one has dropped out."""
    gap = GAP[suffix]
    terms = [(1.0, [("Sz", 0)]), (gap, [("Sz", 1)])]
    thermal = Thermal(full_space_matrix(terms, 2))
    h, sz1 = spin_half(terms, suffix, 2), spin_half([(1.0, [("Sz", 1)])], suffix, 2)
    r = 200
    grid = [2 / gap, 1e3 / gap, math.inf]
    result = solver("ftlm_sweep_streamed_", suffix)(h, grid, [sz1], r, 4, 8)
    for k, beta in enumerate(grid):
        expectation, error = thermal.observable(full_space_matrix([(1.0, [("Sz", 1)])], 2), min(beta, 1e3 / gap), r)
        assert abs(result.observable_expectations[0][k] - expectation) <= 5 * error + GAP_TOLERANCE[suffix], beta
    assert result.observable_expectations[0][2] == pytest.approx(-0.5, abs=GAP_TOLERANCE[suffix])


NEGATIVE_BETA = {  # name: (Hamiltonian terms, sites, sector, negative betas, each on a grid of its own)
    "two levels": ([(1.0, [("Sz", 0)])], 2, {}, [-1e3, -1.0]),
    "8-site ring at Sz = 0": (dm.heisenberg_ring_terms(8), 8, dict(use_sz=True, sz2=0), [-2.0, -0.5]),
}


@pytest.mark.parametrize("case", list(NEGATIVE_BETA))
def test_negative_beta_entropy_is_that_of_the_thermal_state(suffix, case):
    """S = -Tr(rho ln rho) of rho = e^{-beta H} / Z, here at a single negative beta, where no
    point near beta = 0 starts an integral; and the same on the grid of all of them."""
    terms, n, sector, betas = NEGATIVE_BETA[case]
    states = [s for s in range(2**n) if not sector or 2 * bin(s).count("1") - n == sector["sz2"]]
    thermal = Thermal(dm.stored_matrix(terms, dm.spin_half_ops(n), 2**n, states))
    h = spin_half(terms, suffix, n, **sector)
    r = 40
    sweep = solver("ftlm_sweep_streamed_", suffix)(h, betas, [], r, 100, 6)
    for k, beta in enumerate(betas):
        entropy, error = thermal.entropy(beta, r)
        single = solver("ftlm_", suffix)(h, beta, n_random=r, n_steps=100)
        assert abs(single.entropy - entropy) <= 5 * error, beta
        assert abs(sweep.entropies[k] - entropy) <= 5 * error, beta
