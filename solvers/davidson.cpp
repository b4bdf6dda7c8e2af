#include "solvers/davidson.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "hamiltonian/block_products.hpp"
#include "hamiltonian/power_of_two_scaling.hpp"
#include "hamiltonian/range_check.hpp"
#include "hamiltonian/vector_kernels.hpp"
#include "solvers/davidson_start_block.hpp"
#include "solvers/hermitian_jacobi_eigen.hpp"

namespace tarnvex {

namespace {

// The preconditioner's smallest denominator, and the share of its norm that a correction
// must keep through orthogonalisation to be worth adding.
template <class Real>
constexpr Real floor_value = 100 * std::numeric_limits<Real>::epsilon();

// A Gram-Schmidt pass that keeps less than this share of the norm is repeated.
template <class Real>
constexpr Real second_pass_ratio = Real(0.7071067811865476);

template <class Real>
using Matrix = std::vector<std::vector<Complex<Real>>>;

// w -= V (V^H w) over the columns [first, end) of V, for every column of w at once; the
// same coefficients applied to the products keep hw = H w.
template <class Real, class WBlock>
void subtract_projections(const ComplexBlock<Real>& v, const ComplexBlock<Real>& hv, std::size_t first,
                          std::size_t end, const WBlock& w, const ComplexBlock<Real>* hw) {
    if (first == end) return;
    const auto basis = columns(v, first, end);
    const auto coefficients = gram_block(basis, w);
    for (std::size_t j = 0; j < coefficients.extent(1); ++j)
        for (std::size_t l = 0; l < coefficients.extent(0); ++l) coefficients(l, j) = -coefficients(l, j);
    add_combined_block(basis, coefficients, w);
    if (hw) add_combined_block(columns(hv, first, end), coefficients, *hw);
}

template <class Real, class WBlock>
std::vector<Real> column_norms(const WBlock& w) {
    std::vector<Real> norms;
    for (std::size_t j = 0; j < w.extent(1); ++j) norms.push_back(vector_norm(column<Real>(w, j)));
    return norms;
}

// Whether a pass that took a vector from `before` to `after` cancelled so much that the
// rounding of the cancelled part may dominate what is left: such a pass is repeated.
template <class Real>
bool cancelled_most(Real after, Real before) {
    return after < second_pass_ratio<Real> * before;
}

// V and HV = H V (up to rounding, also after a restart) in the first `size` columns of two
// blocks, with the projected matrix G[j][l] = <v_j|H|v_l> of those columns. Only the rows
// of new columns are ever computed: the others keep their values.
template <class Real>
class SearchSpace {
public:
    SearchSpace(std::uint64_t dim, std::size_t capacity)
        : v_("v", dim, capacity), hv_("hv", dim, capacity), capacity_(capacity) {}

    std::size_t size() const { return size_; }
    const ComplexBlock<Real>& v() const { return v_; }
    const ComplexBlock<Real>& hv() const { return hv_; }

    // The Hermitian G of the current columns, lower triangle computed and mirrored.
    const Matrix<Real>& projected_matrix() {
        const std::size_t m = size_, known = g_.size();
        if (known == m) return g_;
        const auto rows = gram_block(columns(v_, known, m), columns(hv_, 0, m));
        g_.resize(m);
        for (auto& row : g_) row.resize(m);
        for (std::size_t j = known; j < m; ++j)
            for (std::size_t l = 0; l <= j; ++l) {
                const Kokkos::complex<Real> entry = rows(j - known, l);
                g_[j][l] = Complex<Real>(entry.real(), entry.imag());
                if (l != j) g_[l][j] = std::conj(g_[j][l]);
            }
        return g_;
    }

    // Adds the corrections t, each orthonormalised against the space and the corrections
    // added before it, unless it adds no new direction. A correction that keeps no more
    // than the floor of its norm is numerically dependent, and so is one whose repeated
    // pass cancels most of it again. Returns the columns of t dropped as dependent.
    std::vector<std::size_t> expand(const SerialHamiltonian<Real>& H, const ComplexBlock<Real>& t) {
        const std::size_t count = t.extent(1), known = size_;
        const std::vector<Real> start = column_norms<Real>(t);
        subtract_projections<Real>(v_, hv_, 0, known, t, nullptr);
        std::vector<Real> norm = column_norms<Real>(t);
        std::vector<bool> dependent(count, false);
        bool repeat = false;
        for (std::size_t j = 0; j < count; ++j) repeat = repeat || cancelled_most(norm[j], start[j]);
        if (repeat) {
            subtract_projections<Real>(v_, hv_, 0, known, t, nullptr);
            const std::vector<Real> again = column_norms<Real>(t);
            for (std::size_t j = 0; j < count; ++j)
                dependent[j] = cancelled_most(norm[j], start[j]) && !(again[j] >= second_pass_ratio<Real> * norm[j]);
            norm = again;
        }
        std::vector<std::size_t> dropped;
        for (std::size_t j = 0; j < count && size_ < capacity_; ++j)
            if (dependent[j] || !add_correction(H, column<Real>(t, j), known, start[j], norm[j])) dropped.push_back(j);
        return dropped;
    }

