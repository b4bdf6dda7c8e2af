#include "solvers/hermitian_jacobi_eigen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "hamiltonian/interruption.hpp"
#include "solvers/ascending_order.hpp"

namespace tarnvex {

namespace {

template <class Real>
using Rows = std::vector<std::vector<Complex<Real>>>;

template <class Real>
Real modulus(const Complex<Real>& z) {
    return std::hypot(z.real(), z.imag());
}

template <class Real>
struct Pivot {
    std::size_t p = 0, q = 0;
    Real modulus = 0;
};

// The square of the modulus in double (for fp32 entries rounded only in the sum): far
// cheaper than the modulus, and enough to rule an entry out against a known larger one.
template <class Real>
double square_modulus(const Complex<Real>& z) {
    const double re = z.real(), im = z.imag();
    return re * re + im * im;
}

// An entry whose square lies a factor 1 - 2^-16 below a known entry's square has the
// smaller modulus, since the squares and the moduli are each within a few units of
// their last place; so as long as the known square is finite and its modulus a normal
// number of the precision (overflow, underflow and subnormal moduli blur the
// comparison). Otherwise nothing is ruled out.
template <class Real>
double rule_out_below(double known_square) {
    constexpr double margin = 1.0 / 65536;
    constexpr double smallest_normal = std::numeric_limits<Real>::min();
    constexpr double smallest_square = std::max(std::numeric_limits<double>::min(), smallest_normal * smallest_normal);
    if (std::isfinite(known_square) && known_square >= smallest_square) return known_square - margin * known_square;
    return -std::numeric_limits<double>::infinity();
}

// The pivot of a full search would be the first largest modulus of the strict upper
// triangle, row by row, where a NaN never wins. A rotation of (p, q) changes only rows
// p and q and columns p and q, so each row's first largest entry is kept and only what
// a rotation touched is looked at again (a whole row only when its largest entry
// shrank); the pivot is then the first largest of the row maxima, the same entry a
// full search would find. Squares of the moduli decide wherever they can, so that a
// modulus is taken only of the few entries near a row's maximum.
template <class Real>
class PivotSearch {
public:
    explicit PivotSearch(const Rows<Real>& s)
        : s_(s), squares_(s.size(), std::vector<double>(s.size())), row_(s.size()) {
        for (std::size_t j = 0; j < s.size(); ++j) {
            for (std::size_t k = j + 1; k < s.size(); ++k) squares_[j][k] = square_modulus(s[j][k]);
            rescan(j);
        }
    }

    Pivot<Real> largest() const {
        Pivot<Real> pivot;
        for (const auto& row : row_)
            if (row.entry.modulus > pivot.modulus) pivot = row.entry;
        return pivot;
    }

    void rotated(std::size_t p, std::size_t q) {
        remeasure(p);
        remeasure(q);
        rescan(p);
        rescan(q);
        for (std::size_t k = 0; k < q; ++k) {
            if (k == p) continue;
            const bool in_rotated_column = row_[k].entry.q == p || row_[k].entry.q == q;
            if (in_rotated_column && !largest_holds(k)) {
                rescan(k);
                continue;
            }
            if (k < p) offer(k, p);
            offer(k, q);
        }
    }

private:
    struct RowLargest {
        Pivot<Real> entry;
        double ruled_out_below;
    };

    // Row c right of the diagonal and column c above it.
    void remeasure(std::size_t c) {
        for (std::size_t k = 0; k < c; ++k) squares_[k][c] = square_modulus(s_[k][c]);
        for (std::size_t k = c + 1; k < s_.size(); ++k) squares_[c][k] = square_modulus(s_[c][k]);
    }

    // Row j's largest entry lies in a rotated column. If it has not shrunk (a NaN has),
    // it is still the first largest of the columns the rotation left alone.
    bool largest_holds(std::size_t j) {
        auto& best = row_[j];
        const std::size_t k = best.entry.q;
        const Real now = modulus(s_[j][k]);
        if (!(now >= best.entry.modulus)) return false;
        best = {{j, k, now}, rule_out_below<Real>(squares_[j][k])};
        return true;
    }

    // An empty row keeps q = its own index, a column no rotation of another row touches.
    void rescan(std::size_t j) {
        row_[j] = {{j, j, 0}, rule_out_below<Real>(0)};
        for (std::size_t k = j + 1; k < s_.size(); ++k) offer(j, k);
    }

    // Entry k of row j against the row's first largest entry so far.
    void offer(std::size_t j, std::size_t k) {
        auto& best = row_[j];
        if (squares_[j][k] < best.ruled_out_below) return;
        const Real candidate = modulus(s_[j][k]);
        if (candidate > best.entry.modulus || (candidate == best.entry.modulus && k < best.entry.q))
            best = {{j, k, candidate}, rule_out_below<Real>(squares_[j][k])};
    }

