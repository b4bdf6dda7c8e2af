"""Lanczos ground states against numpy.linalg.eigh of dense matrices built here, literature energies,
and the start vector against an MT19937-64 written in this file."""
import functools

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import PRECISIONS, cls, hamiltonian

SOLVERS = ["lanczos_ground_state_Serial", "lanczos_two_pass_Serial"]


def solver(name, suffix):
    return getattr(tv, name + suffix)


def sector(**fields):
    return make_sector(tv.Sector, **fields)


def hermitian_pairs(coeff, factors, mirrored):
    """coeff * factors plus its adjoint, written as mirrored (the adjoint factors in acting order)."""
    return [(coeff, factors), (np.conj(coeff), mirrored)]


def hopping(t, create, annihilate, i, j):
    """t c_i^dag c_j + h.c.; the first factor acts first."""
    return hermitian_pairs(t, [(annihilate, j), (create, i)], [(annihilate, i), (create, j)])


def spin_exchange(rng, bonds):
    terms = []
    for i, j in bonds:
        jz, jxy = rng.uniform(0.5, 1.5, size=2)
        phase = np.exp(1j * rng.uniform(0, 0.5))
        terms.append((jz, [("Sz", i), ("Sz", j)]))
        terms += hermitian_pairs(0.5 * jxy * phase, [("Sm", j), ("Sp", i)], [("Sm", i), ("Sp", j)])
    return terms


def ring(n):
    return [(i, (i + 1) % n) for i in range(n)]


def chain(n):
    return [(i, i + 1) for i in range(n - 1)]


def spin_half_fields(rng):
    terms = spin_exchange(rng, chain(7))
    for i in range(7):
        terms += [(rng.uniform(-0.4, 0.4), [("Sx", i)]), (rng.uniform(-0.4, 0.4), [("Sy", i)]),
                  (rng.uniform(-0.4, 0.4), [("Sz", i)])]
    return terms


def spin_s_chain(rng, n):
    terms = spin_exchange(rng, chain(n))
    terms += [(rng.uniform(-0.3, 0.3), [("Sz", i), ("Sz", i)]) for i in range(n)]  # single-ion anisotropy
    return terms + [(rng.uniform(-0.2, 0.2), [("Sz", i)]) for i in range(n)]


def spinless_fermions(rng):
    terms = []
    for i, j in chain(8):
        terms += hopping(-complex(rng.uniform(0.5, 1.5), rng.uniform(-0.3, 0.3)), "Cdag", "C", i, j)
        terms.append((rng.uniform(0, 1), [("N", i), ("N", j)]))
    return terms + [(rng.uniform(-0.3, 0.3), [("N", i)]) for i in range(8)]


def electrons(rng, n, double_occupancy):
    terms = []
    for i, j in chain(n):
        t = -complex(rng.uniform(0.5, 1.5), rng.uniform(-0.3, 0.3))
        terms += hopping(t, "CdagUp", "CUp", i, j) + hopping(t, "CdagDn", "CDn", i, j)
        terms += [(rng.uniform(0, 0.5), [(a, i), (b, j)]) for a in ("Nup", "Ndn") for b in ("Nup", "Ndn")]
    terms += [(rng.uniform(-0.3, 0.3), [("Nup", i)]) for i in range(n)]
    if double_occupancy:
        terms += [(4.0, [("Nupdn", i)]) for i in range(n)]
    return terms


# name: (basis, site class and arguments, dense operators, full dimension, terms(rng))
MODELS = {
    "heisenberg ring": (lambda: tv.SpinHalfBasis(8, sector(use_sz=True, sz2=0)), ("SpinHalfSite",),
                        dm.spin_half_ops(8), 2**8, lambda rng: dm.heisenberg_ring_terms(8)),
    "spin-1/2 in fields": (lambda: tv.SpinHalfBasis(7), ("SpinHalfSite",), dm.spin_half_ops(7), 2**7,
                           spin_half_fields),
    "spin-1 chain": (lambda: tv.SpinSBasis(5, 1.0, sector(use_sz=True, sz2=0)), ("SpinSSite", 1.0),
                     dm.spin_s_ops(5, 1.0), 3**5, lambda rng: spin_s_chain(rng, 5)),
    "spin-3/2 chain": (lambda: tv.SpinSBasis(3, 1.5), ("SpinSSite", 1.5), dm.spin_s_ops(3, 1.5), 4**3,
                       lambda rng: spin_s_chain(rng, 3)),
    "spinless fermions": (lambda: tv.FermionBasis(8, sector(use_n=True, n=4)), ("FermionSite",),
                          dm.fermion_ops(8), 2**8, spinless_fermions),
    "hubbard": (lambda: tv.HubbardBasis(4, sector(use_nup=True, nup=2, use_ndn=True, ndn=2)), ("HubbardSite",),
                dm.hubbard_ops(4), 4**4, lambda rng: electrons(rng, 4, True)),
    "t-J": (lambda: tv.TJBasis(4, sector(use_nup=True, nup=2, use_ndn=True, ndn=1)), ("TJSite",),
            dm.hubbard_ops(4, projected=True), 4**4, lambda rng: electrons(rng, 4, False)),
}


