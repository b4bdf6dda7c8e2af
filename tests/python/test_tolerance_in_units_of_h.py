"""tol is absolute, in the units of H. One of at least 1e-3 times the scale of H, the power of two at or
below the largest absolute row sum of its stored matrix, cannot resolve H: Lanczos and Davidson warn
before the run and return the bits they return with the warning filtered. The 8-site Heisenberg ring
times s is the fixture; its scale and its ground-state energy come from a dense matrix built here."""
import decimal
import functools
import math
import re
import warnings

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import cls, hamiltonian, read_matrix

L = 8
SOLVERS = ["lanczos_ground_state", "lanczos_two_pass", "davidson_lowest"]
DEFAULT_TOL = {"lanczos_ground_state": 1e-12, "lanczos_two_pass": 1e-12, "davidson_lowest": 1e-8}
# Tolerances for the unit ring that each precision meets; times s they are in the units of H.
UNIT_TOL = {"_FP64": {"lanczos": 1e-12, "davidson": 1e-8}, "_FP32": {"lanczos": 1e-5, "davidson": 1e-4}}
ACCURACY = {"_FP64": 1e-9, "_FP32": 1e-5}
TINY = {"_FP64": 1e-200, "_FP32": 1e-30}
PRECISION = {"_FP64": np.float64, "_FP32": np.float32}


def ring(suffix, s):
    basis = tv.SpinHalfBasis(L, make_sector(tv.Sector, use_sz=True, sz2=0))
    return hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(L, s), suffix)


def dense_ring(s):
    states = [code for code in range(2**L) if bin(code).count("1") == L // 2]
    return dm.stored_matrix(dm.heisenberg_ring_terms(L, s), dm.spin_half_ops(L), 2**L, states)


def scale_of(matrix):
    return 2.0 ** math.floor(math.log2((np.abs(matrix.real) + np.abs(matrix.imag)).sum(axis=1).max()))


EXACT = np.linalg.eigvalsh(dense_ring(1.0))[0]


def unit_tol(name, suffix):
    return UNIT_TOL[suffix]["davidson" if name == "davidson_lowest" else "lanczos"]


def same_bits(first, second):
    if isinstance(first, tuple):
        return first[0] == second[0] and np.array_equal(first[1], second[1])
    return first.eigenvalues == second.eigenvalues and first.eigenvectors == second.eigenvectors


def lowest(result):
    return result[0] if isinstance(result, tuple) else result.eigenvalues[0]


def run(name, suffix, h, **kwargs):
    """The lowest energy and the tol warnings of one call, whose bits are checked against the same call
    with every warning filtered."""
    function = getattr(tv, f"{name}_Serial{suffix}")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = function(h, **kwargs)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        assert same_bits(result, function(h, **kwargs))
    return lowest(result), [str(w.message) for w in caught if "cannot resolve" in str(w.message)]


def three_digits_down(x):
    """x cut to three significant digits, from its exact binary value."""
    exact = decimal.Decimal(x)
    exponent = exact.adjusted() - 2
    return f"{float(exact.scaleb(-exponent).to_integral_value(decimal.ROUND_FLOOR).scaleb(exponent)):.3g}"


def message(name, suffix, tol, scale):
    return (f"{name}_Serial{suffix}: tol = {tol:.3g} is not below 0.001 times the scale of H, {scale:.3g} (the "
            "power of two at or below its norm bound), so the answer cannot resolve H; pass a tol below "
            f"{three_digits_down(1e-3 * scale)} in the units of H, or {DEFAULT_TOL[name] * scale:.3g} (the default "
            "tol times that scale) for the accuracy of the default")


def named_bound(text):
    return float(re.search(r"pass a tol below (\S+) in the units of H, ", text).group(1))


def named_default(text):
    return float(re.search(r", or (\S+) \(the default tol times that scale\) for the accuracy of the default$",
                           text).group(1))


@pytest.mark.parametrize("name", SOLVERS)
@pytest.mark.parametrize("s,default_warns", [
    (1.0, []),
    (1e-3, []),
    (40.0, []),
    (1e-7, ["davidson_lowest"]),  # 1e-8 against a scale of 4.8e-7
    (1e-16, SOLVERS),
    ("tiny", SOLVERS),
])
def test_default_tol_warns_where_it_cannot_resolve_h(suffix, name, s, default_warns):
    s = TINY[suffix] if s == "tiny" else s
    h = ring(suffix, s)
    energy, messages = run(name, suffix, h)
    if name in default_warns:
        tol = float(PRECISION[suffix](DEFAULT_TOL[name]))
        assert messages == [message(name, suffix, tol, scale_of(dense_ring(s)))]
        if s < 1e-10:  # what the warning is about: an energy far off, reported as converged
            assert abs(energy / s - EXACT) > 1.0
    else:
        assert messages == []
        assert energy / s == pytest.approx(EXACT, rel=1e-6)
    energy, messages = run(name, suffix, h, tol=unit_tol(name, suffix) * s)
    assert messages == []
    assert energy / s == pytest.approx(EXACT, rel=ACCURACY[suffix])


@pytest.mark.parametrize("name", SOLVERS)
@pytest.mark.parametrize("exponent", [-60, 0, 40])
def test_the_threshold_scales_with_h(suffix, name, exponent):
    # At 2^k times the ring the scale is 4 * 2^k: the threshold 1e-3 of it warns and the next
    # number of the precision below it does not, at every k alike.
    real = PRECISION[suffix]
    s = 2.0**exponent
    scale = scale_of(dense_ring(s))
    threshold = real(1e-3 * scale)
    if threshold < 1e-3 * scale:
        threshold = np.nextafter(threshold, real(np.inf))
    h = ring(suffix, s)
    _, messages = run(name, suffix, h, tol=float(threshold))
    assert messages == [message(name, suffix, float(threshold), scale)]
    _, messages = run(name, suffix, h, tol=float(np.nextafter(threshold, real(0))))
    assert messages == []


@pytest.mark.parametrize("name", SOLVERS)
def test_tols_beyond_the_numbers(suffix, name):
    h = ring(suffix, 1.0)
    energy, messages = run(name, suffix, h, tol=math.inf)
    assert messages == [message(name, suffix, math.inf, 4.0)]
    assert abs(energy - EXACT) > 0.5  # met at the first test
    for never_met in [math.nan, -1.0, -math.inf]:  # left to the convergence warnings
        assert run(name, suffix, h, tol=never_met)[1] == []
    empty = hamiltonian(tv.SpinHalfBasis(2, make_sector(tv.Sector, use_sz=True, sz2=10)),
                        cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(2), suffix)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        getattr(tv, f"{name}_Serial{suffix}")(empty, tol=1.0)



@pytest.mark.parametrize("name", SOLVERS)
@pytest.mark.parametrize("length,s,tol,bound", [
    (12, 1.0, 0.05, "0.008"),  # unit couplings: the scale of H is 8
    (8, 1.0, 0.05, "0.004"),
    (8, 2.0**-9, 1e-3, "7.81e-06"),  # 1e-3 * 2^-7 = 7.8125e-6
    (8, 2.0**-7, 1e-4, "3.12e-05"),  # 3.125e-5 a little above, which the nearest three digits would raise
    (8, 2.0**-1, 0.01, "0.002"),
    (8, 2.0**9, 10.0, "2.04"),  # 2.048, which the nearest three digits would raise to 2.05
])
def test_the_warning_names_a_tol_that_resolves_h(suffix, name, length, s, tol, bound):
    basis = tv.SpinHalfBasis(length, make_sector(tv.Sector, use_sz=True, sz2=0))
    h = hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(length, s), suffix)
    _, messages = run(name, suffix, h, tol=tol)
    assert len(messages) == 1 and f"pass a tol below {bound} in the units of H, or " in messages[0]
    below = named_bound(messages[0]) * (1 - 1e-6)
    assert run(name, suffix, h, tol=below)[1] == []