    // Replaces the space by the Ritz vectors x and their products hx, kept orthonormal so
    // that the rounding of many restarts does not add up. No product with H is made.
    void restart(const ComplexBlock<Real>& x, const ComplexBlock<Real>& hx) {
        const std::size_t k = x.extent(1);
        Kokkos::deep_copy(Kokkos::Serial(), columns(v_, 0, k), x);
        Kokkos::deep_copy(Kokkos::Serial(), columns(hv_, 0, k), hx);
        for (std::size_t j = 0; j < k; ++j) {
            const auto w = columns(v_, j, j + 1);
            const ComplexBlock<Real> hw = columns(hv_, j, j + 1);
            const Real before = vector_norm(column<Real>(w, 0));
            subtract_projections<Real>(v_, hv_, 0, j, w, &hw);
            const Real norm = vector_norm(column<Real>(w, 0));
            const Real inverse = static_cast<Real>(1.0 / static_cast<double>(norm));
            if (!(norm > floor_value<Real> * before)) continue;  // only with non-finite values: kept as is
            scal(inverse, column<Real>(w, 0));
            scal(inverse, column<Real>(hw, 0));
        }
        size_ = k;
        g_.clear();
    }

private:
    // t, already orthogonal to the columns before `known`, against the corrections added
    // since; a pass that cancels most of it is repeated against the whole space. Tells
    // whether t was added.
    bool add_correction(const SerialHamiltonian<Real>& H, const ComplexVector<Real>& t, std::size_t known,
                        Real start, Real norm) {
        const auto slot = columns(v_, size_, size_ + 1);
        Kokkos::deep_copy(Kokkos::Serial(), column<Real>(slot, 0), t);
        if (size_ > known) {
            subtract_projections<Real>(v_, hv_, known, size_, slot, nullptr);
            const Real after = vector_norm(column<Real>(slot, 0));
            if (cancelled_most(after, norm)) {
                subtract_projections<Real>(v_, hv_, 0, size_, slot, nullptr);
                const Real again = vector_norm(column<Real>(slot, 0));
                if (cancelled_most(again, after)) return false;
                norm = again;
            } else {
                norm = after;
            }
        }
        if (!(norm > floor_value<Real> * start)) return false;
        scal(static_cast<Real>(1.0 / static_cast<double>(norm)), column<Real>(slot, 0));
        H.apply(column<Real>(v_, size_), column<Real>(hv_, size_));
        ++size_;
        return true;
    }

    ComplexBlock<Real> v_, hv_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    Matrix<Real> g_;
};

// The coefficients of the k lowest Ritz vectors in the space, column j for vector j, and
// the same scaled by minus their Ritz values.
template <class Real>
struct RitzCoefficients {
    RitzCoefficients(const HermitianEigenResult<Real>& ritz, std::size_t m, std::size_t k)
        : y("ritz_y", m, k), shifted("ritz_theta_y", m, k) {
        for (std::size_t j = 0; j < k; ++j)
            for (std::size_t l = 0; l < m; ++l) {
                const Complex<Real> c = ritz.eigenvectors[j][l];
                y(l, j) = Kokkos::complex<Real>(c.real(), c.imag());
                const Complex<Real> scaled = -ritz.eigenvalues[j] * c;
                shifted(l, j) = Kokkos::complex<Real>(scaled.real(), scaled.imag());
            }
    }

    ComplexBlock<Real> y, shifted;
};

// The Ritz vectors x = V y and their products hx = HV y.
template <class Real>
struct RitzVectors {
    RitzVectors(const SearchSpace<Real>& space, const RitzCoefficients<Real>& c)
        : x(uninitialised_block<Real>("ritz_v", space.v().extent(0), c.y.extent(1))),
          hx(uninitialised_block<Real>("ritz_hv", space.v().extent(0), c.y.extent(1))) {
        combine_block(columns(space.v(), 0, space.size()), c.y, x);
        combine_block(columns(space.hv(), 0, space.size()), c.y, hx);
    }

