"""Operator sums and site objects of both precision sets."""
import gc
from collections import namedtuple

import numpy as np
import pytest

import _tarnvex_cpp as tv

SUFFIXES = ["_FP32", "_FP64"]
OTHER = {"_FP32": "_FP64", "_FP64": "_FP32"}
IADD_MESSAGE = "OpSum += requires (coeff, op1, site1, [op2, site2, ...]) with odd tuple length >= 3"
COEFFICIENT_ELEMENT = "OpSum +=: element 0 must be the coefficient (a complex number), got {}"
NAME_ELEMENT = "OpSum +=: element {} must be an operator name (str), got {}"
SITE_ELEMENT = "OpSum +=: element {} must be a site (a 32-bit signed int), got {}"
POSITIVE_SPIN = "SpinSSite: Spin S must be positive (e.g., 0.5, 1.0, 1.5, 2.0, 2.5)."
SITES = ["SpinHalfSite", "SpinSSite", "FermionSite", "HubbardSite", "TJSite"]


class Set:
    """The classes of one precision set, looked up as m.Name."""

    def __init__(self, suffix):
        self.suffix = suffix

    def __getattr__(self, name):
        return getattr(tv, name + self.suffix)

    def other(self, name):
        return getattr(tv, name + OTHER[self.suffix])

    def rounded(self, value):
        """A complex value as this set stores it."""
        return complex(np.complex64(value)) if self.suffix == "_FP32" else complex(value)


@pytest.fixture(params=SUFFIXES)
def m(request):
    return Set(request.param)


class Raises:
    def __init__(self, exception, message=None):
        self.exception, self.message = exception, message


def check(m, action, expected):
    if isinstance(expected, Raises):
        with pytest.raises(expected.exception) as info:
            action(m)
        if expected.message is not None:
            assert str(info.value) == expected.message
    else:
        assert action(m) == (expected(m) if callable(expected) else expected)


def factor_list(factors):
    return [(f.op, f.site) for f in factors]


def summary(term):
    return term.coeff, factor_list(term.factors)


def sum_summary(opsum):
    return [summary(t) for t in opsum.terms()]


def assigned(obj, name, value):
    setattr(obj, name, value)
    return getattr(obj, name)


def term_with(m, **fields):
    term = m.OperatorTerm()
    for name, value in fields.items():
        setattr(term, name, value)
    return term


