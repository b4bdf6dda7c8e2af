"""Spectral functions against Lehmann sums, dense solves and dense resolvents built in the test."""
from fractions import Fraction

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import PRECISIONS, cls, hamiltonian

N = 4
D = 2**N
ETA = 0.15
OMEGAS = [-0.5, 0.0, 0.4, 1.1, 2.3]
TOLERANCE = {"_FP64": 1e-8, "_FP32": 1e-4}
RESOLVENT = {"_FP64": 1e-12, "_FP32": 1e-5}
REAL = {"_FP64": np.float64, "_FP32": np.float32}


def function(name, suffix):
    return getattr(tv, name + suffix)


@pytest.fixture
def excitation(suffix):
    return excitation_of(suffix)


def excitation_of(suffix):
    """H of a chain without symmetry, its ground-state energy and phi = Sz_0 |ground state>, with the
    dense matrix and spectrum."""
    terms = dm.random_field_chain_terms(np.random.default_rng(11), N)
    h = hamiltonian(tv.SpinHalfBasis(N), cls("SpinHalfSite", suffix)(), terms, suffix)
    matrix = dm.stored_matrix(terms, dm.spin_half_ops(N), D, list(range(D)))
    energies, vectors = np.linalg.eigh(matrix)
    phi = dm.spin_half_ops(N)("Sz", 0) @ vectors[:, 0]
    return h, matrix, energies, vectors, energies[0], phi


def lehmann(energies, vectors, phi, e0, omega, eta):
    weights = np.abs(vectors.conj().T @ phi) ** 2
    return float(np.sum(weights * (eta / np.pi) / ((omega + e0 - energies) ** 2 + eta**2)))


def correction_vector(suffix, h, phi, e0, omega, **kwargs):
    state = np.asarray(phi, dtype=PRECISIONS[suffix][0])
    return function("correction_vector_spectral_Serial", suffix)(h, state, e0, omega, **kwargs)


@pytest.mark.parametrize("omega", OMEGAS)
def test_correction_vector_matches_dense_solve_and_lehmann_sum(suffix, excitation, omega):
    h, matrix, energies, vectors, e0, phi = excitation
    # fp32 keeps its default tol of 1e-8, below its rounding: the recursive residual still gets there
    # unless a breakdown test mistakes the shrinking search direction for one.
    tol = dict(tol=1e-10) if suffix == "_FP64" else {}
    x, value, iterations, converged = correction_vector(suffix, h, phi, e0, omega, eta=ETA, **tol)
    shifted = matrix - (e0 + omega) * np.eye(D)
    expected = np.linalg.solve(shifted @ shifted + ETA**2 * np.eye(D), ETA * phi)
    assert converged is True and 0 < iterations < 500
    assert x.dtype == PRECISIONS[suffix][0]
    assert np.linalg.norm(x - expected) <= TOLERANCE[suffix] * np.linalg.norm(expected)
    reference = lehmann(energies, vectors, phi, e0, omega, ETA)
    assert value == pytest.approx(reference, rel=TOLERANCE[suffix])


def test_scaled_right_hand_side_converges_to_the_scaled_solution(suffix, excitation):
    """p.Ap scales with |phi|^2: a small right-hand side must not look like a breakdown."""
    h, matrix, energies, vectors, e0, phi = excitation
    tol, scales = (1e-10, [1e-3, 1e-6, 1e-12]) if suffix == "_FP64" else (1e-5, [1e-2, 1e-4])
    shifted = matrix - (e0 + 0.4) * np.eye(D)
    for scale in scales:
        x, value, _, converged = correction_vector(suffix, h, scale * phi, e0, 0.4, eta=ETA, tol=tol)
        expected = np.linalg.solve(shifted @ shifted + ETA**2 * np.eye(D), ETA * scale * phi)
        assert converged is True
        assert np.linalg.norm(x - expected) <= TOLERANCE[suffix] * np.linalg.norm(expected)
        reference = scale**2 * lehmann(energies, vectors, phi, e0, 0.4, ETA)
        assert value == pytest.approx(reference, rel=TOLERANCE[suffix])


