/*
 * Operator sums get a Python += that accepts a flat tuple, parsed by term_from_tuple through
 * term_element, which names the element that failed. A term's factors are exposed as live views
 * through factor_items and replace_factors. The five site types are registered as subclasses of a
 * Site class that has no constructor, so a parameter typed as Site accepts any of them.
 * bind_model_classes runs the operator-sum registration first, then the site types.
 */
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
    // value is default-constructed so try_cast has an object to fill; on failure it is thrown
    // away.
    T value{};
    // try_cast returns false instead of raising, so this function builds the error itself. It
    // reads the Python type name from the object, and nanobind raises the std::runtime_error as
    // RuntimeError.
    if (!nb::try_cast(t[i], value))
        throw std::runtime_error("OpSum +=: element " + std::to_string(i) + " must be " + expected + ", got " +
                                 Py_TYPE(t[i].ptr())->tp_name);
    return value;
}

// The term is converted whole before it is appended, so a tuple with an
// element that does not convert leaves the sum as it was.
template <class Real>
OperatorTerm<Real> term_from_tuple(const nb::tuple& t) {
    // Only lengths 3, 5, 7 ... pass: one coefficient followed by pairs of operator and site.
    // Length 1 fails the minimum and length 4 fails the parity test; both give invalid_argument,
    // which reaches Python as ValueError.
    const std::size_t n = t.size();
    if (n <= 2 || n % 2 == 0)
        throw std::invalid_argument("OpSum += requires (coeff, op1, site1, [op2, site2, ...]) with odd tuple length >= 3");
    OperatorTerm<Real> term;
    term.coeff = term_element<Complex<Real>>(t, 0, "the coefficient (a complex number)");
    // The loop runs while i + 1 < n, so for n = 5 it visits i = 1 and 3 and reads the pairs at (1,
    // 2) and (3, 4).
    for (std::size_t i = 1; i + 1 < n; i += 2) {
        auto op = term_element<std::string>(t, i, "an operator name (str)");
        // A Python int outside the 32-bit signed range fails this cast and is reported as an
        // element of the wrong type.
        const auto site = term_element<std::int32_t>(t, i + 1, "a site (a 32-bit signed int)");
        // Factors are appended in tuple order, which is the order in which they act.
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
    // Both names are kept because the docstrings of the term and sum classes refer to them.
    const std::string factor_name = "OperatorFactor" + suffix, term_name = "OperatorTerm" + suffix;

    nb::class_<Factor>(m, factor_name.c_str(), "One factor of an operator term: the operator named op on site site.")
        .def(nb::init<std::string, std::int32_t>(), "op"_a, "site"_a, "The factor op on site site (sites from 0).")
        .def_rw("op", &Factor::op,
                "The operator name (str), which the site type of the Hamiltonian gives its meaning: \"Sz\", "
                "\"Sp\", \"Cdag\" ...")
        .def_rw("site", &Factor::site, "The site it acts on, from 0 to N - 1 (int).");

    // The factors property goes through factor_items and replace_factors rather than a plain
    // def_rw. Items handed out earlier stay valid when a new list is assigned.
    nb::class_<Term>(m, term_name.c_str(),
                     "One term of an operator sum: coeff times the product of factors, the first factor acting "
                     "first (the factors A_i, B_j make the operator coeff B_j A_i).")
        .def(nb::init<>(), "An empty term: coefficient 0, no factors.")
        .def_rw("coeff", &Term::coeff, "The coefficient (complex).")
        .def_prop_rw("factors", &factor_items<Real>, &replace_factors<Real>,
                     ("The factors in the order they act, a list of " + factor_name +
                      ". Its items are views of the term's own factors, so a write through one changes the term; "
                      "assigning a list replaces them all.")
                         .c_str());

    nb::class_<Sum>(m, ("OpSum" + suffix).c_str(),
                    "An operator sum, the model: a list of terms, each a coefficient (real or complex) times a "
                    "product of named operators on sites, built term by term with "
                    "ops += (coeff, op1, site1, op2, site2, ...).")
        .def(nb::init<>(), "An empty sum.")
        .def("add_term", &Sum::add_term, ("Appends a copy of the " + term_name + ".").c_str())
        .def(
            "__iadd__",
            [](Sum& sum, const nb::tuple& t) -> Sum& {
                // term_from_tuple finishes the whole term before add_term runs, so a bad element
                // leaves the sum untouched.
                sum.add_term(term_from_tuple<Real>(t));
                // Returning the same sum under the reference policy makes += rebind the Python
                // name to the existing object.
                return sum;
            },
            nb::rv_policy::reference,
            "ops += (coeff, op1, site1, [op2, site2, ...]) appends the term coeff ... op2_site2 op1_site1, the "
            "first factor acting first. ValueError for a tuple whose length is not odd and at least 3; an element "
            "of the wrong type raises RuntimeError naming it and leaves the sum as it was.")
        .def("clear", &Sum::clear, "Removes every term.")
        .def("size", &Sum::size, "The number of terms (int).")
        .def(
            "terms", [](const Sum& sum) { return std::vector<Term>(sum.terms()); },
            ("A list of copies of the terms (" + term_name + "), in the order they were added.").c_str());
}

template <class Real>
void bind_site_classes(nb::module_& m, const std::string& suffix) {
    using namespace nb::literals;
    // The base is registered without a constructor and before its five subclasses, which name it
    // as their parent.
    nb::class_<Site<Real>>(m, ("Site" + suffix).c_str(),
                           "The abstract base of the five site types, which give the operator names their meaning "
                           "on the state codes of a basis; it cannot be built itself.");
    nb::class_<SpinHalfSite<Real>, Site<Real>>(m, ("SpinHalfSite" + suffix).c_str(),
                                               "The operators of a spin 1/2, for SpinHalfBasis: Sz, Sp, Sm, "
                                               "Sx = (Sp + Sm)/2 and Sy = (Sp - Sm)/(2i).")
        .def(nb::init<>(), "The spin-1/2 site type.");
    // S arrives as a double with default 0.5, and the constructor is left to reject values that
    // are not multiples of 1/2.
    nb::class_<SpinSSite<Real>, Site<Real>>(m, ("SpinSSite" + suffix).c_str(),
                                            "The operators of a spin S, for a SpinSBasis of the same S: Sz (m), "
                                            "Sp and Sm; Sx and Sy are written through Sp and Sm.")
        .def(nb::init<double>(), "S"_a = 0.5,
             "The site type of spin S; RuntimeError when S is not a multiple of 1/2.")
        .def_prop_ro("spin", &SpinSSite<Real>::spin, "The spin S (float).")
        .def_prop_ro("dimension_per_site", &SpinSSite<Real>::dimension_per_site,
                     "The number of levels of one site, d = 2S + 1 (int).");
    nb::class_<FermionSite<Real>, Site<Real>>(m, ("FermionSite" + suffix).c_str(),
                                              "The operators of spinless fermions, for FermionBasis: N, Id, C and "
                                              "Cdag, the last two with the sign (-1)^k of the k occupied bits "
                                              "below theirs.")
        .def(nb::init<>(), "The spinless-fermion site type.");
    nb::class_<HubbardSite<Real>, Site<Real>>(m, ("HubbardSite" + suffix).c_str(),
                                              "The operators of spin-1/2 electrons, for HubbardBasis: Nup, Ndn, "
                                              "Nupdn, CUp, CdagUp, CDn and CdagDn, the creation and annihilation "
                                              "operators with the sign (-1)^k of the k occupied bits below theirs.")
        .def(nb::init<>(), "The Hubbard site type.");
    nb::class_<TJSite<Real>, Site<Real>>(m, ("TJSite" + suffix).c_str(),
                                         "The operators of the t-J model, for TJBasis: Nup, Ndn, CUp and CDn as for "
                                         "HubbardSite, and CdagUp and CdagDn only onto an empty site; no Nupdn.")
        .def(nb::init<>(), "The t-J site type.");
}

template <class Real>
void bind_model_classes(nb::module_& m, const std::string& suffix) {
    // The operator-sum records are registered first, then the site types.
    bind_operator_sum_classes<Real>(m, suffix);
    bind_site_classes<Real>(m, suffix);
}

}  // namespace tarnvex::python
