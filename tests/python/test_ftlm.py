"""Finite-temperature Lanczos thermodynamics against dense references built here."""
import math
import re
import sys

import numpy as np
import pytest

import _tarnvex_cpp as tv
import dense_models as dm
from conftest import make_sector
from model_builders import cls, hamiltonian
from profiling_tool import needs_tool, tool_events
from thermal_reference import Thermal, full_space_matrix, twisted_ring_terms

SITES = 4
D = 2**SITES
OBSERVABLE_TERMS = [(1.0, [("Sm", 2), ("Sp", 0)]), (0.3, [("Sz", 1)])]  # Sp_0 Sm_2 + 0.3 Sz_1


def solver(name, suffix):
    return getattr(tv, name + "Serial" + suffix)


def spin_half(terms, suffix, n=SITES, **sector):
    basis = tv.SpinHalfBasis(n, make_sector(tv.Sector, **sector))
    return hamiltonian(basis, cls("SpinHalfSite", suffix)(), terms, suffix)


@pytest.fixture(scope="module")
def dense():
    return (Thermal(full_space_matrix(twisted_ring_terms(SITES), SITES)),
            full_space_matrix(OBSERVABLE_TERMS, SITES))


def sweep_fields(result):
    return (result.dimension, result.beta_grid, result.partition_functions, result.free_energies,
            result.internal_energies, result.specific_heats, result.entropies, result.effective_samples,
            result.observable_expectations, result.observable_errors)


def same_bits(a, b):
    """repr is exact for floats and tells NaN and -0.0 apart."""
    return repr(sweep_fields(a)) == repr(sweep_fields(b))


RELATIVE = {"_FP64": 1e-12, "_FP32": 2e-5}


def test_infinite_temperature_is_exact(suffix):
    h = spin_half(twisted_ring_terms(SITES), suffix)
    r = 7
    result = solver("ftlm_sweep_streamed_", suffix)(h, [0.0, 0.5], n_random=r, n_steps=5)
    tol = RELATIVE[suffix]
    assert result.dimension == D
    assert result.partition_functions[0] == pytest.approx(D, rel=tol)
    assert result.free_energies[0] == 0.0 and result.specific_heats[0] == 0.0
    assert result.entropies[0] == pytest.approx(math.log(D), rel=tol)
    assert result.effective_samples[0] == pytest.approx(r, rel=tol)


@pytest.mark.parametrize("grid", [[0.0, 0.3, 1.0, 3.0], [3.0, 0.4, 1.2]])
def test_thermodynamics_and_observable_within_their_errors(dense, suffix, grid):
    thermal, o_matrix = dense
    h = spin_half(twisted_ring_terms(SITES), suffix)
    o = spin_half(OBSERVABLE_TERMS, suffix)
    r = 40
    result = solver("ftlm_sweep_", suffix)(h, grid, [o], n_random=r, n_steps=D)
    for k, beta in enumerate(grid):
        exact = thermal.energy(beta, r)
        assert abs(result.internal_energies[k] - exact["u"]) <= 5 * exact["u_error"], beta
        assert abs(result.specific_heats[k] - exact["c"]) <= 5 * exact["c_error"] + 1e-5, beta
        z, z_relative = thermal.partition_function(beta, r)
        assert abs(result.partition_functions[k] / z - 1) <= 5 * z_relative + 1e-5, beta
        if beta > 0:
            assert result.free_energies[k] == pytest.approx(-math.log(result.partition_functions[k]) / beta,
                                                            rel=1e-5)
        expectation, error = thermal.observable(o_matrix, beta, r)
        assert abs(result.observable_expectations[0][k] - expectation) <= 5 * error, beta
        assert error / 2 <= result.observable_errors[0][k] <= 2 * error, beta
        s = beta * result.internal_energies[k] + math.log(result.partition_functions[k])
        assert result.entropies[k] == pytest.approx(s, rel=1e-4), beta
        entropy, entropy_error = thermal.entropy(beta, r)
        assert abs(result.entropies[k] - entropy) <= 5 * entropy_error + 1e-5, beta