def test_correction_vector_edge_cases(suffix, excitation):
    h, _, _, _, e0, phi = excitation
    zeros = np.zeros(D)
    empty_h = hamiltonian(tv.SpinHalfBasis(2, make_sector(tv.Sector, use_sz=True, sz2=10)),
                          cls("SpinHalfSite", suffix)(), [], suffix)
    cases = [
        ((h, phi, dict(eta=0.0)), D, True),
        ((h, zeros, {}), D, True),
        ((h, phi, dict(max_iter=0)), D, False),
        ((empty_h, phi, {}), 0, False),
    ]
    for (hamiltonian_, state, kwargs), length, converged in cases:
        if hamiltonian_ is empty_h:
            state = state[:0]
        x, value, iterations, flag = correction_vector(suffix, hamiltonian_, state, e0, 0.3, **kwargs)
        assert (x.tolist(), value, iterations, flag) == ([0j] * length, 0.0, 0, converged)


def exact_lehmann(energies, vectors, direction, magnitude, e0, omega, eta):
    """A(omega), as a Fraction, and the correction vector for op_psi0 = magnitude * direction, in
    rational arithmetic from the dense spectrum, where no square leaves the range."""
    shift, eta = Fraction(e0) + Fraction(omega), Fraction(eta)
    factors = [eta / ((Fraction(e) - shift) ** 2 + eta**2) for e in energies]
    amplitudes = vectors.conj().T @ direction
    m = Fraction(magnitude)
    weight = sum(Fraction(float(abs(c))) ** 2 * f for c, f in zip(amplitudes, factors)) * m**2 / Fraction(np.pi)
    coefficients = [complex(float(f * m * Fraction(c.real)), float(f * m * Fraction(c.imag)))
                    for c, f in zip(amplitudes, factors)]
    return weight, vectors @ np.array(coefficients)


# Shifts and broadenings whose squares leave the range although A(omega) is tiny or 0 and representable,
# for op_psi0 = scale phi; E0 None stands for the ground-state energy.
EXTREME_FREQUENCIES = [
    ("_FP64", None, 1e200, 0.1, 1.0),
    ("_FP64", None, 0.3, 1e200, 1.0),
    ("_FP64", 0.0, -3e160, 2e160, 1.0),
    ("_FP64", None, 1e200, 1e190, 1.0),
    ("_FP64", 1e308, 1e308, 1e307, 1.0),  # E0 + omega itself beyond the range
    ("_FP64", -1e308, -1e308, 1e308, 1.0),
    ("_FP64", None, 1e206, 0.1, 1e275),  # |op_psi0|^2 beyond the range, A(omega) of order 1e136
    ("_FP32", None, 3e38, 0.1, 1.0),
    ("_FP32", None, 0.3, 1e30, 1.0),
    ("_FP32", None, 1e30, 1e25, 1.0),
    ("_FP32", 3e38, 3e38, 3e38, 1.0),
    ("_FP32", None, 1e30, 0.1, 1e30),
]


@pytest.mark.parametrize("precision,e0,omega,eta,scale", EXTREME_FREQUENCIES)
def test_correction_vector_at_extreme_frequencies_matches_the_exact_lehmann_sum(precision, e0, omega, eta, scale):
    h, _, energies, vectors, ground, phi = excitation_of(precision)
    e0 = ground if e0 is None else e0
    if precision == "_FP32":  # the arguments as the function receives them
        e0, omega, eta = (float(np.float32(value)) for value in (e0, omega, eta))
    x, value, iterations, converged = correction_vector(precision, h, scale * phi, e0, omega, eta=eta)
    weight, expected = exact_lehmann(energies, vectors, phi, scale, e0, omega, eta)
    tiny = float(np.finfo(REAL[precision]).tiny)
    assert converged is True and 0 < iterations < 500
    assert value == pytest.approx(float(weight), rel=TOLERANCE[precision], abs=tiny)
    assert np.linalg.norm(x - expected) <= TOLERANCE[precision] * np.linalg.norm(expected) + tiny


