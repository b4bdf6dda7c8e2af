"""The units of H: the 8-site Heisenberg ring with every coupling times s gives s times the energies,
the same Krylov coefficients over s, the same amplitudes at t / s, the same thermodynamics at
beta / s and the correction-vector weight times 1 / s. Bit for bit when s is a power of two (Davidson
within 1e-12), within 1e-9 (fp64) or 1e-4 (fp32) otherwise; the unit answers themselves are checked
against numpy.linalg.eigh of the dense ring."""
import math

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import cls, hamiltonian

L = 8
SCALES = {
    "_FP64": [2.0**-500, 2.0**-60, 2.0**-53, 2.0**100, 2.0**500, 1e-300, 1e-23, 1e-16, 3.7, 1e150],
    "_FP32": [2.0**-60, 2.0**-30, 2.0**40, 1e-15, 1e-8, 1e10],
}
RELATIVE = {"_FP64": 1e-9, "_FP32": 1e-4}
TOL = {"_FP64": 1e-12, "_FP32": 1e-5}
DAVIDSON_TOL = {"_FP64": 1e-8, "_FP32": 1e-4}
CV_TOL = {"_FP64": 1e-13, "_FP32": 1e-6}
# Without re-orthogonalisation the recursion loses orthogonality once the extreme Ritz values
# have converged, and from there on its coefficients follow the rounding of H: a matrix rounded
# differently (couplings times an s that is not a power of two) agrees on the first ones only.
STABLE_COEFFICIENTS = 12
COMPLEX = {"_FP64": np.complex128, "_FP32": np.complex64}
TIMES = [0.0, 0.5, 1.0, 3.0]
# beta = 0 and a grid that reaches below any fixed threshold once divided by s.
BETAS = [0.0, 0.5, 1.0, 4.0]
OMEGA, ETA = 1.0, 0.5


def solver(name, suffix):
    return getattr(tv, name + "_Serial" + suffix)


def ring(suffix, s):
    basis = tv.SpinHalfBasis(L, make_sector(tv.Sector, use_sz=True, sz2=0))
    return hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(L, s), suffix)


def correlation(suffix):
    basis = tv.SpinHalfBasis(L, make_sector(tv.Sector, use_sz=True, sz2=0))
    return hamiltonian(basis, cls("SpinHalfSite", suffix)(), [(1.0, [("Sz", 0), ("Sz", 1)])], suffix)


def start_vector(suffix, dimension):
    rng = np.random.default_rng(5)
    return (rng.normal(size=dimension) + 1j * rng.normal(size=dimension)).astype(COMPLEX[suffix])


def answers(suffix, s):
    """Every solver's answers on the ring times s, each brought back to the units of the plain ring:
    energies over s, times and beta times s, the correction-vector weight times s."""
    h, zz = ring(suffix, s), correlation(suffix)
    x = start_vector(suffix, h.dimension())
    energy, vector = solver("lanczos_ground_state", suffix)(h, 200, TOL[suffix] * s)
    two_pass_energy, two_pass_vector = solver("lanczos_two_pass", suffix)(h, 200, TOL[suffix] * s)
    alphas, betas, norm = solver("continued_fraction_coeffs", suffix)(h, x, 100)
    spectral = getattr(tv, "evaluate_spectral_function" + suffix)(alphas, betas, norm, OMEGA * s, energy, ETA * s)
    cv_vector, cv_weight, _, cv_converged = solver("correction_vector_spectral", suffix)(
        h, x, energy, OMEGA * s, ETA * s, 1000, CV_TOL[suffix])
    evolution = solver("time_evolve", suffix)(h, x, [t / s for t in TIMES], [zz], 40)
    sweep = solver("ftlm_sweep_streamed", suffix)(h, [b / s for b in BETAS], [zz, h], 6, 100, 3)
    stored = solver("ftlm_evaluate_sweep", suffix)(solver("ftlm_sample", suffix)(h, [zz, h], 6, 100, 3),
                                                   [b / s for b in BETAS])
    dynamics = solver("ftlm_dynamics", suffix)(h, 2.0 / s, zz, zz, [t / s for t in TIMES], 4, 100, 3)
    assert cv_converged
    thermal = {}
    for name, result in [("sweep", sweep), ("stored", stored)]:
        thermal |= {
            f"{name} Z": result.partition_functions,
            f"{name} F": [f / s for f in result.free_energies],
            f"{name} U": [u / s for u in result.internal_energies],
            f"{name} C": result.specific_heats,
            f"{name} S": result.entropies,
            f"{name} samples": result.effective_samples,
            f"{name} <zz>": result.observable_expectations[0],
            f"{name} <zz> error": result.observable_errors[0],
            f"{name} <H>": [e / s for e in result.observable_expectations[1]],
        }
    return {
        "energy": energy / s, "ground-state vector": vector, "two-pass energy": two_pass_energy / s,
        "two-pass ground-state vector": two_pass_vector, "alphas": np.divide(alphas, s), "betas": np.divide(betas, s),
        "norm": norm, "spectral function": spectral * s, "correction vector": cv_vector * s,
        "correction-vector weight": cv_weight * s, "amplitudes": evolution.survival_probabilities,
        "<zz>(t)": evolution.observable_expectations[0], "correlations": dynamics.correlations,
        "correlation errors": dynamics.correlation_errors, **thermal,
    }


