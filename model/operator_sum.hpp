#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/precision.hpp"

namespace tarnvex {

// One named local operator on one site.
template <class Real>
struct OperatorFactor {
    std::string op;
    std::int32_t site = 0;

    OperatorFactor() = default;
    OperatorFactor(std::string op_name, std::int32_t site_number) : op(std::move(op_name)), site(site_number) {}
};

// coeff times the product of its factors; the first factor acts first (stands rightmost).
template <class Real>
struct OperatorTerm {
    Complex<Real> coeff{0, 0};
    std::vector<OperatorFactor<Real>> factors;
};

// The terms of a Hamiltonian or observable, in the order they were added.
template <class Real>
class OpSum {
public:
    void add_term(const OperatorTerm<Real>& term) { terms_.push_back(term); }
    void clear() { terms_.clear(); }
    std::uint64_t size() const { return terms_.size(); }
    const std::vector<OperatorTerm<Real>>& terms() const { return terms_; }

private:
    std::vector<OperatorTerm<Real>> terms_;
};

namespace fp32 {
using OperatorFactor = tarnvex::OperatorFactor<Real>;
using OperatorTerm = tarnvex::OperatorTerm<Real>;
using OpSum = tarnvex::OpSum<Real>;
}  // namespace fp32
namespace fp64 {
using OperatorFactor = tarnvex::OperatorFactor<Real>;
using OperatorTerm = tarnvex::OperatorTerm<Real>;
using OpSum = tarnvex::OpSum<Real>;
}  // namespace fp64

}  // namespace tarnvex
