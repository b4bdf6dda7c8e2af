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

// Both the preconditioner's smallest denominator and the smallest correction worth keeping.
template <class Real>
constexpr Real floor_value = 100 * std::numeric_limits<Real>::epsilon();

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

// The Ritz vectors and their products with H, built from the stored views.
template <class Real>
SearchSpace<Real> restarted(const SearchSpace<Real>& space, const HermitianEigenResult<Real>& ritz, std::int32_t k) {
    SearchSpace<Real> fresh;
    for (std::int32_t j = 0; j < k; ++j) {
        fresh.v.push_back(combination("ritz_v", ritz.eigenvectors[j], space.v));
        fresh.hv.push_back(combination("ritz_hv", ritz.eigenvectors[j], space.hv));
    }
    return fresh;
}

// One modified Gram-Schmidt pass; a correction that little survives is dropped.
template <class Real>
void expand(const SerialHamiltonian<Real>& H, SearchSpace<Real>& space, const ComplexVector<Real>& t) {
    for (const auto& p : space.v) axpy(-dot(p, t), p, t);
    const Real norm = vector_norm(t);
    if (!(norm > floor_value<Real>)) return;
    scal(static_cast<Real>(1.0 / static_cast<double>(norm)), t);
    space.append(H, t, "ht");
}

template <class Real>
DavidsonResult<Real> ritz_result(const SearchSpace<Real>& space, const HermitianEigenResult<Real>& ritz,
                                 std::int32_t k, std::int32_t iterations, bool converged) {
    DavidsonResult<Real> result;
    result.iterations = iterations;
    result.converged = converged;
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
        for (std::int32_t j = 0; j < k; ++j) {
            const auto r = residual(space, ritz.eigenvectors[j], ritz.eigenvalues[j]);
            if (vector_norm(r) > tol) {
                converged = false;
                corrections.push_back(preconditioned(H, ritz.eigenvalues[j], r));
            }
        }
        if (converged || h == iteration_limit - 1) return ritz_result(space, ritz, k, h + 1, converged);
        if (static_cast<std::int64_t>(space.v.size() + corrections.size()) > max_sub) space = restarted(space, ritz, k);
        for (const auto& t : corrections) expand(H, space, t);
    }
}

template DavidsonResult<float> davidson_lowest(const MatrixFreeHamiltonian<float, Kokkos::Serial>&, std::int32_t,
                                               std::int32_t, float);
template DavidsonResult<double> davidson_lowest(const MatrixFreeHamiltonian<double, Kokkos::Serial>&, std::int32_t,
                                                std::int32_t, double);

}  // namespace tarnvex
