#pragma once

// The three-term Lanczos step that every recursion of the library shares: the ground
// state, the continued fraction, the real-time evolution and the finite-temperature
// samples. Each caller keeps its own policy (what it stores, whether it
// re-orthogonalises, when it stops); a replay of recorded coefficients goes through the
// same functions, which is what makes the rebuilt vectors equal to the first ones bit for bit.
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
// on_product sees H current before anything is removed from it.
template <class Real, class OnProduct = IgnoreProduct>
Real lanczos_step(const SerialHamiltonian<Real>& h, const LanczosVectors<Real>& v, const Real* previous_beta,
                  OnProduct&& on_product = {}) {
    h.apply(v.current, v.work);
    on_product(v.work);
    const Real alpha = dot(v.current, v.work).real();
    remove_known_directions(v, alpha, previous_beta);
    return alpha;
}

// previous = current, current = work / beta. The three vectors trade places instead of
// copying their values: the old previous becomes the next work vector.
template <class Real>
void advance(LanczosVectors<Real>& v, Real beta) {
    std::swap(v.previous, v.current);
    std::swap(v.current, v.work);
    scal(Real(1) / beta, v.current);
}

// One step of an earlier run, from its recorded coefficients: no dot product is needed.
template <class Real, class OnProduct = IgnoreProduct>
void replay_step(const SerialHamiltonian<Real>& h, LanczosVectors<Real>& v, Real alpha,
                 const Real* previous_beta, Real beta, OnProduct&& on_product = {}) {
    h.apply(v.current, v.work);
    on_product(v.work);
    remove_known_directions(v, alpha, previous_beta);
    advance(v, beta);
}

}  // namespace tarnvex
