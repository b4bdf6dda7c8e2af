"""The units of H: the 8-site Heisenberg ring with every coupling times s gives s times the energies,
the same Krylov coefficients over s, the same amplitudes at t / s, the same thermodynamics at
beta / s and the correction-vector weight times 1 / s. Bit for bit when s is a power of two (Davidson
within 1e-12), within 1e-9 (fp64) or 1e-4 (fp32) otherwise; the unit answers themselves are checked
against numpy.linalg.eigh of the dense ring."""
import math
import sys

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


# The ends of the range. Subnormal couplings: the products of the entries with the components of
# a vector are subnormal too and lose their digits unless the unit scale reaches the entries
# first; the exponent of the deeper ones exceeds that of every normal power of two.
SMALL_RING = 4
SUBNORMAL_SCALES = {"_FP64": [2.0**-1030, 2.0**-1066], "_FP32": [2.0**-133, 2.0**-140]}
COARSE_TOL = 2.0**-8  # in the units of the unit ring; times a subnormal s it is still exact
INF = math.inf


def small_ring(suffix, s):
    """The 4-site ring on the whole space, where Sz0 Sz0 = 1/4 on every state."""
    return hamiltonian(tv.SpinHalfBasis(SMALL_RING), cls("SpinHalfSite", suffix)(),
                       dm.heisenberg_ring_terms(SMALL_RING, s), suffix)


def small_ring_operator(suffix, terms):
    return hamiltonian(tv.SpinHalfBasis(SMALL_RING), cls("SpinHalfSite", suffix)(), terms, suffix)


def largest_unit_time(suffix, s):
    """A time (and inverse temperature) of the unit ring whose counterpart t / s is still a number."""
    top = np.finfo(REAL[suffix]).maxexp - 8
    return math.ldexp(1.5, top + math.frexp(s)[1] - 1)


REAL = {"_FP64": np.float64, "_FP32": np.float32}


def small_ring_answers(suffix, s, t):
    """The answers of the ring times s that carry no units, and those that do in the units of H."""
    h = small_ring(suffix, s)
    sz0 = small_ring_operator(suffix, [(1.0, [("Sz", 0)])])
    zz = small_ring_operator(suffix, [(1.0, [("Sz", 0), ("Sz", 1)])])
    times, grid = [0.0, t / s], [0.0, t / s, INF, -INF]
    x = start_vector(suffix, 2**SMALL_RING)
    plain, scaled = {}, {}
    for beta in [INF, -INF, t / s]:
        dynamics = solver("ftlm_dynamics", suffix)(h, beta, sz0, sz0, times, 4)
        plain[f"C(t) at {beta * s}"], plain[f"C errors at {beta * s}"] = dynamics.correlations, dynamics.correlation_errors
    evolution = solver("time_evolve", suffix)(h, x, times, [zz], 12)
    plain["amplitudes"], plain["<zz>(t)"] = evolution.survival_probabilities, evolution.observable_expectations[0]
    for name, result in [("sweep", solver("ftlm_sweep_streamed", suffix)(h, grid, [zz, h], 6)),
                         ("stored", solver("ftlm_evaluate_sweep", suffix)(
                             solver("ftlm_sample", suffix)(h, [zz, h], 6), grid))]:
        for field in ["partition_functions", "specific_heats", "entropies", "effective_samples"]:
            plain[f"{name} {field}"] = getattr(result, field)
        plain[f"{name} <zz>"], plain[f"{name} <zz> error"] = result.observable_expectations[0], result.observable_errors[0]
        scaled[f"{name} U"], scaled[f"{name} F"] = result.internal_energies, result.free_energies
        scaled[f"{name} <H>"], scaled[f"{name} <H> error"] = result.observable_expectations[1], result.observable_errors[1]
    for name in ["lanczos_ground_state", "lanczos_two_pass"]:
        energy, plain[f"{name} vector"] = solver(name, suffix)(h, 200, COARSE_TOL * s)
        scaled[f"{name} energy"] = [energy]
    scaled["davidson"] = solver("davidson_lowest", suffix)(h, 2, 12, COARSE_TOL * s).eigenvalues
    return plain, scaled