def test_hamiltonian_as_its_own_observable_gives_the_internal_energy():
    h = spin_half(twisted_ring_terms(SITES), "_FP64")
    result = tv.ftlm_sweep_streamed_Serial_FP64(h, [0.0, 0.7, 2.5], [h], n_random=5, n_steps=8)
    np.testing.assert_allclose(result.observable_expectations[0], result.internal_energies, rtol=0, atol=1e-12)


ONE_LEVEL = {
    # name: (Hamiltonian terms, sector, dimension, the single eigenvalue)
    "constant": ([(0.7, [])], {}, D, 0.7),
    "one state": ([(0.6, [("Sz", 0)])], dict(use_sz=True, sz2=1), 1, 0.3),
}


@pytest.mark.parametrize("case", list(ONE_LEVEL))
@pytest.mark.parametrize("grid", [[0.0, 0.5, 2.0], [0.5, 2.0]])
def test_a_single_eigenvalue_is_exact(suffix, case, grid):
    terms, sector, d, level = ONE_LEVEL[case]
    n = SITES if d > 1 else 1
    h = spin_half(terms, suffix, n, **sector)
    r = 3
    result = solver("ftlm_sweep_streamed_", suffix)(h, grid, [h], n_random=r, n_steps=10)
    tol = RELATIVE[suffix]
    for k, beta in enumerate(grid):
        assert result.partition_functions[k] == pytest.approx(d * math.exp(-beta * level), rel=10 * tol)
        assert result.internal_energies[k] == pytest.approx(level, rel=tol)
        assert result.specific_heats[k] == pytest.approx(0, abs=tol)
        assert result.free_energies[k] == pytest.approx(level - math.log(d) / beta if beta else 0, rel=10 * tol)
        assert result.entropies[k] == pytest.approx(math.log(d), abs=10 * tol)
        assert result.effective_samples[k] == pytest.approx(r, rel=tol)
        assert result.observable_expectations[0][k] == pytest.approx(level, rel=tol)
        assert result.observable_errors[0][k] == pytest.approx(0, abs=10 * tol)


class MT19937_64:
    """The 64-bit Mersenne Twister with its published initialisation and tempering."""
    MASK = 2**64 - 1

    def __init__(self, seed):
        self.state = [seed & self.MASK]
        for i in range(1, 312):
            previous = self.state[-1]
            self.state.append((6364136223846793005 * (previous ^ (previous >> 62)) + i) & self.MASK)
        self.index = 312

    def __call__(self):
        if self.index == 312:
            for i in range(312):
                x = (self.state[i] & 0xFFFFFFFF80000000) | (self.state[(i + 1) % 312] & 0x7FFFFFFF)
                self.state[i] = self.state[(i + 156) % 312] ^ (x >> 1) ^ (0xB5026F5AA96619E9 if x & 1 else 0)
            self.index = 0
        y = self.state[self.index]
        self.index += 1
        y ^= (y >> 29) & 0x5555555555555555
        y ^= (y << 17) & 0x71D67FFFEDA60000
        y ^= (y << 37) & 0xFFF7EEE000000000
        return (y ^ (y >> 43)) & self.MASK


def test_reference_generator_matches_the_published_check_value():
    engine = MT19937_64(5489)
    for _ in range(9999):
        engine()
    assert engine() == 9981545732273789042


UNIFORM = {  # the top mantissa bits of a draw, in the precision's own arithmetic
    "_FP64": lambda d: 2.0 * ((d >> 11) * 2.0**-53) - 1.0,
    "_FP32": lambda d: np.float32(2.0 * ((d >> 40) * 2.0**-24) - 1.0),
}


