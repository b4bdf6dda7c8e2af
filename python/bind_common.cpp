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

void bind_sector(nb::module_& m) {
    nb::class_<Sector>(m, "Sector")
        .def(nb::init<>())
        .def_rw("use_sz", &Sector::use_sz)
        .def_rw("sz2", &Sector::sz2)
        .def_rw("use_nup", &Sector::use_nup)
        .def_rw("use_ndn", &Sector::use_ndn)
        .def_rw("nup", &Sector::nup)
        .def_rw("ndn", &Sector::ndn)
        .def_rw("use_n", &Sector::use_n)
        .def_rw("n", &Sector::n)
        .def_rw("use_nb", &Sector::use_nb)
        .def_rw("nb", &Sector::nb);
}

void bind_device(nb::module_& m) {
    nb::class_<Device>(m, "Device")
        .def(nb::init<>())
        .def(nb::init<const std::string&>(), "device_string"_a)
        .def(nb::init<std::int32_t>(), "device_id"_a)
        .def_ro("id", &Device::id)
        .def_static("is_gpu_build", &Device::is_gpu_build)
        .def_static("backend_name", &Device::backend_name)
        .def_static("gpu_count", &Device::gpu_count);
}

// The queries every concrete basis shares; the first four dispatch through Basis.
template <class Concrete>
nb::class_<Concrete, Basis>& add_basis_queries(nb::class_<Concrete, Basis>& cls) {
    return cls.def("size", [](const Concrete& b) { return static_cast<const Basis&>(b).size(); })
        .def("state", [](const Concrete& b, std::uint64_t i) { return static_cast<const Basis&>(b).state(i); })
        .def("index", [](const Concrete& b, std::uint64_t c) { return static_cast<const Basis&>(b).index(c); })
        .def("contains", [](const Concrete& b, std::uint64_t c) { return static_cast<const Basis&>(b).contains(c); })
        .def("nsites", &Concrete::nsites);
}

template <class Concrete>
void bind_sector_basis(nb::module_& m, const char* name) {
    nb::class_<Concrete, Basis> cls(m, name);
    cls.def(nb::init<std::int32_t, const Sector&>(), "N"_a, "sector"_a = Sector());
    add_basis_queries(cls);
}

void bind_spin_s_basis(nb::module_& m) {
    nb::class_<SpinSBasis, Basis> cls(m, "SpinSBasis");
    cls.def(nb::init<std::int32_t, double, const Sector&>(), "N"_a, "S"_a = 0.5, "sector"_a = Sector());
    add_basis_queries(cls)
        .def_prop_ro("spin", &SpinSBasis::spin)
        .def_prop_ro("dimension_per_site", &SpinSBasis::dimension_per_site);
}

void add_precision_aliases(nb::module_& m) {
    for (const char* name : {"Sector", "Device", "Basis", "SpinHalfBasis", "FermionBasis", "HubbardBasis", "TJBasis",
                             "SpinSBasis"}) {
        nb::object cls = m.attr(name);
        m.attr((std::string(name) + "_FP32").c_str()) = cls;
        m.attr((std::string(name) + "_FP64").c_str()) = cls;
    }
}

}  // namespace

void bind_common(nb::module_& m) {
    bind_sector(m);
    bind_device(m);
    nb::class_<Basis>(m, "Basis");
    bind_sector_basis<SpinHalfBasis>(m, "SpinHalfBasis");
    bind_sector_basis<FermionBasis>(m, "FermionBasis");
    bind_sector_basis<HubbardBasis>(m, "HubbardBasis");
    bind_sector_basis<TJBasis>(m, "TJBasis");
    bind_spin_s_basis(m);
    add_precision_aliases(m);
}

}  // namespace tarnvex::python
