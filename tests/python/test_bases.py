"""Basis enumeration against counts and brute-force filters computed here."""
import math

import numpy as np
import pytest

from conftest import make_sector

EVEN = 0x5555555555555555


def popcount(c):
    return bin(c).count("1")


def digits(code, d, n):
    return [(code // d**i) % d for i in range(n)]


def spin_s_count(n, d, digit_sum):
    """Number of strings of n base-d digits with the given sum, from polynomial powers."""
    coefficients = np.array([1], dtype=object)
    for _ in range(n):
        coefficients = np.convolve(coefficients, np.ones(d, dtype=object))
    return int(coefficients[digit_sum]) if 0 <= digit_sum < len(coefficients) else 0


def tj_count(n, nup, ndn):
    if nup < 0 or ndn < 0 or nup + ndn > n:
        return 0
    return math.factorial(n) // (math.factorial(nup) * math.factorial(ndn) * math.factorial(n - nup - ndn))


SIZE_CASES = [
    # (class, args, sector fields, expected size)
    ("SpinHalfBasis", (10,), {}, 2**10),
    ("SpinHalfBasis", (20,), dict(use_sz=True, sz2=0), math.comb(20, 10)),
    ("SpinHalfBasis", (21,), dict(use_sz=True, sz2=-3), math.comb(21, 9)),
    ("SpinHalfBasis", (16,), dict(use_sz=True, sz2=16), 1),
    ("SpinHalfBasis", (16,), dict(use_sz=True, sz2=18), 0),
    ("SpinHalfBasis", (16,), dict(use_sz=True, sz2=1), 0),
    ("SpinHalfBasis", (63,), dict(use_sz=True, sz2=61), 63),
    ("SpinHalfBasis", (63,), dict(use_sz=True, sz2=-63), 1),
    ("SpinHalfBasis", (63,), {}, 2**63),
    ("FermionBasis", (12,), {}, 2**12),
    ("FermionBasis", (18,), dict(use_n=True, n=7), math.comb(18, 7)),
    ("FermionBasis", (18,), dict(use_n=True, n=19), 0),
    ("FermionBasis", (18,), dict(use_n=True, n=-1), 0),
    ("FermionBasis", (63,), dict(use_n=True, n=62), 63),
    ("HubbardBasis", (5,), {}, 4**5),
    ("HubbardBasis", (8,), dict(use_nup=True, nup=4, use_ndn=True, ndn=3), math.comb(8, 4) * math.comb(8, 3)),
    ("HubbardBasis", (6,), dict(use_nup=True, nup=2), math.comb(6, 2) * 2**6),
    ("HubbardBasis", (6,), dict(use_ndn=True, ndn=5), math.comb(6, 5) * 2**6),
    ("HubbardBasis", (31,), dict(use_nup=True, nup=31, use_ndn=True, ndn=31), 1),
    ("TJBasis", (6,), {}, 3**6),
    ("TJBasis", (10,), dict(use_nup=True, nup=4, use_ndn=True, ndn=4), tj_count(10, 4, 4)),
    ("TJBasis", (10,), dict(use_nup=True, nup=6, use_ndn=True, ndn=5), 0),
    ("TJBasis", (7,), dict(use_nup=True, nup=3), math.comb(7, 3) * 2**4),
    ("TJBasis", (7,), dict(use_ndn=True, ndn=2), math.comb(7, 2) * 2**5),
    ("TJBasis", (31,), dict(use_nup=True, nup=30, use_ndn=True, ndn=1), 31),
    ("TJBasis", (31,), dict(use_nup=True, nup=1, use_ndn=True, ndn=1), 31 * 30),
    ("SpinSBasis", (6, 1.0), {}, 3**6),
    ("SpinSBasis", (8, 1.0), dict(use_sz=True, sz2=0), spin_s_count(8, 3, 8)),
    ("SpinSBasis", (6, 1.5), dict(use_sz=True, sz2=4), spin_s_count(6, 4, 11)),
    ("SpinSBasis", (6, 1.5), dict(use_sz=True, sz2=3), 0),
    ("SpinSBasis", (7, 0.5), dict(use_sz=True, sz2=1), math.comb(7, 4)),
    ("SpinSBasis", (5, 2.0), dict(use_sz=True, sz2=-4), spin_s_count(5, 5, 10 - 2)),
    ("SpinSBasis", (4, 1.0), dict(use_sz=True, sz2=1), 0),
    ("SpinSBasis", (3, 0.0), {}, 1),
    ("SpinSBasis", (3, -0.5), {}, 0),
    ("SpinSBasis", (40, 1.0), dict(use_sz=True, sz2=80), 1),
    # flags a basis does not read change nothing
    ("SpinHalfBasis", (6,), dict(use_n=True, n=1, use_nb=True, nb=3), 2**6),
    ("FermionBasis", (6,), dict(use_sz=True, sz2=0, use_nup=True, nup=1), 2**6),
    ("HubbardBasis", (3,), dict(use_sz=True, use_n=True, n=2, ndn=1), 4**3),
    ("SpinSBasis", (3, 1.0), dict(use_n=True, n=1, use_nup=True), 27),
]


def build(alias, name, args, fields):
    return alias(name)(*args, make_sector(alias("Sector"), **fields))


@pytest.mark.parametrize("name,args,fields,expected", SIZE_CASES)
def test_sector_sizes(alias, name, args, fields, expected):
    assert build(alias, name, args, fields).size() == expected


def brute_force(name, args, fields):
    """The kept codes of every candidate, filtered by the sector's definition."""
    n = args[0]
    if name in ("SpinHalfBasis", "FermionBasis"):
        candidates = range(2**n)
        if name == "SpinHalfBasis" and fields.get("use_sz"):
            return [c for c in candidates if 2 * popcount(c) - n == fields["sz2"]]
        if name == "FermionBasis" and fields.get("use_n"):
            return [c for c in candidates if popcount(c) == fields["n"]]
        return list(candidates)
    if name in ("HubbardBasis", "TJBasis"):
        kept = []
        for c in range(4**n):
            up, dn = c & EVEN, (c >> 1) & EVEN
            if name == "TJBasis" and up & dn:
                continue
            if fields.get("use_nup") and popcount(up) != fields["nup"]:
                continue
            if fields.get("use_ndn") and popcount(dn) != fields["ndn"]:
                continue
            kept.append(c)
        return kept
    spin = args[1]
    d = int(math.floor(2 * spin + 1 + 0.5))
    codes = range(d**n)
    if fields.get("use_sz"):
        return [c for c in codes if round(2 * sum(x - spin for x in digits(c, d, n))) == fields["sz2"]]
    return list(codes)


STATE_CASES = [
    ("SpinHalfBasis", (4,), {}),
    ("SpinHalfBasis", (8,), dict(use_sz=True, sz2=2)),
    ("FermionBasis", (7,), dict(use_n=True, n=3)),
    ("FermionBasis", (5,), {}),
    ("HubbardBasis", (4,), dict(use_nup=True, nup=2, use_ndn=True, ndn=1)),
    ("HubbardBasis", (3,), dict(use_ndn=True, ndn=2)),
    ("HubbardBasis", (3,), {}),
    ("TJBasis", (4,), {}),
    ("TJBasis", (5,), dict(use_nup=True, nup=2, use_ndn=True, ndn=2)),
    ("TJBasis", (4,), dict(use_nup=True, nup=1)),
    ("SpinSBasis", (4, 1.0), dict(use_sz=True, sz2=2)),
    ("SpinSBasis", (3, 1.5), dict(use_sz=True, sz2=-3)),
    ("SpinSBasis", (2, 3.5), dict(use_sz=True, sz2=1)),
    ("SpinSBasis", (3, 2.0), {}),
]


@pytest.mark.parametrize("name,args,fields", STATE_CASES)
def test_states_ascending_and_round_trip(alias, name, args, fields):
    basis = build(alias, name, args, fields)
    expected = brute_force(name, args, fields)
    states = [basis.state(i) for i in range(basis.size())]
    assert states == expected
    assert all(basis.index(c) == i for i, c in enumerate(states))
    assert all(basis.contains(c) for c in states)
    members = set(states)
    outsiders = [c for c in range(max(states, default=0) + 3) if c not in members]
    assert not any(basis.contains(c) for c in outsiders)
    assert basis.nsites() == args[0]


@pytest.mark.parametrize(
    "name,args,fields,states",
    [
        ("SpinHalfBasis", (4,), dict(use_sz=True, sz2=0), [3, 5, 6, 9, 10, 12]),
        ("FermionBasis", (3,), dict(use_n=True, n=2), [3, 5, 6]),
        ("HubbardBasis", (2,), dict(use_nup=True, nup=1, ndn=2), [1, 3, 4, 6, 9, 11, 12, 14]),
        ("TJBasis", (1,), {}, [0, 1, 2]),
        ("SpinSBasis", (2, 1.0), dict(use_sz=True, sz2=0), [2, 4, 6]),
        ("SpinSBasis", (1, 0.0), dict(use_sz=True, sz2=0), [0]),
    ],
)
def test_known_state_lists(alias, name, args, fields, states):
    basis = build(alias, name, args, fields)
    assert [basis.state(i) for i in range(basis.size())] == states


def test_large_sector_ends(alias):
    basis = alias("SpinHalfBasis")(24, make_sector(alias("Sector"), use_sz=True, sz2=0))
    last = basis.size() - 1
    assert basis.state(0) == 2**12 - 1
    assert basis.state(last) == (2**12 - 1) << 12
    assert basis.index((2**12 - 1) << 12) == last
    full = alias("SpinHalfBasis")(63)
    assert full.state(2**63 - 1) == 2**63 - 1 and full.index(2**63 - 1) == 2**63 - 1
    assert not full.contains(2**63)


@pytest.mark.parametrize(
    "spin,d", [(0.5, 2), (1.0, 3), (1.5, 4), (0.0, 1), (-0.5, 0), (7.5, 16)]
)
def test_spin_s_local_dimension(spin, d, alias):
    basis = alias("SpinSBasis")(1, spin)
    assert basis.spin == spin and basis.dimension_per_site == d and basis.size() == d


def test_spin_s_defaults_and_int_spin(alias):
    default = alias("SpinSBasis")(2)
    assert (default.spin, default.dimension_per_site, default.size()) == (0.5, 2, 4)
    integer = alias("SpinSBasis")(2, 1)
    assert (integer.dimension_per_site, integer.size()) == (3, 9)


def test_sector_is_copied_into_the_basis(alias):
    sector = make_sector(alias("Sector"), use_sz=True, sz2=0)
    basis = alias("SpinHalfBasis")(N=4, sector=sector)
    sector.sz2 = 2
    sector.use_sz = False
    assert basis.size() == 6


def test_default_sector_equals_fresh_sector(alias):
    assert alias("SpinHalfBasis")(4).size() == alias("SpinHalfBasis")(4, alias("Sector")()).size() == 16


def test_bases_are_instances_of_basis(alias):
    for name, args in [("SpinHalfBasis", (2,)), ("FermionBasis", (2,)), ("HubbardBasis", (2,)), ("TJBasis", (2,)),
                       ("SpinSBasis", (2, 1.0))]:
        assert isinstance(alias(name)(*args), alias("Basis"))
