"""Module names and the exact failures of the precision-free classes."""
import pytest

import _tarnvex_cpp as tv
from conftest import make_sector

PRECISION_FREE = ["Sector", "Device", "Basis", "SpinHalfBasis", "FermionBasis", "HubbardBasis", "TJBasis",
                  "SpinSBasis"]


@pytest.mark.parametrize("name", PRECISION_FREE)
def test_aliases_are_one_class(name):
    cls = getattr(tv, name)
    assert getattr(tv, name + "_FP32") is cls and getattr(tv, name + "_FP64") is cls
    assert cls.__name__ == name


def test_entry_returns_the_cached_definition():
    import ctypes

    # The definition is borrowed, so it is compared by address and never owned here.
    entry = ctypes.PyDLL(tv.__file__).PyInit__tarnvex_cpp
    entry.restype = ctypes.c_void_p
    first = entry()
    assert first and entry() == first


S = lambda **fields: make_sector(tv.Sector, **fields)  # noqa: E731

ERROR_CASES = [
    # (call, exception type, exact message or None when only the type is fixed)
    (lambda: tv.SpinHalfBasis(0), RuntimeError, "SpinHalfBasis: N must satisfy 1 <= N <= 63"),
    (lambda: tv.SpinHalfBasis(64), RuntimeError, "SpinHalfBasis: N must satisfy 1 <= N <= 63"),
    (lambda: tv.FermionBasis(-3), RuntimeError, "FermionBasis: N must satisfy 1 <= N <= 63"),
    (lambda: tv.FermionBasis(64), RuntimeError, "FermionBasis: N must satisfy 1 <= N <= 63"),
    (lambda: tv.HubbardBasis(32), RuntimeError, "HubbardBasis: N must satisfy 1 <= N <= 31"),
    (lambda: tv.HubbardBasis(0), RuntimeError, "HubbardBasis: N must satisfy 1 <= N <= 31"),
    (lambda: tv.TJBasis(32), RuntimeError, "TJBasis: N must satisfy 1 <= N <= 31"),
    (lambda: tv.SpinSBasis(0, 0.5), RuntimeError, "SpinSBasis: N must be > 0."),
    (lambda: tv.SpinSBasis(-1), RuntimeError, "SpinSBasis: N must be > 0."),
    (lambda: tv.SpinSBasis(64, 0.5), RuntimeError, "SpinSBasis: d^N does not fit in a 64-bit state code"),
    (lambda: tv.SpinSBasis(41, 1.0), RuntimeError, "SpinSBasis: d^N does not fit in a 64-bit state code"),
    (lambda: tv.SpinSBasis(2, float("nan")), RuntimeError, "SpinSBasis: S must be finite"),
    (lambda: tv.SpinSBasis(2, float("inf")), RuntimeError, "SpinSBasis: S must be finite"),
    (lambda: tv.SpinSBasis(2, -0.75), RuntimeError, "SpinSBasis: S must be > -0.75"),
    (lambda: tv.SpinSBasis(1, 2.0**31), RuntimeError, "SpinSBasis: 2S + 1 does not fit in a 32-bit local dimension"),
    (lambda: tv.SpinHalfBasis(4).state(16), IndexError, "SpinHalfBasis::state: index out of range"),
    (lambda: tv.SpinHalfBasis(4).index(16), RuntimeError, "State not present in basis"),
    (lambda: tv.SpinHalfBasis(4).index(99), RuntimeError, "State not present in basis"),
    (lambda: tv.SpinHalfBasis(4, S(use_sz=True)).state(6), IndexError, "invalid vector subscript"),
    (lambda: tv.SpinHalfBasis(4, S(use_sz=True)).index(7), RuntimeError, "State not present in basis"),
    (lambda: tv.FermionBasis(3).state(8), IndexError, "invalid vector subscript"),
    (lambda: tv.FermionBasis(3).index(8), RuntimeError, "State not present in basis"),
    (lambda: tv.TJBasis(2).index(3), RuntimeError, "State not present in basis"),
    (lambda: tv.SpinSBasis(2, 1.0, S(use_sz=True)).state(3), IndexError, "invalid vector subscript"),
    (lambda: tv.SpinSBasis(2, 1.0).index(9), RuntimeError, "State not present in basis"),
    (lambda: tv.HubbardBasis(31), ValueError, None),
    (lambda: tv.FermionBasis(63), ValueError, None),
    (lambda: tv.TJBasis(31), MemoryError, None),
    (lambda: tv.SpinHalfBasis(4).state(-1), TypeError, None),
    (lambda: tv.SpinHalfBasis(4).contains(2**64), TypeError, None),
    (lambda: tv.SpinHalfBasis(4).state(arg=1), TypeError, None),
    (lambda: tv.SpinHalfBasis(4.0), TypeError, None),
    (lambda: tv.SpinHalfBasis(2**31), TypeError, None),
    (lambda: tv.SpinHalfBasis(4, None), TypeError, None),
    (lambda: tv.SpinSBasis(2, "1"), TypeError, None),
    (lambda: tv.Basis(), TypeError, None),
    (lambda: tv.Device("gpu:"), ValueError, "invalid stoi argument"),
    (lambda: tv.Device("a:b:2"), ValueError, "invalid stoi argument"),
    (lambda: tv.Device("a:+"), ValueError, "invalid stoi argument"),
    (lambda: tv.Device("a:2147483648"), IndexError, "stoi argument out of range"),
    (lambda: tv.Device("a:-2147483649"), IndexError, "stoi argument out of range"),
    (lambda: tv.Device("a:99999999999999999999999"), IndexError, "stoi argument out of range"),
    (lambda: tv.Device(2**31), TypeError, None),
    (lambda: tv.Device(1.5), TypeError, None),
    (lambda: setattr(tv.Sector(), "use_sz", 1), TypeError, None),
    (lambda: setattr(tv.Sector(), "sz2", 2**31), TypeError, None),
    (lambda: setattr(tv.Sector(), "nup", 1.0), TypeError, None),
    (lambda: setattr(tv.Device(), "id", 1), AttributeError, None),
    (lambda: setattr(tv.SpinSBasis(1), "spin", 1.0), AttributeError, None),
    (lambda: setattr(tv.SpinSBasis(1), "dimension_per_site", 3), AttributeError, None),
    (lambda: setattr(tv.SpinHalfBasis(1), "extra", 3), AttributeError, None),
    (lambda: tv.Sector(1), TypeError, None),
]


