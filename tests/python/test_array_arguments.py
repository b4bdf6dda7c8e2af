"""Array arguments in the layouts numpy can hand over: a view into a byte buffer off the
element alignment, another byte order, a stride, or another numeric type. Each must give the
bits that the aligned native array of the same values gives.

`scripts/dev.sh ubsan` runs this file on a build with the undefined-behaviour sanitizer, which
also catches elements read through misaligned pointers."""
import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from model_builders import PRECISIONS, cls, hamiltonian

OTHER_COMPLEX = {"_FP64": np.complex64, "_FP32": np.complex128}
REAL = {"_FP64": np.float64, "_FP32": np.float32}
OTHER_REAL = {"_FP64": np.float32, "_FP32": np.float64}


def placed(x, offset):
    """A copy of x starting `offset` bytes past a 64-byte boundary of a byte buffer."""
    raw = np.zeros(x.nbytes + 64 + offset, dtype=np.uint8)
    start = -raw.ctypes.data % 64 + offset
    view = raw[start:start + x.nbytes].view(x.dtype)
    view[...] = x
    return view


def swapped(x):
    return x.astype(x.dtype.newbyteorder("S"))


# Misaligned layouts come first: on a build that misreads them the sanitizer stops there.
LAYOUTS = {
    "one byte off": lambda x: placed(x, 1),
    # Aligned for numpy's element; not for the library's complex type where Kokkos aligns it to its size.
    "half an element off": lambda x: placed(x, x.itemsize // 2),
    "byte-swapped": swapped,
    "byte-swapped, one byte off": lambda x: placed(swapped(x), 1),
    "byte-swapped, strided": lambda x: np.repeat(swapped(x), 2)[::2],
}

SITES = 4


def ring(suffix):
    return hamiltonian(tv.SpinHalfBasis(SITES), cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(SITES),
                       suffix)


def solver(name, suffix):
    return getattr(tv, name + "_Serial" + suffix)


def evolved(h, psi0, suffix):
    result = solver("time_evolve", suffix)(h, psi0, [0.0, 0.5], [h])
    return result.survival_probabilities, result.observable_expectations


STATE_CALLS = {
    "apply": lambda h, x, s: h.apply(x),
    "continued_fraction_coeffs": lambda h, x, s: solver("continued_fraction_coeffs", s)(h, x, n_iter=6),
    "time_evolve": lambda h, x, s: evolved(h, x, s),
    "correction_vector_spectral": lambda h, x, s: solver("correction_vector_spectral", s)(h, x, -2.0, 0.5),
}


def state_sources(suffix):
    z = (np.arange(2**SITES) % 5 - 2) + 1j * (np.arange(2**SITES) % 3 - 1)
    return {"own complex": z.astype(PRECISIONS[suffix][0]), "other complex": z.astype(OTHER_COMPLEX[suffix]),
            "float64": z.real.astype(np.float64), "int32": z.real.astype(np.int32)}


@pytest.mark.parametrize("call", STATE_CALLS)
def test_state_layouts_read_as_the_aligned_native_array(call, suffix):
    h, run = ring(suffix), STATE_CALLS[call]
    for source, x in state_sources(suffix).items():
        expected = run(h, x, suffix)
        for layout, arrange in LAYOUTS.items():
            arranged = arrange(x)
            np.testing.assert_equal(run(h, arranged, suffix), expected, err_msg=f"{source}, {layout}")
            np.testing.assert_array_equal(arranged, x)


def test_spectral_coefficient_layouts_read_as_the_aligned_native_array(suffix):
    evaluate = getattr(tv, "evaluate_spectral_function" + suffix)
    alphas, betas = np.array([-1, 0, 2, 1]), np.array([1, 2, 1])
    for dtype in (REAL[suffix], OTHER_REAL[suffix], np.int32):
        a, b = alphas.astype(dtype), betas.astype(dtype)
        expected = evaluate(a, b, 1.5, 0.3, -0.2)
        for layout, arrange in LAYOUTS.items():
            assert evaluate(arrange(a), arrange(b), 1.5, 0.3, -0.2) == expected, f"{dtype.__name__}, {layout}"


def refused(call):
    try:
        call()
    except TypeError:
        return True
    return False


def test_arrays_that_stay_refused(suffix):
    h = ring(suffix)
    z = state_sources(suffix)["own complex"]
    evaluate = getattr(tv, "evaluate_spectral_function" + suffix)
    coefficients = np.ones(3, dtype=REAL[suffix])
    cases = {
        "byte-swapped two-dimensional state": lambda: h.apply(swapped(z.reshape(4, 4))),
        "long double state": lambda: h.apply(z.real.astype(np.longdouble)),
        "list state": lambda: solver("continued_fraction_coeffs", suffix)(h, list(z)),
        "None state": lambda: solver("correction_vector_spectral", suffix)(h, None, 0.0, 0.5),
        "complex coefficients": lambda: evaluate(coefficients.astype(complex), coefficients, 1.0, 0.0, 0.0),
        "byte-swapped complex coefficients": lambda: evaluate(coefficients, swapped(coefficients.astype(complex)),
                                                              1.0, 0.0, 0.0),
    }
    assert [case for case, call in cases.items() if not refused(call)] == []