CALL_CASES = [
    # (id, action on the set's classes, expected result or Raises)
    ("factor", lambda m: factor_list([m.OperatorFactor("Sz", 2)]), [("Sz", 2)]),
    ("factor by keyword", lambda m: factor_list([m.OperatorFactor(site=-1, op="Cdag")]), [("Cdag", -1)]),
    ("factor unknown name kept", lambda m: m.OperatorFactor("anything", 99).op, "anything"),
    ("factor float site", lambda m: m.OperatorFactor("Sz", 1.5), Raises(TypeError)),
    ("factor site beyond int32", lambda m: m.OperatorFactor("Sz", 2**31), Raises(TypeError)),
    ("factor name not str", lambda m: m.OperatorFactor(7, 0), Raises(TypeError)),
    ("factor without site", lambda m: m.OperatorFactor("Sz"), Raises(TypeError)),
    ("factor site lowest int32", lambda m: assigned(m.OperatorFactor("Sz", 0), "site", -(2**31)), -(2**31)),
    ("factor site set beyond int32", lambda m: assigned(m.OperatorFactor("Sz", 0), "site", 2**31), Raises(TypeError)),
    ("factor op set", lambda m: assigned(m.OperatorFactor("Sz", 0), "op", "Sp"), "Sp"),
    ("factor op set to int", lambda m: assigned(m.OperatorFactor("Sz", 0), "op", 3), Raises(TypeError)),
    ("new term", lambda m: summary(m.OperatorTerm()), (0j, [])),
    ("coeff 0.1", lambda m: assigned(m.OperatorTerm(), "coeff", 0.1), lambda m: m.rounded(0.1)),
    ("coeff complex", lambda m: assigned(m.OperatorTerm(), "coeff", 0.1 - 0.3j), lambda m: m.rounded(0.1 - 0.3j)),
    ("coeff int", lambda m: assigned(m.OperatorTerm(), "coeff", 2), 2 + 0j),
    ("coeff str", lambda m: assigned(m.OperatorTerm(), "coeff", "1"), Raises(TypeError)),
    ("factors from tuple", lambda m: factor_list(assigned(m.OperatorTerm(), "factors", (m.OperatorFactor("C", 1),))),
     [("C", 1)]),
    ("factors from str", lambda m: assigned(m.OperatorTerm(), "factors", "Sz"), Raises(TypeError)),
    ("factors of the other set", lambda m: assigned(m.OperatorTerm(), "factors", [m.other("OperatorFactor")("Sz", 0)]),
     Raises(TypeError)),
    ("factors of plain tuples", lambda m: assigned(m.OperatorTerm(), "factors", [("Sz", 0)]), Raises(TypeError)),
    ("new sum", lambda m: (m.OpSum().size(), m.OpSum().terms()), (0, [])),
    ("add_term None", lambda m: m.OpSum().add_term(None), Raises(TypeError)),
    ("add_term of the other set", lambda m: m.OpSum().add_term(m.other("OperatorTerm")()), Raises(TypeError)),
    ("add_term returns None", lambda m: m.OpSum().add_term(m.OperatorTerm()), None),
    ("sum has no len", lambda m: len(m.OpSum()), Raises(TypeError)),
    ("sum has no plain addition", lambda m: m.OpSum() + (1.0, "Sz", 0), Raises(TypeError)),
    ("Site has no constructor", lambda m: m.Site(), Raises(TypeError)),
    ("default spin", lambda m: (m.SpinSSite().spin, m.SpinSSite().dimension_per_site), (0.5, 2)),
    ("spin one by keyword", lambda m: (m.SpinSSite(S=1.0).spin, m.SpinSSite(S=1.0).dimension_per_site), (1.0, 3)),
    ("spin from int", lambda m: m.SpinSSite(2).dimension_per_site, 5),
    ("spin kept in 64 bits", lambda m: m.SpinSSite(8388608.5).spin, 8388608.5),
    ("spin zero", lambda m: m.SpinSSite(0.0), Raises(RuntimeError, POSITIVE_SPIN)),
    ("spin negative", lambda m: m.SpinSSite(-1), Raises(RuntimeError, POSITIVE_SPIN)),
    ("spin nan", lambda m: m.SpinSSite(float("nan")), Raises(RuntimeError, "SpinSSite: S must be finite")),
    ("spin too large", lambda m: m.SpinSSite(2.0**31),
     Raises(RuntimeError, "SpinSSite: 2S + 1 does not fit in a 32-bit local dimension")),
    ("spin read-only", lambda m: assigned(m.SpinSSite(), "spin", 1.0), Raises(AttributeError)),
    ("dimension read-only", lambda m: assigned(m.SpinSSite(), "dimension_per_site", 3), Raises(AttributeError)),
    ("sites are Sites", lambda m: [isinstance(getattr(m, name)(), m.Site) for name in SITES], [True] * 5),
    ("sites of the other set are not", lambda m: isinstance(m.other("HubbardSite")(), m.Site), False),
]


@pytest.mark.parametrize("action,expected", [c[1:] for c in CALL_CASES], ids=[c[0] for c in CALL_CASES])
def test_calls(m, action, expected):
    check(m, action, expected)


Pair = namedtuple("Pair", "coeff op site")

IADD_CASES = [
    # (id, right operand or a function of the set giving it, terms appended or Raises)
    ("one factor", (1.0, "Sz", 0), [(1 + 0j, [("Sz", 0)])]),
    ("factors in tuple order", (0.5, "Sp", 0, "Sm", 1), [(0.5 + 0j, [("Sp", 0), ("Sm", 1)])]),
    ("int coefficient", (2, "Sz", 0), [(2 + 0j, [("Sz", 0)])]),
    ("imaginary coefficient", (1j, "Sz", 0), [(1j, [("Sz", 0)])]),
    ("zero coefficient kept", (0, "N", 3), [(0j, [("N", 3)])]),
    ("named tuple", Pair(1.0, "Sz", 0), [(1 + 0j, [("Sz", 0)])]),
    ("unknown name accepted", (1.0, "NoSuchOperator", 7), [(1 + 0j, [("NoSuchOperator", 7)])]),
    ("length 1", (1.0,), Raises(ValueError, IADD_MESSAGE)),
    ("length 2", (1.0, "Sz"), Raises(ValueError, IADD_MESSAGE)),
    ("length 4", (1.0, "Sz", 0, "Sz"), Raises(ValueError, IADD_MESSAGE)),
    ("empty", (), Raises(ValueError, IADD_MESSAGE)),
    ("float site", (1.0, "Sz", 1.5), Raises(RuntimeError, SITE_ELEMENT.format(2, "float"))),
    ("numpy float site", (1.0, "Sz", np.float64(1)), Raises(RuntimeError, SITE_ELEMENT.format(2, "numpy.float64"))),
    ("int name", (1.0, 7, 0), Raises(RuntimeError, NAME_ELEMENT.format(1, "int"))),
    ("bytes name", (1.0, b"Sz", 0), Raises(RuntimeError, NAME_ELEMENT.format(1, "bytes"))),
    ("str coefficient", ("1", "Sz", 0), Raises(RuntimeError, COEFFICIENT_ELEMENT.format("str"))),
    ("no coefficient", (None, "Sz", 0), Raises(RuntimeError, COEFFICIENT_ELEMENT.format("NoneType"))),
    ("site beyond int32", (1.0, "Sz", 2**31), Raises(RuntimeError, SITE_ELEMENT.format(2, "int"))),
    ("bad second factor", (1.0, "Sz", 0, "Sp", None), Raises(RuntimeError, SITE_ELEMENT.format(4, "NoneType"))),
    ("first bad element named", (1.0, "Sz", 0, 5, 1.5), Raises(RuntimeError, NAME_ELEMENT.format(3, "int"))),
    ("list", [1.0, "Sz", 0], Raises(TypeError)),
    ("number", 1.0, Raises(TypeError)),
    ("term", lambda m: m.OperatorTerm(), Raises(TypeError)),
]