@functools.cache
def ring_12_ground_energy():
    basis = tv.SpinHalfBasis(12, make_sector(tv.Sector, use_sz=True, sz2=0))
    h = hamiltonian(basis, cls("SpinHalfSite", "_FP64")(), dm.heisenberg_ring_terms(12), "_FP64")
    return np.linalg.eigvalsh(read_matrix(h, "_FP64"))[0]


# Following the bound alone leaves the energy of the 12-site ring 5.9e-3 off at tol = 0.0079 (Lanczos);
# the default tol times the scale is what the unit ring's default gives.
@pytest.mark.parametrize("name", SOLVERS)
@pytest.mark.parametrize("s", [1.0, 2.0**-40, 1e-16])
def test_the_warning_names_the_tol_of_the_default_accuracy(suffix, name, s):
    length = 12
    basis = tv.SpinHalfBasis(length, make_sector(tv.Sector, use_sz=True, sz2=0))
    h = hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(length, s), suffix)
    exact = ring_12_ground_energy()
    _, messages = run(name, suffix, h, tol=0.05 * s)
    assert len(messages) == 1
    named = named_default(messages[0])
    assert named == pytest.approx(DEFAULT_TOL[name] * 8 * s, rel=5e-3)
    function = getattr(tv, f"{name}_Serial{suffix}")
    unit_ring = hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(length, 1.0), suffix)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        unit_default = lowest(function(unit_ring))
        del caught[:]  # the default's own warnings are those of the named tol, below
        energy = lowest(function(h, tol=named))
    if suffix == "_FP64" or name != "davidson_lowest":
        assert [str(w.message) for w in caught] == []
        assert energy / s == pytest.approx(exact, abs=1e-9 if suffix == "_FP64" else 1e-4)
    else:  # in single precision Davidson's default lies below its rounding floor, for H at any scale
        assert len(caught) == 1 and "rounding floor" in str(caught[0].message)
    assert energy / s == pytest.approx(unit_default, rel=ACCURACY[suffix])
