"""The stored matrix against dense Kronecker-product references built in the test."""
import gc
import subprocess
import sys

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import PRECISIONS, cls, hamiltonian, read_matrix

def basis_states(basis):
    return [basis.state(i) for i in range(basis.size())]


def rounded(value, suffix):
    if suffix == "_FP32":
        return complex(np.complex64(value))
    return value


KINDS = {
    # kind: (basis factory(n, sector), site factory(suffix), dense op factory(n), full dim(n), op names, sectors)
    "spin_half": (lambda n, s: tv.SpinHalfBasis(n, s), lambda sx: cls("SpinHalfSite", sx)(), dm.spin_half_ops,
                  lambda n: 2**n, ["Sz", "Sp", "Sm", "Sx", "Sy"],
                  [{}, dict(use_sz=True, sz2=0), dict(use_sz=True, sz2=2)]),
    "spin_one": (lambda n, s: tv.SpinSBasis(n, 1.0, s), lambda sx: cls("SpinSSite", sx)(1.0),
                 lambda n: dm.spin_s_ops(n, 1.0), lambda n: 3**n, ["Sz", "Sp", "Sm"],
                 [{}, dict(use_sz=True, sz2=0), dict(use_sz=True, sz2=-2)]),
    "spin_three_halves": (lambda n, s: tv.SpinSBasis(n, 1.5, s), lambda sx: cls("SpinSSite", sx)(1.5),
                          lambda n: dm.spin_s_ops(n, 1.5), lambda n: 4**n, ["Sz", "Sp", "Sm"],
                          [{}, dict(use_sz=True, sz2=1)]),
    "fermion": (lambda n, s: tv.FermionBasis(n, s), lambda sx: cls("FermionSite", sx)(), dm.fermion_ops,
                lambda n: 2**n, ["C", "Cdag", "N", "Id"], [{}, dict(use_n=True, n=2)]),
    "hubbard": (lambda n, s: tv.HubbardBasis(n, s), lambda sx: cls("HubbardSite", sx)(), dm.hubbard_ops,
                lambda n: 4**n, ["CUp", "CdagUp", "CDn", "CdagDn", "Nup", "Ndn", "Nupdn"],
                [{}, dict(use_nup=True, nup=1, use_ndn=True, ndn=1), dict(use_ndn=True, ndn=2)]),
    "tj": (lambda n, s: tv.TJBasis(n, s), lambda sx: cls("TJSite", sx)(),
           lambda n: dm.hubbard_ops(n, projected=True), lambda n: 4**n,
           ["CUp", "CdagUp", "CDn", "CdagDn", "Nup", "Ndn"], [{}, dict(use_nup=True, nup=1, use_ndn=True, ndn=1)]),
}
SITES = {"spin_half": 4, "spin_one": 3, "spin_three_halves": 2, "fermion": 4, "hubbard": 3, "tj": 3}


def random_terms(rng, names, n_sites, count, suffix):
    """Random complex coefficients, 0 to 4 factors, same-site products and non-Hermitian terms."""
    terms = []
    for _ in range(count):
        coeff = rounded(complex(rng.normal(), rng.normal()), suffix)
        k = int(rng.integers(0, 5))
        factors = [(str(rng.choice(names)), int(rng.integers(0, n_sites))) for _ in range(k)]
        terms.append((coeff, factors))
    return terms


@pytest.mark.parametrize("kind", list(KINDS))
@pytest.mark.parametrize("seed", range(3))
def test_random_models_match_dense_reference(kind, seed, suffix):
    make_basis, make_site, dense_ops, full_dim, names, sectors = KINDS[kind]
    n = SITES[kind]
    rng = np.random.default_rng(seed)
    for fields in sectors:
        basis = make_basis(n, make_sector(tv.Sector, **fields))
        terms = random_terms(rng, names, n, 12, suffix)
        h = hamiltonian(basis, make_site(suffix), terms, suffix)
        expected = dm.stored_matrix(terms, dense_ops(n), full_dim(n), basis_states(basis))
        got = read_matrix(h, suffix)
        assert got.dtype == PRECISIONS[suffix][0]
        scale = max(1.0, np.abs(expected).max(initial=0))
        np.testing.assert_allclose(got, expected, atol=PRECISIONS[suffix][1] * scale * 10, rtol=0)
        np.testing.assert_allclose(h.diagonal(), np.diag(expected), atol=PRECISIONS[suffix][1] * scale * 10)


