"""Exact thermal averages and the statistical errors of their random-vector estimates.

Everything comes from dense matrices built in the tests. For a complex random vector r
uniform on the unit sphere of dimension D and a matrix X with Tr X = 0,
E|<r|X|r>|^2 = Tr(X X^dagger) / (D (D + 1)); so the ratio estimate of Tr(Y) / Tr(rho) by
sum_r <r|Y|r> / sum_r <r|rho|r> over R vectors has the standard error
sqrt(Tr(X X^dagger) / (D (D + 1) R)) / (Tr(rho) / D), X = Y - Tr(Y) / Tr(rho) rho.
"""
import numpy as np

import dense_models as dm


def twisted_ring_terms(n):
    """Site-dependent exchange with a complex twist, and fields along z and x: a complex
    Hermitian Hamiltonian without degeneracies."""
    terms = []
    for i in range(n):
        j = (i + 1) % n
        twist = 0.5 * np.exp(0.3j * (i + 1))
        terms += [(0.8 + 0.1 * i, [("Sz", i), ("Sz", j)]), (twist, [("Sp", i), ("Sm", j)]),
                  (np.conj(twist), [("Sm", i), ("Sp", j)]), (0.2 * (i - 1.3), [("Sz", i)]),
                  (0.15, [("Sx", i)])]
    return terms


def full_space_matrix(terms, n):
    return dm.stored_matrix(terms, dm.spin_half_ops(n), 2**n, list(range(2**n)))


class Thermal:
    """Thermal quantities of one Hermitian matrix from its eigen-decomposition."""

    def __init__(self, h):
        self.energies, self.vectors = np.linalg.eigh(h)
        self.dimension = len(self.energies)

    @classmethod
    def from_spectrum(cls, energies):
        """Enough for energy, partition_function and log_partition_function."""
        thermal = cls(np.zeros((0, 0)))
        thermal.energies, thermal.dimension = np.asarray(energies), len(energies)
        return thermal

    def function(self, values):
        return (self.vectors * values) @ self.vectors.conj().T

    def weights(self, beta, power=1.0):
        """e^{-power beta (E - E_ref)}, shifted so that no exponent is positive."""
        reference = self.energies.min() if beta >= 0 else self.energies.max()
        return np.exp(-power * beta * (self.energies - reference))

    def log_partition_function(self, beta):
        reference = self.energies.min() if beta >= 0 else self.energies.max()
        return np.log(self.weights(beta).sum()) - beta * reference

    def ratio_error(self, rho, y, r):
        x = y - np.trace(y) / np.trace(rho) * rho
        d = self.dimension
        return np.sqrt(np.trace(x @ x.conj().T).real / (d * (d + 1) * r)) / (np.trace(rho).real / d)

    def energy(self, beta, r):
        """U, C and the errors of their estimates from R vectors (C by the delta method:
        its estimate moves with the ratio of rho ((H - U)^2 - var))."""
        w = self.weights(beta)
        z = w.sum()
        u = (w * self.energies).sum() / z
        variance = (w * (self.energies - u) ** 2).sum() / z
        d = self.dimension
        scale = 1.0 / (np.sqrt(d * (d + 1) * r) * z / d)
        u_error = scale * np.sqrt((w**2 * (self.energies - u) ** 2).sum())
        c_error = beta**2 * scale * np.sqrt((w**2 * ((self.energies - u) ** 2 - variance) ** 2).sum())
        return dict(u=u, u_error=u_error, c=beta**2 * variance, c_error=c_error)

    def partition_function(self, beta, r):
        """Z = Tr e^{-beta H} and the error of its estimate D mean_r <r|e^{-beta H}|r>."""
        return np.exp(self.log_partition_function(beta)), self.partition_function_error(beta, r)

    def partition_function_error(self, beta, r):
        """The relative error of the estimate of Z from R vectors."""
        w = self.weights(beta)
        d = self.dimension
        return np.sqrt(((w**2).sum() / d - (w.sum() / d) ** 2) / ((d + 1) * r)) / (w.sum() / d)

    def entropy(self, beta, r):
        """S = -Tr(rho ln rho) of rho = e^{-beta H} / Z, and a bound on the error of its estimate
        ln Z + beta U from R vectors."""
        w = self.weights(beta)
        p = w[w > 0] / w.sum()
        return -(p * np.log(p)).sum(), self.partition_function_error(beta, r) + abs(beta) * self.energy(beta, r)["u_error"]

    def observable(self, o, beta, r):
        """Tr(rho O) / Tr(rho) and the error of its estimate from R vectors."""
        half = self.function(self.weights(beta, 0.5))
        y = half @ o @ half
        rho = half @ half
        return np.trace(y) / np.trace(rho), self.ratio_error(rho, y, r)

    def correlation(self, a, b, beta, t, r):
        """Tr(rho e^{iHt} A e^{-iHt} B) / Tr(rho) and the error of its estimate from R vectors."""
        half = self.function(self.weights(beta, 0.5))
        forward = self.function(np.exp(-1j * self.energies * t))
        y = half @ forward.conj().T @ a @ forward @ b @ half
        rho = half @ half
        return np.trace(y) / np.trace(rho), self.ratio_error(rho, y, r)
