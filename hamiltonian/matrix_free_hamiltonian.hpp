#pragma once

#include <Kokkos_Core.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <stdexcept>
#include <vector>

#include "hamiltonian/complex_vector.hpp"
#include "hamiltonian/assemble_csr.hpp"
#include "hamiltonian/device.hpp"
#include "hamiltonian/interruption.hpp"
#include "hamiltonian/kokkos_runtime.hpp"
#include "hamiltonian/matrix_storage.hpp"
#include "hamiltonian/norm_bound_scale.hpp"
#include "model/finite_coefficients.hpp"
#include "model/operators_on_basis.hpp"

namespace tarnvex {

// The one operator type of the library: the Hamiltonian, every observable and
// every operator a solver applies. The matrix is assembled once and stored in
// compressed rows; it holds the adjoint of the operator sum (see CsrAssembly).
// Copies share the views, the basis and the site.
template <class Real, class ExecutionSpace>
class MatrixFreeHamiltonian {
public:
    using Value = Kokkos::complex<Real>;
    using Vector = ComplexVector<Real>;
    using Index = Kokkos::View<std::uint64_t*, Kokkos::HostSpace>;

    MatrixFreeHamiltonian(std::shared_ptr<Basis> basis, std::shared_ptr<Site<Real>> site,
                          const OpSum<Real>& ops, Device device)
        : device_(device), basis_(std::move(basis)), site_(std::move(site)), ops_(ops) {
        require_operators_on_basis(*basis_, *site_, ops_.terms());
        require_finite_coefficients(ops_.terms());
        ensure_kokkos_initialized(device_);
        dimension_ = basis_->size();
        assemble();
    }

    // y = M x (times the scale of a copy at unit scale) over the first D elements; both views
    // must hold at least D and not overlap. Every solver's inner loop passes through here, so
    // this is where a long call is stopped.
    void apply(const Vector& x, const Vector& y) const {
        if (x.extent(0) < dimension_ || y.extent(0) < dimension_)
            throw std::invalid_argument("MatrixFreeHamiltonian::apply: vector shorter than the dimension");
        check_for_interruption();
        const ProductScale<Real> scale = product_scale();
        if (scale.entry == 1)
            apply_rows<false>(x, y, scale);
        else
            apply_rows<true>(x, y, scale);
    }

    // y = M x for host arrays of D elements, wrapped in unmanaged views: neither is copied.
    // The kernel only reads x, so a view of writable elements over it is harmless.
    void apply_host(const Value* x, Value* y) const {
        if (dimension_ == 0) return;
        apply(Vector(const_cast<Value*>(x), dimension_), Vector(y, dimension_));
    }

    HostVector<Real> diagonal() const {
        HostVector<Real> host(diagonal_.extent(0), Value(0, 0));
        Kokkos::deep_copy(Kokkos::View<Value*, Kokkos::HostSpace, Kokkos::MemoryUnmanaged>(host.data(), host.size()),
                          diagonal_);
        return host;
    }

    std::uint64_t dimension() const { return dimension_; }

    // A copy, sharing the views, whose products are M x times 2^unit_exponent(): a power of
    // two that brings the norm bound into [1, 2). The solvers run on it and scale their
    // answers back by 2^-unit_exponent(), exactly.
    MatrixFreeHamiltonian at_unit_scale() const {
        MatrixFreeHamiltonian unit = *this;
        unit.scale_exponent_ = unit_exponent_;
        return unit;
    }
    int unit_exponent() const { return unit_exponent_; }
    // apply multiplies M x by 2^scale_exponent(): 1, or 2^unit_exponent() for a copy at unit
    // scale; product_scale() holds that power as the two factors apply uses.
    int scale_exponent() const { return scale_exponent_; }
    ProductScale<Real> product_scale() const { return tarnvex::product_scale(scale_exponent_, row_sum_bound_); }

    // Whether other is this very matrix, as a copy (which shares the views) is.
    bool shares_matrix_with(const MatrixFreeHamiltonian& other) const {
        return dimension_ == other.dimension_ && row_offsets_.data() == other.row_offsets_.data() &&
               values_.data() == other.values_.data();
    }
    std::uint64_t stored_entries() const { return col_indices_.extent(0); }
    const Vector& diagonal_view() const { return diagonal_; }
    const Device& device() const { return device_; }

private:
    template <bool ScaledEntries>
    void apply_rows(const Vector& x, const Vector& y, ProductScale<Real> scale) const {
        const Index offsets = row_offsets_;
        const Index cols = col_indices_;
        const Vector vals = values_;
        const Real entry_scale = scale.entry, sum_scale = scale.sum;
        Kokkos::parallel_for(
            "tarnvex::H_apply", Kokkos::RangePolicy<ExecutionSpace, Kokkos::IndexType<std::uint64_t>>(0, dimension_),
            KOKKOS_LAMBDA(const std::uint64_t row) {
                Value sum(0, 0);
                for (std::uint64_t k = offsets(row); k < offsets(row + 1); ++k) {
                    if constexpr (ScaledEntries)
                        sum += (vals(k) * entry_scale) * x(cols(k));
                    else
                        sum += vals(k) * x(cols(k));
                }
                y(row) = sum * sum_scale;
            });
    }

    // Every row may reach one column per term. The entry views are allocated for that
    // worst case without being filled, so only the pages the matrix uses become resident,
    // the matrix is written once, in place, and an impossible request fails before any
    // row is walked; the stored views are then cut to the entries actually made.
    void assemble() {
        require_storage_within_limits<Real>(dimension_, ops_.size());
        const std::uint64_t capacity = dimension_ * ops_.size();
        row_offsets_ = Index(std::string("tarnvex::row_offsets"), dimension_ + 1);
        col_indices_ = Index(Kokkos::ViewAllocateWithoutInitializing(std::string("tarnvex::col_indices")), capacity);
        values_ = Vector(Kokkos::ViewAllocateWithoutInitializing(std::string("tarnvex::values")), capacity);
        diagonal_ = Vector(std::string("tarnvex::diagonal"), dimension_);
        const CsrSummary<Real> summary = assemble_csr(
            *basis_, *site_, ops_.terms(),
            CsrTarget<Real>{row_offsets_.data(), col_indices_.data(), values_.data(), diagonal_.data()});
        const auto entries = std::make_pair(std::uint64_t{0}, summary.entries);
        col_indices_ = Kokkos::subview(col_indices_, entries);
        values_ = Kokkos::subview(values_, entries);
        row_sum_bound_ = summary.row_sum_bound;
        unit_exponent_ = norm_bound_unit_exponent(row_sum_bound_, row_offsets_.data(), values_.data(), dimension_);
    }

    Device device_;
    std::uint64_t dimension_ = 0;
    Index row_offsets_;
    Index col_indices_;
    Vector values_;
    Vector diagonal_;
    Real row_sum_bound_ = 0;
    int unit_exponent_ = 0;
    int scale_exponent_ = 0;
    std::shared_ptr<Basis> basis_;
    std::shared_ptr<Site<Real>> site_;
    OpSum<Real> ops_;
};

// The Hamiltonian and every operator the solvers apply, on the one execution space there is.
template <class Real>
using SerialHamiltonian = MatrixFreeHamiltonian<Real, Kokkos::Serial>;

namespace fp32 {
template <class ExecutionSpace>
using MatrixFreeHamiltonian = tarnvex::MatrixFreeHamiltonian<Real, ExecutionSpace>;
}
namespace fp64 {
template <class ExecutionSpace>
using MatrixFreeHamiltonian = tarnvex::MatrixFreeHamiltonian<Real, ExecutionSpace>;
}

}  // namespace tarnvex