def model_terms(name):
    return MODELS[name][4](np.random.default_rng(11))


@functools.lru_cache(maxsize=None)
def dense_model(name):
    make_basis, _, local_op, full_dim, _ = MODELS[name]
    basis = make_basis()
    return dm.stored_matrix(model_terms(name), local_op, full_dim, [basis.state(i) for i in range(basis.size())])


def build_model(name, suffix):
    make_basis, (site_name, *site_args), _, _, _ = MODELS[name]
    return hamiltonian(make_basis(), cls(site_name, suffix)(*site_args), model_terms(name), suffix), dense_model(name)


@pytest.mark.parametrize("name", SOLVERS)
@pytest.mark.parametrize("model", list(MODELS))
def test_ground_state_matches_dense_reference(model, name, suffix):
    h, dense = build_model(model, suffix)
    np.testing.assert_allclose(dense, dense.conj().T, atol=1e-12)
    values, vectors = np.linalg.eigh(dense)
    assert values[1] - values[0] > 1e-2, "the fixture needs a unique ground state"
    energy, psi = solver(name, suffix)(h)
    assert isinstance(energy, float)
    assert psi.dtype == PRECISIONS[suffix][0] and psi.shape == (h.dimension(),)
    psi = psi.astype(complex)
    scale = max(1.0, abs(values[0]))
    if suffix == "_FP64":
        assert abs(energy - values[0]) <= 1e-10 * scale
        assert 1 - abs(np.vdot(vectors[:, 0], psi)) ** 2 <= 1e-8
        assert np.linalg.norm(dense @ psi - energy * psi) <= 1e-5 * scale
    else:
        assert abs(energy - values[0]) <= 1e-4 * scale
        assert 1 - abs(np.vdot(vectors[:, 0], psi)) ** 2 <= 1e-4


