"""Numbers that are not numbers are refused where they enter, by name: a coupling that is not
finite, a matrix entry that overflows although its couplings are finite, and a state argument
holding a NaN or an infinity. Finite inputs of any size keep working as before; the references
are dense numpy matrices of the same model."""
import math
import re

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import PRECISIONS, cls, hamiltonian, read_matrix

RING = 8
REAL = {"_FP64": np.float64, "_FP32": np.float32}
INF, NAN = float("inf"), float("nan")


def ring_basis(sector):
    return tv.SpinHalfBasis(RING, make_sector(tv.Sector, use_sz=True, sz2=0)) if sector else tv.SpinHalfBasis(RING)


def ring(suffix, coupling=1.0, extra=(), sector=True):
    terms = dm.heisenberg_ring_terms(RING, coupling) + list(extra)
    return hamiltonian(ring_basis(sector), cls("SpinHalfSite", suffix)(), terms, suffix)


def dense_ring(coupling=1.0, extra=(), sector=True):
    basis = ring_basis(sector)
    states = [basis.state(u) for u in range(basis.size())]
    terms = dm.heisenberg_ring_terms(RING, coupling) + list(extra)
    return dm.stored_matrix(terms, dm.spin_half_ops(RING), 2**RING, states)


def coefficient_refusal(term, coeff):
    return rf"^OpSum term {term}: coefficient \({coeff}\) is not a finite number$"


# (coefficient as Python passes it, precisions that refuse it, the stored coefficient as the message shows it)
COUPLINGS_NOT_FINITE = [
    (NAN, ["_FP64", "_FP32"], "nan, 0"),
    (complex(NAN, 0.5), ["_FP64", "_FP32"], "nan, 0.5"),
    (complex(1.0, INF), ["_FP64", "_FP32"], "1, inf"),
    (-INF, ["_FP64", "_FP32"], "-inf, 0"),
    (complex(0, -1e39), ["_FP32"], "0, -inf"),  # rounded to float32 when it is added
    (1e39, ["_FP32"], "inf, 0"),
]


@pytest.mark.parametrize("coeff,refused_in,text", COUPLINGS_NOT_FINITE)
def test_a_coupling_that_is_not_finite_is_refused_at_build(suffix, coeff, refused_in, text):
    bad_term = (coeff, [("Sz", 0)])
    term = 3 * RING  # counted from 0: the first term after the ring's
    if suffix not in refused_in:
        h = ring(suffix, extra=[bad_term], sector=False)
        assert np.allclose(h.diagonal(), np.diag(dense_ring(extra=[bad_term], sector=False)), rtol=1e-12)
        return
    with pytest.raises(ValueError, match=coefficient_refusal(term, text)):
        ring(suffix, extra=[bad_term], sector=False)
    # An observable is built by the same constructor, and the first bad term is the one named.
    with pytest.raises(ValueError, match=coefficient_refusal(1, text)):
        hamiltonian(ring_basis(True), cls("SpinHalfSite", suffix)(), [(1.0, [("Sz", 0)]), bad_term, bad_term],
                    suffix)


@pytest.mark.parametrize("basis", [lambda: tv.SpinHalfBasis(4, make_sector(tv.Sector, use_sz=True, sz2=40)),
                                   lambda: tv.SpinHalfBasis(4)], ids=["empty basis", "no factors"])
def test_a_coupling_that_is_not_finite_is_refused_whatever_it_acts_on(suffix, basis):
    # Neither an empty basis nor a term without factors lets it through.
    term = cls("OperatorTerm", suffix)()
    term.coeff = NAN
    ops = cls("OpSum", suffix)()
    ops.add_term(term)
    with pytest.raises(ValueError, match=coefficient_refusal(0, "nan, 0")):
        cls("MatrixFreeHamiltonianSerial", suffix)(basis(), cls("SpinHalfSite", suffix)(), ops)


def test_an_unchecked_sum_holds_the_coupling_until_it_is_built(suffix):
    ops = cls("OpSum", suffix)()
    ops += (NAN, "Sz", 0)
    assert ops.size() == 1 and math.isnan(ops.terms()[0].coeff.real)


