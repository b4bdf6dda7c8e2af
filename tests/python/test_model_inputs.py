"""Model inputs that would give the matrix of another model are refused; bases reach the limits of
their codes without crashing, overflowing or counting for ever."""
import subprocess
import sys

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import PRECISIONS, cls, hamiltonian, read_matrix


def sz_sector(sz2=0):
    return make_sector(tv.Sector, use_sz=True, sz2=sz2)


def outside(term, site, n):
    return f"OpSum term {term}: factor on site {site} is outside the basis of {n} sites"


def open_ring_terms(n):
    """The ring with its closing bond written j = i + 1 instead of (i + 1) % n."""
    return [(c, [(a, i), (b, i + 1)]) for i in range(n) for c, a, b in [(1.0, "Sz", "Sz"), (0.5, "Sp", "Sm"),
                                                                       (0.5, "Sm", "Sp")]]


FACTOR_SITE_CASES = [
    # (id, basis, site class and arguments, terms, message)
    ("ring closed on site N", lambda: tv.SpinHalfBasis(4, sz_sector()), ("SpinHalfSite",), open_ring_terms(4),
     outside(9, 4, 4)),
    ("after an unknown name", lambda: tv.SpinHalfBasis(4), ("SpinHalfSite",),
     [(1.0, [("Bogus", 0)]), (1.0, [("Sz", 4)])], outside(1, 4, 4)),
    ("second factor", lambda: tv.FermionBasis(3), ("FermionSite",), [(1.0, [("C", 0), ("Cdag", 5)])], outside(0, 5, 3)),
    ("negative site", lambda: tv.HubbardBasis(2), ("HubbardSite",), [(1.0, [("Nup", -1)])], outside(0, -1, 2)),
    ("site inside the 64-bit code", lambda: tv.SpinHalfBasis(8), ("SpinHalfSite",), [(1.0, [("Sz", 63)])],
     outside(0, 63, 8)),
    ("spin-S site N", lambda: tv.SpinSBasis(3, 1.0), ("SpinSSite", 1.0), [(1.0, [("Sp", 3)])], outside(0, 3, 3)),
    ("t-J site N", lambda: tv.TJBasis(2), ("TJSite",), [(1.0, [("CdagUp", 2)])], outside(0, 2, 2)),
    ("empty basis", lambda: tv.SpinHalfBasis(4, sz_sector(1)), ("SpinHalfSite",), [(1.0, [("Sz", 4)])],
     outside(0, 4, 4)),
]


@pytest.mark.parametrize("basis,site,terms,message", [c[1:] for c in FACTOR_SITE_CASES],
                         ids=[c[0] for c in FACTOR_SITE_CASES])
def test_factors_on_sites_outside_the_basis_are_refused(basis, site, terms, message, suffix):
    name, *args = site
    with pytest.raises(ValueError) as raised:
        hamiltonian(basis(), cls(name, suffix)(*args), terms, suffix)
    assert str(raised.value) == message


def test_factors_on_the_last_site_are_kept(suffix):
    n = 4
    terms = dm.heisenberg_ring_terms(n) + [(0.3, [("Sx", n - 1)])]
    basis = tv.SpinHalfBasis(n)
    h = hamiltonian(basis, cls("SpinHalfSite", suffix)(), terms, suffix)
    expected = dm.stored_matrix(terms, dm.spin_half_ops(n), 2**n, list(range(2**n)))
    np.testing.assert_allclose(read_matrix(h, suffix), expected, atol=PRECISIONS[suffix][1] * 10)


MISMATCHED_SITES = [
    # (id, basis, site class and arguments, base the site reads, base the basis writes)
    ("spin 1 basis, spin 1/2 site", lambda: tv.SpinSBasis(2, 1.0), ("SpinSSite", 0.5), 2, 3),
    ("spin 1 basis, spin 3/2 site", lambda: tv.SpinSBasis(2, 1.0), ("SpinSSite", 1.5), 4, 3),
    ("Hubbard basis, spin-1/2 site", lambda: tv.HubbardBasis(2), ("SpinHalfSite",), 2, 4),
    ("spin-1/2 basis, Hubbard site", lambda: tv.SpinHalfBasis(2), ("HubbardSite",), 4, 2),
    ("t-J basis, fermion site", lambda: tv.TJBasis(2), ("FermionSite",), 2, 4),
    ("spin 0 basis, spin 1/2 site", lambda: tv.SpinSBasis(2, 0.0), ("SpinSSite", 0.5), 2, 1),
]


