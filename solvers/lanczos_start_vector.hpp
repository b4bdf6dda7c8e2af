/*
 * Builds the normalised start vector of a Lanczos run: a copy of the caller's initial_vector, or
 * pseudo-random components from a 64-bit Mersenne Twister seeded by the policy or a fixed default.
 * The checked loader, used by a first pass, rejects a wrong size or a zero norm. The plain loader
 * refills the same vector for a replay without repeating those checks, so both passes start from
 * identical values.
 */
#pragma once

#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "hamiltonian/complex_vector.hpp"
#include "hamiltonian/vector_kernels.hpp"
#include "solvers/lanczos_policy.hpp"
#include "solvers/uniform_from_draw.hpp"
#include "solvers/zero_norm.hpp"

namespace tarnvex {

// Used whenever has_seed is false, so unseeded runs repeat exactly.
inline constexpr std::uint64_t default_lanczos_seed = 123456789;

template <class Real>
void fill_uniform_random(std::uint64_t seed, const ComplexVector<Real>& v) {
    std::mt19937_64 engine(seed);
    for (std::size_t i = 0; i < v.extent(0); ++i) {
        // Two draws per component, imaginary first; reordering them changes every random start
        // vector.
        const Real imaginary = uniform_from_draw<Real>(engine());
        const Real real = uniform_from_draw<Real>(engine());
        v(i) = Kokkos::complex<Real>(real, imaginary);
    }
}

template <class Real>
void fill_unnormalised_start_vector(const LanczosPolicy<Real>& policy, const ComplexVector<Real>& v) {
    if (policy.initial_vector.empty())
        fill_uniform_random(policy.has_seed ? policy.seed : default_lanczos_seed, v);
    else
        copy_to_view(policy.initial_vector, v);
}

// Rebuilds the start vector of a run whose first pass has already checked it.
template <class Real>
void load_start_vector(const LanczosPolicy<Real>& policy, const ComplexVector<Real>& v) {
    fill_unnormalised_start_vector(policy, v);
    normalize(v);
}

// The random vector needs no norm test: its components are drawn away from 0
// far too often for the norm to vanish.
template <class Real>
void load_checked_start_vector(const LanczosPolicy<Real>& policy, const ComplexVector<Real>& v) {
    const auto& given = policy.initial_vector;
    if (!given.empty() && given.size() != v.extent(0))
        throw std::invalid_argument("initial_vector size (" + std::to_string(given.size()) +
                                    ") does not match Hamiltonian dimension (" + std::to_string(v.extent(0)) + ")");
    fill_unnormalised_start_vector(policy, v);
    // Tested before normalize divides by the norm.
    if (!given.empty() && vector_norm(v) < zero_norm<Real>)
        throw std::invalid_argument("initial_vector has zero norm");
    normalize(v);
}

}  // namespace tarnvex
