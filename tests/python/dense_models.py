"""Dense reference operators, built from Kronecker products independently of the library.

Full-space index = state code: site i is the i-th least significant bit (spin-1/2,
fermions), the bit pair 2i, 2i+1 (Hubbard, t-J: up, down) or the i-th base-d digit (spin S).
Fermion operators carry Jordan-Wigner strings over all lower orbitals.
"""
import functools

import numpy as np

I2 = np.eye(2)
Z = np.diag([1.0, -1.0])
ANNIHILATE = np.array([[0.0, 1.0], [0.0, 0.0]])


def embed(local, position, n_positions, d):
    return np.kron(np.kron(np.eye(d ** (n_positions - 1 - position)), local), np.eye(d**position))


def jordan_wigner(orbital, n_orbitals):
    """Annihilator of one orbital: a on that orbital, Z on every lower orbital."""
    low = functools.reduce(np.kron, [Z] * orbital, np.eye(1))
    return np.kron(np.kron(np.eye(2 ** (n_orbitals - 1 - orbital)), ANNIHILATE), low)


def spin_half_ops(n):
    local = {
        "Sz": np.diag([-0.5, 0.5]),
        "Sp": np.array([[0.0, 0.0], [1.0, 0.0]]),
        "Sm": np.array([[0.0, 1.0], [0.0, 0.0]]),
        "Sx": 0.5 * np.array([[0.0, 1.0], [1.0, 0.0]]),
        "Sy": np.array([[0.0, 0.5j], [-0.5j, 0.0]]),
    }
    return lambda name, i: embed(local[name], i, n, 2)


def spin_s_ops(n, spin):
    d = int(np.floor(2 * spin + 1 + 0.5))
    m = np.arange(d) - spin
    sp = np.zeros((d, d))
    for f in range(d - 1):
        sp[f + 1, f] = np.sqrt(max(0.0, spin * (spin + 1) - m[f] * (m[f] + 1)))
    local = {"Sz": np.diag(m), "Sp": sp, "Sm": sp.T}
    return lambda name, i: embed(local[name], i, n, d)


def fermion_ops(n):
    def op(name, i):
        c = jordan_wigner(i, n)
        return {"C": c, "Cdag": c.T, "N": c.T @ c, "Id": np.eye(2**n)}[name]

    return op


def hubbard_ops(n, projected=False):
    def op(name, i):
        up, dn = jordan_wigner(2 * i, 2 * n), jordan_wigner(2 * i + 1, 2 * n)
        nup, ndn = up.T @ up, dn.T @ dn
        one = np.eye(4**n)
        table = {"Nup": nup, "Ndn": ndn, "CUp": up, "CDn": dn}
        if projected:  # creation only onto an empty site
            table.update(CdagUp=up.T @ (one - ndn), CdagDn=dn.T @ (one - nup))
        else:
            table.update(CdagUp=up.T, CdagDn=dn.T, Nupdn=nup @ ndn)
        return table[name]

    return op


def operator_sum_matrix(terms, local_op, full_dim):
    """H = sum of c * F_k ... F_1: the first factor of a term acts first."""
    h = np.zeros((full_dim, full_dim), dtype=complex)
    for coeff, factors in terms:
        product = np.eye(full_dim, dtype=complex)
        for name, site in factors:
            product = local_op(name, site) @ product
        h += coeff * product
    return h


def stored_matrix(terms, local_op, full_dim, states):
    """The matrix the library stores: M(u, v) = conj(<s_v|H|s_u>) on the basis states."""
    h = operator_sum_matrix(terms, local_op, full_dim)
    return h[np.ix_(states, states)].conj().T


def heisenberg_ring_terms(n, coupling=1.0):
    terms = []
    for i in range(n):
        j = (i + 1) % n
        terms += [(coupling, [("Sz", i), ("Sz", j)]), (coupling / 2, [("Sp", i), ("Sm", j)]),
                  (coupling / 2, [("Sm", i), ("Sp", j)])]
    return terms


def random_field_chain_terms(rng, n):
    """Open Heisenberg chain with random couplings and random fields along x, y and z: Hermitian, real
    and complex entries, no conserved quantity and no degeneracy. The coefficients are float32 values, so
    both precision sets store them exactly."""
    def coefficient(scale):
        return float(np.float32(scale * rng.uniform(0.5, 1.5)))

    terms = []
    for i in range(n - 1):
        j = coefficient(1.0)
        terms += [(j, [("Sz", i), ("Sz", i + 1)]), (j / 2, [("Sp", i), ("Sm", i + 1)]),
                  (j / 2, [("Sm", i), ("Sp", i + 1)])]
    for i in range(n):
        terms += [(coefficient(0.4), [("Sx", i)]), (coefficient(0.3), [("Sy", i)]), (coefficient(0.5), [("Sz", i)])]
    return terms