def normal_values(engine, uniform):
    """Marsaglia's polar method; s is formed in the precision, the rest in double."""
    while True:
        u1, u2 = uniform(engine()), uniform(engine())
        s = u1 * u1 + u2 * u2
        if s < 1 and u1 != 0 and u2 != 0:
            q = math.sqrt(-2 * math.log(float(s)) / float(s))
            yield float(u1) * q
            yield float(u2) * q


def start_vector(seed, suffix, n):
    values = normal_values(MT19937_64(seed), UNIFORM[suffix])
    pairs = [(next(values), next(values)) for _ in range(n)]
    r = np.array([complex(real, imaginary) for imaginary, real in pairs])
    return r / np.linalg.norm(r)


@pytest.mark.parametrize("suffix,tolerance", [("_FP64", 1e-9), ("_FP32", 2e-4)])
def test_one_sample_follows_its_start_vector(dense, suffix, tolerance):
    thermal, o_matrix = dense
    h = spin_half(twisted_ring_terms(SITES), suffix)
    o = spin_half(OBSERVABLE_TERMS, suffix)
    # No point lies near beta = 0, so on either side each point's S is that of e^{-beta H} / Z.
    seed, grid = 977, [0.4, -2.0, 1.5, 0.05, -0.3]
    result = solver("ftlm_sweep_streamed_", suffix)(h, grid, [o], n_random=1, n_steps=D, seed=seed)
    r = start_vector(seed, suffix, D)
    for k, beta in enumerate(grid):
        half = thermal.function(np.exp(-beta * thermal.energies / 2)) @ r
        z = np.vdot(half, half).real
        u = np.vdot(half, thermal.function(thermal.energies) @ half).real / z
        second = np.vdot(half, thermal.function(thermal.energies**2) @ half).real / z
        assert result.partition_functions[k] == pytest.approx(D * z, rel=tolerance)
        assert result.internal_energies[k] == pytest.approx(u, rel=tolerance)
        assert result.specific_heats[k] == pytest.approx(beta**2 * (second - u * u), rel=tolerance)
        assert result.free_energies[k] == (pytest.approx(-math.log(D * z) / beta, rel=tolerance) if beta > 0 else 0)
        assert result.entropies[k] == pytest.approx(beta * u + math.log(D * z), rel=tolerance)
        assert result.effective_samples[k] == pytest.approx(1, rel=tolerance)
        assert result.observable_expectations[0][k] == pytest.approx(np.vdot(half, o_matrix @ half) / z,
                                                                     rel=tolerance)
        assert result.observable_errors[0][k] == 0


@pytest.mark.parametrize("suffix,tolerance", [("_FP64", 1e-9), ("_FP32", 2e-4)])
def test_infinite_beta_keeps_the_ground_or_top_state_of_one_sample(dense, suffix, tolerance):
    """At beta = +inf (-inf) only the lowest (highest) level weighs: Z = D |<level|r>|^2 e^{-beta E},
    U = E, C = 0, S = ln(D |<level|r>|^2) clamped at 0, <O> = <level|O|level>; F = E at +inf and,
    as at every beta <= 0, 0 at -inf."""
    thermal, o_matrix = dense
    h = spin_half(twisted_ring_terms(SITES), suffix)
    o = spin_half(OBSERVABLE_TERMS, suffix)
    seed, grid = 977, [math.inf, -math.inf]
    result = solver("ftlm_sweep_streamed_", suffix)(h, grid, [o], n_random=1, n_steps=D, seed=seed)
    stored = solver("ftlm_evaluate_sweep_", suffix)(solver("ftlm_sample_", suffix)(h, [o], 1, D, seed), grid)
    assert same_bits(result, stored)
    r = start_vector(seed, suffix, D)
    for k, (beta, level) in enumerate(zip(grid, [0, -1])):
        energy, state = thermal.energies[level], thermal.vectors[:, level]
        weight = D * abs(np.vdot(state, r)) ** 2
        assert result.partition_functions[k] == (math.inf if -beta * energy > 0 else 0.0)
        assert result.free_energies[k] == (pytest.approx(energy, rel=tolerance) if beta > 0 else 0.0)
        assert result.internal_energies[k] == pytest.approx(energy, rel=tolerance)
        assert result.specific_heats[k] == 0
        assert result.entropies[k] == pytest.approx(max(0.0, math.log(weight)), abs=tolerance)
        assert result.effective_samples[k] == pytest.approx(1, rel=tolerance)
        assert result.observable_expectations[0][k] == pytest.approx(np.vdot(state, o_matrix @ state),
                                                                     abs=tolerance)


