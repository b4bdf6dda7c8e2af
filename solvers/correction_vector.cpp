#include "solvers/correction_vector.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "hamiltonian/power_of_two_scaling.hpp"
#include "hamiltonian/vector_kernels.hpp"
#include "solvers/inverse_pi.hpp"

namespace tarnvex {

namespace {

template <class Real>
Kokkos::complex<Real> real_scalar(Real a) {
    return {a, 0};
}

// The operator (H - s)^2 + eta^2 as the solve takes it: H at unit scale times 2^-extra, with
// s = E0 + omega and eta at that scale. extra is 0 unless the shift or eta is so large that
// their squares would leave the range; it then brings the larger of them to unit size, and
// what H adds to the shift falls below the resolution of the precision.
// eta enters twice. Squared in the operator, it may underflow harmlessly beside the square of
// the shift; as the factor of the right-hand side it must keep its digits, which it loses where
// that scale takes it below the normal range (a shift that dwarfs eta, or eta below H). There
// eta at that scale is kept as rhs_eta, of unit size, times 2^eta_exponent; elsewhere
// eta_exponent is 0 and rhs_eta is eta at that scale itself.
template <class Real>
struct ShiftedOperator {
    Real s = 0;
    int extra = 0;
    Real rhs_eta = 0;
    int eta_exponent = 0;

