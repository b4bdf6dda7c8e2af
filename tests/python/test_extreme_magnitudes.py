"""Start vectors near the ends of the floating-point range, against the same vector brought to unit
scale by an exact power of two 2^k, and against dense references built in the test. Only what carries
the vector's size may differ, by that power of two: the norm of the continued fraction (2^-k), the
correction vector (2^-k) and its spectral weight (2^-2k), inf where the value is beyond the range."""
import numpy as np
import pytest
import scipy.linalg

import _tarnvex_cpp as tv
import dense_models as dm
from model_builders import cls, hamiltonian

N = 4
D = 2**N
REAL = {"_FP64": np.float64, "_FP32": np.float32}
COMPLEX = {"_FP64": np.complex128, "_FP32": np.complex64}
DENSE = {"_FP64": 1e-10, "_FP32": 1e-4}
# Squares that overflow or underflow, subnormal entries, and a norm beyond the range (the largest
# power of two); the decimal scales round the vector, which the comparison at unit scale allows.
SCALES = {
    "_FP64": [2.0**600, 2.0**-600, 2.0**1023, 1e200, 1e-200, 1e-310],
    "_FP32": [2.0**100, 2.0**-100, 2.0**127, 1e30, 1e-30, 1e-40],
}
TIMES = [0.0, 0.5, 2.0]
E0, OMEGA, ETA = -1.0, 0.4, 0.15
CV_TOL = {"_FP64": 1e-10, "_FP32": 1e-5}


@pytest.fixture
def model(suffix):
    terms = dm.random_field_chain_terms(np.random.default_rng(11), N)
    h = hamiltonian(tv.SpinHalfBasis(N), cls("SpinHalfSite", suffix)(), terms, suffix)
    return h, dm.stored_matrix(terms, dm.spin_half_ops(N), D, list(range(D)))


def solver(name, suffix):
    return getattr(tv, name + "_Serial" + suffix)


def times_two_to(values, k):
    """values * 2^k, rounded once, inf beyond the range, of the same type."""
    with np.errstate(over="ignore", under="ignore"):
        if not np.iscomplexobj(values):
            return np.ldexp(values, k)
        scaled = np.empty_like(values)
        scaled.real, scaled.imag = np.ldexp(values.real, k), np.ldexp(values.imag, k)
        return scaled


def at_unit_scale(y):
    """y times the power of two 2^k that brings its largest component into [1, 2), and k."""
    largest = np.max(np.abs(np.concatenate([y.real, y.imag])))
    k = 1 - int(np.frexp(largest)[1])
    return times_two_to(y, k), k


def check_continued_fraction(suffix, h, matrix, y, unit, k):
    cf = solver("continued_fraction_coeffs", suffix)
    alphas, betas, norm = cf(h, y, n_iter=8)
    unit_alphas, unit_betas, _ = cf(h, unit, n_iter=8)
    assert (len(alphas), len(betas)) == (8, 7)
    np.testing.assert_array_equal(alphas, unit_alphas)
    np.testing.assert_array_equal(betas, unit_betas)
    exact = unit.astype(complex)
    with np.errstate(over="ignore"):
        expected_norm = float(REAL[suffix](times_two_to(np.linalg.norm(exact), -k)))
    tiny = float(np.finfo(REAL[suffix]).smallest_subnormal)
    assert norm == pytest.approx(expected_norm, rel=4 * float(np.finfo(REAL[suffix]).eps), abs=tiny)
    rayleigh = np.vdot(exact, matrix @ exact).real / np.vdot(exact, exact).real
    assert alphas[0] == pytest.approx(rayleigh, abs=DENSE[suffix])