@pytest.fixture
def ring(suffix):
    return spin_half(twisted_ring_terms(SITES), suffix), spin_half(OBSERVABLE_TERMS, suffix)


GRID = [1.0, -0.5, 0.0, 2.0, 1e30, 0.3, -1e16, math.inf]


def test_streamed_stored_and_dispatched_sweeps_agree_bit_for_bit(ring, suffix):
    h, o = ring
    streamed = solver("ftlm_sweep_streamed_", suffix)(h, GRID, [o, h], 6, 9, 5)
    stored = solver("ftlm_evaluate_sweep_", suffix)(solver("ftlm_sample_", suffix)(h, [o, h], 6, 9, 5), GRID)
    dispatched = solver("ftlm_sweep_", suffix)(h, GRID, [o, h], 6, 9, 5)
    assert same_bits(streamed, stored) and same_bits(streamed, dispatched)
    plain = solver("ftlm_sweep_streamed_", suffix)(h, GRID, [], 6, 9, 5)
    assert repr(sweep_fields(plain)[:8]) == repr(sweep_fields(streamed)[:8])


def test_seed_and_step_limit(ring, suffix):
    h, o = ring
    sweep = solver("ftlm_sweep_streamed_", suffix)
    reference = sweep(h, GRID, [o], 4, D, 11)
    assert same_bits(sweep(h, GRID, [o], 4, D, 11), reference)
    assert same_bits(sweep(h, GRID, [o], 4, 10 * D, 11), reference)
    assert reference.internal_energies != sweep(h, GRID, [o], 4, D, 12).internal_energies


@pytest.mark.parametrize("beta", [1.0, -2.0, 2.0**50, -math.inf])  # exact in fp32
def test_single_temperature_is_element_zero_of_the_sweep(ring, suffix, beta):
    h, _ = ring
    single = solver("ftlm_", suffix)(h, beta)
    sweep = solver("ftlm_sweep_streamed_", suffix)(h, [beta])
    assert (single.dimension, single.beta) == (D, beta)
    got = [single.partition_function, single.free_energy, single.internal_energy, single.specific_heat,
           single.entropy, single.effective_samples]
    expected = [sweep.partition_functions, sweep.free_energies, sweep.internal_energies, sweep.specific_heats,
                sweep.entropies, sweep.effective_samples]
    assert repr(got) == repr([series[0] for series in expected])
    assert single.observable_expectations == [] and single.observable_errors == []


def test_stored_samples_keep_their_dimension_and_can_be_evaluated_again(ring, suffix):
    h, o = ring
    samples = solver("ftlm_sample_", suffix)(h, [o], n_random=3, n_steps=6)
    assert len(samples) == samples.num_samples == 3
    first = solver("ftlm_evaluate_sweep_", suffix)(samples, (1, 0, 2))
    assert first.dimension == D
    assert first.beta_grid == [1.0, 0.0, 2.0]
    assert same_bits(solver("ftlm_evaluate_sweep_", suffix)(samples, [1, 0, 2]), first)