# (precision, a, omega, eta) for op_psi0 = a * ones(16) on the ring of four spins, E0 = -2: eta lies
# below the normal range at the scale of the operator, beside a shift that dwarfs it or beside H
# (the last row of each precision), although A(omega) is a normal number.
ETA_FAR_BELOW_THE_SHIFT = [
    ("_FP32", 1e10, 1e10, 1e-34),
    ("_FP32", 1e10, 1e10, 1e-36),
    ("_FP32", 1e15, -1e12, 1e-30),
    ("_FP32", 1e18, 1e8, 1.4e-45),
    ("_FP64", 2.5e99, 1e100, 1e-220),
    ("_FP64", 2.5e149, 1e200, 1e-150),
    ("_FP64", 1e300, 1e280, 5e-324),
    ("_FP64", 1e160, -1e300, 1e-10),
    ("_FP64", 1e100, 1e70, 1e-323),
]


@pytest.mark.parametrize("precision,a,omega,eta", ETA_FAR_BELOW_THE_SHIFT)
def test_correction_vector_with_eta_far_below_the_shift_matches_the_exact_lehmann_sum(precision, a, omega, eta):
    terms = dm.heisenberg_ring_terms(N)
    h = hamiltonian(tv.SpinHalfBasis(N), cls("SpinHalfSite", precision)(), terms, precision)
    energies, vectors = np.linalg.eigh(dm.stored_matrix(terms, dm.spin_half_ops(N), D, list(range(D))))
    real = REAL[precision]
    a, omega, eta = (float(real(value)) for value in (a, omega, eta))  # as the function receives them
    x, value, iterations, converged = correction_vector(precision, h, np.full(D, a), -2.0, omega, eta=eta)
    weight, expected = exact_lehmann(energies, vectors, np.ones(D), a, -2.0, omega, eta)
    finfo = np.finfo(real)
    assert float(finfo.tiny) <= weight <= float(finfo.max)
    assert converged is True and 0 < iterations < 500
    assert value == pytest.approx(float(weight), rel=16 * float(finfo.eps), abs=0)
    assert np.linalg.norm(x - expected) <= 16 * float(finfo.eps) * np.linalg.norm(expected) + float(finfo.tiny)


def test_correction_vector_at_an_extreme_frequency_keeps_the_zeros_of_eta_zero(suffix, excitation):
    h, _, _, _, e0, phi = excitation
    omega = 1e200 if suffix == "_FP64" else 3e38
    x, value, iterations, converged = correction_vector(suffix, h, phi, e0, omega, eta=0.0)
    assert (x.tolist(), value, iterations, converged) == ([0j] * D, 0.0, 0, True)


def test_only_the_sum_of_energy_and_frequency_counts(suffix, excitation):
    h, _, _, _, _, phi = excitation
    one = correction_vector(suffix, h, phi, 0.25, -1.5)
    other = correction_vector(suffix, h, phi, -1.5, 0.25)
    np.testing.assert_array_equal(one[0], other[0])
    assert one[1:] == other[1:]


def tridiagonal_resolvent(alphas, betas, z):
    t = np.diag(alphas) + np.diag(betas[: len(alphas) - 1], 1) + np.diag(betas[: len(alphas) - 1], -1)
    return np.linalg.inv(z * np.eye(len(alphas)) - t)[0, 0]


def test_spectral_function_of_coefficients_matches_the_dense_resolvent(suffix):
    rng = np.random.default_rng(5)
    alphas = rng.uniform(-2, 2, 7).astype(REAL[suffix])
    betas = rng.uniform(0.2, 1.0, 7).astype(REAL[suffix])
    evaluate = function("evaluate_spectral_function", suffix)
    for omega in np.linspace(-3, 3, 13):
        for n_betas in (6, 7):  # the last beta, when given, is not used
            value = evaluate(alphas, betas[:n_betas], 1.3, omega, -0.2, 0.05)
            reference = -(1.3**2 / np.pi) * tridiagonal_resolvent(alphas.astype(float), betas.astype(float),
                                                                 omega - 0.2 + 0.05j).imag
            assert value == pytest.approx(reference, rel=RESOLVENT[suffix])


