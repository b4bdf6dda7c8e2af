#include "solvers/davidson.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "hamiltonian/vector_kernels.hpp"
#include "solvers/ascending_order.hpp"
#include "solvers/hermitian_jacobi_eigen.hpp"

namespace tarnvex {

namespace {

template <class Real>
using Views = std::vector<ComplexVector<Real>>;

constexpr std::int32_t iteration_limit = 100;

// The preconditioner's smallest denominator, and the share of its norm that a correction
// must keep through orthogonalisation to be worth adding.
template <class Real>
constexpr Real floor_value = 100 * std::numeric_limits<Real>::epsilon();

// A Gram-Schmidt pass that keeps less than this share of the norm is repeated.
template <class Real>
constexpr Real second_pass_ratio = Real(0.7071067811865476);

template <class Real>
Kokkos::complex<Real> kokkos_value(const Complex<Real>& z) {
    return {z.real(), z.imag()};
}

// hv[l] = H v[l] is kept up to rounding, also across restarts, so that neither the
// projected matrix nor the residuals ever need a product of their own.
template <class Real>
struct SearchSpace {
    Views<Real> v, hv;

    void append(const SerialHamiltonian<Real>& H, const ComplexVector<Real>& vector, const std::string& product_label) {
        ComplexVector<Real> product(product_label, vector.extent(0));
        H.apply(vector, product);
        v.push_back(vector);
        hv.push_back(product);
    }
};

template <class Real>
SearchSpace<Real> unit_vector_space(const SerialHamiltonian<Real>& H, std::int32_t k) {
    const auto diagonal = H.diagonal_view();
    std::vector<Real> keys(H.dimension());
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = diagonal(i).real();
    const auto order = ascending_order(keys);
    SearchSpace<Real> space;
    for (std::int32_t j = 0; j < k; ++j) {
        ComplexVector<Real> unit(std::string("v"), H.dimension());
        unit(order[j]) = Kokkos::complex<Real>(1, 0);
        space.append(H, unit, "hv");
    }
    return space;
}

// g[j][l] = <v_j|H|v_l>, the upper triangle mirrored from the lower one.
template <class Real>
std::vector<std::vector<Complex<Real>>> projected_matrix(const SearchSpace<Real>& space) {
    const std::size_t m = space.v.size();
    std::vector<std::vector<Complex<Real>>> g(m, std::vector<Complex<Real>>(m));
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t l = 0; l <= j; ++l) {
            const auto entry = dot(space.v[j], space.hv[l]);
            g[j][l] = Complex<Real>(entry.real(), entry.imag());
            if (l != j) g[l][j] = std::conj(g[j][l]);
        }
    return g;
}

template <class Real>
ComplexVector<Real> combination(const std::string& label, const std::vector<Complex<Real>>& coefficients,
                                const Views<Real>& views) {
    ComplexVector<Real> sum(label, views.front().extent(0));
    for (std::size_t l = 0; l < views.size(); ++l) axpy(kokkos_value(coefficients[l]), views[l], sum);
    return sum;
}

// H x - theta x for the Ritz vector x with coefficients y.
template <class Real>
ComplexVector<Real> residual(const SearchSpace<Real>& space, const std::vector<Complex<Real>>& y, Real theta) {
    ComplexVector<Real> r(std::string("r"), space.v.front().extent(0));
    for (std::size_t l = 0; l < space.v.size(); ++l) {
        axpy(kokkos_value(y[l]), space.hv[l], r);
        axpy(kokkos_value(-theta * y[l]), space.v[l], r);
    }
    return r;
}

// t = r / (diag - theta), the denominator kept at least the floor away from zero.
template <class Real>
ComplexVector<Real> preconditioned(const SerialHamiltonian<Real>& H, Real theta, const ComplexVector<Real>& r) {
    ComplexVector<Real> t(std::string("t"), H.dimension());
    const ComplexVector<Real> diagonal = H.diagonal_view();
    const Real floor = floor_value<Real>;
    Kokkos::parallel_for("davidson_precond", kernel_range(H.dimension()), [=](std::uint64_t i) {
        Real dr = diagonal(i).real() - theta, di = diagonal(i).imag();
        if (floor > std::hypot(dr, di)) {
            dr = dr >= 0 ? floor : -floor;
            di = 0;
        }
        const Real s = std::abs(dr) + std::abs(di);
        const Real a = dr / s, b = -di / s;
        const Real e = b * b + a * a;
        const Real rr = r(i).real() / s, ri = r(i).imag() / s;
        t(i) = Kokkos::complex<Real>((a * rr - b * ri) / e, (a * ri + rr * b) / e);
    });
    return t;
}

// w -= sum over the vectors p of space.v of <p|w> p, one vector after the other; the same
// coefficients applied to the products keep hw = H w.
template <class Real>
void subtract_projections(const SearchSpace<Real>& space, std::size_t count, const ComplexVector<Real>& w,
                          const ComplexVector<Real>* hw) {
    for (std::size_t l = 0; l < count; ++l) {
        const auto c = dot(space.v[l], w);
        axpy(-c, space.v[l], w);
        if (hw) axpy(-c, space.hv[l], *hw);
    }
}

// Orthogonalises w against the first count vectors of the space and normalises it; false
// when w lies in their span to rounding. A pass that cancels most of the norm leaves the
// rounding of the cancelled part behind, so it is repeated once; a vector that loses most
// of its norm again, or keeps no more than the floor relative to where it started, is
// numerically dependent.
template <class Real>
bool orthonormalised(const SearchSpace<Real>& space, std::size_t count, const ComplexVector<Real>& w,
                     const ComplexVector<Real>* hw) {
    const Real start = vector_norm(w);
    subtract_projections(space, count, w, hw);
    Real norm = vector_norm(w);
    if (norm < second_pass_ratio<Real> * start) {
        const Real first = norm;
        subtract_projections(space, count, w, hw);
        norm = vector_norm(w);
        if (!(norm >= second_pass_ratio<Real> * first)) return false;
    }
    if (!(norm > floor_value<Real> * start)) return false;
    const Real inverse = static_cast<Real>(1.0 / static_cast<double>(norm));
    scal(inverse, w);
    if (hw) scal(inverse, *hw);
    return true;
}

// The Ritz vectors and their products with H, built from the stored views and kept
// orthonormal, so that the rounding of many restarts does not add up.
template <class Real>
SearchSpace<Real> restarted(const SearchSpace<Real>& space, const HermitianEigenResult<Real>& ritz, std::int32_t k) {
    SearchSpace<Real> fresh;
    for (std::int32_t j = 0; j < k; ++j) {
        auto v = combination("ritz_v", ritz.eigenvectors[j], space.v);
        auto hv = combination("ritz_hv", ritz.eigenvectors[j], space.hv);
        orthonormalised(fresh, fresh.v.size(), v, &hv);  // fails only on non-finite values: kept as is
        fresh.v.push_back(v);
        fresh.hv.push_back(hv);
    }
    return fresh;
}

template <class Real>
void expand(const SerialHamiltonian<Real>& H, SearchSpace<Real>& space, const ComplexVector<Real>& t) {
    if (orthonormalised<Real>(space, space.v.size(), t, nullptr)) space.append(H, t, "ht");
}

template <class Real>
DavidsonResult<Real> ritz_result(const SearchSpace<Real>& space, const HermitianEigenResult<Real>& ritz,
                                 std::int32_t k, std::int32_t iterations, bool converged, Real largest_residual) {
    DavidsonResult<Real> result;
    result.iterations = iterations;
    result.converged = converged;
    result.largest_residual = largest_residual;
    for (std::int32_t j = 0; j < k; ++j) {
        result.eigenvalues.push_back(ritz.eigenvalues[j]);
        const auto ev = combination("ev", ritz.eigenvectors[j], space.v);
        auto& host = result.eigenvectors.emplace_back(ev.extent(0));
        for (std::size_t i = 0; i < host.size(); ++i) host[i] = Complex<Real>(ev(i).real(), ev(i).imag());
    }
    return result;
}

}  // namespace