def test_finite_couplings_of_any_size_build_as_before(suffix):
    tiny = float(np.finfo(REAL[suffix]).smallest_subnormal)
    large = 1e308 if suffix == "_FP64" else 3e38
    for coeff in [0.0, tiny, large]:
        extra = [(coeff, [("Sz", 0)])]
        expected = np.diag(dense_ring(extra=extra, sector=False))
        # The couplings round once to the precision, and the subnormal half-coupling to a multiple of tiny.
        assert np.allclose(ring(suffix, extra=extra, sector=False).diagonal(), expected,
                           rtol=float(np.finfo(REAL[suffix]).eps), atol=tiny)


def overflowing_entry(coupling, suffix, sector):
    """The first row of the ring at this coupling holding an entry beyond the range of the precision,
    and the first such column in it, from the dense matrix of the unit ring. Its entries are sums of
    quarters: in these cases every partial sum of a row that fits fits too, so the coupling times the
    dense entry tells which the library cannot hold."""
    with np.errstate(over="ignore"):
        scaled = np.abs(dense_ring(sector=sector)).astype(REAL[suffix]) * REAL[suffix](coupling)
    rows, cols = np.nonzero(np.isinf(scaled))
    return rows[0], cols[rows == rows[0]][0]


@pytest.mark.parametrize("suffix,coupling,sector,row", [
    ("_FP64", 1e308, False, 0),  # all spins down: the diagonal is 2J
    ("_FP64", 1.7e308, False, 0),
    ("_FP64", 1e308, True, 20),  # the first Neel state of the sector: -2J
    ("_FP32", 3e38, False, 0),
    ("_FP32", 2e38, True, 20),
])
def test_entries_beyond_the_range_are_refused_by_their_row(suffix, coupling, sector, row):
    assert overflowing_entry(coupling, suffix, sector) == (row, row)
    with pytest.raises(ValueError, match=rf"^the matrix entry at row {row}, column {row} is beyond the range of "
                                         rf"the precision$"):
        ring(suffix, coupling, sector=sector)


STATE_SOLVERS = {
    # name: (the state argument's name, the call with the state)
    "time_evolve": ("psi0", lambda f, h, x: f(h, x, [0.0, 1.0])),
    "continued_fraction_coeffs": ("phi0", lambda f, h, x: f(h, x)),
    "correction_vector_spectral": ("op_psi0", lambda f, h, x: f(h, x, -3.0, 1.0)),
}
BAD_ELEMENTS = [NAN, INF, -INF, complex(0, NAN), complex(1, -INF)]


@pytest.mark.parametrize("name", STATE_SOLVERS)
@pytest.mark.parametrize("bad", BAD_ELEMENTS, ids=str)
def test_a_state_that_is_not_finite_is_refused_by_its_first_bad_position(suffix, name, bad):
    h = ring(suffix)
    argument, call = STATE_SOLVERS[name]
    function = getattr(tv, f"{name}_Serial{suffix}")
    for positions in [[0], [37], [h.dimension() - 1], [37, 5]]:
        x = np.ones(h.dimension(), dtype=PRECISIONS[suffix][0])
        x[positions] = bad
        first = min(positions)
        with pytest.raises(ValueError, match=rf"^{argument}\[{first}\] is not a finite number$"):
            call(function, h, x)


def test_a_state_of_the_wrong_size_is_refused_before_its_elements(suffix):
    h = ring(suffix)
    x = np.full(h.dimension() + 1, NAN, dtype=PRECISIONS[suffix][0])
    for name, (argument, call) in STATE_SOLVERS.items():
        with pytest.raises(ValueError, match=rf"^{argument} vector size does not match Hamiltonian dimension$"):
            call(getattr(tv, f"{name}_Serial{suffix}"), h, x)