def is_power_of_two(s):
    return math.frexp(s)[0] == 0.5


@pytest.fixture(scope="module")
def unit_answers():
    return {suffix: answers(suffix, 1.0) for suffix in SCALES}


def test_the_unit_ring_is_right(unit_answers):
    matrix = dm.operator_sum_matrix(dm.heisenberg_ring_terms(L), dm.spin_half_ops(L), 2**L)
    codes = [c for c in range(2**L) if bin(c).count("1") == L // 2]
    exact = np.linalg.eigvalsh(matrix[np.ix_(codes, codes)])[0]
    for suffix, found in unit_answers.items():
        assert found["energy"] == pytest.approx(exact, rel=RELATIVE[suffix])
        assert len(found["alphas"]) == 70  # the whole sector: no early breakdown


@pytest.mark.parametrize("suffix,s", [(suffix, s) for suffix, scales in SCALES.items() for s in scales])
def test_answers_do_not_depend_on_the_units_of_h(unit_answers, suffix, s):
    unit, scaled = unit_answers[suffix], answers(suffix, s)
    assert scaled.keys() == unit.keys()
    for name, expected in unit.items():
        found, expected = np.asarray(scaled[name]), np.asarray(expected)
        assert found.shape == expected.shape, name
        if is_power_of_two(s):
            np.testing.assert_array_equal(found, expected, err_msg=name)
        else:
            if name in ("alphas", "betas"):
                found, expected = found[:STABLE_COEFFICIENTS], expected[:STABLE_COEFFICIENTS]
            if name.endswith("ground-state vector"):  # a direction, fixed up to its phase
                found = found * np.vdot(found, expected) / abs(np.vdot(found, expected))
            scale = np.max(np.abs(expected)) if expected.size else 0
            np.testing.assert_allclose(found, expected, rtol=RELATIVE[suffix], atol=RELATIVE[suffix] * scale,
                                       err_msg=name)


@pytest.mark.parametrize("suffix,s", [(suffix, s) for suffix, scales in SCALES.items() for s in scales])
def test_davidson_does_not_depend_on_the_units_of_h(suffix, s):
    run = solver("davidson_lowest", suffix)
    unit = run(ring(suffix, 1.0), 3, 20, DAVIDSON_TOL[suffix])
    scaled = run(ring(suffix, s), 3, 20, DAVIDSON_TOL[suffix] * s)
    bound = 1e-12 if is_power_of_two(s) and suffix == "_FP64" else RELATIVE[suffix]
    np.testing.assert_allclose(np.divide(scaled.eigenvalues, s), unit.eigenvalues, rtol=bound)


@pytest.mark.parametrize("suffix,s", [("_FP64", 2.0**1021), ("_FP32", 2.0**125)])
def test_a_norm_bound_beyond_the_range_is_taken_at_unit_scale(suffix, s):
    # The row sums of the ring times s overflow although every entry and every energy fits;
    # answers of units 1 / H would be subnormal there, so only those in the units of H or
    # without units are compared, bit for bit.
    unit, scaled = ring(suffix, 1.0), ring(suffix, s)
    x = start_vector(suffix, unit.dimension())
    for name in ["lanczos_ground_state", "lanczos_two_pass"]:
        energy, vector = solver(name, suffix)(scaled, 200, TOL[suffix] * s)
        unit_energy, unit_vector = solver(name, suffix)(unit, 200, TOL[suffix])
        assert energy / s == unit_energy
        np.testing.assert_array_equal(vector, unit_vector)
    alphas, betas, norm = solver("continued_fraction_coeffs", suffix)(scaled, x, 100)
    unit_alphas, unit_betas, unit_norm = solver("continued_fraction_coeffs", suffix)(unit, x, 100)
    np.testing.assert_array_equal(np.divide(alphas, s), unit_alphas)
    np.testing.assert_array_equal(np.divide(betas, s), unit_betas)
    assert norm == unit_norm
    evolve = solver("time_evolve", suffix)
    found = evolve(scaled, x, [t / s for t in TIMES], [correlation(suffix)], 40)
    expected = evolve(unit, x, TIMES, [correlation(suffix)], 40)
    assert found.survival_probabilities == expected.survival_probabilities
    assert found.observable_expectations == expected.observable_expectations
