#pragma once

// Python face of one precision set's model types: the operator-sum records and
// the site types, registered as Name + suffix.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nanobind/stl/complex.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include "model/fermion_site.hpp"
#include "model/hubbard_site.hpp"
#include "model/operator_sum.hpp"
#include "model/spin_half_site.hpp"
#include "model/spin_s_site.hpp"
#include "model/tj_site.hpp"
#include "python/bindings.hpp"
#include "python/factor_items.hpp"

namespace tarnvex::python {

// Element i of an OpSum += tuple as a T, or a RuntimeError that names the element, what
// it must be and the Python type it has.
template <class T>
T term_element(const nb::tuple& t, std::size_t i, const char* expected) {
    T value{};
    if (!nb::try_cast(t[i], value))
        throw std::runtime_error("OpSum +=: element " + std::to_string(i) + " must be " + expected + ", got " +
                                 Py_TYPE(t[i].ptr())->tp_name);
    return value;
}

// The term is converted whole before it is appended, so a tuple with an
// element that does not convert leaves the sum as it was.
template <class Real>
OperatorTerm<Real> term_from_tuple(const nb::tuple& t) {
    const std::size_t n = t.size();
    if (n <= 2 || n % 2 == 0)
        throw std::invalid_argument("OpSum += requires (coeff, op1, site1, [op2, site2, ...]) with odd tuple length >= 3");
    OperatorTerm<Real> term;
    term.coeff = term_element<Complex<Real>>(t, 0, "the coefficient (a complex number)");
    for (std::size_t i = 1; i + 1 < n; i += 2) {
        auto op = term_element<std::string>(t, i, "an operator name (str)");
        const auto site = term_element<std::int32_t>(t, i + 1, "a site (a 32-bit signed int)");
        term.factors.emplace_back(std::move(op), site);
    }
    return term;
}

template <class Real>
void bind_operator_sum_classes(nb::module_& m, const std::string& suffix) {
    using namespace nb::literals;
    using Factor = OperatorFactor<Real>;
    using Term = OperatorTerm<Real>;
    using Sum = OpSum<Real>;

    nb::class_<Factor>(m, ("OperatorFactor" + suffix).c_str())
        .def(nb::init<std::string, std::int32_t>(), "op"_a, "site"_a)
        .def_rw("op", &Factor::op)
        .def_rw("site", &Factor::site);

    nb::class_<Term>(m, ("OperatorTerm" + suffix).c_str())
        .def(nb::init<>())
        .def_rw("coeff", &Term::coeff)
        .def_prop_rw("factors", &factor_items<Real>, &replace_factors<Real>);

    nb::class_<Sum>(m, ("OpSum" + suffix).c_str())
        .def(nb::init<>())
        .def("add_term", &Sum::add_term)
        .def(
            "__iadd__",
            [](Sum& sum, const nb::tuple& t) -> Sum& {
                sum.add_term(term_from_tuple<Real>(t));
                return sum;
            },
            nb::rv_policy::reference)
        .def("clear", &Sum::clear)
        .def("size", &Sum::size)
        .def("terms", [](const Sum& sum) { return std::vector<Term>(sum.terms()); });
}

template <class Real>
void bind_site_classes(nb::module_& m, const std::string& suffix) {
    using namespace nb::literals;
    nb::class_<Site<Real>>(m, ("Site" + suffix).c_str());
    nb::class_<SpinHalfSite<Real>, Site<Real>>(m, ("SpinHalfSite" + suffix).c_str()).def(nb::init<>());
    nb::class_<SpinSSite<Real>, Site<Real>>(m, ("SpinSSite" + suffix).c_str())
        .def(nb::init<double>(), "S"_a = 0.5)
        .def_prop_ro("spin", &SpinSSite<Real>::spin)
        .def_prop_ro("dimension_per_site", &SpinSSite<Real>::dimension_per_site);
    nb::class_<FermionSite<Real>, Site<Real>>(m, ("FermionSite" + suffix).c_str()).def(nb::init<>());
    nb::class_<HubbardSite<Real>, Site<Real>>(m, ("HubbardSite" + suffix).c_str()).def(nb::init<>());
    nb::class_<TJSite<Real>, Site<Real>>(m, ("TJSite" + suffix).c_str()).def(nb::init<>());
}

template <class Real>
void bind_model_classes(nb::module_& m, const std::string& suffix) {
    bind_operator_sum_classes<Real>(m, suffix);
    bind_site_classes<Real>(m, suffix);
}

}  // namespace tarnvex::python
