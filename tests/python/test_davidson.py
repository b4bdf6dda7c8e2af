"""Davidson against the eigen-decomposition of dense matrices built in the test."""
import functools
import warnings

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import cls, hamiltonian, read_matrix

RELATIVE = {"_FP64": 1e-9, "_FP32": 1e-4}
SOLVER_TOL = {"_FP64": 1e-8, "_FP32": 1e-4}


def field_chain(n, suffix, seed=0):
    terms = dm.random_field_chain_terms(np.random.default_rng(seed), n)
    h = hamiltonian(tv.SpinHalfBasis(n), cls("SpinHalfSite", suffix)(), terms, suffix)
    return h, dm.stored_matrix(terms, dm.spin_half_ops(n), 2**n, list(range(2**n)))


def davidson(h, suffix, **kwargs):
    return getattr(tv, "davidson_lowest_Serial" + suffix)(h, **kwargs)


@pytest.mark.parametrize("n_eig", [1, 2, 4])
def test_lowest_states_of_a_chain_without_symmetry(suffix, n_eig):
    h, dense = field_chain(6, suffix)
    exact = np.linalg.eigvalsh(dense)[:n_eig]
    result = davidson(h, suffix, n_eig=n_eig, tol=SOLVER_TOL[suffix])
    values = np.array(result.eigenvalues)
    np.testing.assert_allclose(values, exact, rtol=RELATIVE[suffix], atol=0)
    vectors = np.array(result.eigenvectors)
    assert vectors.shape == (n_eig, 64)
    np.testing.assert_allclose(vectors.conj() @ vectors.T, np.eye(n_eig), atol=10 * RELATIVE[suffix])
    residuals = np.linalg.norm(dense @ vectors.T - vectors.T * values, axis=0)
    assert residuals.max() < 10 * SOLVER_TOL[suffix]


def test_diagonal_hamiltonian_gives_its_smallest_entries(suffix):
    # The preconditioner is exact here: the random part of the start must still be removed.
    fields = [1.0, -2.5, 0.75, 0.125]
    terms = [(f, [("Sz", i)]) for i, f in enumerate(fields)]
    h = hamiltonian(tv.SpinHalfBasis(4), cls("SpinHalfSite", suffix)(), terms, suffix)
    diagonal = np.diag(dm.stored_matrix(terms, dm.spin_half_ops(4), 16, list(range(16)))).real
    order = np.argsort(diagonal)[:3]
    result = davidson(h, suffix, n_eig=3, tol=SOLVER_TOL[suffix])
    np.testing.assert_allclose(result.eigenvalues, diagonal[order], rtol=0, atol=SOLVER_TOL[suffix])
    overlaps = np.abs(np.array(result.eigenvectors).astype(complex)[:, order])
    np.testing.assert_allclose(overlaps, np.eye(3), atol=10 * SOLVER_TOL[suffix])


@pytest.mark.filterwarnings("ignore:.*(not converged|too small).*:RuntimeWarning")  # stops short by design
def test_more_states_than_the_dimension_gives_the_whole_spectrum(suffix):
    h, dense = field_chain(2, suffix)
    result = davidson(h, suffix, n_eig=7)
    np.testing.assert_allclose(result.eigenvalues, np.linalg.eigvalsh(dense), atol=RELATIVE[suffix])


def test_lowest_levels_of_the_heisenberg_ring(suffix):
    basis = tv.SpinHalfBasis(12, make_sector(tv.Sector, use_sz=True, sz2=0))
    h = hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(12), suffix)
    result = davidson(h, suffix, n_eig=3, tol=SOLVER_TOL[suffix])
    np.testing.assert_allclose(result.eigenvalues, [-5.3873909174, -5.0315434037, -4.7773893337],
                               rtol=RELATIVE[suffix], atol=0)


@pytest.mark.parametrize("n_eig,max_subspace", [(0, 20), (-3, 20), (2, 1), (2, 4)])
def test_degenerate_arguments(suffix, n_eig, max_subspace):
    h, dense = field_chain(4, suffix)
    result = davidson(h, suffix, n_eig=n_eig, max_subspace=max_subspace, tol=SOLVER_TOL[suffix])
    wanted = max(n_eig, 0)
    np.testing.assert_allclose(result.eigenvalues, np.linalg.eigvalsh(dense)[:wanted], rtol=RELATIVE[suffix])
    assert len(result.eigenvectors) == wanted


def test_empty_hamiltonian(suffix):
    basis = tv.SpinHalfBasis(2, make_sector(tv.Sector, use_sz=True, sz2=10))
    h = hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(2), suffix)
    result = davidson(h, suffix, n_eig=2)
    assert result.eigenvalues == [] and result.eigenvectors == []


def ring_without_sector(n, suffix):
    """The ring on all 2^n states: every SU(2) multiplet is degenerate."""
    return hamiltonian(tv.SpinHalfBasis(n), cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(n), suffix)


def ring_at_zero_sz(n, suffix):
    basis = tv.SpinHalfBasis(n, make_sector(tv.Sector, use_sz=True, sz2=0))
    return hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(n), suffix)


# Values stay within rounding of the spectrum: the search space is kept orthonormal however
# many states are asked for and however small the space may grow.
SOUNDNESS_CASES = [
    (ring_at_zero_sz, 8, 15, 20), (ring_at_zero_sz, 8, 19, 20), (ring_at_zero_sz, 8, 20, 20),
    (ring_at_zero_sz, 8, 30, 20), (ring_at_zero_sz, 8, 69, 20), (ring_at_zero_sz, 8, 70, 20),
    (ring_at_zero_sz, 8, 15, 2), (ring_at_zero_sz, 8, 10, 200),
    (ring_without_sector, 6, 12, 20), (ring_without_sector, 6, 40, 50),
]