# (argument, value as Python passes it, precisions that refuse it: 1e39 rounds to an infinite float32)
SHIFTS_NOT_FINITE = [
    ("E0", NAN, ["_FP64", "_FP32"]),
    ("omega", INF, ["_FP64", "_FP32"]),
    ("omega", -INF, ["_FP64", "_FP32"]),
    ("eta", NAN, ["_FP64", "_FP32"]),
    ("eta", INF, ["_FP64", "_FP32"]),
    ("omega", 1e39, ["_FP32"]),
    ("E0", -1e39, ["_FP32"]),
]


@pytest.mark.parametrize("argument,value,refused_in", SHIFTS_NOT_FINITE)
def test_a_shift_or_broadening_that_is_not_finite_is_refused_by_name(suffix, argument, value, refused_in):
    h = ring(suffix)
    arguments = dict(E0=-3.0, omega=1.0, eta=0.1)
    arguments[argument] = value
    call = getattr(tv, f"correction_vector_spectral_Serial{suffix}")
    phi = np.ones(h.dimension(), dtype=PRECISIONS[suffix][0])
    if suffix in refused_in:
        with pytest.raises(ValueError, match=rf"^{argument} is not a finite number$"):
            call(h, phi, **arguments)
    else:  # a shift of 1e39 in double precision: the weight is 0 to the precision
        _, weight, _, converged = call(h, phi, **arguments)
        assert converged is True and 0 <= weight < 1e-70


# (omega, E0, eta) whose limit A(omega) = 0 the continued fraction reaches (in double precision a
# shift of 1e39 leaves a weight of order 1e-79), or the refusal: an infinite eta beside an infinite
# shift leaves the Lorentzian no limit
SPECTRAL_ARGUMENTS = [
    ((NAN, 0.0, 0.1), "omega is not a number"),
    ((0.3, NAN, 0.1), "E0 is not a number"),
    ((0.3, 0.0, NAN), "eta is not a number"),
    ((INF, -INF, 0.1), "omega + E0 is not a number"),
    ((INF, 0.0, 0.1), None),
    ((-INF, 0.0, 0.1), None),
    ((0.3, INF, 0.1), None),
    ((0.3, 0.0, INF), None),
    ((1e39, 0.0, 0.1), None),
    ((INF, 0.0, INF), "eta and omega are both infinite"),
    ((-INF, 0.0, -INF), "eta and omega are both infinite"),
    ((INF, INF, INF), "eta and omega are both infinite"),
    ((0.3, -INF, INF), "eta and E0 are both infinite"),
]


@pytest.mark.parametrize("arguments,refusal", SPECTRAL_ARGUMENTS)
def test_the_spectral_function_refuses_what_is_not_a_number_and_keeps_its_limits(suffix, arguments, refusal):
    evaluate = getattr(tv, f"evaluate_spectral_function{suffix}")
    alphas = np.array([0.3, -0.5, 1.1], dtype=REAL[suffix])
    betas = np.array([0.6, 0.4], dtype=REAL[suffix])
    omega, e0, eta = arguments
    if refusal:
        with pytest.raises(ValueError, match=rf"^{re.escape(refusal)}$"):
            evaluate(alphas, betas, 1.5, omega, e0, eta)
    else:
        assert 0 <= evaluate(alphas, betas, 1.5, omega, e0, eta) < 1e-70


def test_apply_keeps_its_arithmetic(suffix):
    # NaN in, NaN out: exactly the rows that reach the bad element, the others as the dense product.
    h = ring(suffix)
    dense = read_matrix(h, suffix).astype(complex)
    x = np.random.default_rng(3).normal(size=h.dimension()).astype(PRECISIONS[suffix][0])
    x[37] = NAN
    y = h.apply(x)
    reaching = dense[:, 37] != 0
    others = ~reaching
    others[37] = False  # its stored diagonal may be an explicit 0, which a NaN still reaches
    assert np.isnan(y[reaching]).all()
    finite_part = np.where(np.arange(h.dimension()) == 37, 0, x).astype(complex)
    assert np.allclose(y[others], (dense @ finite_part)[others], atol=PRECISIONS[suffix][1])