def empty_sweep_calls(h, empty_h, suffix):
    sweep, streamed = solver("ftlm_sweep_", suffix), solver("ftlm_sweep_streamed_", suffix)
    evaluate, sample = solver("ftlm_evaluate_sweep_", suffix), solver("ftlm_sample_", suffix)
    return [streamed(h, [1.0], n_random=0), streamed(h, [1.0], n_random=-2), streamed(h, [1.0], n_steps=0),
            streamed(h, []), streamed(empty_h, [1.0]), sweep(h, [1.0], n_random=0),
            evaluate(sample(h, n_random=0), [1.0]), evaluate(sample(h), [])]


def test_nothing_to_evaluate_gives_the_all_zero_result(ring, suffix):
    h, _ = ring
    empty_h = spin_half([(1.0, [("Sz", 0)])], suffix, 2, use_sz=True, sz2=6)
    assert empty_h.dimension() == 0
    for result in empty_sweep_calls(h, empty_h, suffix):
        assert result.dimension == 0
        assert all(field == [] for field in sweep_fields(result)[1:])
    assert len(solver("ftlm_sample_", suffix)(empty_h)) == 0
    single = solver("ftlm_", suffix)(h, 0.25, n_random=0)
    assert (single.dimension, single.beta, single.partition_function, single.entropy) == (D, 0.25, 0.0, 0.0)


NAN_GRIDS = [  # (beta_grid, position of its first NaN)
    ([math.nan], 0), ([math.nan, 1.0, 2.0], 0), ([1.0, math.nan, math.nan], 1), ([math.inf, -1e300, math.nan], 2)]
GRID_FUNCTIONS = {  # name: call with the grid, given H and stored samples of it
    "ftlm_sweep_": lambda f, h, samples, grid: f(h, grid, [h]),
    "ftlm_sweep_streamed_": lambda f, h, samples, grid: f(h, grid, [h]),
    "ftlm_evaluate_sweep_": lambda f, h, samples, grid: f(samples, grid),
}
BETA_FUNCTIONS = {  # name: call with beta, given H
    "ftlm_": lambda f, h, beta: f(h, beta),
    "ftlm_dynamics_": lambda f, h, beta: f(h, beta, h, h, [0.0, 1.0]),
}


@pytest.mark.parametrize("name", list(GRID_FUNCTIONS))
@pytest.mark.parametrize("grid,position", NAN_GRIDS)
def test_a_nan_in_the_grid_is_refused_by_position(ring, suffix, name, grid, position):
    h, _ = ring
    samples = solver("ftlm_sample_", suffix)(h, n_random=2, n_steps=4)
    with pytest.raises(ValueError, match=rf"^beta_grid\[{position}\] is NaN$"):
        GRID_FUNCTIONS[name](solver(name, suffix), h, samples, grid)


@pytest.mark.parametrize("name", list(BETA_FUNCTIONS))
def test_a_nan_beta_is_refused(ring, suffix, name):
    h, _ = ring
    with pytest.raises(ValueError, match=r"^beta is NaN$"):
        BETA_FUNCTIONS[name](solver(name, suffix), h, math.nan)


def test_a_nan_beta_is_refused_even_where_nothing_would_be_computed(ring, suffix):
    h, _ = ring
    f = lambda name: solver(name, suffix)  # noqa: E731
    calls = [lambda: f("ftlm_")(h, math.nan, n_random=0),
             lambda: f("ftlm_dynamics_")(h, math.nan, h, h, []),
             lambda: f("ftlm_sweep_streamed_")(h, [math.nan], n_steps=0),
             lambda: f("ftlm_evaluate_sweep_")(f("ftlm_sample_")(h, n_random=0), [1.0, math.nan])]
    for call in calls:
        with pytest.raises(ValueError, match="is NaN$"):
            call()


