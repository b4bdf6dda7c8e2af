#pragma once

// The three-term Lanczos step that every recursion of the library shares: the ground
// state, the continued fraction, the real-time evolution and the finite-temperature
// samples. Each caller keeps its own policy (what it stores, whether it
// re-orthogonalises, when it stops); a replay of recorded coefficients goes through the
// same functions, which is what makes the rebuilt vectors equal to the first ones bit for bit.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "hamiltonian/vector_kernels.hpp"

namespace tarnvex {

// Previous, current and work vector of one recursion.
template <class Real>
struct LanczosVectors {
    LanczosVectors(std::uint64_t n, const std::string& previous_label, const std::string& current_label,
                   const std::string& work_label)
        : previous(uninitialised_vector<Real>(previous_label, n)),
          current(uninitialised_vector<Real>(current_label, n)),
          work(uninitialised_vector<Real>(work_label, n)) {}

    // Views of vectors kept elsewhere, such as the columns of a Krylov basis.
    LanczosVectors(const ComplexVector<Real>& previous, const ComplexVector<Real>& current,
                   const ComplexVector<Real>& work)
        : previous(previous), current(current), work(work) {}

    ComplexVector<Real> previous, current, work;
};

// work -= alpha current + previous_beta previous, the latter from the second step on.
template <class Real>
void remove_known_directions(const LanczosVectors<Real>& v, Real alpha, const Real* previous_beta) {
    axpy(Kokkos::complex<Real>(-alpha, 0), v.current, v.work);
    if (previous_beta) axpy(Kokkos::complex<Real>(-*previous_beta, 0), v.previous, v.work);
}

// For the callers that want nothing of the product H current itself.
struct IgnoreProduct {
    template <class Vector>
    void operator()(const Vector&) const {}
};

// work = H current with the known directions removed; returns alpha = Re <current|H current>.
template <class Real>
Real lanczos_step(const SerialHamiltonian<Real>& h, const LanczosVectors<Real>& v, const Real* previous_beta) {
    h.apply(v.current, v.work);
    const Real alpha = dot(v.current, v.work).real();
    remove_known_directions(v, alpha, previous_beta);
    return alpha;
}

// Element i of w - alpha current - previous_beta previous, rounded as the two axpys of
// remove_known_directions round it, for the kernels that fuse it with more work.
template <class Real>
struct KnownDirections {
    KnownDirections(const LanczosVectors<Real>& v, Real alpha, const Real* previous_beta)
        : minus_alpha(-alpha, 0),
          minus_beta(previous_beta ? -*previous_beta : Real(0), 0),
          has_previous(previous_beta != nullptr),
          current(v.current),
          previous(v.previous) {}

    Kokkos::complex<Real> removed_from(Kokkos::complex<Real> w, std::uint64_t i) const {
        w += complex_product(minus_alpha, current(i));
        if (has_previous) w += complex_product(minus_beta, previous(i));
        return w;
    }

    Kokkos::complex<Real> minus_alpha, minus_beta;
    bool has_previous;
    ComplexVector<Real> current, previous;
};

// previous = current, current = work: the three vectors trade places instead of copying
// their values, the old previous becoming the next work vector.
template <class Real>
void rotate(LanczosVectors<Real>& v) {
    std::swap(v.previous, v.current);
    std::swap(v.current, v.work);
}

// The coefficients of one step of the plain recursion.
template <class Real>
struct StepCoefficients {
    Real alpha, beta;
};

// lanczos_step followed by beta = ||work||, with the removal of the known directions and
// the norm fused into one pass over the vectors. Each element is rounded as the two axpys
// round it and the squares are summed in index order as vector_norm sums them, so the
// values are those of the separate kernels bit for bit.
template <class Real, class OnProduct = IgnoreProduct>
StepCoefficients<Real> lanczos_step_and_norm(const SerialHamiltonian<Real>& h, const LanczosVectors<Real>& v,
                                             const Real* previous_beta, OnProduct&& on_product = {}) {
    using Accumulator = typename ReductionAccumulator<Real>::type;
    h.apply(v.current, v.work);
    on_product(v.work);
    const Real alpha = dot(v.current, v.work).real();
    const KnownDirections<Real> known(v, alpha, previous_beta);
    const ComplexVector<Real> work = v.work;
    Accumulator squares = 0;
    Kokkos::parallel_reduce(
        "tarnvex::lanczos_update", kernel_range(work.extent(0)),
        [=](std::uint64_t i, Accumulator& partial) {
            const Kokkos::complex<Real> w = known.removed_from(work(i), i);
            work(i) = w;
            const Accumulator re = w.real(), im = w.imag();
            partial += re * re + im * im;
        },
        squares);
    return {alpha, static_cast<Real>(std::sqrt(squares))};
}

// previous = current, current = work / beta.
template <class Real>
void advance(LanczosVectors<Real>& v, Real beta) {
    rotate(v);
    scal(Real(1) / beta, v.current);
}

// One step of an earlier run, from its recorded coefficients, writing the next vector into
// `next`: no dot product is needed, and the removal of the known directions and the
// division by beta share one pass, each element rounded as the two axpys and the scaling
// round it.
template <class Real, class OnProduct = IgnoreProduct>
void replay_step_into(const SerialHamiltonian<Real>& h, const LanczosVectors<Real>& v, Real alpha,
                      const Real* previous_beta, Real beta, const ComplexVector<Real>& next,
                      OnProduct&& on_product = {}) {
    h.apply(v.current, v.work);
    on_product(v.work);
    const KnownDirections<Real> known(v, alpha, previous_beta);
    const Kokkos::complex<Real> inverse_beta(Real(1) / beta, 0);
    const ComplexVector<Real> work = v.work;
    Kokkos::parallel_for("tarnvex::lanczos_replay", kernel_range(work.extent(0)), [=](std::uint64_t i) {
        next(i) = complex_product(inverse_beta, known.removed_from(work(i), i));
    });
}

// The same step with the next vector left in v.current, the current one in v.previous.
template <class Real>
void replay_step(const SerialHamiltonian<Real>& h, LanczosVectors<Real>& v, Real alpha, const Real* previous_beta,
                 Real beta) {
    replay_step_into(h, v, alpha, previous_beta, beta, v.work);
    rotate(v);
}

}  // namespace tarnvex
