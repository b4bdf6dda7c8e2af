#pragma once

// The module functions of a precision set that are not solvers: the spectral function
// of given coefficients, and the runtime's start and description, which do the same
// in both sets since there is one runtime per process.
#include <stdexcept>
#include <string>

#include <nanobind/stl/string.h>

#include "hamiltonian/device.hpp"
#include "hamiltonian/kokkos_runtime.hpp"
#include "python/array_argument.hpp"
#include "python/docstrings.hpp"
#include "python/number_arguments.hpp"
#include "solvers/spectral_function.hpp"

namespace tarnvex::python {

template <class Real>
Real spectral_function_binding(const RealArrayArgument<Real>& alphas, const RealArrayArgument<Real>& betas,
                               Real norm_phi0, Real omega, Real E0, Real eta) {
    const std::size_t n = alphas.size(), nb = betas.size();
    if (n != nb && n != nb + 1)
        throw std::invalid_argument("alphas array length must match betas array length or betas array length + 1");
    require_number_argument(omega, "omega");
    require_number_argument(E0, "E0");
    require_number_argument(eta, "eta");
    // Only their sum enters, and opposite infinities have none.
    require_number_argument(omega + E0, "omega + E0");
    // An infinite eta beside a finite shift, or an infinite shift beside a finite eta, has the
    // limit 0; with both infinite the Lorentzian has none.
    require_not_both_infinite(eta, "eta", omega, "omega");
    require_not_both_infinite(eta, "eta", E0, "E0");
    return evaluate_spectral_function(alphas.elements(), betas.elements(), n, norm_phi0, omega, E0, eta);
}

template <class Real>
void bind_evaluate_spectral_function(nb::module_& m, const std::string& suffix) {
    using namespace nb::literals;
    m.def(("evaluate_spectral_function" + suffix).c_str(), &spectral_function_binding<Real>, "alphas"_a, "betas"_a,
          "norm_phi0"_a, "omega"_a, "E0"_a, "eta"_a = 0.1,
          ("The spectral function A(omega) = -(1/pi) Im <phi0|(omega + E0 + i eta - H)^-1|phi0> at one frequency, "
           "as a float, from the coefficients (alphas, betas, norm_phi0) that continued_fraction_coeffs_Serial" +
           suffix + " returns: alphas and betas numpy arrays of " + real_dtype<Real>() +
           ", betas one element shorter than alphas or as long (its last element then unused). omega, E0 and eta "
           "are in the units of the couplings; call it once per omega. An infinite omega, E0 or eta alone gives "
           "the limit 0. ValueError for betas of other lengths, for an omega, E0 or eta that is NaN, for omega "
           "and E0 infinite of opposite signs, and for an infinite eta together with an infinite omega or E0, "
           "where the Lorentzian has no limit.")
              .c_str());
}

// The string is parsed first, so a malformed one fails even once the runtime runs.
inline void bind_initialize(nb::module_& m, const std::string& suffix) {
    using namespace nb::literals;
    m.def(("initialize" + suffix).c_str(),
          [](const std::string& device) { ensure_kokkos_initialized(Device(device)); }, "device"_a = "cpu",
          "Starts Kokkos with the id of device (\"cpu\" or \"cpu:N\", read as Device(device) reads it) unless it "
          "already runs; later ids are ignored. The string is read first, so a malformed one raises ValueError or "
          "IndexError even then. RuntimeError when KOKKOS_DEVICE_ID is set to another id or is no integer; "
          "Kokkos then stays unstarted.");
}

inline void bind_backend(nb::module_& m, const std::string& suffix) {
    m.def(("backend" + suffix).c_str(), &Device::backend_name, "The execution space of this build: \"serial\".");
}

inline void bind_is_gpu_build(nb::module_& m, const std::string& suffix) {
    m.def(("is_gpu_build" + suffix).c_str(), &Device::is_gpu_build, "False: this build runs on the CPU only.");
}

}  // namespace tarnvex::python
