"""Building library objects from plain term lists, shared by the tests."""
import numpy as np

import _tarnvex_cpp as tv

PRECISIONS = {"_FP64": (np.complex128, 1e-12), "_FP32": (np.complex64, 2e-6)}


def cls(name, suffix):
    return getattr(tv, name + suffix)


def operator_sum(terms, suffix):
    ops = cls("OpSum", suffix)()
    for coeff, factors in terms:
        flat = tuple(x for factor in factors for x in factor)
        if factors:
            ops += (coeff,) + flat
        else:
            term = cls("OperatorTerm", suffix)()
            term.coeff = coeff
            ops.add_term(term)
    return ops


def hamiltonian(basis, site, terms, suffix):
    return cls("MatrixFreeHamiltonianSerial", suffix)(basis, site, operator_sum(terms, suffix))


def read_matrix(h, suffix):
    """Column j of the stored matrix is apply(e_j)."""
    dtype = PRECISIONS[suffix][0]
    d = h.dimension()
    columns = [h.apply(np.eye(d, dtype=dtype)[j]) for j in range(d)]
    return np.array(columns).T if d else np.zeros((0, 0), dtype=dtype)