def check_time_evolution(suffix, h, matrix, y, unit, k):
    evolve = solver("time_evolve", suffix)
    result = evolve(h, y, TIMES, [h], n_steps=D)
    reference = evolve(h, unit, TIMES, [h], n_steps=D)
    np.testing.assert_array_equal(result.survival_probabilities, reference.survival_probabilities)
    np.testing.assert_array_equal(result.observable_expectations, reference.observable_expectations)
    psi = unit.astype(complex) / np.linalg.norm(unit.astype(complex))
    exact = [np.vdot(psi, scipy.linalg.expm(-1j * matrix * t) @ psi) for t in TIMES]
    np.testing.assert_allclose(result.survival_probabilities, exact, rtol=0, atol=DENSE[suffix])


def check_correction_vector(suffix, h, matrix, y, unit, k):
    solve = solver("correction_vector_spectral", suffix)
    x, weight, iterations, converged = solve(h, y, E0, OMEGA, eta=ETA, tol=CV_TOL[suffix])
    unit_x, unit_weight, unit_iterations, _ = solve(h, unit, E0, OMEGA, eta=ETA, tol=CV_TOL[suffix])
    assert converged is True and iterations == unit_iterations
    np.testing.assert_array_equal(x, times_two_to(unit_x, -k))
    assert weight == times_two_to(REAL[suffix](unit_weight), -2 * k)
    shifted = matrix - (E0 + OMEGA) * np.eye(D)
    expected = np.linalg.solve(shifted @ shifted + ETA**2 * np.eye(D), ETA * unit.astype(complex))
    assert np.linalg.norm(unit_x - expected) <= DENSE[suffix] * np.linalg.norm(expected)


CHECKS = {"continued_fraction": check_continued_fraction, "time_evolution": check_time_evolution,
          "correction_vector": check_correction_vector}
CASES = [(suffix, scale) for suffix, scales in SCALES.items() for scale in scales]


@pytest.mark.parametrize("check", list(CHECKS))
@pytest.mark.parametrize("suffix,scale", CASES, ids=[f"{s[1:]}-{c:g}" for s, c in CASES])
def test_extreme_start_vector_gives_the_results_of_its_direction(model, check, suffix, scale):
    h, matrix = model
    rng = np.random.default_rng(4)
    y = (scale * (rng.uniform(-1, 1, D) + 1j * rng.uniform(-1, 1, D))).astype(COMPLEX[suffix])
    unit, k = at_unit_scale(y)
    CHECKS[check](suffix, h, matrix, y, unit, k)


@pytest.mark.parametrize("suffix,entry", [("_FP64", 1e200), ("_FP32", 1e30)])
def test_weight_beyond_the_range_is_infinite(model, suffix, entry):
    """The reported case: entries of 1e200 give a spectral weight of order 1e400."""
    h, _ = model
    phi = np.full(D, entry, dtype=COMPLEX[suffix])
    x, weight, _, converged = solver("correction_vector_spectral", suffix)(h, phi, E0, OMEGA, tol=CV_TOL[suffix])
    assert weight == np.inf and converged is True and np.all(np.isfinite(x))


def tridiagonal_resolvent(alphas, betas, z):
    t = np.diag(alphas) + np.diag(betas, 1) + np.diag(betas, -1)
    return np.linalg.inv(z * np.eye(len(alphas)) - t)[0, 0]


@pytest.mark.parametrize("suffix,exponent", [("_FP64", 520), ("_FP32", 70)])
def test_spectral_function_whose_norm_squares_beyond_the_range(suffix, exponent):
    """|phi0|^2 overflows while A(omega), small far from the poles, fits: it is |phi0|^2 times the
    value of a unit norm, not inf."""
    alphas = np.array([0.3, -0.5, 1.1], dtype=REAL[suffix])
    betas = np.array([0.6, 0.4], dtype=REAL[suffix])
    omega, eta = 300.0, 0.1
    value = getattr(tv, "evaluate_spectral_function" + suffix)(alphas, betas, 2.0**exponent, omega, 0.0, eta)
    unit = -tridiagonal_resolvent(alphas.astype(float), betas.astype(float), omega + 1j * eta).imag / np.pi
    assert value == pytest.approx(np.ldexp(unit, 2 * exponent), rel=DENSE[suffix])
