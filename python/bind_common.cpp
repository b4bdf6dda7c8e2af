// Python face of the precision-free model types: sectors, devices and bases.
#include <nanobind/stl/string.h>

#include "hamiltonian/device.hpp"
#include "model/fermion_basis.hpp"
#include "model/hubbard_basis.hpp"
#include "model/spin_half_basis.hpp"
#include "model/spin_s_basis.hpp"
#include "model/tj_basis.hpp"
#include "python/bindings.hpp"

namespace tarnvex::python {

using namespace nb::literals;

namespace {

// Every precision-free class says under which other names it is reachable (see add_precision_aliases).
std::string precision_free_doc(const char* name, const std::string& text) {
    // Appends the alias sentence to the caller's text: precision_free_doc("Sector", "T.") gives
    // "T. Also reachable as Sector_FP32 and Sector_FP64.", so each text passed in should end with
    // a full stop.
    return text + " Also reachable as " + name + "_FP32 and " + name + "_FP64.";
}

// Sector is exposed as a plain record, a default constructor plus one read-write attribute per
// field; the binding stores each value as given.
void bind_sector(nb::module_& m) {
    nb::class_<Sector>(m, "Sector",
                       precision_free_doc("Sector",
                                          "The conserved quantities a basis is restricted to: each use_* field set to "
                                          "True keeps only the states whose quantity has the value of its field. A "
                                          "basis reads only the fields of its kind and ignores the others.")
                           .c_str())
        .def(nb::init<>(), "A sector that restricts nothing: every field 0 or False.")
        .def_rw("use_sz", &Sector::use_sz,
                "Keep only the states with 2 S^z_total = sz2 (read by SpinHalfBasis and SpinSBasis); bool.")
        .def_rw("sz2", &Sector::sz2,
                "Twice the total S^z kept when use_sz is set (an int, so half-integer S^z can be asked for).")
        .def_rw("use_nup", &Sector::use_nup,
                "Keep only the states with nup up electrons (read by HubbardBasis and TJBasis, independently of "
                "use_ndn); bool.")
        .def_rw("use_ndn", &Sector::use_ndn,
                "Keep only the states with ndn down electrons (read by HubbardBasis and TJBasis, independently of "
                "use_nup); bool.")
        .def_rw("nup", &Sector::nup, "The number of up electrons kept when use_nup is set (int).")
        .def_rw("ndn", &Sector::ndn, "The number of down electrons kept when use_ndn is set (int).")
        .def_rw("use_n", &Sector::use_n,
                "Keep only the states with n particles (read by FermionBasis; HubbardBasis and TJBasis fix "
                "nup and ndn instead); bool.")
        .def_rw("n", &Sector::n, "The number of particles kept when use_n is set (int).")
        .def_rw("use_nb", &Sector::use_nb, "Carried along with nb; no basis reads it (bool).")
        .def_rw("nb", &Sector::nb, "Carried along with use_nb; no basis reads it (int).");
}

// nanobind tries the overloads in the order registered, so a Python str reaches the string
// constructor, which parses the text after ':', and an int reaches the int32 one.
void bind_device(nb::module_& m) {
    nb::class_<Device>(m, "Device",
                       precision_free_doc("Device",
                                          "The execution device handed to Kokkos: only its id matters, and only to "
                                          "the first start of Kokkos in the process. This build runs on the CPU "
                                          "(Kokkos Serial).")
                           .c_str())
        .def(nb::init<>(), "The device of id 0.")
        .def(nb::init<const std::string&>(), "device_string"_a,
             "The device of the integer after the first ':' of the string (\"cpu:3\" gives id 3); \"cpu\" or a "
             "string without ':' gives id 0. ValueError for a text that is no integer, IndexError for one out of "
             "the 32-bit range.")
        .def(nb::init<std::int32_t>(), "device_id"_a, "The device of the given id.")
        .def_ro("id", &Device::id, "The device id (int).")
        .def_static("is_gpu_build", &Device::is_gpu_build, "False: this build has no GPU back end.")
        .def_static("backend_name", &Device::backend_name, "The Kokkos back end of this build: \"serial\".")
        .def_static("gpu_count", &Device::gpu_count, "The number of GPUs this build can use: 0.");
}

// The queries every concrete basis shares; the first four dispatch through Basis.
template <class Concrete>
nb::class_<Concrete, Basis>& add_basis_queries(nb::class_<Concrete, Basis>& cls) {
    // Takes the class object by non-const reference and returns it, so bind_spin_s_basis can chain
    // its own properties after the shared queries; nsites is bound straight from Concrete, without
    // the cast to Basis.
    return cls.def("size", [](const Concrete& b) { return static_cast<const Basis&>(b).size(); },
                   "The number of states D of the basis (int).")
        .def("state", [](const Concrete& b, std::uint64_t i) { return static_cast<const Basis&>(b).state(i); },
             "The state code (an unsigned 64-bit int) at index i, the codes in ascending order; IndexError for an "
             "index outside 0 .. size() - 1.")
        .def("index", [](const Concrete& b, std::uint64_t c) { return static_cast<const Basis&>(b).index(c); },
             "The index of a state code, its position among the codes in ascending order; RuntimeError \"State "
             "not present in basis\" for a code outside the basis.")
        .def("contains", [](const Concrete& b, std::uint64_t c) { return static_cast<const Basis&>(b).contains(c); },
             "Whether the state code is in the basis (bool).")
        .def("nsites", &Concrete::nsites, "The number of sites N (int).");
}

// Shared by the four bases whose constructor takes only N and a sector; SpinSBasis writes its own
// because it also takes S.
constexpr const char* sector_basis_init_doc =
    "The basis of N sites restricted to the sector (by default every state); a sector that no state "
    "satisfies gives an empty basis.";

// Registers one class derived from Basis, with the (N, sector) constructor and the shared queries;
// nanobind needs Basis registered before a class that names it as base.
template <class Concrete>
void bind_sector_basis(nb::module_& m, const char* name, const char* text) {
    // Kept in a named local because add_basis_queries takes a non-const reference, which a
    // temporary cannot bind to.
    nb::class_<Concrete, Basis> cls(m, name, precision_free_doc(name, text).c_str());
    // The default Sector() is converted to a Python object when this binding is made, so Sector
    // must already be bound.
    cls.def(nb::init<std::int32_t, const Sector&>(), "N"_a, "sector"_a = Sector(), sector_basis_init_doc);
    add_basis_queries(cls);
}

// Bound by hand because its constructor also takes S; for S = 1, d = 3, and with N = 2 the code 5
// = 2 + 1 * 3 gives f_0 = 2, f_1 = 1, that is m_0 = 1, m_1 = 0.
void bind_spin_s_basis(nb::module_& m) {
    nb::class_<SpinSBasis, Basis> cls(
        m, "SpinSBasis",
        precision_free_doc("SpinSBasis",
                           "The states of N spins S, d = 2S + 1 levels each: the state code is sum_i f_i d^i, its "
                           "base-d digit f_i standing for m_i = f_i - S on site i. Restricted by the sector's use_sz "
                           "and sz2; d^N must fit in 64 bits.")
            .c_str());
    // S defaults to 0.5, so SpinSBasis(N) has d = 2 levels per site, the same count as
    // SpinHalfBasis.
    cls.def(nb::init<std::int32_t, double, const Sector&>(), "N"_a, "S"_a = 0.5, "sector"_a = Sector(),
            "The basis of N spins S (a multiple of 1/2, RuntimeError otherwise) restricted to the sector (by "
            "default every state).");
    add_basis_queries(cls)
        .def_prop_ro("spin", &SpinSBasis::spin, "The spin S of every site (float).")
        .def_prop_ro("dimension_per_site", &SpinSBasis::dimension_per_site,
                     "The number of levels of one site, d = 2S + 1 (int).");
}

// For each of the eight names, two more module attributes are set to the very same class object,
// so Sector_FP32 is Sector and isinstance agrees under all three names; m.attr(name) raises for an
// unbound name, so this must run after every class above.
void add_precision_aliases(nb::module_& m) {
    for (const char* name : {"Sector", "Device", "Basis", "SpinHalfBasis", "FermionBasis", "HubbardBasis", "TJBasis",
                             "SpinSBasis"}) {
        nb::object cls = m.attr(name);
        m.attr((std::string(name) + "_FP32").c_str()) = cls;
        m.attr((std::string(name) + "_FP64").c_str()) = cls;
    }
}

}  // namespace

// Order matters: Sector comes first because the basis constructors carry a Sector() default, Basis
// comes before the five classes derived from it, and the aliases come last because they read every
// class back from the module.
void bind_common(nb::module_& m) {
    bind_sector(m);
    bind_device(m);
    // No constructor is registered, so Python cannot create Basis directly; it exists as the
    // registered base of the five bases.
    nb::class_<Basis>(m, "Basis",
                      precision_free_doc("Basis",
                                         "The abstract base of the five bases, which list the state codes of N "
                                         "sites in ascending order; it cannot be built itself.")
                          .c_str());
    bind_sector_basis<SpinHalfBasis>(m, "SpinHalfBasis",
                                     "The states of N spins 1/2 (1 <= N <= 63): bit i of the state code is the "
                                     "spin of site i, 1 up and 0 down. Restricted by the sector's use_sz and sz2.");
    bind_sector_basis<FermionBasis>(m, "FermionBasis",
                                    "The states of N sites of spinless fermions (1 <= N <= 63): bit i of the state "
                                    "code is the occupation of site i. Restricted by the sector's use_n and n.");
    // Two bits per site: site i = 3 uses bit 6 for up and bit 7 for down, and N = 31 fills 62
    // bits, against one bit per site and N up to 63 for SpinHalfBasis and FermionBasis.
    bind_sector_basis<HubbardBasis>(m, "HubbardBasis",
                                    "The states of N sites of spin-1/2 electrons (1 <= N <= 31): bit 2i of the "
                                    "state code is the up electron of site i, bit 2i + 1 its down electron. "
                                    "Restricted by the sector's use_nup, nup, use_ndn and ndn.");
    bind_sector_basis<TJBasis>(m, "TJBasis",
                               "The states of the t-J model on N sites (1 <= N <= 31): the layout of HubbardBasis "
                               "without the codes of a doubly occupied site. Restricted by the sector's use_nup, "
                               "nup, use_ndn and ndn.");
    bind_spin_s_basis(m);
    add_precision_aliases(m);
}

}  // namespace tarnvex::python