# The coarse tol is what the smallest subnormal scale can still carry, so it warns at every scale alike.
@pytest.mark.filterwarnings("ignore:.*cannot resolve H:RuntimeWarning")
@pytest.mark.parametrize("suffix,s", [(suffix, s) for suffix, scales in SUBNORMAL_SCALES.items() for s in scales])
def test_subnormal_couplings_give_the_answers_of_the_unit_ring(suffix, s):
    """Bit for bit: what carries no units equals the unit ring's, and what carries the units of H
    is the unit ring's times s, rounded once into the subnormals."""
    t = largest_unit_time(suffix, s)
    unit_plain, unit_scaled = small_ring_answers(suffix, 1.0, t)
    plain, scaled = small_ring_answers(suffix, s, t)
    for name, expected in unit_plain.items():
        np.testing.assert_array_equal(np.asarray(plain[name]), np.asarray(expected), err_msg=name)
    exponent = math.frexp(s)[1] - 1
    for name, expected in unit_scaled.items():
        expected = np.asarray(expected)
        with np.errstate(under="ignore"):
            rounded = np.ldexp(expected.real.astype(REAL[suffix]), exponent) + (
                1j * np.ldexp(expected.imag.astype(REAL[suffix]), exponent) if np.iscomplexobj(expected) else 0)
        np.testing.assert_array_equal(np.asarray(scaled[name]), rounded, err_msg=name)


def test_the_unit_small_ring_is_right(suffix):
    """The references of the test above, against the dense ring: Sz0 Sz0 = 1/4 on every state at
    both ends of the spectrum, and the ground-state energy."""
    h = small_ring(suffix, 1.0)
    sz0 = small_ring_operator(suffix, [(1.0, [("Sz", 0)])])
    matrix = dm.operator_sum_matrix(dm.heisenberg_ring_terms(SMALL_RING), dm.spin_half_ops(SMALL_RING),
                                    2**SMALL_RING)
    energies = np.linalg.eigvalsh(matrix)
    energy, _ = solver("lanczos_ground_state", suffix)(h, 200, TOL[suffix])
    assert energy == pytest.approx(energies[0], rel=RELATIVE[suffix])
    for beta in [INF, -INF]:
        c0 = solver("ftlm_dynamics", suffix)(h, beta, sz0, sz0, [0.0], 4).correlations[0]
        assert c0 == pytest.approx(0.25, abs=RELATIVE[suffix])


# The couplings of the issue, not powers of two: rounded into the subnormals they keep about 44
# bits (fp64) and 17 (fp32), an XXZ ring whose anisotropy differs from 1 by 3e-5 in fp32.
DECIMAL_SUBNORMAL = {"_FP64": (1e-310, 1e-12), "_FP32": (1e-40, 1e-2)}


def test_decimal_subnormal_couplings_keep_their_digits(suffix):
    s, tolerance = DECIMAL_SUBNORMAL[suffix]
    h = small_ring(suffix, s)
    sz0 = small_ring_operator(suffix, [(1.0, [("Sz", 0)])])
    zz00 = small_ring_operator(suffix, [(1.0, [("Sz", 0), ("Sz", 0)])])
    for beta in [INF, -INF]:
        c0 = solver("ftlm_dynamics", suffix)(h, beta, sz0, sz0, [0.0], 4).correlations[0]
        assert c0 == pytest.approx(0.25, rel=tolerance), beta
    sweep = solver("ftlm_sweep", suffix)(h, [INF, -INF], [zz00], 20)
    np.testing.assert_allclose(sweep.observable_expectations[0], 0.25, rtol=tolerance)
    np.testing.assert_allclose(np.divide(sweep.internal_energies, s), [-2.0, 1.0], rtol=max(tolerance, 1e-5))
    # beta = 1 is 2^-e beta at the unit scale 2^e of H, below the normal range there: F = -T ln D.
    assert solver("ftlm", suffix)(h, 1.0, 20).free_energy == pytest.approx(-math.log(2**SMALL_RING), rel=1e-6)


# Rows whose sums overflow although every entry and the energies fit: the thermal sums over many
# samples, and the distances between the extreme Ritz values, would overflow in the units of H.
HUGE_SCALES = {"_FP64": [2.0**1022, 4e307], "_FP32": [2.0**126, 6e37]}
THERMAL_BETAS = [0.0, 4.0, 8.0, INF]
MANY_SAMPLES = 50