    const Rows<Real>& s_;
    std::vector<std::vector<double>> squares_;
    std::vector<RowLargest> row_;
};

// Classical Jacobi needs of the order of n^2 rotations, so a fixed cap cut off
// Davidson's larger projected matrices well before convergence; this one only
// stops an iteration that does not converge.
std::int64_t rotation_limit(std::size_t n) {
    const auto order = static_cast<std::int64_t>(n);
    return std::max<std::int64_t>(1000, 50 * order * order);
}

// Half the angle that annihilates the pivot; fp32 takes the arc tangent in double
// so that both precisions see the same angle up to their final rounding.
template <class Real>
Real half_angle(Real twice_modulus, Real diagonal_gap) {
    return static_cast<Real>(std::atan2(static_cast<double>(twice_modulus), static_cast<double>(diagonal_gap)) * 0.5);
}

// J with J[p][p] = J[q][q] = c, J[q][p] = sigma, J[p][q] = -conj(sigma).
template <class Real>
struct Rotation {
    Real c;
    Complex<Real> sigma;

    // The entries at p and q of a row times J.
    void apply(Complex<Real>& at_p, Complex<Real>& at_q) const {
        const Complex<Real> u = at_p, w = at_q;
        at_p = c * u + sigma * w;
        at_q = -std::conj(sigma) * u + c * w;
    }
};

// S becomes J^H S J and every column pair (p, q) of V becomes that of V J;
// v holds the columns of V.
template <class Real>
void rotate(Rows<Real>& s, Rows<Real>& v, const Pivot<Real>& pivot) {
    const auto p = pivot.p, q = pivot.q;
    const Real f = pivot.modulus;
    const Complex<Real> a = s[p][q], spp = s[p][p], sqq = s[q][q];
    const Real h = half_angle(2 * f, spp.real() - sqq.real());
    const Real sine = std::sin(h);
    const Rotation<Real> rotation{std::cos(h), Complex<Real>(a.real() * sine / f, -(a.imag() * sine / f))};
    for (std::size_t k = 0; k < v.size(); ++k) rotation.apply(v[p][k], v[q][k]);
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (k == p || k == q) continue;
        rotation.apply(s[k][p], s[k][q]);
        s[p][k] = std::conj(s[k][p]);
        s[q][k] = std::conj(s[k][q]);
    }
    const Real c = rotation.c, sr = rotation.sigma.real(), si = rotation.sigma.imag();
    const Real c2 = c * c, s2 = sr * sr + si * si;
    const Real t = 2 * (a.real() * (c * sr) - a.imag() * (c * si));
    s[p][p] = {(c2 * spp.real() + s2 * sqq.real()) + t, c2 * spp.imag() + s2 * sqq.imag()};
    s[q][q] = {(s2 * spp.real() + c2 * sqq.real()) - t, s2 * spp.imag() + c2 * sqq.imag()};
    s[p][q] = s[q][p] = 0;
}

template <class Real>
Rows<Real> identity(std::size_t n) {
    Rows<Real> columns(n, std::vector<Complex<Real>>(n, Complex<Real>(0, 0)));
    for (std::size_t l = 0; l < n; ++l) columns[l][l] = Complex<Real>(1, 0);
    return columns;
}

}  // namespace

template <class Real>
HermitianEigenResult<Real> hermitian_jacobi_eigen(const std::vector<std::vector<Complex<Real>>>& a) {
    constexpr Real tau = 10 * std::numeric_limits<Real>::epsilon();
    const std::size_t n = a.size();
    Rows<Real> s = a;
    Rows<Real> v = identity<Real>(n);
    PivotSearch<Real> search(s);
    const auto limit = rotation_limit(n);
    InterruptionPacer pacer;  // a large projected matrix takes seconds
    for (std::int64_t rotations = 0; rotations < limit; ++rotations) {
        const auto pivot = search.largest();
        if (pivot.modulus < tau) break;
        rotate(s, v, pivot);
        search.rotated(pivot.p, pivot.q);
        pacer.advance(n);
    }
    std::vector<Real> diagonal(n);
    for (std::size_t i = 0; i < n; ++i) diagonal[i] = s[i][i].real();
    HermitianEigenResult<Real> result;
    for (const auto index : ascending_order(diagonal)) {
        result.eigenvalues.push_back(diagonal[index]);
        result.eigenvectors.push_back(std::move(v[index]));
    }
    return result;
}

template HermitianEigenResult<float> hermitian_jacobi_eigen(const std::vector<std::vector<Complex<float>>>&);
template HermitianEigenResult<double> hermitian_jacobi_eigen(const std::vector<std::vector<Complex<double>>>&);

}  // namespace tarnvex
