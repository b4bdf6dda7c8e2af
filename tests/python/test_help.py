"""What help() shows: every public name of the module says what it is and what it returns."""
import pydoc
import re

import pytest

import _tarnvex_cpp as tv

OTHER = {"_FP64": "_FP32", "_FP32": "_FP64"}
DTYPES = {"_FP64": ("complex128", "float64"), "_FP32": ("complex64", "float32")}


def is_function(obj):
    return hasattr(obj, "__nb_signature__")


def public_names():
    """(name, object) of every module class and function, and of every method and property of a class."""
    for name, obj in vars(tv).items():
        if name.startswith("__"):
            continue
        yield name, obj
        if isinstance(obj, type):
            for member, attr in vars(obj).items():
                if isinstance(attr, property) or is_function(attr):
                    yield f"{name}.{member}", attr


def docstrings(obj):
    """The docstring of each overload of a function, of a property's getter, or of a class."""
    if isinstance(obj, property):
        # A property without a docstring of its own shows its getter's signature instead.
        return docstrings(obj.fget)
    if is_function(obj):
        return [doc or "" for _, doc, _ in obj.__nb_signature__]
    return [obj.__doc__ or ""]


NAMES = dict(public_names())
FUNCTIONS = {name: obj for name, obj in NAMES.items() if is_function(obj)}


def test_every_public_name_has_a_docstring():
    undocumented = [name for name, obj in NAMES.items() if not all(doc.strip() for doc in docstrings(obj))]
    assert undocumented == []


def test_help_of_the_module_shows_every_docstring():
    text = pydoc.render_doc(tv, renderer=pydoc.plaintext)
    hidden = [name for name, obj in NAMES.items() if any(doc not in text for doc in docstrings(obj))]
    assert hidden == []


def precision_of(name):
    """The suffix of a name of one precision set; None for a precision-free class, also under its aliases."""
    top = name.split(".")[0]
    for suffix in OTHER:
        if top.endswith(suffix) and not hasattr(tv, top[:-len(suffix)]):
            return suffix
    return None


def test_docstrings_name_their_own_precision():
    # One template writes both sets' texts: each must name the arrays and classes of its own set.
    foreign = [(name, word) for name, obj in NAMES.items() if precision_of(name)
               for word in (OTHER[precision_of(name)], *DTYPES[OTHER[precision_of(name)]])
               if any(word in doc for doc in docstrings(obj))]
    assert foreign == []


def test_no_function_returns_a_bare_tuple():
    bare = [name for name, function in FUNCTIONS.items()
            if any(signature.endswith("-> tuple") for signature, _, _ in function.__nb_signature__)]
    assert bare == []


@pytest.mark.parametrize("solver", ["lanczos_ground_state_Serial", "lanczos_two_pass_Serial"])
def test_lanczos_signatures_name_the_tuple_items(suffix, solver):
    (signature, _, defaults), = getattr(tv, solver + suffix).__nb_signature__
    complex_dtype = DTYPES[suffix][0]
    assert signature.endswith(f"-> tuple[float, numpy.ndarray[dtype={complex_dtype}, shape=(*)]]")
    assert "(H: _tarnvex_cpp.MatrixFreeHamiltonianSerial" in signature and defaults == (200, 1e-12)