def thermal_answers(suffix, s, basis):
    """Every finite-temperature road on the 8-site ring times s, in the units of the unit ring."""
    h = hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(L, s), suffix)
    zz = hamiltonian(basis, cls("SpinHalfSite", suffix)(), [(1.0, [("Sz", 0), ("Sz", 1)])], suffix)
    grid = [b / s for b in THERMAL_BETAS]
    found = {}
    for name, result in [
            ("sweep", solver("ftlm_sweep", suffix)(h, grid, [zz, h], MANY_SAMPLES)),
            ("streamed", solver("ftlm_sweep_streamed", suffix)(h, grid, [zz, h], MANY_SAMPLES)),
            ("stored", solver("ftlm_evaluate_sweep", suffix)(solver("ftlm_sample", suffix)(h, [zz, h], MANY_SAMPLES),
                                                             grid))]:
        found |= {f"{name} U": np.divide(result.internal_energies, s), f"{name} F": np.divide(result.free_energies, s),
                  f"{name} Z": result.partition_functions, f"{name} C": result.specific_heats,
                  f"{name} S": result.entropies, f"{name} samples": result.effective_samples,
                  f"{name} <zz>": result.observable_expectations[0], f"{name} <zz> error": result.observable_errors[0],
                  f"{name} <H>": np.divide(result.observable_expectations[1], s),
                  f"{name} <H> error": np.divide(result.observable_errors[1], s)}
    single = solver("ftlm", suffix)(h, 4.0 / s, MANY_SAMPLES)
    found["ftlm"] = [single.internal_energy / s, single.free_energy / s, single.partition_function,
                     single.specific_heat]
    dynamics = solver("ftlm_dynamics", suffix)(h, 4.0 / s, zz, zz, [0.0, 0.5 / s], 6)
    found["correlations"], found["correlation errors"] = dynamics.correlations, dynamics.correlation_errors
    return found


@pytest.mark.parametrize("use_sz", [True, False])
@pytest.mark.parametrize("suffix,s", [(suffix, s) for suffix, scales in HUGE_SCALES.items() for s in scales])
def test_row_sums_beyond_the_range_leave_the_thermodynamics_as_it_was(suffix, s, use_sz):
    basis = tv.SpinHalfBasis(L, make_sector(tv.Sector, use_sz=use_sz, sz2=0))
    unit, scaled = thermal_answers(suffix, 1.0, basis), thermal_answers(suffix, s, basis)
    for name, expected in unit.items():
        found, expected = np.asarray(scaled[name]), np.asarray(expected)
        if is_power_of_two(s):
            np.testing.assert_array_equal(found, expected, err_msg=name)
        else:
            np.testing.assert_allclose(found, expected, rtol=RELATIVE[suffix], atol=RELATIVE[suffix], err_msg=name)
    assert np.isfinite(scaled["sweep U"]).all() and np.isfinite(scaled["sweep <H>"]).all()


def test_the_unit_ring_at_zero_temperature_is_right(suffix):
    matrix = dm.operator_sum_matrix(dm.heisenberg_ring_terms(L), dm.spin_half_ops(L), 2**L)
    found = thermal_answers(suffix, 1.0, tv.SpinHalfBasis(L))
    assert found["sweep U"][-1] == pytest.approx(np.linalg.eigvalsh(matrix)[0], rel=RELATIVE[suffix])


# A value that is itself beyond the range: F = -5.36 J at beta = 1/J (the 4e307), the
# ground-state energy -3.65 J at beta = inf.
BEYOND_THE_RANGE = [("_FP64", 4e307, 1.0, "the free energy at beta = 2.5e-308"),
                    ("_FP64", 8.98e307, INF, "the internal energy at beta = inf"),
                    ("_FP32", 9e37, 1.0, "the free energy at beta = 1.11111e-38"),
                    ("_FP32", 1e38, INF, "the internal energy at beta = inf")]


@pytest.mark.parametrize("suffix,s,beta,message", BEYOND_THE_RANGE)
def test_thermodynamics_beyond_the_range_is_refused(suffix, s, beta, message):
    basis = tv.SpinHalfBasis(L, make_sector(tv.Sector, use_sz=True, sz2=0))
    h = hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(L, s), suffix)
    calls = [lambda: solver("ftlm_sweep", suffix)(h, [beta / s], [], 20),
             lambda: solver("ftlm_sweep_streamed", suffix)(h, [beta / s], [], 20),
             lambda: solver("ftlm_evaluate_sweep", suffix)(solver("ftlm_sample", suffix)(h, [], 20), [beta / s]),
             lambda: solver("ftlm", suffix)(h, beta / s, 20)]
    for call in calls:
        with pytest.raises(ValueError, match=f"^{message} is beyond the range of the precision$"):
            call()