def test_spectral_function_of_coefficients_edge_cases(suffix):
    evaluate = function("evaluate_spectral_function", suffix)
    empty = np.zeros(0, dtype=REAL[suffix])
    one = np.array([0.5], dtype=REAL[suffix])
    assert evaluate(empty, empty, 2.0, 0.3, 0.1) == 0.0
    lorentzian = (1 / np.pi) * 0.1 / ((0.3 + 0.1 - 0.5) ** 2 + 0.1**2)
    assert evaluate(one, empty, 1.0, 0.3, 0.1) == pytest.approx(lorentzian, rel=1e-6)
    assert evaluate(one, one, 1.0, 0.3, 0.1) == evaluate(one, empty, 1.0, 0.3, 0.1, 0.1)
    assert evaluate(alphas=one, betas=empty, norm_phi0=1.0, omega=0.1, E0=0.3, eta=0.1) == \
        evaluate(one, empty, 1.0, 0.3, 0.1)
    assert np.isnan(evaluate(np.array([np.nan], dtype=REAL[suffix]), empty, 1.0, 0.3, 0.1))


@pytest.mark.parametrize("n_alphas,n_betas", [(3, 1), (3, 4), (0, 1)])
def test_spectral_function_refuses_mismatched_lengths(suffix, n_alphas, n_betas):
    evaluate = function("evaluate_spectral_function", suffix)
    with pytest.raises(ValueError, match=r"^alphas array length must match betas array length or betas array "
                                         r"length \+ 1$"):
        evaluate(np.ones(n_alphas, dtype=REAL[suffix]), np.ones(n_betas, dtype=REAL[suffix]), 1.0, 0.0, 0.0)


def continued_fraction(suffix, h, phi, **kwargs):
    state = np.asarray(phi, dtype=PRECISIONS[suffix][0])
    return function("continued_fraction_coeffs_Serial", suffix)(h, state, **kwargs)


# Entries near 2^67 square beyond the float range although the norm fits; a power of two
# scales the direction without rounding, so the coefficients are those of phi / |phi|.
@pytest.mark.parametrize("scale", [1.0, 2.0**67])
def test_continued_fraction_matches_lehmann_sum_and_correction_vector(suffix, excitation, scale):
    h, _, energies, vectors, e0, phi = excitation
    alphas, betas, norm = continued_fraction(suffix, h, scale * phi, n_iter=D + 8)
    assert alphas.dtype == REAL[suffix] and betas.dtype == REAL[suffix] and isinstance(norm, float)
    assert (len(alphas), len(betas)) == (D, D - 1)
    assert norm == pytest.approx(scale * np.linalg.norm(phi), rel=1e-6)
    norm /= scale
    evaluate = function("evaluate_spectral_function", suffix)
    grid = np.linspace(-1.0, 6.0, 71)
    values = np.array([evaluate(alphas, betas, norm, omega, e0, ETA) for omega in grid])
    reference = np.array([lehmann(energies, vectors, phi, e0, omega, ETA) for omega in grid])
    relative = {"_FP64": 1e-12, "_FP32": 1e-4}[suffix]
    assert np.abs(values - reference).max() <= relative * reference.max()
    for omega in OMEGAS:
        _, value, _, _ = correction_vector(suffix, h, phi, e0, omega, eta=ETA)
        assert value == pytest.approx(evaluate(alphas, betas, norm, omega, e0, ETA), rel=TOLERANCE[suffix])


def test_continued_fraction_edge_cases(suffix, excitation):
    h, _, _, _, _, phi = excitation
    empty_h = hamiltonian(tv.SpinHalfBasis(2, make_sector(tv.Sector, use_sz=True, sz2=10)),
                          cls("SpinHalfSite", suffix)(), [], suffix)
    cases = [
        ((h, phi, dict(n_iter=0)), 0, float(np.linalg.norm(phi))),
        ((h, np.zeros(D), {}), 0, 0.0),
        ((h, phi, dict(n_iter=3)), 3, float(np.linalg.norm(phi))),
        ((empty_h, phi[:0], {}), 0, 0.0),
    ]
    for (hamiltonian_, state, kwargs), steps, norm in cases:
        alphas, betas, got = continued_fraction(suffix, hamiltonian_, state, **kwargs)
        assert (len(alphas), len(betas)) == (steps, max(steps - 1, 0))
        assert got == pytest.approx(norm, rel=1e-6)
    with pytest.raises(ValueError, match="^phi0 vector size does not match Hamiltonian dimension$"):
        continued_fraction(suffix, h, phi[:-1])
    with pytest.raises(ValueError):
        continued_fraction(suffix, h, phi, n_iter=-1)