def key_docstrings(s):
    complex_dtype, real_dtype = DTYPES[s]
    return {
        # name: phrases its docstring must hold
        f"lanczos_ground_state_Serial{s}": ["(energy, vector)", "lowest eigenvalue", complex_dtype],
        f"lanczos_two_pass_Serial{s}": ["(energy, vector)", f"lanczos_ground_state_Serial{s}", complex_dtype],
        f"continued_fraction_coeffs_Serial{s}": ["(alphas, betas, norm_phi0)", real_dtype,
                                                 "phi0 of another length than D, or one holding a NaN"],
        f"correction_vector_spectral_Serial{s}": ["(correction_vector, spectral_function, iterations, converged)",
                                                  complex_dtype, "for an op_psi0 of another length than D, or one holding",
                                                  "E0, omega or eta that is NaN or infinite", "of any size",
                                                  "however far eta lies below E0 + omega"],
        f"evaluate_spectral_function{s}": ["A(omega)", real_dtype, "omega, E0 or eta that is NaN", "limit 0",
                                           "infinite eta together with an infinite omega or E0"],
        f"davidson_lowest_Serial{s}": [f"DavidsonResult{s}", "ascending",
                                       "the default tol of 1e-8 lies below it for ordinary H",
                                       "last 10 iterations lies 10 times below the least before them",
                                       "still falling at the iteration limit towards a tol of at least 10 eps",
                                       "given first the tol that the same call meets, then, in single precision, "
                                       "the double-precision function, then a larger max_subspace"],
        f"time_evolve_Serial{s}": [f"RealTimeResult{s}", "exp(-iHt)", "hbar = 1",
                                   "psi0 of another length than D, or one holding a NaN or an infinity"],
        f"ftlm_Serial{s}": [f"FTLMResult{s}", "n_random <= 0 or n_steps <= 0 give a result whose Z, F, U"],
        f"ftlm_sweep_Serial{s}": [f"FTLMSweepResult{s}", "beta_grid"],
        f"ftlm_sweep_streamed_Serial{s}": [f"FTLMSweepResult{s}"],
        f"ftlm_sample_Serial{s}": [f"FTLMSamples{s}", f"ftlm_evaluate_sweep_Serial{s}"],
        f"ftlm_evaluate_sweep_Serial{s}": [f"FTLMSweepResult{s}"],
        f"ftlm_dynamics_Serial{s}": [f"FTLMDynamicsResult{s}", "A s_A and B s_B give conj(s_A s_B) times C",
                                   "|s_A s_B| times its errors"],
        f"FTLMSweepResult{s}.entropies": ["ln Z + beta U", "whatever the rest of the grid",
                                          "lies above the exact S", "no such bias"],
        f"FTLMResult{s}.entropy": [f"FTLMSweepResult{s}.entropies"],
        f"MatrixFreeHamiltonianSerial{s}": ["adjoint", "conj(<s_v|H|s_u>)", "first factor"],
        f"MatrixFreeHamiltonianSerial{s}.__init__": ["coefficient that is not a finite number",
                                                     "matrix entry beyond the range", "size in bytes",
                                                     "MemoryError, with Kokkos' message"],
        f"MatrixFreeHamiltonianSerial{s}.apply": ["M x", complex_dtype],
        f"MatrixFreeHamiltonianSerial{s}.diagonal": [complex_dtype],
        f"RealTimeResult{s}.survival_probabilities": ["amplitude", "not its square"],
        f"CorrectionVectorResult{s}.correction_vector": [complex_dtype],
        "SpinHalfBasis.state": ["state code", "IndexError"],
        "Sector": ["Sector_FP32 and Sector_FP64"],
    }


def test_key_docstrings_say_what_they_return(suffix):
    for name, phrases in key_docstrings(suffix).items():
        (doc,) = docstrings(NAMES[name])
        for phrase in phrases:
            assert phrase in doc, (name, phrase)


def test_the_module_says_what_it_is():
    doc = tv.__doc__ or ""
    for phrase in ["Exact diagonalisation", "MatrixFreeHamiltonianSerial_FP64", "_FP32", "lanczos_ground_state"]:
        assert phrase in doc, phrase
    assert "_tarnvex_cpp - " + doc.splitlines()[0] in pydoc.render_doc(tv, renderer=pydoc.plaintext)


def test_functions_speak_of_beta_only_where_they_take_it():
    beta = re.compile(r"\bbeta\b")
    talkative = [name for name, function in FUNCTIONS.items()
                 for signature, doc, _ in function.__nb_signature__
                 if "beta" not in signature.split("->")[0] and beta.search(doc or "")]
    assert talkative == []


def test_each_function_names_its_value_errors_in_one_sentence():
    scattered = [name for name, function in FUNCTIONS.items()
                 for _, doc, _ in function.__nb_signature__ if (doc or "").count("ValueError") > 1]
    assert scattered == []


def test_a_function_without_observables_speaks_of_no_expectation(suffix):
    (doc,) = docstrings(NAMES[f"ftlm_Serial{suffix}"])
    assert "expectation" not in doc and "observables" in doc