@pytest.mark.parametrize("call,error,message", ERROR_CASES)
def test_errors(call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert type(raised.value) is error
    if message is not None:
        assert str(raised.value) == message


def test_keyword_arguments_and_index_protocol():
    import numpy as np

    assert tv.SpinHalfBasis(N=np.int32(3), sector=tv.Sector()).size() == 8
    assert tv.SpinSBasis(N=2, S=1.0).size() == 9
    assert tv.Device(device_string="cuda:1").id == 1 and tv.Device(device_id=5).id == 5
    sector = tv.Sector()
    sector.use_sz = True
    sector.sz2 = np.int64(2)
    assert tv.SpinHalfBasis(4, sector).size() == 4


def test_registration_order():
    per_precision = ["OperatorFactor", "OperatorTerm", "OpSum", "Site", "SpinHalfSite", "SpinSSite", "FermionSite",
                     "HubbardSite", "TJSite", "CorrectionVectorResult", "DavidsonResult", "RealTimeResult",
                     "FTLMDynamicsResult", "FTLMResult", "FTLMSweepResult", "FTLMSamples",
                     "evaluate_spectral_function", "MatrixFreeHamiltonianSerial"]
    solvers = ["lanczos_ground_state_", "lanczos_two_pass_", "davidson_lowest_", "continued_fraction_coeffs_",
               "ftlm_", "ftlm_sweep_", "ftlm_sample_", "ftlm_evaluate_sweep_", "ftlm_sweep_streamed_",
               "time_evolve_", "ftlm_dynamics_", "correction_vector_spectral_"]
    expected = PRECISION_FREE + [name + s for name in PRECISION_FREE for s in ("_FP32", "_FP64")]
    for suffix in ("_FP32", "_FP64"):
        expected += [name + suffix for name in per_precision] + [name + "Serial" + suffix for name in solvers]
        expected += [name + suffix for name in ("initialize", "backend", "is_gpu_build")]
    assert [name for name in vars(tv) if not name.startswith("__")] == expected
