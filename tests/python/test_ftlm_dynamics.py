"""Finite-temperature dynamical correlations against the dense trace formula."""
import numpy as np
import pytest

from test_ftlm import D, SITES, solver, spin_half
from thermal_reference import Thermal, full_space_matrix, twisted_ring_terms


A_TERMS = [(1.0, [("Sz", 0)]), (0.3, [("Sx", 1)])]
B_TERMS = [(1.0, [("Sp", 2)]), (0.5, [("Sz", 3)])]
TIMES = [0.0, 0.5, 1.3, 3.0]


def rounded(suffix, x):
    return np.float32(x) if suffix == "_FP32" else x


@pytest.fixture(scope="module")
def thermal():
    return Thermal(full_space_matrix(twisted_ring_terms(SITES), SITES))


@pytest.mark.parametrize("beta", [0.0, 2.0])
def test_correlation_within_its_errors(thermal, suffix, beta):
    h = spin_half(twisted_ring_terms(SITES), suffix)
    a = spin_half(A_TERMS, suffix)
    a_matrix = full_space_matrix(A_TERMS, SITES)
    r = 30
    result = solver("ftlm_dynamics_", suffix)(h, beta, a, a, TIMES, n_random=r, n_steps=D)
    assert (result.beta, result.time_grid) == (beta, [float(rounded(suffix, t)) for t in TIMES])
    imaginary_seen = False
    for k, t in enumerate(TIMES):
        exact, error = thermal.correlation(a_matrix, a_matrix, beta, t, r)
        assert abs(result.correlations[k] - exact) <= 5 * error, t
        assert error / 2 <= result.correlation_errors[k] <= 2 * error, t
        # A wrong sign of t conjugates C(t) for A = B Hermitian: only Im C tells.
        imaginary_seen |= abs(exact.imag) > 5 * error
    assert imaginary_seen == (beta > 0)


@pytest.mark.parametrize("beta,level", [(np.inf, 0), (-np.inf, -1)])
def test_infinite_beta_correlates_the_lowest_or_highest_state(thermal, suffix, beta, level):
    """Only the lowest (highest) state weighs, whatever the random vectors: C(t) = <s|e^{iHt} A e^{-iHt} B|s>."""
    h = spin_half(twisted_ring_terms(SITES), suffix)
    a, b = spin_half(A_TERMS, suffix), spin_half(B_TERMS, suffix)
    a_matrix, b_matrix = full_space_matrix(A_TERMS, SITES), full_space_matrix(B_TERMS, SITES)
    result = solver("ftlm_dynamics_", suffix)(h, beta, a, b, TIMES, n_random=3, n_steps=D)
    state = thermal.vectors[:, level]
    exact = [np.vdot(state, thermal.function(np.exp(1j * thermal.energies * t)) @ a_matrix
                     @ thermal.function(np.exp(-1j * thermal.energies * t)) @ b_matrix @ state) for t in TIMES]
    tolerance = 1e-9 if suffix == "_FP64" else 1e-4
    assert result.beta == beta
    np.testing.assert_allclose(result.correlations, exact, rtol=0, atol=tolerance)
    np.testing.assert_allclose(result.correlation_errors, 0.0, atol=tolerance)


def test_identity_operators_correlate_to_one(suffix):
    h = spin_half(twisted_ring_terms(SITES), suffix)
    one = spin_half([(1.0, [])], suffix)
    result = solver("ftlm_dynamics_", suffix)(h, 0.5, one, one, TIMES, n_random=4, n_steps=D)
    tolerance = 1e-10 if suffix == "_FP64" else 1e-4
    np.testing.assert_allclose(result.correlations, 1.0, atol=tolerance)
    np.testing.assert_allclose(result.correlation_errors, 0.0, atol=tolerance)


def test_zero_operator_and_empty_inputs(suffix):
    h = spin_half(twisted_ring_terms(SITES), suffix)
    zero = spin_half([], suffix)
    dynamics = solver("ftlm_dynamics_", suffix)
    silent = dynamics(h, 0.5, h, zero, [0.0, 1.0], n_random=3, n_steps=4)
    assert (silent.beta, silent.time_grid) == (0.5, [0.0, 1.0])  # both exact in fp32
    assert silent.correlations == [0j, 0j] and silent.correlation_errors == [0.0, 0.0]
    for empty in (dynamics(h, 0.5, h, h, [], 3, 4), dynamics(h, 0.5, h, h, [1.0], 0, 4),
                  dynamics(h, 0.5, h, h, [1.0], 3, 0)):
        assert (empty.beta, empty.time_grid, empty.correlations, empty.correlation_errors) == (0.0, [], [], [])


def test_negative_beta_mirrors_minus_h_at_reversed_times(suffix):
    terms = twisted_ring_terms(SITES)
    h, minus_h = spin_half(terms, suffix), spin_half([(-c, f) for c, f in terms], suffix)
    a = spin_half(A_TERMS, suffix)
    dynamics = solver("ftlm_dynamics_", suffix)
    beta = -40.0  # e^{40 (E_max - E_min)} is far beyond the fp32 range
    got = dynamics(h, beta, a, h, TIMES, 5, D, 9)
    mirrored = dynamics(minus_h, -beta, a, h, [-t for t in TIMES], 5, D, 9)
    tolerance = 1e-9 if suffix == "_FP64" else 1e-3
    assert np.all(np.isfinite(got.correlations))
    np.testing.assert_allclose(got.correlations, mirrored.correlations, rtol=tolerance, atol=tolerance)


def test_same_seed_same_bits_and_one_object_for_every_operator(suffix):
    h = spin_half(twisted_ring_terms(SITES), suffix)
    dynamics = solver("ftlm_dynamics_", suffix)
    first = dynamics(h, 0.5, h, h, [0.0, 2.0], n_random=3, n_steps=6, seed=2)
    again = dynamics(h, 0.5, h, h, [0.0, 2.0], n_random=3, n_steps=6, seed=2)
    other = dynamics(h, 0.5, h, h, [0.0, 2.0], n_random=3, n_steps=6, seed=3)
    assert repr(first.correlations + first.correlation_errors) == repr(again.correlations + again.correlation_errors)
    assert first.correlations != other.correlations
