"""Python face of the dynamics solvers, their result classes and the per-precision module functions."""
import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from model_builders import PRECISIONS, cls, hamiltonian
from profiling_tool import needs_tool, tool_events

OTHER = {"_FP64": "_FP32", "_FP32": "_FP64"}
REAL = {"_FP64": np.float64, "_FP32": np.float32}


def ring(suffix, n=4):
    return hamiltonian(tv.SpinHalfBasis(n), cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(n), suffix)


def signatures(s):
    ham = f"_tarnvex_cpp.MatrixFreeHamiltonianSerial{s}"
    c, r = ("complex64", "float32") if s == "_FP32" else ("complex128", "float64")
    state = f"ndarray[dtype={c}, shape=(*), order='C', device='cpu', writable=False]"
    real = f"ndarray[dtype={r}, shape=(*), order='C', device='cpu', writable=False]"
    returned_state, returned_reals = f"numpy.ndarray[dtype={c}, shape=(*)]", f"numpy.ndarray[dtype={r}, shape=(*)]"
    eta, tol = ("0.10000000149011612", "9.99999993922529e-09") if s == "_FP32" else ("0.1", "1e-08")
    return {
        f"davidson_lowest_Serial{s}": f"(H: {ham}, n_eig: int = 1, max_subspace: int = 20, tol: float = 1e-08) "
                                      f"-> _tarnvex_cpp.DavidsonResult{s}",
        f"continued_fraction_coeffs_Serial{s}": f"(H: {ham}, phi0: {state}, n_iter: int = 100) "
                                                f"-> tuple[{returned_reals}, {returned_reals}, float]",
        f"time_evolve_Serial{s}": f"(H: {ham}, psi0: {state}, time_grid: collections.abc.Sequence[float], "
                                  f"observables: collections.abc.Sequence[{ham}] = [], n_steps: int = 30) "
                                  f"-> _tarnvex_cpp.RealTimeResult{s}",
        f"correction_vector_spectral_Serial{s}": f"(H: {ham}, op_psi0: {state}, E0: float, omega: float, "
                                                 f"eta: float = {eta}, max_iter: int = 500, tol: float = {tol}) "
                                                 f"-> tuple[{returned_state}, float, int, bool]",
        f"evaluate_spectral_function{s}": f"(alphas: {real}, betas: {real}, norm_phi0: float, omega: float, "
                                          f"E0: float, eta: float = 0.1) -> float",
        f"initialize{s}": "(device: str = 'cpu') -> None",
        f"backend{s}": "() -> str",
        f"is_gpu_build{s}": "() -> bool",
    }


def test_signatures(suffix):
    for name, signature in signatures(suffix).items():
        # The docstring follows the signature line.
        assert getattr(tv, name).__doc__.split("\n")[0] == name + signature


@pytest.mark.filterwarnings("ignore:.*(not converged|too small).*:RuntimeWarning")  # stops short by design
def test_calls_and_their_failures(suffix):
    s = suffix
    h, other = ring(s), ring(OTHER[s])
    phi = np.ones(16, dtype=PRECISIONS[s][0])
    reals = lambda n: np.ones(n, dtype=REAL[s])  # noqa: E731
    f = lambda name: getattr(tv, name + s)  # noqa: E731
    cases = [
        # (call, expected result, or exception type with the exact message or None)
        (lambda: f("backend")(), "serial"),
        (lambda: f("is_gpu_build")(), False),
        (lambda: f("initialize")(), None),
        (lambda: f("initialize")("gpu:"), (ValueError, "invalid stoi argument")),
        (lambda: f("initialize")("cpu:99999999999"), (IndexError, "stoi argument out of range")),
        (lambda: f("initialize")(0), (TypeError, None)),
        (lambda: type(f("davidson_lowest_Serial")(h)).__name__, "DavidsonResult" + s),
        (lambda: f("davidson_lowest_Serial")(h, n_eig=1.0), (TypeError, None)),
        (lambda: f("davidson_lowest_Serial")(None), (TypeError, None)),
        (lambda: f("davidson_lowest_Serial")(other), (TypeError, None)),
        (lambda: [getattr(x, "dtype", type(x)) for x in f("continued_fraction_coeffs_Serial")(h, phi)],
         [REAL[s], REAL[s], float]),
        (lambda: f("continued_fraction_coeffs_Serial")(h, phi[1:]),
         (ValueError, "phi0 vector size does not match Hamiltonian dimension")),
        (lambda: f("continued_fraction_coeffs_Serial")(h, phi, n_iter=2.0), (TypeError, None)),
        (lambda: type(f("time_evolve_Serial")(h, phi, [0.0, 1.0])).__name__, "RealTimeResult" + s),
        (lambda: f("time_evolve_Serial")(h, phi, [0.0], [other]), (TypeError, None)),
        (lambda: f("time_evolve_Serial")(h, phi, "01"), (TypeError, None)),
        (lambda: f("correction_vector_spectral_Serial")(h, phi[:-1], 0.0, 0.0),
         (ValueError, "op_psi0 vector size does not match Hamiltonian dimension")),
        (lambda: f("correction_vector_spectral_Serial")(h, phi.tolist(), 0.0, 0.0), (TypeError, None)),
        (lambda: [type(x) for x in f("correction_vector_spectral_Serial")(h, phi.astype(np.complex64), 0, 1)],
         [np.ndarray, float, int, bool]),
        (lambda: type(f("evaluate_spectral_function")(reals(3), reals(2), 1.0, 0.0, 0.0)), float),
        (lambda: f("evaluate_spectral_function")(reals(3), reals(3), 1.0, 0.0, 0.0) ==
         f("evaluate_spectral_function")(reals(3), reals(2), 1.0, 0.0, 0.0, 0.1), True),
        (lambda: f("evaluate_spectral_function")(reals(0), reals(0), 1.0, 0.0, 0.0), 0.0),
        (lambda: f("evaluate_spectral_function")(reals(0), reals(1), 1.0, 0.0, 0.0),
         (ValueError, "alphas array length must match betas array length or betas array length + 1")),
        (lambda: f("evaluate_spectral_function")(np.ones((2, 2), dtype=REAL[s]), reals(1), 1.0, 0.0, 0.0),
         (TypeError, None)),
    ]
    for call, expected in cases:
        if isinstance(expected, tuple):
            error, message = expected
            with pytest.raises(error) as caught:
                call()
            assert message is None or str(caught.value) == message
        else:
            assert call() == expected