NAN_SCRIPT = """
import math, _tarnvex_cpp as tv
ops = tv.OpSum{s}()
for i in range(4):
    ops += (1.0, 'Sz', i, 'Sz', (i + 1) % 4)
    ops += (0.5, 'Sp', i, 'Sm', (i + 1) % 4)
h = tv.MatrixFreeHamiltonianSerial{s}(tv.SpinHalfBasis(4), tv.SpinHalfSite{s}(), ops)
for call in [lambda: tv.ftlm_Serial{s}(h, math.nan),
             lambda: tv.ftlm_sweep_Serial{s}(h, [1.0, math.nan], [h]),
             lambda: tv.ftlm_sweep_streamed_Serial{s}(h, [1.0, 2.0, math.nan], [h]),
             lambda: tv.ftlm_dynamics_Serial{s}(h, math.nan, h, h, [0.0, 1.0])]:
    try:
        call()
    except ValueError:
        continue
    raise SystemExit("not refused")
"""


@needs_tool
def test_a_nan_beta_is_refused_before_any_vector_or_kernel(tmp_path, suffix):
    events = tool_events(NAN_SCRIPT.format(s=suffix), tmp_path)
    allocations = [e.split(" ", 1)[1] for e in events if e.startswith("allocate ") and "Kokkos::" not in e]
    assert allocations == ["tarnvex::row_offsets", "tarnvex::col_indices", "tarnvex::values", "tarnvex::diagonal"]
    assert [e for e in events if e.startswith("parallel_") and "Kokkos::View::" not in e] == []


HUGE_BETAS = {"_FP64": [1e200, 1e308, sys.float_info.max], "_FP32": [1e30, float(np.finfo(np.float32).max)]}


@pytest.mark.parametrize("sign", [1.0, -1.0])
def test_a_huge_finite_beta_meets_the_infinite_limit(dense, ring, suffix, sign):
    """Past the point where every Boltzmann weight but that of the lowest (highest) level is
    0, U, C and <O> are those of beta = +inf (-inf), bit for bit, F, U, C and S are finite and
    S no longer changes; Z may overflow to inf."""
    thermal, o_matrix = dense
    h, o = ring
    huge = [sign * beta for beta in HUGE_BETAS[suffix]]
    limit = len(huge)
    result = solver("ftlm_sweep_streamed_", suffix)(h, huge + [sign * math.inf], [o], 5, D, 3)
    level = 0 if sign > 0 else -1
    state = thermal.vectors[:, level]
    tolerance = 1e-9 if suffix == "_FP64" else 2e-4
    assert result.internal_energies[limit] == pytest.approx(thermal.energies[level], rel=tolerance)
    assert result.observable_expectations[0][limit] == pytest.approx(np.vdot(state, o_matrix @ state), abs=tolerance)
    for k in range(limit):
        assert all(math.isfinite(x) for x in (result.free_energies[k], result.internal_energies[k],
                                              result.specific_heats[k], result.entropies[k])), huge[k]
        assert result.internal_energies[k] == result.internal_energies[limit], huge[k]
        assert result.specific_heats[k] == result.specific_heats[limit] == 0, huge[k]
        assert result.observable_expectations[0][k] == result.observable_expectations[0][limit], huge[k]
        assert result.free_energies[k] == pytest.approx(result.free_energies[limit], rel=tolerance), huge[k]
        # No point lies within 1e-4 of beta = 0: each point's own S stands, as that of +-inf does.
        assert result.entropies[k] == result.entropies[limit], huge[k]

    single, single_limit = solver("ftlm_", suffix)(h, huge[-1]), solver("ftlm_", suffix)(h, sign * math.inf)
    assert math.isfinite(single.entropy) and math.isfinite(single.free_energy)
    assert (single.internal_energy, single.specific_heat) == (single_limit.internal_energy, 0.0)
    dynamics = solver("ftlm_dynamics_", suffix)
    assert repr(dynamics(h, huge[-1], o, o, [0.0, 1.5], 3, D).correlations) == \
        repr(dynamics(h, sign * math.inf, o, o, [0.0, 1.5], 3, D).correlations)


