#pragma once

// The items of OperatorTerm.factors are views of the term's own factors, so a
// write through an item changes the term. Replacing the term's list would free
// the storage those views point into; instead the old storage is handed to the
// items still alive, which then show the factors they had, detached from the term.
#include <memory>
#include <utility>
#include <vector>

#include <nanobind/nanobind.h>

#include "model/operator_sum.hpp"

namespace tarnvex::python {

namespace nb = nanobind;

template <class Real>
nb::list factor_items(OperatorTerm<Real>& term) {
    const nb::object owner = nb::find(term);
    nb::list items;
    for (OperatorFactor<Real>& factor : term.factors)
        items.append(nb::cast(&factor, nb::rv_policy::reference_internal, owner));
    return items;
}

template <class Real>
void replace_factors(OperatorTerm<Real>& term, std::vector<OperatorFactor<Real>> factors) {
    using Factors = std::vector<OperatorFactor<Real>>;
    // Every allocation happens before the term changes, so a failure leaves it as it was.
    const auto retired = std::make_shared<Factors>();
    for (const OperatorFactor<Real>& factor : term.factors) {
        const nb::object item = nb::find(factor);
        if (!item.is_valid()) continue;
        nb::keep_alive_cb(item, new std::shared_ptr<Factors>(retired),
                          [](void* storage) noexcept { delete static_cast<std::shared_ptr<Factors>*>(storage); });
    }
    // Swapping hands the buffer over whole, so the items keep pointing at live factors.
    retired->swap(term.factors);
    term.factors = std::move(factors);
}

}  // namespace tarnvex::python