@pytest.mark.filterwarnings("ignore:.*(not converged|too small).*:RuntimeWarning")  # stops short by design
def test_result_classes_hand_out_copies(suffix):
    s = suffix
    result = getattr(tv, "davidson_lowest_Serial" + s)(ring(s), n_eig=2)
    values = result.eigenvalues
    values.append(7.0)
    assert len(result.eigenvalues) == 2
    result.eigenvalues = (1, 2)
    assert result.eigenvalues == [1.0, 2.0]
    result.eigenvectors = [[1, 2j], []]
    assert result.eigenvectors == [[1 + 0j, 2j], []]
    result.eigenvalues = [0.1]
    assert result.eigenvalues == [0.10000000149011612 if s == "_FP32" else 0.1]
    for name in ("iterations", "converged"):
        with pytest.raises(AttributeError):
            getattr(result, name)
    with pytest.raises(AttributeError):
        del result.eigenvalues

    evolution = getattr(tv, "time_evolve_Serial" + s)(ring(s), np.ones(16, dtype=PRECISIONS[s][0]), [0.0, 1.0])
    with pytest.raises(TypeError):
        evolution.time_grid = [1.0, "x"]
    assert evolution.time_grid == [0.0, 1.0]
    evolution.observable_expectations = [[1, 2j], []]
    assert evolution.observable_expectations == [[1 + 0j, 2j], []]
    evolution.survival_probabilities = (1j,)
    assert evolution.survival_probabilities == [1j]

    for name in ("DavidsonResult", "RealTimeResult"):
        with pytest.raises(TypeError):
            getattr(tv, name + s)()


def test_new_correction_vector_result(suffix):
    result = getattr(tv, "CorrectionVectorResult" + suffix)()
    assert (result.spectral_function, result.iterations, result.converged) == (0.0, 0, False)
    first, second = result.correction_vector, result.correction_vector
    assert first.shape == (0,) and first.dtype == PRECISIONS[suffix][0] and first is not second
    for name in ("spectral_function", "iterations", "converged", "correction_vector"):
        with pytest.raises(AttributeError):
            setattr(result, name, 1)


INITIALIZE = """
import os
import _tarnvex_cpp as tv


def malformed_string_is_refused():
    try:
        tv.initialize{o}("gpu:")
    except ValueError as e:
        assert str(e) == "invalid stoi argument"
    else:
        raise AssertionError("malformed device string accepted")


def mark(word):
    with open(os.environ["TARNVEX_TOOL_LOG"], "a") as log:
        log.write(word + "\\n")


malformed_string_is_refused()
mark("before")
tv.initialize{s}()
tv.initialize{o}("cuda:1")
malformed_string_is_refused()
mark("started")
ops = tv.OpSum{s}()
ops += (1.0, "Sz", 0)
tv.MatrixFreeHamiltonianSerial{s}(tv.SpinHalfBasis(1), tv.SpinHalfSite{s}(), ops)
"""


@needs_tool
def test_initialize_starts_the_runtime_once(tmp_path, suffix):
    events = tool_events(INITIALIZE.format(s=suffix, o=OTHER[suffix]), tmp_path)
    assert events[:3] == ["before", "init", "started"]
    assert events.count("init") == 1 and events[-1] == "finalize"