@pytest.mark.parametrize("basis,site,site_base,basis_base", [c[1:] for c in MISMATCHED_SITES],
                         ids=[c[0] for c in MISMATCHED_SITES])
def test_sites_reading_another_encoding_are_refused(basis, site, site_base, basis_base, suffix):
    name, *args = site
    with pytest.raises(ValueError) as raised:
        hamiltonian(basis(), cls(name, suffix)(*args), [(1.0, [])], suffix)
    assert str(raised.value) == (f"Site type does not match the basis: the site reads base-{site_base} digits "
                                 f"of the state code, the basis writes base-{basis_base} digits")


SHARED_ENCODINGS = [
    # (id, basis factory(n), site class and arguments, dense operators of the site(n), full dimension(n), terms)
    ("fermion site on spin-1/2 basis", lambda n: tv.SpinHalfBasis(n, sz_sector(1)), ("FermionSite",), dm.fermion_ops,
     lambda n: 2**n, [(-1.0, [("C", 0), ("Cdag", 2)]), (-1.0, [("C", 2), ("Cdag", 0)]), (0.5, [("N", 1)])]),
    ("spin-1/2 site on fermion basis", lambda n: tv.FermionBasis(n), ("SpinHalfSite",), dm.spin_half_ops,
     lambda n: 2**n, dm.heisenberg_ring_terms(3)),
    ("t-J site on Hubbard basis", lambda n: tv.HubbardBasis(n), ("TJSite",),
     lambda n: dm.hubbard_ops(n, projected=True), lambda n: 4**n,
     [(-1.0, [("CUp", 0), ("CdagUp", 1)]), (-1.0, [("CDn", 1), ("CdagDn", 2)]), (0.7, [("Nup", 2), ("Ndn", 2)])]),
    ("Hubbard site on t-J basis", lambda n: tv.TJBasis(n), ("HubbardSite",), dm.hubbard_ops, lambda n: 4**n,
     [(-1.0, [("CUp", 0), ("CdagUp", 2)]), (2.0, [("Nupdn", 1)]), (0.3, [("Ndn", 0)])]),
    ("spin-1/2 site on spin-S basis of S = 1/2", lambda n: tv.SpinSBasis(n, 0.5), ("SpinHalfSite",), dm.spin_half_ops,
     lambda n: 2**n, dm.heisenberg_ring_terms(3) + [(0.4, [("Sx", 1)])]),
]


@pytest.mark.parametrize("basis,site,dense_ops,full_dim,terms", [c[1:] for c in SHARED_ENCODINGS],
                         ids=[c[0] for c in SHARED_ENCODINGS])
def test_sites_sharing_the_encoding_are_accepted(basis, site, dense_ops, full_dim, terms, suffix):
    n = 3
    name, *args = site
    b = basis(n)
    h = hamiltonian(b, cls(name, suffix)(*args), terms, suffix)
    expected = dm.stored_matrix(terms, dense_ops(n), full_dim(n), [b.state(i) for i in range(b.size())])
    np.testing.assert_allclose(read_matrix(h, suffix), expected, atol=PRECISIONS[suffix][1] * 10)


def test_spin_three_halves_basis_reads_like_two_bits_per_site(suffix):
    """Base-4 digits are two-bit fields: the encodings agree, whatever the sites stand for."""
    h = hamiltonian(tv.SpinSBasis(2, 1.5), cls("TJSite", suffix)(), [(1.0, [("Nup", 1)])], suffix)
    np.testing.assert_array_equal(h.diagonal().real, [(code >> 2) & 1 for code in range(16)])


SPIN_MAKERS = {"SpinSBasis": lambda spin, suffix: tv.SpinSBasis(3, spin),
               "SpinSSite": lambda spin, suffix: cls("SpinSSite", suffix)(spin)}
NOT_HALF_INTEGER = [(kind, spin) for kind in SPIN_MAKERS for spin in [0.7, 0.25, 0.75, 1e9 + 0.25, 1.0 + 2**-40]]
NOT_HALF_INTEGER.append(("SpinSBasis", -0.25))  # a site refuses every S <= 0 as not positive