@pytest.mark.parametrize("build,n,n_eig,max_subspace", SOUNDNESS_CASES)
def test_ritz_pairs_are_sound_for_any_number_of_states(suffix, build, n, n_eig, max_subspace):
    h = build(n, suffix)
    exact = np.linalg.eigvalsh(read_matrix(h, suffix).astype(complex))
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = davidson(h, suffix, n_eig=n_eig, max_subspace=max_subspace, tol=SOLVER_TOL[suffix])
    values = np.array(result.eigenvalues)
    vectors = np.array(result.eigenvectors).astype(complex)
    slack = 1e-12 if suffix == "_FP64" else 1e-5
    assert values.min() >= exact[0] - slack and values.max() <= exact[-1] + slack
    assert np.all(values >= exact[:n_eig] - slack)
    orthonormality = 1e-10 if suffix == "_FP64" else 1e-5
    assert np.abs(vectors.conj() @ vectors.T - np.eye(n_eig)).max() <= orthonormality
    if not caught:
        np.testing.assert_allclose(values, exact[:n_eig], rtol=0, atol=RELATIVE[suffix] * 10)


def hopping(create, annihilate, i, j):
    """-(c_i^dag c_j + h.c.); the first factor acts first."""
    return [(-1.0, [(annihilate, j), (create, i)]), (-1.0, [(annihilate, i), (create, j)])]


def ring_bonds(n):
    return [(i, (i + 1) % n) for i in range(n)]


def electron_ring_terms(n, interaction):
    terms = []
    for i, j in ring_bonds(n):
        terms += hopping("CdagUp", "CUp", i, j) + hopping("CdagDn", "CDn", i, j) + interaction(i, j)
    return terms


# Bases that fix no sector of a quantity H conserves (S^z, particle numbers), so the lowest
# levels lie in sectors other than those of the smallest diagonal entries, several of them
# degenerate across sectors (the 8-site ring's lowest triplet has S^z = -1, 0 and 1).
# name: (basis, site class and arguments, dense operators, full dimension, terms)
WITHOUT_SECTOR = {
    "spin-1/2 ring": (lambda: tv.SpinHalfBasis(8), ("SpinHalfSite",), dm.spin_half_ops(8), 2**8,
                      dm.heisenberg_ring_terms(8)),
    "spin-1 ring": (lambda: tv.SpinSBasis(5, 1.0), ("SpinSSite", 1.0), dm.spin_s_ops(5, 1.0), 3**5,
                    dm.heisenberg_ring_terms(5)),
    "fermion pair": (lambda: tv.FermionBasis(2), ("FermionSite",), dm.fermion_ops(2), 2**2,
                     hopping("Cdag", "C", 0, 1)),
    "fermion ring": (lambda: tv.FermionBasis(7), ("FermionSite",), dm.fermion_ops(7), 2**7,
                     [term for i, j in ring_bonds(7) for term in hopping("Cdag", "C", i, j)]),
    "hubbard ring": (lambda: tv.HubbardBasis(4), ("HubbardSite",), dm.hubbard_ops(4), 4**4,
                     electron_ring_terms(4, lambda i, j: [(4.0, [("Nupdn", i)])])),
    "t-J ring": (lambda: tv.TJBasis(4), ("TJSite",), dm.hubbard_ops(4, projected=True), 4**4,
                 electron_ring_terms(4, lambda i, j: [(0.5, [("Nup", i), ("Ndn", j)])])),
}


@functools.lru_cache(maxsize=None)
def dense_without_sector(name):
    make_basis, _, local_op, full_dim, terms = WITHOUT_SECTOR[name]
    basis = make_basis()
    return dm.stored_matrix(terms, local_op, full_dim, [basis.state(i) for i in range(basis.size())])


def model_without_sector(name, suffix):
    make_basis, (site_name, *site_args), _, _, terms = WITHOUT_SECTOR[name]
    h = hamiltonian(make_basis(), cls(site_name, suffix)(*site_args), terms, suffix)
    return h, dense_without_sector(name)


@pytest.mark.parametrize("n_eig,max_subspace", [(1, 20), (4, 20), (4, 40), (8, 40)])
@pytest.mark.parametrize("model", list(WITHOUT_SECTOR))
def test_lowest_levels_of_the_whole_basis(suffix, model, n_eig, max_subspace):
    h, dense = model_without_sector(model, suffix)
    exact = np.linalg.eigvalsh(dense)
    k = min(n_eig, len(exact))
    result = davidson(h, suffix, n_eig=n_eig, max_subspace=max_subspace, tol=SOLVER_TOL[suffix])
    values = np.array(result.eigenvalues)
    np.testing.assert_allclose(values, exact[:k], rtol=0, atol=2 * SOLVER_TOL[suffix])
    vectors = np.array(result.eigenvectors).astype(complex)
    np.testing.assert_allclose(vectors.conj() @ vectors.T, np.eye(k), atol=10 * RELATIVE[suffix])
    residuals = np.linalg.norm(dense @ vectors.T - vectors.T * values, axis=0)
    assert residuals.max() < 10 * SOLVER_TOL[suffix]


@pytest.mark.parametrize("model", ["spin-1/2 ring", "hubbard ring"])
def test_equal_calls_give_identical_bits(suffix, model):
    h, _ = model_without_sector(model, suffix)
    first, second = (davidson(h, suffix, n_eig=4, tol=SOLVER_TOL[suffix]) for _ in range(2))
    assert first.eigenvalues == second.eigenvalues
    np.testing.assert_array_equal(np.array(first.eigenvectors), np.array(second.eigenvectors))