def hubbard_ring(n, u, suffix):
    basis = tv.HubbardBasis(n, sector(use_nup=True, nup=n // 2, use_ndn=True, ndn=n // 2))
    terms = [(u, [("Nupdn", i)]) for i in range(n)]
    for i, j in ring(n):
        terms += hopping(-1.0, "CdagUp", "CUp", i, j) + hopping(-1.0, "CdagDn", "CDn", i, j)
    return hamiltonian(basis, cls("HubbardSite", suffix)(), terms, suffix)


def spin_ring(n, spin, suffix):
    if spin == 0.5:
        basis, site = tv.SpinHalfBasis(n, sector(use_sz=True, sz2=0)), cls("SpinHalfSite", suffix)()
    else:
        basis, site = tv.SpinSBasis(n, spin, sector(use_sz=True, sz2=0)), cls("SpinSSite", suffix)(spin)
    return hamiltonian(basis, site, dm.heisenberg_ring_terms(n), suffix)


LITERATURE = [
    ("spin-1/2 ring L=8", lambda sx: spin_ring(8, 0.5, sx), -3.651093408937),
    ("spin-1/2 ring L=10", lambda sx: spin_ring(10, 0.5, sx), -4.515446354492),
    ("spin-1/2 ring L=12", lambda sx: spin_ring(12, 0.5, sx), -5.387390917445),
    ("spin-1 ring L=6", lambda sx: spin_ring(6, 1.0, sx), -8.617423181814),
    ("hubbard ring L=6 U=4", lambda sx: hubbard_ring(6, 4.0, sx), -3.668706178873),
]


@pytest.mark.parametrize("name", SOLVERS)
@pytest.mark.parametrize("label,build,expected", LITERATURE, ids=[case[0] for case in LITERATURE])
def test_literature_energies(label, build, expected, name, suffix):
    energy, _ = solver(name, suffix)(build(suffix))
    tolerance = 1e-10 if suffix == "_FP64" else 1e-4 * abs(expected)
    assert abs(energy - expected) <= tolerance


@pytest.mark.filterwarnings("ignore:.*(not converged|too small).*:RuntimeWarning")  # stops short by design
@pytest.mark.parametrize("maxiter", [200, 7])
@pytest.mark.parametrize("model", ["spin-1/2 in fields", "hubbard"])
def test_two_pass_equals_one_pass_bit_for_bit(model, maxiter, suffix):
    h, _ = build_model(model, suffix)
    one = solver("lanczos_ground_state_Serial", suffix)(h, maxiter)
    two = solver("lanczos_two_pass_Serial", suffix)(h, maxiter)
    assert one[0] == two[0] and np.array_equal(one[1], two[1])
    again = solver("lanczos_two_pass_Serial", suffix)(h, maxiter)
    assert again[0] == two[0] and np.array_equal(again[1], two[1])


class MT19937_64:
    """The 64-bit Mersenne Twister with its standard seeding from one 64-bit integer."""
    N, M = 312, 156
    MASK = (1 << 64) - 1
    UPPER, LOWER = 0xFFFFFFFF80000000, 0x7FFFFFFF
    MATRIX = 0xB5026F5AA96619E9

    def __init__(self, seed):
        self.state = [seed & self.MASK]
        for i in range(1, self.N):
            previous = self.state[-1]
            self.state.append((6364136223846793005 * (previous ^ (previous >> 62)) + i) & self.MASK)
        self.index = self.N

    def twist(self):
        s = self.state
        for i in range(self.N):
            x = (s[i] & self.UPPER) | (s[(i + 1) % self.N] & self.LOWER)
            s[i] = s[(i + self.M) % self.N] ^ (x >> 1) ^ (self.MATRIX if x & 1 else 0)
        self.index = 0

    def __call__(self):
        if self.index >= self.N:
            self.twist()
        x = self.state[self.index]
        self.index += 1
        x ^= (x >> 29) & 0x5555555555555555
        x ^= (x << 17) & 0x71D67FFFEDA60000
        x ^= (x << 37) & 0xFFF7EEE000000000
        return (x ^ (x >> 43)) & self.MASK


def test_generator_matches_the_published_sequence():
    engine = MT19937_64(5489)
    for _ in range(9999):
        engine()
    assert engine() == 9981545732273789042


def uniform(draw, suffix):
    if suffix == "_FP64":
        t = np.float64(draw >> 11) * np.float64(2.0**-53)
        return t + t - np.float64(1)
    t = np.float32(draw >> 40) * np.float32(2.0**-24)
    return t + t - np.float32(1)


@pytest.mark.filterwarnings("ignore:.*(not converged|too small).*:RuntimeWarning")  # stops short by design
def test_single_step_returns_the_start_vector(suffix):
    basis = tv.SpinHalfBasis(8, sector(use_sz=True, sz2=0))
    terms = dm.heisenberg_ring_terms(8)
    h = hamiltonian(basis, cls("SpinHalfSite", suffix)(), terms, suffix)
    dense = dm.stored_matrix(terms, dm.spin_half_ops(8), 2**8, [basis.state(i) for i in range(basis.size())])
    engine = MT19937_64(123456789)
    start = []
    for _ in range(basis.size()):
        imaginary = uniform(engine(), suffix)
        start.append(complex(uniform(engine(), suffix), imaginary))
    start = np.array(start) / np.linalg.norm(start)
    for name in SOLVERS:
        energy, psi = solver(name, suffix)(h, 1)
        np.testing.assert_allclose(psi, start, rtol=0, atol=1e-15 if suffix == "_FP64" else 1e-6)
        assert energy == pytest.approx(np.vdot(start, dense @ start).real, rel=1e-5)


@pytest.mark.filterwarnings("ignore:.*(not converged|too small).*:RuntimeWarning")  # stops short by design
def test_small_and_empty_spaces(suffix):
    dtype = PRECISIONS[suffix][0]
    empty = hamiltonian(tv.SpinHalfBasis(4, sector(use_sz=True, sz2=1)), cls("SpinHalfSite", suffix)(),
                        [(1.0, [("Sz", 0)])], suffix)
    single = hamiltonian(tv.SpinHalfBasis(3, sector(use_sz=True, sz2=3)), cls("SpinHalfSite", suffix)(),
                         [(0.75, [("Sz", 0), ("Sz", 1)]), (0.5, [("Sp", 0), ("Sm", 1)])], suffix)
    ring8 = spin_ring(8, 0.5, suffix)
    for name in SOLVERS:
        energy, psi = solver(name, suffix)(empty)
        assert energy == 0.0 and psi.shape == (0,) and psi.dtype == dtype
        energy, psi = solver(name, suffix)(single)
        assert energy == pytest.approx(0.1875) and psi.shape == (1,) and abs(abs(psi[0]) - 1) < 1e-6
        energy, psi = solver(name, suffix)(ring8, 0)
        assert energy == 0.0 and np.array_equal(psi, np.zeros(ring8.dimension(), dtype=dtype))


# f(h, True, 1) stops short, with a tol of 1 that cannot resolve the ring, by design
@pytest.mark.filterwarnings("ignore:.*(not converged|too small|cannot resolve).*:RuntimeWarning")
def test_arguments(suffix):
    other = "_FP32" if suffix == "_FP64" else "_FP64"
    h = spin_ring(8, 0.5, suffix)
    for name in SOLVERS:
        f = solver(name, suffix)
        by_keyword = f(H=h, maxiter=150, tol=1e-6)
        by_position = f(h, 150, 1e-6)
        assert by_keyword[0] == by_position[0] and np.array_equal(by_keyword[1], by_position[1])
        assert f(h)[0] == f(h, 200, 1e-12)[0]
        assert f(h, True, 1)[1].shape == (h.dimension(),)
        for bad in [lambda: f(h, 200.0), lambda: f(None), lambda: f(spin_ring(8, 0.5, other)),
                    lambda: f(h, 2**31), lambda: f(h, tol=None)]:
            with pytest.raises(TypeError):
                bad()
        with pytest.raises(ValueError):
            f(h, -1)