MIRRORED_GRIDS = [
    [-2.0, -1.0, -0.5, -0.1, 0.0, 0.1, 0.5, 1.0, 2.0],  # both sides integrate from beta = 0
    [-2.0, -1.0, -0.5],  # each point's own S
    [-1e-5, -0.5, -2.0, 1.0, 2.0],  # the negative side integrates, the positive one does not
]


@pytest.mark.parametrize("grid", MIRRORED_GRIDS)
def test_negative_beta_mirrors_positive_beta_of_minus_h(suffix, grid):
    terms = twisted_ring_terms(SITES)
    h, minus_h = spin_half(terms, suffix), spin_half([(-c, f) for c, f in terms], suffix)
    sweep = solver("ftlm_sweep_streamed_", suffix)
    a, b = sweep(h, grid, [], 8, D, 3), sweep(minus_h, [-beta for beta in grid], [], 8, D, 3)
    tol = dict(rel=RELATIVE[suffix] * 100, abs=RELATIVE[suffix] * 100)
    assert a.partition_functions == pytest.approx(b.partition_functions, **tol)
    assert a.internal_energies == pytest.approx([-u for u in b.internal_energies], **tol)
    assert a.specific_heats == pytest.approx(b.specific_heats, **tol)
    assert a.entropies == pytest.approx(b.entropies, **tol)
    assert max(a.entropies) <= math.log(D) * (1 + RELATIVE[suffix])


def test_strongly_negative_beta_stays_finite(dense, suffix):
    thermal, _ = dense
    h = spin_half(twisted_ring_terms(SITES), suffix)
    r, beta = 20, -80.0  # exponents up to 80 (E_max - E_min), far beyond the fp32 range
    result = solver("ftlm_sweep_streamed_", suffix)(h, [beta], [h], r, D)
    exact = thermal.energy(beta, r)
    assert abs(result.internal_energies[0] - exact["u"]) <= 5 * exact["u_error"] + 1e-4
    assert all(math.isfinite(x) for x in (result.specific_heats[0], result.entropies[0],
                                          result.observable_expectations[0][0].real))
    if suffix == "_FP64":
        z, z_relative = thermal.partition_function(beta, r)
        assert abs(result.partition_functions[0] / z - 1) <= 5 * z_relative
    else:
        assert thermal.log_partition_function(beta) > 85 and result.partition_functions[0] == math.inf


def mismatched_calls(h, small, suffix):
    f = lambda name: solver(name, suffix)  # noqa: E731
    return [
        ("observables[1]", lambda: f("ftlm_sample_")(h, [h, small])),
        ("observables[0]", lambda: f("ftlm_sample_")(h, [small], n_random=0)),
        ("observables[0]", lambda: f("ftlm_sweep_")(h, [1.0], [small])),
        ("observables[2]", lambda: f("ftlm_sweep_streamed_")(h, [1.0], [h, h, small])),
        ("observables[0]", lambda: f("ftlm_sweep_streamed_")(small, [1.0], [h])),
        ("A", lambda: f("ftlm_dynamics_")(h, 0.5, small, h, [0.0])),
        ("B", lambda: f("ftlm_dynamics_")(h, 0.5, h, small, [0.0], n_random=0)),
    ]


def test_operators_of_another_dimension_are_refused_by_name(suffix):
    h = spin_half(twisted_ring_terms(SITES), suffix)
    small = spin_half([(1.0, [("Sz", 0)])], suffix, 2)
    for argument, call in mismatched_calls(h, small, suffix):
        with pytest.raises(ValueError, match=rf"^{re.escape(argument)}: dimension"):
            call()


HEISENBERG_LENGTH = 12
LITERATURE_ENERGY, LITERATURE_SPECIFIC_HEAT = -0.2046517924, 0.1886519541  # per site, T = 1