@pytest.mark.parametrize("operand,expected", [c[1:] for c in IADD_CASES], ids=[c[0] for c in IADD_CASES])
def test_iadd(m, operand, expected):
    opsum = m.OpSum()
    opsum += (3.0, "Id", 0)
    before, original = sum_summary(opsum), opsum
    if callable(operand):
        operand = operand(m)
    if isinstance(expected, Raises):
        with pytest.raises(expected.exception) as info:
            opsum += operand
        if expected.message is not None:
            assert str(info.value) == expected.message
    else:
        opsum += operand
        before += expected
    assert opsum is original
    assert sum_summary(opsum) == before
    assert opsum.size() == len(before)


def test_iadd_rounds_the_coefficient_in_single_precision(m):
    opsum = m.OpSum()
    opsum += (0.1 + 0.7j, "Sz", 0)
    assert opsum.terms()[0].coeff == m.rounded(0.1 + 0.7j)


def test_sum_holds_copies(m):
    term = term_with(m, coeff=1.5, factors=[m.OperatorFactor("Sp", 0), m.OperatorFactor("Sm", 1)])
    opsum = m.OpSum()
    opsum.add_term(term)
    opsum.add_term(term)
    term.coeff = 9
    term.factors[0].op = "Sz"
    opsum.terms()[0].coeff = 7
    opsum.terms()[1].factors[0].site = 5
    expected = (1.5 + 0j, [("Sp", 0), ("Sm", 1)])
    assert sum_summary(opsum) == [expected, expected]
    opsum.clear()
    assert (opsum.size(), opsum.terms()) == (0, [])
    opsum.add_term(m.OperatorTerm())
    assert sum_summary(opsum) == [(0j, [])]


def test_factor_items_write_through_to_the_term(m):
    given = [m.OperatorFactor("Sp", 0), m.OperatorFactor("Sm", 1)]
    term = term_with(m, factors=given)
    given[0].site = 8  # the term stored copies
    items = term.factors
    items[0].site = 3
    items.append(m.OperatorFactor("Sz", 2))
    del items[1]
    assert factor_list(term.factors) == [("Sp", 3), ("Sm", 1)]
    assert factor_list(given) == [("Sp", 8), ("Sm", 1)]


def test_factor_item_keeps_its_term_alive(m):
    term = term_with(m, factors=[m.OperatorFactor("CdagUp", 4)])
    item = term.factors[0]
    del term
    gc.collect()
    assert (item.op, item.site) == ("CdagUp", 4)


# Old items hold the storage they point into: after the term's list is replaced
# by a longer one they still show their last factors and no longer reach the
# term. Run under valgrind or AddressSanitizer this must report no invalid read.
def test_factor_items_survive_replacing_the_list(m):
    term = term_with(m, factors=[m.OperatorFactor("Sp", 0), m.OperatorFactor("Sm", 1)])
    old = term.factors
    old[1].op = "Sz"
    term.factors = [m.OperatorFactor("N" * 40, i) for i in range(64)]
    gc.collect()
    assert factor_list(old) == [("Sp", 0), ("Sz", 1)]
    old[0].op = "C" * 40
    old[0].site = -5
    assert factor_list(old) == [("C" * 40, -5), ("Sz", 1)]
    assert factor_list(term.factors) == [("N" * 40, i) for i in range(64)]
    term.factors = []
    assert factor_list(old) == [("C" * 40, -5), ("Sz", 1)]
    assert term.factors == []


def test_sets_are_distinct_classes():
    for name in ["OperatorFactor", "OperatorTerm", "OpSum", "Site"] + SITES:
        fp32, fp64 = getattr(tv, name + "_FP32"), getattr(tv, name + "_FP64")
        assert fp32 is not fp64
        assert (fp32.__name__, fp64.__name__) == (name + "_FP32", name + "_FP64")
