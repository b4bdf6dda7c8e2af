"""The finite-temperature entropy S = ln Z + beta U of every grid point, against the exact entropy
-Tr(rho ln rho) of rho = e^{-beta H} / Z from numpy's eigh: on the grids people write, whatever the
rest of the grid and the units of H."""
import math

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from model_builders import cls, hamiltonian
from thermal_reference import Thermal

SAMPLES = 400
GRIDS = {
    # name: (ring length, grid); the ring runs over all 2^L states
    "logspace from 0, 5 sites": (5, [0.0] + list(np.logspace(-3, 3, 13))),
    "logspace from 0, 10 sites": (10, [0.0] + list(np.logspace(-3, 3, 13))),
    "fine grid with a huge beta": (5, [0.05 * k for k in range(81)] + [1e8]),
    "linspace to 10, 8 sites": (8, list(np.linspace(0.0, 10.0, 21))),
    "one small beta": (8, [5e-5]),
    "across zero": (5, [-2.0, -1e-5, 0.0, 1e-5, 0.5, 3.0]),
}


def ring(length, suffix, coupling=1.0):
    basis = tv.SpinHalfBasis(length)
    return hamiltonian(basis, cls("SpinHalfSite", suffix)(), dm.heisenberg_ring_terms(length, coupling), suffix)


def sweep(h, grid, suffix, samples=SAMPLES):
    return getattr(tv, "ftlm_sweep_Serial" + suffix)(h, grid, n_random=samples)


@pytest.fixture(scope="module")
def exact():
    cache = {}

    def thermal(length):
        if length not in cache:
            terms = dm.heisenberg_ring_terms(length)
            cache[length] = Thermal(dm.stored_matrix(terms, dm.spin_half_ops(length), 2**length,
                                                     list(range(2**length))))
        return cache[length]
    return thermal


@pytest.mark.parametrize("name", list(GRIDS))
def test_every_point_has_the_entropy_of_its_thermal_state(exact, suffix, name):
    length, grid = GRIDS[name]
    result = sweep(ring(length, suffix), grid, suffix)
    thermal = exact(length)
    for k, beta in enumerate(grid):
        entropy, error = thermal.entropy(beta, SAMPLES)
        # The estimate's error is that of ln Z and beta U from the samples; the seed is fixed.
        assert abs(result.entropies[k] - entropy) <= 5 * error + 1e-4, beta


@pytest.mark.parametrize("name", list(GRIDS))
def test_a_point_has_the_entropy_it_has_alone(suffix, name):
    length, grid = GRIDS[name]
    h = ring(length, suffix)
    whole = sweep(h, grid, suffix, 20)
    single = getattr(tv, "ftlm_Serial" + suffix)
    for k, beta in enumerate(grid):
        assert repr(whole.entropies[k]) == repr(sweep(h, [beta], suffix, 20).entropies[0]), beta
        assert repr(whole.entropies[k]) == repr(single(h, beta, n_random=20).entropy), beta


def test_infinite_temperature_is_ln_d(suffix):
    result = sweep(ring(8, suffix), [0.0], suffix, 7)
    assert result.entropies[0] == pytest.approx(math.log(256), rel=1e-12 if suffix == "_FP64" else 1e-6)


# H s at beta / s: the same grid in other units gives the same entropies, bit for bit at powers
# of two, also where beta / s falls far below any fixed threshold of beta.
@pytest.mark.parametrize("scale", [2.0**20, 2.0**-20, 2.0**60])
def test_the_entropy_does_not_depend_on_the_units_of_h(suffix, scale):
    grid = [0.0, 1e-3, 0.5, 1.0, 2.0]
    unit = sweep(ring(5, suffix), grid, suffix, 20)
    scaled = sweep(ring(5, suffix, scale), [beta / scale for beta in grid], suffix, 20)
    assert repr(scaled.entropies) == repr(unit.entropies)