    ComplexBlock<Real> x, hx;
};

// Column j is H x_j - theta_j x_j, from the space without forming the Ritz vectors.
template <class Real>
void fill_residuals(const SearchSpace<Real>& space, const RitzCoefficients<Real>& c, const ComplexBlock<Real>& r) {
    combine_block(columns(space.hv(), 0, space.size()), c.y, r);
    add_combined_block(columns(space.v(), 0, space.size()), c.shifted, r);
}

// t = r / (diag - theta), the denominator kept at least the floor away from zero.
template <class Real>
void precondition(const SerialHamiltonian<Real>& H, Real theta, const ComplexVector<Real>& r,
                  const ComplexVector<Real>& t) {
    const ComplexVector<Real> diagonal = H.diagonal_view();
    const Real floor = floor_value<Real>;
    // The stored diagonal is that of H, not of H at unit scale.
    const ProductScale<Real> scale = H.product_scale();
    Kokkos::parallel_for("davidson_precond", kernel_range(H.dimension()), [=](std::uint64_t i) {
        Real dr = diagonal(i).real() * scale.entry * scale.sum - theta;
        Real di = diagonal(i).imag() * scale.entry * scale.sum;
        // The modulus is at least the larger part: only small denominators need it.
        const bool small = !(std::abs(dr) > floor) && !(std::abs(di) > floor);
        if (small && floor > std::hypot(dr, di)) {
            dr = dr >= 0 ? floor : -floor;
            di = 0;
        }
        const Real s = std::abs(dr) + std::abs(di);
        const Real a = dr / s, b = -di / s;
        const Real e = b * b + a * a;
        const Real rr = r(i).real() / s, ri = r(i).imag() / s;
        t(i) = Kokkos::complex<Real>((a * rr - b * ri) / e, (a * ri + rr * b) / e);
    });
}

// A preconditioned residual that adds no direction is divided by the shifted diagonal once
// more. Where the diagonal is all of H on the sectors of a Ritz vector, the first division
// gives back the Ritz vector itself, and the second is a step of inverse iteration from it
// towards the nearest eigenvector; without it the search would repeat the same space until
// the iteration limit. Column c is made for the c-th dropped correction.
template <class Real>
ComplexBlock<Real> preconditioned_again(const SerialHamiltonian<Real>& H, const std::vector<Real>& theta,
                                        const ComplexBlock<Real>& residuals, const std::vector<std::int32_t>& pairs,
                                        const std::vector<std::size_t>& dropped,
                                        const ComplexBlock<Real>& corrections) {
    for (std::size_t c = 0; c < dropped.size(); ++c) {
        const std::int32_t j = pairs[dropped[c]];
        const ComplexVector<Real> t = column<Real>(corrections, c);
        precondition(H, theta[j], column<Real>(residuals, j), t);
        precondition(H, theta[j], t, t);
    }
    return columns(corrections, 0, dropped.size());
}

// The largest residual of every iteration so far, from which the record of a run is read.
template <class Real>
class LargestResiduals {
public:
    void add(Real largest_residual) { values_.push_back(largest_residual); }
    std::int32_t iterations() const { return static_cast<std::int32_t>(values_.size()); }
    Real last() const { return values_.back(); }
    Real least() const { return least_of(0, values_.size()); }

    bool still_falling() const {
        const std::size_t window = std::min<std::size_t>(values_.size(), davidson_falling_window);
        const std::size_t split = values_.size() - window;
        return davidson_falling_factor * least_of(split, values_.size()) < least_of(0, split);
    }

private:
    // The least of the iterations [first, end), NaN ones passed over: infinite when no other is left.
    Real least_of(std::size_t first, std::size_t end) const {
        Real least = std::numeric_limits<Real>::infinity();
        for (std::size_t h = first; h < end; ++h) least = std::min(least, values_[h]);  // a NaN leaves it
        return least;
    }