def test_four_fermion_term_keeps_its_sign(suffix):
    terms = [(1.0, [("C", 0), ("C", 1), ("Cdag", 2), ("Cdag", 3)]), (0.5, [("Cdag", 3), ("C", 0)])]
    basis = tv.FermionBasis(4)
    h = hamiltonian(basis, cls("FermionSite", suffix)(), terms, suffix)
    expected = dm.stored_matrix(terms, dm.fermion_ops(4), 16, basis_states(basis))
    np.testing.assert_allclose(read_matrix(h, suffix), expected, atol=1e-6)


def spectrum(h, suffix):
    return np.sort(np.linalg.eigvalsh(read_matrix(h, suffix).astype(complex)))


def test_known_spectra(suffix):
    tol = 1e-12 if suffix == "_FP64" else 1e-5
    site = cls("SpinHalfSite", suffix)()
    dimer = hamiltonian(tv.SpinHalfBasis(2), site, dm.heisenberg_ring_terms(2, 0.5), suffix)
    np.testing.assert_allclose(spectrum(dimer, suffix), [-0.75, 0.25, 0.25, 0.25], atol=tol)
    ring = hamiltonian(tv.SpinHalfBasis(4, make_sector(tv.Sector, use_sz=True, sz2=0)), site,
                       dm.heisenberg_ring_terms(4), suffix)
    np.testing.assert_allclose(spectrum(ring, suffix), [-2, -1, 0, 0, 0, 1], atol=tol)
    hopping = [(-1.0, [(c, j), (a, i)]) for i, j in [(0, 1), (1, 0)] for a, c in [("CUp", "CdagUp"),
                                                                                   ("CDn", "CdagDn")]]
    interaction = [(4.0, [("Nupdn", i)]) for i in range(2)]
    hubbard = hamiltonian(tv.HubbardBasis(2, make_sector(tv.Sector, use_nup=True, nup=1, use_ndn=True, ndn=1)),
                          cls("HubbardSite", suffix)(), hopping + interaction, suffix)
    s8 = np.sqrt(8)
    np.testing.assert_allclose(spectrum(hubbard, suffix), [2 - s8, 0, 4, 2 + s8], atol=10 * tol)


def test_fermion_triangle_hopping_sign(suffix):
    """Hopping -sum Cdag_j C_i around a triangle: one particle sees -2, 1, 1 and two particles the pair
    sums -1, -1, 2, which needs the closing bond's sign across the fermion in between."""
    terms = [(-1.0, [("C", i), ("Cdag", j)]) for i, j in [(0, 1), (1, 2), (2, 0), (1, 0), (2, 1), (0, 2)]]
    one = hamiltonian(tv.FermionBasis(3, make_sector(tv.Sector, use_n=True, n=1)), cls("FermionSite", suffix)(),
                      terms, suffix)
    two = hamiltonian(tv.FermionBasis(3, make_sector(tv.Sector, use_n=True, n=2)), cls("FermionSite", suffix)(),
                      terms, suffix)
    np.testing.assert_allclose(spectrum(one, suffix), [-2, 1, 1], atol=1e-5)
    np.testing.assert_allclose(spectrum(two, suffix), [-1, -1, 2], atol=1e-5)


@pytest.mark.parametrize(
    "terms,expected",
    [
        ([((0 + 1j), [("Sz", 0)])], lambda s: -1j * np.diag([0.5 if c & 1 else -0.5 for c in s])),
        ([(1.0, [])], lambda s: np.eye(len(s))),
        ([((2 + 3j), [])], lambda s: (2 - 3j) * np.eye(len(s))),
    ],
)
def test_documented_conventions(terms, expected, suffix):
    basis = tv.SpinHalfBasis(2)
    h = hamiltonian(basis, cls("SpinHalfSite", suffix)(), terms, suffix)
    np.testing.assert_allclose(read_matrix(h, suffix), expected(basis_states(basis)), atol=1e-7)