def heisenberg_ring_spectrum(n):
    """Every eigenvalue of the ring sum S_i . S_{i+1}, block by block in the number of up
    spins and the momentum 2 pi q / n (blocks small enough to need no threaded LAPACK).
    T moves site i to i + 1; a block's basis is the Bloch states of the smallest codes r
    of the translation orbits whose period p_r allows the momentum."""
    mask = 2**n - 1

    def rotate(s, j):
        return ((s << j) | (s >> (n - j))) & mask

    def representative(s):
        """The smallest code r of the orbit of s, and l with T^l r = s."""
        images = [rotate(s, j) for j in range(n)]
        r = min(images)
        return r, (n - images.index(r)) % n

    spectrum = []
    for up in range(n + 1):
        orbits = sorted({representative(s)[0] for s in range(2**n) if bin(s).count("1") == up})
        period = {r: next(j for j in range(1, n + 1) if rotate(r, j) == r) for r in orbits}
        for q in range(n):
            allowed = [r for r in orbits if q * period[r] % n == 0]
            index = {r: a for a, r in enumerate(allowed)}
            h = np.zeros((len(allowed), len(allowed)), dtype=complex)
            for a, s in enumerate(allowed):
                for i in range(n):
                    j = (i + 1) % n
                    if (s >> i & 1) == (s >> j & 1):
                        h[a, a] += 0.25
                        continue
                    h[a, a] -= 0.25
                    r, shift = representative(s ^ (1 << i) ^ (1 << j))
                    if r in index:
                        phase = np.exp(2j * np.pi * q * shift / n)
                        h[index[r], a] += 0.5 * phase * np.sqrt(period[s] / period[r])
            spectrum.append(np.linalg.eigvalsh(h))
    return np.concatenate(spectrum)


def test_heisenberg_ring_at_unit_temperature_matches_the_literature():
    n = HEISENBERG_LENGTH
    thermal = Thermal.from_spectrum(heisenberg_ring_spectrum(n))
    assert thermal.dimension == 2**n
    exact = thermal.energy(1.0, 50)
    assert exact["u"] / n == pytest.approx(LITERATURE_ENERGY, abs=1e-9)
    assert exact["c"] / n == pytest.approx(LITERATURE_SPECIFIC_HEAT, abs=1e-9)
    h = spin_half(dm.heisenberg_ring_terms(n), "_FP64", n)
    result = tv.ftlm_Serial_FP64(h, 1.0, n_random=50, n_steps=100)
    assert abs(result.internal_energy / n - LITERATURE_ENERGY) <= 5 * exact["u_error"] / n
    assert abs(result.specific_heat / n - LITERATURE_SPECIFIC_HEAT) <= 5 * exact["c_error"] / n


def test_hamiltonian_observable_over_several_product_batches(suffix):
    # The Hamiltonian's own matrix comes from the recursion's products in batches; a separately
    # built copy of H (no shared matrix) takes the general projection. Both paths agree to
    # rounding, and streamed == stored bit for bit across batch boundaries.
    terms = twisted_ring_terms(8)
    h, twin, o = spin_half(terms, suffix, n=8), spin_half(terms, suffix, n=8), spin_half(OBSERVABLE_TERMS, suffix, n=8)
    grid = [0.0, 0.4, 1.5, 4.0]
    shared = solver("ftlm_sweep_streamed_", suffix)(h, grid, [h, o], 3, 40, 11)
    general = solver("ftlm_sweep_streamed_", suffix)(h, grid, [twin, o], 3, 40, 11)
    stored = solver("ftlm_evaluate_sweep_", suffix)(solver("ftlm_sample_", suffix)(h, [h, o], 3, 40, 11), grid)
    assert same_bits(shared, stored)
    np.testing.assert_allclose(shared.observable_expectations[0], general.observable_expectations[0],
                               rtol=RELATIVE[suffix] * 10, atol=RELATIVE[suffix])
    np.testing.assert_allclose(np.real(shared.observable_expectations[0]), shared.internal_energies,
                               rtol=RELATIVE[suffix] * 10, atol=RELATIVE[suffix])
    assert shared.observable_expectations[1] == general.observable_expectations[1]
