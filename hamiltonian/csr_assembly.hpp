#pragma once


#include "hamiltonian/host_csr.hpp"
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

    HostCsr<Real> build() {
        const std::uint64_t dimension = basis_.size();
        HostCsr<Real> csr;
        csr.row_offsets.assign(dimension + 1, 0);
        csr.diagonal.assign(dimension, Value(0, 0));
        // Reserving the worst case up front makes an impossible request fail before any row is walked.
        csr.col_indices.reserve(reservation(dimension));
        csr.values.reserve(reservation(dimension));
        row_.reserve(terms_.size());
        for (std::uint64_t u = 0; u < dimension; ++u) {
            csr.row_offsets[u] = csr.col_indices.size();
            collect_row(u);
            append_merged_row(u, csr);
        }
        csr.row_offsets[dimension] = csr.col_indices.size();
        return csr;
    }

private:
    struct RowEntry {
        std::uint64_t col;
        Value value;
    };

    std::uint64_t reservation(std::uint64_t dimension) const {
        const unsigned __int128 entries = static_cast<unsigned __int128>(dimension) * terms_.size();
        return entries > ~std::uint64_t{0} ? ~std::uint64_t{0} : static_cast<std::uint64_t>(entries);
    }

    void collect_row(std::uint64_t u) {
        row_.clear();
        const StateCode start = basis_.state(u);
        for (std::size_t t = 0; t < terms_.size(); ++t) {
            Value amp(terms_[t].coeff.real(), terms_[t].coeff.imag());
            StateCode s = start;
            if (!act(t, s, amp)) continue;
            std::uint64_t col = u;
            if (s != start) {
                col = basis_.find(s);
                if (col == Basis::not_found) continue;
            }
            row_.push_back({col, Value(amp.real(), -amp.imag())});
        }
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

    void append_merged_row(std::uint64_t u, HostCsr<Real>& csr) {
        sort_row_by_column();
        for (std::size_t k = 0; k < row_.size();) {
            const std::uint64_t col = row_[k].col;
            Value sum = row_[k].value;
            for (++k; k < row_.size() && row_[k].col == col; ++k) sum += row_[k].value;
            csr.col_indices.push_back(col);
            csr.values.push_back(sum);
            if (col == u) csr.diagonal[u] = sum;
        }
    }

    const Basis& basis_;
    const FactorActions& actions_;
    const std::vector<OperatorTerm<Real>>& terms_;
    std::vector<RowEntry> row_;
};

}  // namespace tarnvex