def test_single_raising_term_is_stored_as_lowering(suffix):
    h = hamiltonian(tv.SpinHalfBasis(1), cls("SpinHalfSite", suffix)(), [(1.0, [("Sp", 0)])], suffix)
    dtype = PRECISIONS[suffix][0]
    np.testing.assert_array_equal(h.apply(np.array([0, 1], dtype=dtype)), np.array([1, 0], dtype=dtype))


def test_explicit_zeros_and_cancellation_keep_entries(suffix):
    # Nup Ndn stores an explicit 0 where the site is not doubly occupied; two cancelling terms leave 0.
    basis = tv.HubbardBasis(1)
    h = hamiltonian(basis, cls("HubbardSite", suffix)(), [(4.0, [("Nup", 0), ("Ndn", 0)])], suffix)
    np.testing.assert_array_equal(h.diagonal(), np.array([0, 0, 0, 4], dtype=PRECISIONS[suffix][0]))
    cancel = hamiltonian(basis, cls("HubbardSite", suffix)(), [(1.0, [("CdagUp", 0)]), (-1.0, [("CdagUp", 0)])],
                         suffix)
    assert not read_matrix(cancel, suffix).any()


def test_empty_basis_and_empty_sum(suffix):
    empty = tv.SpinHalfBasis(4, make_sector(tv.Sector, use_sz=True, sz2=1))
    h = hamiltonian(empty, cls("SpinHalfSite", suffix)(), [(1.0, [("Bogus", 0)])], suffix)
    assert h.dimension() == 0
    assert h.diagonal().shape == (0,) and h.apply(np.zeros(0, dtype=complex)).shape == (0,)
    none = hamiltonian(tv.SpinHalfBasis(3), cls("SpinHalfSite", suffix)(), [], suffix)
    assert not read_matrix(none, suffix).any() and not none.diagonal().any()


def test_terms_leaving_the_sector_are_dropped(suffix):
    basis = tv.SpinHalfBasis(2, make_sector(tv.Sector, use_sz=True, sz2=0))
    h = hamiltonian(basis, cls("SpinHalfSite", suffix)(), [(1.0, [("Sp", 0)])], suffix)
    assert not read_matrix(h, suffix).any()


def test_apply_arguments(suffix):
    dtype = PRECISIONS[suffix][0]
    h = hamiltonian(tv.SpinHalfBasis(3), cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(3), suffix)
    other = np.complex64 if dtype == np.complex128 else np.complex128
    x = np.arange(8) + 1j * np.arange(8)[::-1]
    reference = h.apply(x.astype(dtype))
    assert reference.dtype == dtype and reference.shape == (8,) and reference.flags.writeable
    np.testing.assert_allclose(h.apply(x.astype(other)), reference, rtol=1e-6)
    readonly = x.astype(dtype)
    readonly.flags.writeable = False
    np.testing.assert_array_equal(h.apply(readonly), reference)
    strided = np.repeat(x.astype(dtype), 2)[::2]
    np.testing.assert_array_equal(h.apply(strided), reference)
    assert not h.apply(np.zeros(8, dtype=dtype)).any()
    for bad, error, message in [
        (np.zeros(9, dtype=dtype), ValueError, "Input array size does not match Hamiltonian dimension"),
        (np.zeros(7, dtype=dtype), ValueError, "Input array size does not match Hamiltonian dimension"),
        (np.zeros((2, 4), dtype=dtype), TypeError, None),
        (list(x), TypeError, None),
        (None, TypeError, None),
    ]:
        with pytest.raises(error) as raised:
            h.apply(bad)
        if message:
            assert str(raised.value) == message
    with pytest.raises(TypeError):
        h.apply(x=x.astype(dtype))


def test_rows_without_entries_are_written_into_an_unfilled_result(suffix):
    # Each product below gets the buffer that a product full of NaN has just released,
    # so a row that stores nothing reads 0 only if the product writes it.
    dtype = PRECISIONS[suffix][0]
    basis, site = tv.SpinHalfBasis(3), cls("SpinHalfSite", suffix)()
    ring = hamiltonian(basis, site, dm.heisenberg_ring_terms(3), suffix)
    lowering = hamiltonian(basis, site, [(1.0, [("Sp", 0)])], suffix)
    for _ in range(3):
        ring.apply(np.full(8, np.nan, dtype=dtype))
        np.testing.assert_array_equal(lowering.apply(np.ones(8, dtype=dtype)), [1, 0, 1, 0, 1, 0, 1, 0])