template <class Real>
DavidsonResult<Real> davidson_lowest(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H, std::int32_t n_eig,
                                     std::int32_t max_subspace, Real tol) {
    const std::uint64_t dim = H.dimension();
    if (dim == 0) return {};
    const std::int32_t k = std::min(static_cast<std::int32_t>(dim), n_eig);
    const std::int64_t max_sub = std::max<std::int64_t>(max_subspace, 2 * static_cast<std::int64_t>(k));
    SearchSpace<Real> space = unit_vector_space(H, k);
    for (std::int32_t h = 0;; ++h) {
        const auto ritz = hermitian_jacobi_eigen(projected_matrix(space));
        Views<Real> corrections;
        bool converged = true;
        Real largest_residual = 0;
        for (std::int32_t j = 0; j < k; ++j) {
            const auto r = residual(space, ritz.eigenvectors[j], ritz.eigenvalues[j]);
            const Real norm = vector_norm(r);
            largest_residual = std::isnan(norm) ? norm : std::max(largest_residual, norm);
            if (!(norm <= tol)) {  // a NaN tolerance or residual is never met
                converged = false;
                corrections.push_back(preconditioned(H, ritz.eigenvalues[j], r));
            }
        }
        if (converged || h == iteration_limit - 1)
            return ritz_result(space, ritz, k, h + 1, converged, largest_residual);
        if (static_cast<std::int64_t>(space.v.size() + corrections.size()) > max_sub) space = restarted(space, ritz, k);
        for (const auto& t : corrections) expand(H, space, t);
    }
}

template DavidsonResult<float> davidson_lowest(const MatrixFreeHamiltonian<float, Kokkos::Serial>&, std::int32_t,
                                               std::int32_t, float);
template DavidsonResult<double> davidson_lowest(const MatrixFreeHamiltonian<double, Kokkos::Serial>&, std::int32_t,
                                                std::int32_t, double);

}  // namespace tarnvex