@pytest.mark.parametrize("kind,spin", NOT_HALF_INTEGER)
def test_spins_that_are_not_multiples_of_one_half_are_refused(kind, spin, suffix):
    with pytest.raises(RuntimeError) as raised:
        SPIN_MAKERS[kind](spin, suffix)
    assert str(raised.value) == f"{kind}: S must be a multiple of 1/2"


def run_with_memory_limit(script):
    """Runs script in a fresh interpreter whose address space is capped at 4 GiB, so that a count
    gone wrong fails there instead of taking the machine's memory or the test process."""
    prelude = "import resource\nresource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))\nimport _tarnvex_cpp as tv\n"
    return subprocess.run([sys.executable, "-c", prelude + script], capture_output=True, text=True)


SECTOR_SCRIPT = "s = tv.Sector(); s.use_sz = True; s.sz2 = {sz2}\nb = tv.SpinSBasis({n}, {spin}, s)\n"
LIMIT_CASES = [
    # (id, N, S, sz2, what the child prints)
    ("300000 single-state sites", 300000, 0.0, 0, "1 [0]"),
    ("300000 sites, empty sector", 300000, 0.0, 2, "0 []"),
    ("one site of S = 1e9", 1, 1e9, 0, "1 [1000000000]"),
    ("one site of S = 1e7", 1, 1e7, 0, "1 [10000000]"),
]


@pytest.mark.parametrize("n,spin,sz2,printed", [c[1:] for c in LIMIT_CASES], ids=[c[0] for c in LIMIT_CASES])
def test_spin_s_sectors_at_the_limits(n, spin, sz2, printed):
    script = SECTOR_SCRIPT.format(n=n, spin=spin, sz2=sz2) + "print(b.size(), [b.state(i) for i in range(b.size())])"
    run = run_with_memory_limit(script)
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == printed


TOO_LARGE_CASES = [
    # (basis built in the child, its number of states, the error type), each 8 bytes a state.
    # The first two would exceed any machine's memory and are refused before an allocation is
    # tried; the 2e9 + 1 states of the third fail the allocation under the child's cap; the
    # last two are beyond what a list can index, which keeps the length error's ValueError.
    ("tv.SpinHalfBasis(63, sector(use_sz=True, sz2=1))", 916312070471295267, "MemoryError"),
    ("tv.FermionBasis(40)", 2**40, "MemoryError"),
    ("tv.SpinSBasis(2, 1e9, sector(use_sz=True, sz2=0))", 2_000_000_001, "MemoryError"),
    ("tv.TJBasis(31)", 3**31, "MemoryError"),
    ("tv.HubbardBasis(31)", 4**31, "ValueError"),
    ("tv.FermionBasis(63)", 2**63, "ValueError"),
]


@pytest.mark.parametrize("build,states,error", TOO_LARGE_CASES, ids=[c[0] for c in TOO_LARGE_CASES])
def test_a_basis_too_large_for_memory_says_how_large(build, states, error):
    """The count is exact (not wrapped round to a small basis) and the message names the basis."""
    script = ("def sector(**fields):\n    s = tv.Sector()\n    for k, v in fields.items(): setattr(s, k, v)\n"
              "    return s\n" + f"b = {build}\n")
    run = run_with_memory_limit(script)
    kind = build.split("(")[0].removeprefix("tv.")
    assert run.returncode != 0
    assert run.stderr.strip().splitlines()[-1] == (
        f"{error}: {kind}: the {states} states of this basis need {8 * states} bytes, more than can be allocated")


def test_two_sites_of_large_spin_against_pairs_of_digits():
    d = 60001
    basis = tv.SpinSBasis(2, 3e4, sz_sector())
    expected = [(d - 1 - b) + b * d for b in range(d)]  # digit pairs (a, b) with a + b = 2S
    assert [basis.state(i) for i in range(basis.size())] == expected


@pytest.mark.parametrize("field,value", [("nup", -(2**31)), ("ndn", -(2**31)), ("nup", 2**31 - 1), ("ndn", 2**31 - 1)])
@pytest.mark.parametrize("name", ["TJBasis", "HubbardBasis"])
def test_electron_counts_at_the_ends_of_int32(name, field, value):
    sector = make_sector(tv.Sector, **{"use_" + field: True, field: value})
    assert getattr(tv, name)(4, sector).size() == 0