def test_diagonal_returns_fresh_arrays(suffix):
    h = hamiltonian(tv.SpinHalfBasis(2), cls("SpinHalfSite", suffix)(), [(1.0, [("Sz", 0)])], suffix)
    first, second = h.diagonal(), h.diagonal()
    first[:] = 7
    np.testing.assert_array_equal(second, [-0.5, 0.5, -0.5, 0.5])
    np.testing.assert_array_equal(h.diagonal(), second)


def test_constructor_arguments(suffix):
    other = "_FP32" if suffix == "_FP64" else "_FP64"
    H = cls("MatrixFreeHamiltonianSerial", suffix)
    basis, site, ops = tv.SpinHalfBasis(2), cls("SpinHalfSite", suffix)(), cls("OpSum", suffix)()
    assert H(basis, site, ops).dimension() == 4
    assert H(basis=basis, site=site, ops=ops, device=tv.Device(0)).dimension() == 4
    for args in [(basis, cls("SpinHalfSite", other)(), ops), (basis, site, cls("OpSum", other)()),
                 (tv.Sector(), site, ops), (None, site, ops), (basis, site, ops, None)]:
        with pytest.raises(TypeError):
            H(*args)
    ops += (1.0, "Bogus", 0)
    with pytest.raises(RuntimeError, match="^Unknown spin operator: Bogus$"):
        H(basis, site, ops)


UNKNOWN_OPERATOR = {"spin_half": "Unknown spin operator: ", "spin_one": "Unknown spin operator for SpinSSite: ",
                    "spin_three_halves": "Unknown spin operator for SpinSSite: ",
                    "fermion": "Unknown fermion operator: ", "hubbard": "Unknown Hubbard operator: ",
                    "tj": "Unknown TJ operator: "}


@pytest.mark.parametrize("kind", list(KINDS))
def test_unknown_name_with_nul_characters_is_reported_whole(kind, suffix):
    make_basis, make_site = KINDS[kind][:2]
    ops = cls("OpSum", suffix)()
    ops += (1.0, "S\0z\0", 0)
    with pytest.raises(RuntimeError) as raised:
        cls("MatrixFreeHamiltonianSerial", suffix)(make_basis(2, tv.Sector()), make_site(suffix), ops)
    assert str(raised.value) == UNKNOWN_OPERATOR[kind] + "S\\0z\\0"


def test_later_changes_to_the_sum_do_not_reach_the_hamiltonian(suffix):
    ops = cls("OpSum", suffix)()
    ops += (1.0, "Sz", 0)
    h = cls("MatrixFreeHamiltonianSerial", suffix)(tv.SpinHalfBasis(1), cls("SpinHalfSite", suffix)(), ops)
    ops.clear()
    ops += (5.0, "Sx", 0)
    np.testing.assert_array_equal(h.diagonal(), [-0.5, 0.5])


def test_hamiltonian_keeps_basis_and_site_alive(suffix):
    import weakref

    basis = tv.SpinHalfBasis(3, make_sector(tv.Sector, use_sz=True, sz2=1))
    site = cls("SpinHalfSite", suffix)()
    ops = cls("OpSum", suffix)()
    for i in range(3):
        ops += (1.0, "Sp", i, "Sm", (i + 1) % 3)
    h = cls("MatrixFreeHamiltonianSerial", suffix)(basis, site, ops)
    before = read_matrix(h, suffix)
    del basis, site, ops
    gc.collect()
    np.testing.assert_array_equal(read_matrix(h, suffix), before)
    assert h.dimension() == 3


def test_clean_exit_reports_no_leaks():
    script = (
        "import numpy as np, _tarnvex_cpp as tv\n"
        "ops = tv.OpSum_FP64()\nops += (1.0, 'Sz', 0, 'Sz', 1)\n"
        "h = tv.MatrixFreeHamiltonianSerial_FP64(tv.SpinHalfBasis(2), tv.SpinHalfSite_FP64(), ops)\n"
        "print(h.apply(np.ones(4, dtype=complex)).real.tolist())\n"
    )
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert "leaked" not in run.stderr
    assert run.stdout.strip() == "[0.25, -0.25, -0.25, 0.25]"
