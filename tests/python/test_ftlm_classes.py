"""The Python face of the finite-temperature results and functions."""
import re

import pytest

import _tarnvex_cpp as tv
from test_ftlm import solver, spin_half

SWEEP_LISTS = ["beta_grid", "partition_functions", "free_energies", "internal_energies", "specific_heats",
               "entropies", "effective_samples"]


@pytest.fixture
def h(suffix):
    return spin_half([(1.0, [("Sz", 0), ("Sz", 1)]), (0.5, [("Sp", 0), ("Sm", 1)]), (0.5, [("Sm", 0), ("Sp", 1)])],
                     suffix, 3)


@pytest.fixture
def results(h, suffix):
    return {
        "FTLMResult": solver("ftlm_", suffix)(h, 0.5, n_random=2, n_steps=3),
        "FTLMSweepResult": solver("ftlm_sweep_streamed_", suffix)(h, [0.5, 1.0], [h], 2, 3),
        "FTLMDynamicsResult": solver("ftlm_dynamics_", suffix)(h, 0.5, h, h, [0.0, 1.0], 2, 3),
        "FTLMSamples": solver("ftlm_sample_", suffix)(h, n_random=2, n_steps=3),
    }


def test_results_are_objects_of_their_precision_without_constructors(results, suffix):
    for name, result in results.items():
        assert type(result) is getattr(tv, name + suffix)
        with pytest.raises(TypeError):
            getattr(tv, name + suffix)()


def test_float_properties_hold_the_precision(results, suffix):
    single = results["FTLMResult"]
    single.beta = 0.1
    assert single.beta == (0.10000000149011612 if suffix == "_FP32" else 0.1)
    single.entropy = 3
    assert single.entropy == 3.0
    with pytest.raises(TypeError):
        single.free_energy = "x"


def test_list_properties_are_copies_replaced_whole(results):
    sweep = results["FTLMSweepResult"]
    for name in SWEEP_LISTS + ["observable_expectations", "observable_errors"]:
        read = getattr(sweep, name)
        read.append(7)
        assert getattr(sweep, name) != read, name
    sweep.observable_expectations = [[1, 2j], []]
    assert sweep.observable_expectations == [[(1 + 0j), 2j], []]
    sweep.entropies = (1, 2)
    assert sweep.entropies == [1.0, 2.0]
    with pytest.raises(TypeError):
        sweep.entropies = [1.0, "x"]
    assert sweep.entropies == [1.0, 2.0]
    with pytest.raises(TypeError):
        sweep.beta_grid = "12"
    dynamics = results["FTLMDynamicsResult"]
    dynamics.correlations = [1, 1j]
    assert dynamics.correlations == [(1 + 0j), 1j]


@pytest.mark.parametrize("name", ["FTLMResult", "FTLMSweepResult"])
def test_dimension_is_an_unsigned_64_bit_integer(results, name):
    result = results[name]
    result.dimension = 2**64 - 1
    assert result.dimension == 2**64 - 1
    for bad in (-1, 2**64):
        with pytest.raises(TypeError):
            result.dimension = bad
    assert result.dimension == 2**64 - 1
    with pytest.raises(AttributeError):
        del result.dimension


def test_samples_expose_only_their_count(results):
    samples = results["FTLMSamples"]
    assert len(samples) == samples.num_samples == 2
    with pytest.raises(AttributeError):
        samples.num_samples = 5


def test_arguments_by_keyword_and_their_conversions(h, suffix):
    sweep = solver("ftlm_sweep_", suffix)
    by_position = sweep(h, [0.5], [h], 3, 4, 2**64 - 1)
    by_keyword = sweep(seed=2**64 - 1, n_steps=4, n_random=3, observables=[h], beta_grid=(0.5,), H=h)
    assert repr(by_keyword.internal_energies) == repr(by_position.internal_energies)
    assert solver("ftlm_sweep_streamed_", suffix)(h, range(2)).beta_grid == [0.0, 1.0]
    other = "_FP64" if suffix == "_FP32" else "_FP32"
    refused = [
        lambda: sweep(h, "01"),
        lambda: sweep(h, [0.5], seed=-1),
        lambda: sweep(h, [0.5], n_steps=3.0),
        lambda: sweep(h, [0.5], [spin_half([], other, 3)]),
        lambda: sweep(None, [0.5]),
        lambda: solver("ftlm_evaluate_sweep_", suffix)(solver("ftlm_sample_", other)(spin_half([], other, 3)), [1.0]),
        lambda: solver("ftlm_", suffix)(h, 0.5, seed=1),
    ]
    for call in refused:
        with pytest.raises(TypeError):
            call()


SIGNATURES = {
    "ftlm_": (["H", "beta", "n_random", "n_steps"], (50, 100)),
    "ftlm_sweep_": (["H", "beta_grid", "observables", "n_random", "n_steps", "seed"], ([], 50, 100, 42)),
    "ftlm_sample_": (["H", "observables", "n_random", "n_steps", "seed"], ([], 50, 100, 42)),
    "ftlm_evaluate_sweep_": (["samples", "beta_grid"], None),
    "ftlm_sweep_streamed_": (["H", "beta_grid", "observables", "n_random", "n_steps", "seed"], ([], 50, 100, 42)),
    "ftlm_dynamics_": (["H", "beta", "A", "B", "time_grid", "n_random", "n_steps", "seed"], (50, 100, 42)),
}


@pytest.mark.parametrize("name", list(SIGNATURES))
def test_signature_names_its_arguments_and_defaults(suffix, name):
    (text, _, defaults), = solver(name, suffix).__nb_signature__
    arguments = text[text.index("(") + 1:text.rindex(") ->")]
    assert re.findall(r"(?:^|, )(\w+):", arguments) == SIGNATURES[name][0]
    assert defaults == SIGNATURES[name][1]
    assert text.endswith("_FP32" if suffix == "_FP32" else "_FP64")
