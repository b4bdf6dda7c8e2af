"""ftlm_dynamics with the observables A and B in any units, on the 8-site Heisenberg ring at Sz = 0:
A s_A and B s_B give s_A s_B times the correlations and errors of A and B, bit for bit when both
scales are powers of two and within 1e-9 (fp64) or 1e-4 (fp32) otherwise; a result beyond the range
of the precision is a ValueError, and a B that vanishes on the thermal vector gives 0. The unit
answers themselves are checked against the dense trace formula."""
import math

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import cls, hamiltonian
from thermal_reference import Thermal

L = 8
BETA = 1.0
TIMES = [0.0, 0.3]
R, STEPS, SEED = 50, 100, 42
RELATIVE = {"_FP64": 1e-9, "_FP32": 1e-4}
LARGEST = {"_FP64": float(np.finfo(np.float64).max), "_FP32": float(np.finfo(np.float32).max)}

SZ0 = [(1.0, [("Sz", 0)])]
# Zero on the whole sector; its +-1/2 cancel exactly only under powers of two.
SZ_TOTAL = [(1.0, [("Sz", i)]) for i in range(L)]
IDENTITY = [(1.0, [])]
RING = dm.heisenberg_ring_terms(L)
# (A, s_A, B, s_B): the observables and the scales their couplings are multiplied by.
SCALED = {
    "_FP64": [(SZ0, 1.0, SZ0, 1e-20), (SZ0, 1e-20, SZ0, 1.0), (RING, 2.0**-53, RING, 2.0**-53),
              (RING, 2.0**-60, RING, 2.0**-70), (SZ0, 2.0**500, SZ0, 2.0**-700), (SZ0, 1e150, SZ0, 1e150),
              (SZ0, 1e-150, SZ0, 1e-150), (SZ0, 3.7, SZ0, 1e-9), (RING, 3.7, RING, 0.1)],
    "_FP32": [(SZ0, 1.0, SZ0, 1e-6), (SZ0, 1e-6, SZ0, 1.0), (RING, 2.0**-24, RING, 2.0**-24),
              (RING, 2.0**-30, RING, 2.0**-40), (SZ0, 2.0**60, SZ0, 2.0**-80), (SZ0, 1e18, SZ0, 1e18),
              (SZ0, 1e-18, SZ0, 1e-18), (SZ0, 3.7, SZ0, 1e-3), (RING, 3.7, RING, 0.1)],
}
BEYOND_RANGE = {"_FP64": [1e200, 2.0**520], "_FP32": [1e30, 2.0**70]}


def scaled(terms, s):
    return [(s * c, factors) for c, factors in terms]


def sector():
    return tv.SpinHalfBasis(L, make_sector(tv.Sector, use_sz=True, sz2=0))


def operator(terms, suffix, s=1.0):
    return hamiltonian(sector(), cls("SpinHalfSite", suffix)(), scaled(terms, s), suffix)


def dense(terms):
    basis = sector()
    return dm.stored_matrix(terms, dm.spin_half_ops(L), 2**L, [basis.state(i) for i in range(basis.size())])


def dynamics(suffix, a, b, times=TIMES):
    return getattr(tv, "ftlm_dynamics_Serial" + suffix)(operator(RING, suffix), BETA, a, b, times, R, STEPS, SEED)


def is_power_of_two(s):
    return math.frexp(s)[0] == 0.5


@pytest.fixture(scope="module")
def unit_results():
    return {(suffix, id(a), id(b)): dynamics(suffix, operator(a, suffix), operator(b, suffix))
            for suffix in SCALED for a, _, b, _ in SCALED[suffix]}


def test_the_unit_correlations_are_right(suffix):
    thermal = Thermal(dense(RING))
    for a, b in [(SZ0, SZ0), (SZ0, RING), (RING, RING)]:
        result = dynamics(suffix, operator(a, suffix), operator(b, suffix))
        for k, t in enumerate(TIMES):
            exact, error = thermal.correlation(dense(a), dense(b), BETA, t, R)
            assert abs(result.correlations[k] - exact) <= 5 * error + RELATIVE[suffix] * abs(exact), (t, exact)
    # Sz0^2 = 1/4: every sample gives C_r(0) = Z_r / 4, so the estimate is exact at t = 0.
    assert dynamics(suffix, operator(SZ0, suffix), operator(SZ0, suffix)).correlations[0] == pytest.approx(
        0.25, rel=RELATIVE[suffix])