    Real eta() const { return std::ldexp(rhs_eta, eta_exponent); }
};

// The binary exponent, relative to the scale of H, up to which the shift and eta are taken as
// they are: their squares times those of a right-hand side within [sqrt(min), sqrt(max)]
// stay within the range, with room for the growth of the search direction.
template <class Real>
constexpr int largest_unscaled_shift_exponent = std::numeric_limits<Real>::max_exponent / 4 - 4;

// E0 + omega as value times 2^exponent. A sum beyond the range although both terms fit is
// taken of their halves, which are exact there and round as the sum itself would.
template <class Real>
std::pair<Real, int> frequency_shift(Real E0, Real omega) {
    const Real sum = E0 + omega;
    if (std::isfinite(sum)) return {sum, 0};
    return {E0 / 2 + omega / 2, 1};
}

// The binary exponent of value times 2^exponent; the smallest int for zero, and for a value
// that is not finite, which no scaling helps.
template <class Real>
int scaled_exponent(Real value, int exponent) {
    if (value == 0 || !std::isfinite(value)) return std::numeric_limits<int>::min();
    return std::ilogb(value) + exponent;
}

// The binary exponent of eta at the operator's scale where it lies below the normal range there;
// 0 where it stays normal, which keeps those calls as they were.
template <class Real>
int carried_eta_exponent(Real eta, int operator_exponent) {
    const int exponent = scaled_exponent(eta, operator_exponent);
    const bool below_normal = exponent != std::numeric_limits<int>::min() &&
                              exponent < std::numeric_limits<Real>::min_exponent - 1;
    return below_normal ? exponent : 0;
}

template <class Real>
ShiftedOperator<Real> shifted_operator(Real E0, Real omega, Real eta, int unit_exponent) {
    const auto [shift, shift_exponent] = frequency_shift(E0, omega);
    const int largest = std::max(scaled_exponent(shift, shift_exponent + unit_exponent),
                                 scaled_exponent(eta, unit_exponent));
    const int extra = largest > largest_unscaled_shift_exponent<Real> ? largest : 0;
    const int eta_exponent = carried_eta_exponent(eta, unit_exponent - extra);
    return {std::ldexp(shift, shift_exponent + unit_exponent - extra), extra,
            std::ldexp(eta, unit_exponent - extra - eta_exponent), eta_exponent};
}

// out = (H - s) in
template <class Real>
void apply_shifted(const SerialHamiltonian<Real>& H, const ShiftedOperator<Real>& op, const ComplexVector<Real>& in,
                   const ComplexVector<Real>& out) {
    H.apply(in, out);
    if (op.extra != 0) scal(std::ldexp(Real(1), -op.extra), out);
    axpy(real_scalar(-op.s), in, out);
}

template <class Real>
ComplexVector<Real> labelled(const char* label, std::uint64_t dim) {
    return ComplexVector<Real>(std::string(label), dim);
}

// The host copy of x multiplied by 2^exponent.
template <class Real>
HostVector<Real> host_copy(const ComplexVector<Real>& x, int exponent) {
    HostVector<Real> host(x.extent(0));
    for (std::size_t i = 0; i < host.size(); ++i) host[i] = x(i);
    if (exponent != 0)
        for (auto& z : host) z = times_power_of_two(z, exponent);
    return host;
}

// The solve's squared norms fall from |b|^2 by up to tol^2 and grow with |H - s|^2 |p|^2:
// a right-hand side whose squared norm lies outside [sqrt(min), sqrt(max)] of the precision
// is solved at unit scale instead, which leaves that much room on either side. NaN counts
// as inside, so that it goes on as before.
template <class Real>
bool solvable_at_own_scale(double squares) {
    const double smallest = std::sqrt(double(std::numeric_limits<Real>::min()));
    const double largest = std::sqrt(double(std::numeric_limits<Real>::max()));
    return !(squares < smallest) && !(squares > largest);
}

// b = eta phi; returns |b|^2.
template <class Real>
double right_hand_side(const ComplexVector<Real>& phi, Real eta, const ComplexVector<Real>& b) {
    Kokkos::deep_copy(b, phi);
    scal(eta, b);
    return accumulated_dot(b, b).real();
}

// The powers of two by which phi and then b were multiplied to bring them to unit scale (b's
// includes the exponent that eta left behind); the solution carries 2^(phi + b) and the
// spectral weight 2^(2 phi + b).
struct UnitScaling {
    int phi = 0, b = 0;
};

// Squares of b, after phi and, if eta is extreme too, b have been brought to unit scale
// where they were out of range; an exact power of two leaves the solve's steps as they were.
// Where the shift dwarfs H, eta at the operator's scale may be tiny, and then b in range says
// nothing of phi, whose product with the solution gives the weight: phi goes to unit scale first.
// eta comes at unit size wherever it lies below the normal range at that scale.
template <class Real>
double scaled_right_hand_side(const ComplexVector<Real>& phi, const ShiftedOperator<Real>& op,
                              const ComplexVector<Real>& b, UnitScaling& scaling) {
    if (op.extra != 0) scaling.phi = rescale_to_unit(phi.data(), phi.extent(0));
    scaling.b = -op.eta_exponent;
    const Real eta = op.rhs_eta;
    double squares = right_hand_side(phi, eta, b);
    if (solvable_at_own_scale<Real>(squares)) return squares;
    scaling.phi += rescale_to_unit(phi.data(), phi.extent(0));
    squares = right_hand_side(phi, eta, b);
    if (solvable_at_own_scale<Real>(squares)) return squares;
    scaling.b += rescale_to_unit(b.data(), b.extent(0));
    return accumulated_dot(b, b).real();
}

// The solve for H at unit scale, with the shift and eta given at the scale of the operator.
// The solution and the weight, of units 1 / H, are 2^-(e - extra) times those of H there; they
// are scaled back together with the scaling of the right-hand side, in one step that cannot
// overflow on the way.
template <class Real>
CorrectionVectorResult<Real> correction_vector_at_unit_scale(const SerialHamiltonian<Real>& H,
                                                             const HostVector<Real>& Op_psi0,
                                                             const ShiftedOperator<Real>& op, std::int32_t max_iter,
                                                             Real tol) {
    const int e = H.scale_exponent() - op.extra;
    const Real eta = op.eta();
    constexpr Real eps = std::numeric_limits<Real>::epsilon();
    const std::uint64_t dim = H.dimension();
    if (dim == 0) return {};
    if (Op_psi0.size() != dim)
        throw std::invalid_argument("correction_vector_spectral: Op_psi0 size must match Hamiltonian dimension");

    const auto phi = labelled<Real>("tarnvex::cv::Op_psi0", dim);
    const auto b = labelled<Real>("tarnvex::cv::b", dim);
    copy_to_view(Op_psi0, phi);
    UnitScaling scaling;
    const Real bnorm = static_cast<Real>(std::sqrt(scaled_right_hand_side(phi, op, b, scaling)));
    if (bnorm == 0) return {HostVector<Real>(dim), 0, 0, true};
    if (max_iter < 0) throw std::invalid_argument("max_iter must be non-negative");

    const auto z = labelled<Real>("tarnvex::cv::z", dim);
    const auto Ap = labelled<Real>("tarnvex::cv::Ap", dim);
    const auto x = labelled<Real>("tarnvex::cv::x", dim);
    const auto r = labelled<Real>("tarnvex::cv::r", dim);
    const auto p = labelled<Real>("tarnvex::cv::p", dim);
    Kokkos::deep_copy(r, b);
    Kokkos::deep_copy(p, r);
    const Real eta2 = eta * eta;
    Real rr = dot(r, r).real();
    std::int32_t i = 0;
    bool converged = false;
    while (i < max_iter) {
        apply_shifted(H, op, p, z);
        apply_shifted(H, op, z, Ap);
        axpy(real_scalar(eta2), p, Ap);
        const Real pAp = dot(p, Ap).real();
        // The operator is at least eta^2 on every vector, so p.Ap is small only because p
        // is: judged against |p|^2, a converging or scaled-down solve does not stop early.
        if (std::abs(pAp) <= eps * eps * dot(p, p).real()) break;
        const Real alpha = rr / pAp;
        axpy(real_scalar(alpha), p, x);
        axpy(real_scalar(-alpha), Ap, r);
        const Real rr_new = dot(r, r).real();
        ++i;
        if (tol > std::sqrt(rr_new) / bnorm) {
            converged = true;
            break;
        }
        scal(rr_new / rr, p);
        axpy(real_scalar(Real(1)), r, p);
        rr = rr_new;
    }
    const Real weight = std::ldexp(dot(phi, x).real() * inverse_pi<Real>, e - (2 * scaling.phi + scaling.b));
    return {host_copy(x, e - (scaling.phi + scaling.b)), weight, i, converged};
}

}  // namespace

// The operator (H - E0 - omega)^2 + eta^2 and its breakdown test are taken at unit scale,
// or where the shift or eta dwarfs H at the scale of the larger of them, so that the test is
// relative to the operator and its squares stay in range; the solution and the weight, of
// units 1/H, scale back.
template <class Real>
CorrectionVectorResult<Real> correction_vector_spectral(const MatrixFreeHamiltonian<Real, Kokkos::Serial>& H,
                                                        const HostVector<Real>& Op_psi0, Real E0, Real omega,
                                                        Real eta, std::int32_t max_iter, Real tol) {
    return correction_vector_at_unit_scale(H.at_unit_scale(), Op_psi0,
                                           shifted_operator(E0, omega, eta, H.unit_exponent()), max_iter, tol);
}

template CorrectionVectorResult<float> correction_vector_spectral(const MatrixFreeHamiltonian<float, Kokkos::Serial>&,
                                                                  const HostVector<float>&, float, float, float,
                                                                  std::int32_t, float);
template CorrectionVectorResult<double> correction_vector_spectral(
    const MatrixFreeHamiltonian<double, Kokkos::Serial>&, const HostVector<double>&, double, double, double,
    std::int32_t, double);

}  // namespace tarnvex
