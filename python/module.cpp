// The extension's entry: a cached multi-phase module definition whose one
// execution step fills the module with the precision-free classes and both
// precision sets.
#include <exception>
#include <stdexcept>
#include <string_view>

#include "hamiltonian/interruption.hpp"
#include "python/bindings.hpp"

namespace {

namespace nb = nanobind;

// Kokkos 3.4 catches its own std::bad_alloc when a view cannot be allocated and throws a
// std::runtime_error with this text instead; every such failure, in the Hamiltonian or in
// any solver, reaches Python as the MemoryError an allocation failure is, Kokkos' text kept.
constexpr std::string_view kokkos_allocation_failure = "Kokkos failed to allocate memory";

void translate_view_allocation_failure(const std::exception_ptr& error, void*) {
    try {
        std::rethrow_exception(error);
    } catch (const std::runtime_error& e) {
        if (std::string_view(e.what()).substr(0, kokkos_allocation_failure.size()) != kokkos_allocation_failure) throw;
        PyErr_SetString(PyExc_MemoryError, e.what());
    }
}

// A call holds the interpreter lock from start to end, so Python's own signal handlers,
// Ctrl-C's among them, would run only once it returned; the core asks at its beats instead.
// Whatever a handler raised (KeyboardInterrupt for Ctrl-C) is carried out of the call as
// that same Python error.
void raise_pending_signals() {
    if (PyErr_CheckSignals() != 0) throw nb::python_error();
}

int module_exec(PyObject* module) {
    nb::detail::internals = NB_CALL(nb_module_init)(NB_DOMAIN_STR, module);
    if (!nb::detail::internals) return -1;
    tarnvex::install_interruption_check(raise_pending_signals);
    try {
        nb::register_exception_translator(translate_view_allocation_failure);
        nb::module_ m = nb::borrow<nb::module_>(module);
        tarnvex::python::bind_common(m);
        tarnvex::python::bind_precision_fp32(m);
        tarnvex::python::bind_precision_fp64(m);
        return 0;
    } catch (nb::python_error& e) {
        e.restore();
        nb::chain_error(PyExc_ImportError, "Encountered an error while initializing the extension.");
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_ImportError, e.what());
    }
    return -1;
}

PyObject* module_definition = nullptr;

constexpr const char* module_doc =
    "Exact diagonalisation of quantum lattice models: spin-1/2, spin-S, spinless-fermion, Hubbard and t-J sites.\n"
    "\n"
    "A model is a basis (SpinHalfBasis, SpinSBasis, FermionBasis, HubbardBasis, TJBasis, optionally restricted to "
    "a Sector), a site type that gives the operator names their meaning (SpinHalfSite_FP64, ...) and an operator sum "
    "(OpSum_FP64, terms added with += (coeff, \"Sp\", 0, \"Sm\", 1)). MatrixFreeHamiltonianSerial_FP64(basis, site, "
    "ops) assembles it into a sparse matrix, which the solvers take: lanczos_ground_state_Serial_FP64, "
    "lanczos_two_pass_Serial_FP64, davidson_lowest_Serial_FP64, continued_fraction_coeffs_Serial_FP64 with "
    "evaluate_spectral_function_FP64, correction_vector_spectral_Serial_FP64, time_evolve_Serial_FP64, and the "
    "finite-temperature Lanczos functions ftlm_*_Serial_FP64.\n"
    "\n"
    "Every name with _FP64 (double precision, complex128 arrays) also exists with _FP32 (single precision, "
    "complex64 arrays); the bases, Sector and Device carry no precision. help() on any name tells what it takes "
    "and returns; docs/guide.md of the source tree is the user guide.";

}  // namespace

extern "C" NB_EXPORT PyObject* PyInit__tarnvex_cpp() {
    nb::detail::init_singletons();
    if (!nb::detail::nb_backend_init("_tarnvex_cpp")) return nullptr;
    if (!module_definition)
        module_definition = NB_CALL(module_new)("_tarnvex_cpp", module_doc, reinterpret_cast<void*>(module_exec),
                                                NB_ABI_MINOR_TAG);
    return module_definition;
}