# Long times: at unit scale t 2^-e overflows while the phase E t itself fits (the all-up state,
# an eigenvector with E = 1); where E t does not fit, or t is infinite, there is no answer.
LONG_TIMES = {"_FP64": [1e308, sys.float_info.max], "_FP32": [3e38, float(np.finfo(np.float32).max)]}


def all_up_state(suffix):
    psi = np.zeros(2**SMALL_RING, dtype=COMPLEX[suffix])
    psi[-1] = 1
    return psi


@pytest.mark.parametrize("suffix,t", [(suffix, t) for suffix, times in LONG_TIMES.items() for t in times])
def test_an_eigenvector_keeps_its_phase_at_the_longest_times(suffix, t):
    sz0 = small_ring_operator(suffix, [(1.0, [("Sz", 0)])])
    result = solver("time_evolve", suffix)(small_ring(suffix, 1.0), all_up_state(suffix), [t], [sz0], 10)
    assert result.survival_probabilities[0] == pytest.approx(np.exp(-1j * float(REAL[suffix](t))),
                                                             abs=RELATIVE[suffix] * 10)
    assert result.observable_expectations[0][0] == pytest.approx(0.5, abs=RELATIVE[suffix])


@pytest.mark.parametrize("suffix,t", [(suffix, t) for suffix, times in LONG_TIMES.items() for t in times[:1]] +
                         [("_FP64", INF), ("_FP32", INF)])
def test_a_phase_beyond_the_range_is_refused(suffix, t):
    h = small_ring(suffix, 1.0)
    sz0 = small_ring_operator(suffix, [(1.0, [("Sz", 0)])])
    neel = np.zeros(2**SMALL_RING, dtype=COMPLEX[suffix])
    neel[0b0101] = 1  # reaches the ground level, E = -2
    message = f"^at t = {t:g} a phase E t is beyond the range of the precision$"
    with pytest.raises(ValueError, match=message.replace("+", r"\+")):
        solver("time_evolve", suffix)(h, neel, [0.0, t], [], 10)
    with pytest.raises(ValueError, match=message.replace("+", r"\+")):
        solver("ftlm_dynamics", suffix)(h, 1.0, sz0, sz0, [0.0, t], 4)


# Energies beyond the range: the ring's ground-state energy -3.65 J and its coefficients, at a J
# where they no longer fit, and at one where they still do.
ENERGIES_AT_THE_END = {"_FP64": (4e307, 8.98e307), "_FP32": (9e37, 1e38)}


def energy_calls(suffix, s):
    h = ring(suffix, s)
    _, x = solver("lanczos_ground_state", suffix)(ring(suffix, 1.0), 200, TOL[suffix])  # alphas[0] is E0
    return {"lanczos_ground_state": lambda: solver("lanczos_ground_state", suffix)(h, 200, TOL[suffix] * s)[0],
            "lanczos_two_pass": lambda: solver("lanczos_two_pass", suffix)(h, 200, TOL[suffix] * s)[0],
            "davidson_lowest": lambda: solver("davidson_lowest", suffix)(h, 2, 12, DAVIDSON_TOL[suffix] * s).eigenvalues,
            "continued_fraction_coeffs": lambda: solver("continued_fraction_coeffs", suffix)(h, x, 1)[0]}


REFUSED_ENERGIES = {"lanczos_ground_state": "the ground-state energy", "lanczos_two_pass": "the ground-state energy",
                    "davidson_lowest": r"eigenvalues\[0\]", "continued_fraction_coeffs": r"the coefficient alphas\[0\]"}


def test_energies_at_the_end_of_the_range_are_right_or_refused(suffix):
    fits, beyond = ENERGIES_AT_THE_END[suffix]
    unit = {name: np.asarray(call()) for name, call in energy_calls(suffix, 1.0).items()}
    for name, call in energy_calls(suffix, fits).items():
        np.testing.assert_allclose(np.asarray(call()) / fits, unit[name], rtol=RELATIVE[suffix], err_msg=name)
    for name, call in energy_calls(suffix, beyond).items():
        with pytest.raises(ValueError, match=f"^{REFUSED_ENERGIES[name]} is beyond the range of the precision$"):
            call()