@pytest.mark.parametrize("case", range(len(SCALED["_FP64"])))
def test_correlations_scale_with_a_and_b(unit_results, suffix, case):
    a, s_a, b, s_b = SCALED[suffix][case]
    unit = unit_results[(suffix, id(a), id(b))]
    found = dynamics(suffix, operator(a, suffix, s_a), operator(b, suffix, s_b))
    product = s_a * s_b
    expected = np.asarray(unit.correlations) * product
    expected_errors = np.asarray(unit.correlation_errors) * product
    if is_power_of_two(s_a) and is_power_of_two(s_b):
        assert found.correlations == list(expected)
        assert found.correlation_errors == list(expected_errors)
    else:
        size = RELATIVE[suffix] * np.abs(expected).max()
        np.testing.assert_allclose(found.correlations, expected, rtol=0, atol=size)
        np.testing.assert_allclose(found.correlation_errors, expected_errors, rtol=RELATIVE[suffix], atol=size)


# Each operator is stored as the adjoint of its sum, so a complex factor enters conjugated.
@pytest.mark.parametrize("s_a,s_b", [(1j, 1.0), (1.0, -1j), (2j, 0.5 - 0.5j)])
def test_complex_factors_give_the_conjugate_product_times_the_correlations(suffix, s_a, s_b):
    unit = dynamics(suffix, operator(SZ0, suffix), operator(RING, suffix))
    found = dynamics(suffix, operator(SZ0, suffix, s_a), operator(RING, suffix, s_b))
    factor = np.conj(s_a * s_b)
    size = RELATIVE[suffix] * abs(factor) * np.abs(unit.correlations).max()
    np.testing.assert_allclose(found.correlations, factor * np.asarray(unit.correlations), rtol=0, atol=size)
    np.testing.assert_allclose(found.correlation_errors, abs(factor) * np.asarray(unit.correlation_errors),
                               rtol=RELATIVE[suffix], atol=size)


def test_a_correlation_beyond_the_range_is_refused(suffix):
    for s in BEYOND_RANGE[suffix]:
        sz0 = operator(SZ0, suffix, s)
        with pytest.raises(ValueError, match=r"^the correlation at t = 0 is beyond the range of the precision$"):
            dynamics(suffix, sz0, sz0)


def test_an_error_beyond_the_range_is_refused(suffix):
    """<Sz0> vanishes on the sector, so its estimate is below its error bar: scales between the two
    leave the correlation in range and take the error out of it."""
    unit = dynamics(suffix, operator(SZ0, suffix), operator(IDENTITY, suffix), [0.0])
    value, error = abs(unit.correlations[0]), unit.correlation_errors[0]
    assert 0 < 2 * value < error
    exponent = math.floor(math.log2(LARGEST[suffix]) - math.log2(error)) + 1
    a = operator(SZ0, suffix, 2.0 ** (exponent // 2))
    b = operator(IDENTITY, suffix, 2.0 ** (exponent - exponent // 2))
    with pytest.raises(ValueError, match="^the error of the correlation at t = 0 is beyond the range of the "
                                         "precision$"):
        dynamics(suffix, a, b, [0.0])


def test_a_product_of_scales_below_the_range_rounds_towards_zero(suffix):
    tiny = 1e-200 if suffix == "_FP64" else 1e-30
    sz0 = operator(SZ0, suffix, tiny)
    result = dynamics(suffix, sz0, sz0)
    assert all(abs(c) <= 2 * np.finfo(np.float64 if suffix == "_FP64" else np.float32).smallest_subnormal
               for c in result.correlations)


@pytest.mark.parametrize("b_terms,s_b", [([], 1.0), (SZ_TOTAL, 1.0), (SZ_TOTAL, 2.0**-70),
                                         (SZ_TOTAL, 2.0**70)])
def test_b_zero_on_the_thermal_vector_gives_zero(suffix, b_terms, s_b):
    huge = 1e300 if suffix == "_FP64" else 1e35
    for a in (operator(SZ0, suffix), operator(SZ0, suffix, huge)):
        result = dynamics(suffix, a, operator(b_terms, suffix, s_b))
        assert result.correlations == [0j, 0j] and result.correlation_errors == [0.0, 0.0]
