#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "hamiltonian/csr_target.hpp"
#include "hamiltonian/interruption.hpp"
#include "hamiltonian/norm_bound_scale.hpp"
#include "hamiltonian/range_check.hpp"
#include "model/basis.hpp"
#include "model/operator_sum.hpp"

namespace tarnvex {

// The matrix of the adjoint of an operator sum on a basis, M(u, v) = conj(<s_v|H|s_u>),
// each term's factors acting in list order. Entries are merged per column and
// kept even when they sum to zero: a stored entry means some term reached it.
// FactorActions applies factor f of term t to a state (see factor_actions.hpp).
template <class Real, class FactorActions>
class CsrAssembly {
public:
    using Value = Kokkos::complex<Real>;

    CsrAssembly(const Basis& basis, const FactorActions& actions, const std::vector<OperatorTerm<Real>>& terms)
        : basis_(basis), actions_(actions), terms_(terms) {}

    // Fills target row by row; the target must have room for dimension x (number of
    // terms) entries.
    CsrSummary<Real> build(const CsrTarget<Real>& target) {
        const std::uint64_t dimension = basis_.size();
        row_.reserve(terms_.size());
        CsrSummary<Real> summary;
        const std::uint64_t work = work_per_row();
        InterruptionPacer pacer;
        for (std::uint64_t u = 0; u < dimension; ++u) {
            pacer.advance(work);
            target.row_offsets[u] = summary.entries;
            collect_row(u);
            summary.entries = append_merged_row(u, summary, target);
        }
        target.row_offsets[dimension] = summary.entries;
        return summary;
    }

private:
    struct RowEntry {
        std::uint64_t col;
        Value value;
    };

    // About one step per factor of every term, whether or not the row reaches it.
    std::uint64_t work_per_row() const {
        std::uint64_t work = 1;
        for (const auto& term : terms_) work += term.factors.size() + 1;
        return work;
    }

    // Diagonal contributions are summed as they come, in term order, which is the order
    // the merge of equal columns would add them in; only off-diagonal entries need sorting.
    void collect_row(std::uint64_t u) {
        row_.clear();
        bool has_diagonal = false;
        Value diagonal(0, 0);
        const StateCode start = basis_.state(u);
        for (std::size_t t = 0; t < terms_.size(); ++t) {
            Value amp(terms_[t].coeff.real(), terms_[t].coeff.imag());
            StateCode s = start;
            if (!act(t, s, amp)) continue;
            const Value value(amp.real(), -amp.imag());
            if (s == start) {
                diagonal = has_diagonal ? diagonal + value : value;
                has_diagonal = true;
                continue;
            }
            const std::uint64_t col = basis_.find(s);
            if (col != Basis::not_found) row_.push_back({col, value});
        }
        if (has_diagonal) row_.push_back({u, diagonal});
    }

    // Applies the factors first to last; false as soon as one annihilates the state.
    bool act(std::size_t t, StateCode& s, Value& amp) const {
        for (std::size_t f = 0; f < terms_[t].factors.size(); ++f) {
            const auto r = actions_.apply(t, f, s);
            if (!r.valid) return false;
            s = r.new_state;
            amp = amp * Value(r.coefficient.real(), r.coefficient.imag());
        }
        return true;
    }

    // Insertion sort: rows are short, and it neither allocates nor reorders equal columns,
    // so merged sums are formed in the order the terms were written.
    void sort_row_by_column() {
        for (std::size_t i = 1; i < row_.size(); ++i) {
            const RowEntry entry = row_[i];
            std::size_t j = i;
            for (; j > 0 && row_[j - 1].col > entry.col; --j) row_[j] = row_[j - 1];
            row_[j] = entry;
        }
    }

    // Returns the entries stored so far; the row's sum of |Re| + |Im| joins the summary's bound.
    // Finite couplings may still give an entry that overflows, and a matrix holding one has no
    // finite product; such a row is refused. Only a row whose sum is not finite is searched.
    std::uint64_t append_merged_row(std::uint64_t u, CsrSummary<Real>& summary, const CsrTarget<Real>& target) {
        sort_row_by_column();
        std::uint64_t stored = summary.entries;
        Real row_sum = 0;
        for (std::size_t k = 0; k < row_.size(); ++stored) {
            const std::uint64_t col = row_[k].col;
            Value sum = row_[k].value;
            for (++k; k < row_.size() && row_[k].col == col; ++k) sum += row_[k].value;
            target.col_indices[stored] = col;
            target.values[stored] = sum;
            if (col == u) target.diagonal[u] = sum;
            row_sum += std::abs(sum.real()) + std::abs(sum.imag());
        }
        if (!std::isfinite(row_sum)) require_finite_entries(u, summary.entries, stored, target);
        include_row_sum(summary.row_sum_bound, row_sum);
        return stored;
    }

    static void require_finite_entries(std::uint64_t u, std::uint64_t first, std::uint64_t end,
                                       const CsrTarget<Real>& target) {
        for (std::uint64_t k = first; k < end; ++k) {
            const Value entry = target.values[k];
            if (!std::isfinite(entry.real()) || !std::isfinite(entry.imag()))
                refuse_beyond_range("the matrix entry at row " + std::to_string(u) + ", column " +
                                    std::to_string(target.col_indices[k]));
        }
    }

    const Basis& basis_;
    const FactorActions& actions_;
    const std::vector<OperatorTerm<Real>>& terms_;
    std::vector<RowEntry> row_;
};

}  // namespace tarnvex