    std::vector<Real> values_;
};

template <class Real>
DavidsonResult<Real> ritz_result(const ComplexBlock<Real>& x, const HermitianEigenResult<Real>& ritz,
                                 const LargestResiduals<Real>& residuals, bool converged) {
    DavidsonResult<Real> result;
    result.iterations = residuals.iterations();
    result.converged = converged;
    result.largest_residual = residuals.last();
    result.smallest_largest_residual = residuals.least();
    result.still_falling = residuals.still_falling();
    for (std::size_t j = 0; j < x.extent(1); ++j) {
        result.eigenvalues.push_back(ritz.eigenvalues[j]);
        const auto ev = column<Real>(x, j);
        result.eigenvectors.emplace_back(ev.data(), ev.data() + ev.extent(0));
    }
    return result;
}

template <class Real>
DavidsonResult<Real> davidson_at_unit_scale(const SerialHamiltonian<Real>& H, std::int32_t n_eig,
                                            std::int32_t max_subspace, Real tol) {
    const std::uint64_t dim = H.dimension();
    if (dim == 0) return {};
    const std::int32_t k = std::min(static_cast<std::int32_t>(dim), n_eig);
    if (k < 1) {
        DavidsonResult<Real> nothing_wanted;
        nothing_wanted.iterations = 1;
        nothing_wanted.converged = true;
        return nothing_wanted;
    }
    const std::int64_t max_sub = std::max<std::int64_t>(max_subspace, 2 * static_cast<std::int64_t>(k));
    // No more orthonormal vectors than dimensions: a larger space would only hold rounding.
    SearchSpace<Real> space(dim, static_cast<std::size_t>(std::min<std::int64_t>(max_sub, dim)));
    const ComplexBlock<Real> residuals = uninitialised_block<Real>("r", dim, k);
    const ComplexBlock<Real> corrections = uninitialised_block<Real>("t", dim, k);
    fill_start_block(H.diagonal_view(), corrections);
    space.expand(H, corrections);  // orthonormalised like corrections, into the empty space
    LargestResiduals<Real> largest_residuals;
    for (std::int32_t h = 0;; ++h) {
        const auto ritz = hermitian_jacobi_eigen(space.projected_matrix());
        const RitzCoefficients<Real> coefficients(ritz, space.size(), k);
        fill_residuals(space, coefficients, residuals);
        std::vector<std::int32_t> pairs;  // the Ritz pair of each correction
        Real largest_residual = 0;
        for (std::int32_t j = 0; j < k; ++j) {
            const Real norm = vector_norm(column<Real>(residuals, j));
            largest_residual = std::isnan(norm) ? norm : std::max(largest_residual, norm);
            if (norm <= tol) continue;  // a NaN tolerance or residual is never met
            precondition(H, ritz.eigenvalues[j], column<Real>(residuals, j), column<Real>(corrections, pairs.size()));
            pairs.push_back(j);
        }
        largest_residuals.add(largest_residual);
        const std::size_t unconverged = pairs.size();
        const bool converged = unconverged == 0;
        if (converged || h == davidson_iteration_limit - 1)
            return ritz_result(RitzVectors<Real>(space, coefficients).x, ritz, largest_residuals, converged);
        if (static_cast<std::int64_t>(space.size() + unconverged) > max_sub) {
            const RitzVectors<Real> pairs(space, coefficients);
            space.restart(pairs.x, pairs.hx);
        }
        const auto dropped = space.expand(H, ComplexBlock<Real>(columns(corrections, 0, unconverged)));
        if (!dropped.empty())
            space.expand(H, preconditioned_again(H, ritz.eigenvalues, residuals, pairs, dropped, corrections));
    }
}

}  // namespace

// The search runs on H at unit scale, where the preconditioner's floor and the small
// eigen-solver's stop are relative to H; the eigenvalues and the residual scale back.
template <class Real>
DavidsonResult<Real> davidson_lowest(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H, std::int32_t n_eig,
                                     std::int32_t max_subspace, Real tol) {
    const int exponent = H.unit_exponent();
    DavidsonResult<Real> result =
        davidson_at_unit_scale(H.at_unit_scale(), n_eig, max_subspace, std::ldexp(tol, exponent));
    result.eigenvalues = times_power_of_two(std::move(result.eigenvalues), -exponent);
    require_within_range(result.eigenvalues, [](std::size_t k) { return "eigenvalues[" + std::to_string(k) + "]"; });
    result.largest_residual = std::ldexp(result.largest_residual, -exponent);
    result.smallest_largest_residual = std::ldexp(result.smallest_largest_residual, -exponent);
    return result;
}

template DavidsonResult<float> davidson_lowest(const MatrixFreeHamiltonian<float, Kokkos::Serial>&, std::int32_t,
                                               std::int32_t, float);
template DavidsonResult<double> davidson_lowest(const MatrixFreeHamiltonian<double, Kokkos::Serial>&, std::int32_t,
                                                std::int32_t, double);

}  // namespace tarnvex
