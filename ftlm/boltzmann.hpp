#pragma once

// Boltzmann weights of one sample's Ritz states, shared by the thermodynamic evaluation
// and the dynamical correlations.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tarnvex {

// Below this exponent a Boltzmann factor counts as 0.
template <class Real>
constexpr Real boltzmann_cut_off = -80;

// e^y, cut to 0 below y = -80; a NaN stays NaN.
template <class Real>
Real boltzmann_factor(Real y) {
    return y < boltzmann_cut_off<Real> ? Real(0) : std::exp(y);
}

// The level that the thermal exponents are taken relative to: a Ritz value within
// `resolution` of `energy` counts as that level, so its exponent is 0 at every beta. Both are
// at the scale of the Ritz values, which are 2^exponent times the energies of the caller's H:
// the caller's beta is taken at 2^-exponent times its value there, which leaves every beta E.
template <class Real>
struct ReferenceLevel {
    Real energy;
    Real resolution;
    int exponent = 0;

    Real beta_of(Real beta) const { return exponent == 0 ? beta : std::ldexp(beta, -exponent); }
    // An energy at the scale of the Ritz values in the units of the caller's H.
    Real unscaled(Real energy) const { return exponent == 0 ? energy : std::ldexp(energy, -exponent); }
};

// The converged copies of an extreme level that the plain recursion of m steps leaves in
// the samples (it repeats converged values) scatter by a few m eps times the largest |E|:
// on rings of 4 to 14 sites, 16 to 1000 steps and 50 samples, 99.9999% of the level's
// weight lay within 4.3 m eps |E|max of the extreme value in fp64 and 1.5 m eps |E|max in
// fp32. Values that close cannot be told apart, and weighing them by their last bits would,
// at a huge beta, leave the extreme level to the one sample that happens to round lowest.
template <class Real>
constexpr Real resolution_per_step = 8 * std::numeric_limits<Real>::epsilon();

// Thermal exponents are taken relative to the lowest Ritz value of all samples at
// beta >= 0 and to the highest at beta < 0, so that none is positive and no factor can
// overflow. The shift cancels from every ratio and is restored in ln Z.
template <class Real>
struct ReferenceEnergies {
    int exponent = 0;  // the Ritz values are 2^exponent times the energies of the caller's H
    Real lowest = std::numeric_limits<Real>::infinity();
    Real highest = -std::numeric_limits<Real>::infinity();
    std::size_t steps = 0;  // the most Ritz values of a sample

    // Written so that a NaN never becomes a reference.
    void include(const std::vector<Real>& ascending_ritz_values) {
        if (ascending_ritz_values.empty()) return;
        if (lowest > ascending_ritz_values.front()) lowest = ascending_ritz_values.front();
        if (highest < ascending_ritz_values.back()) highest = ascending_ritz_values.back();
        steps = std::max(steps, ascending_ritz_values.size());
    }

    // Proportional to the energies, so that H s at beta / s weighs every Ritz value alike.
    // An infinite Ritz value resolves nothing: it would merge every level into one.
    Real resolution() const {
        const Real scale = std::max(std::abs(lowest), std::abs(highest));
        return std::isfinite(scale) ? static_cast<Real>(steps) * (resolution_per_step<Real> * scale) : Real(0);
    }

    ReferenceLevel<Real> for_beta(Real beta) const { return {beta < 0 ? highest : lowest, resolution(), exponent}; }
};

// Sums over the weighted levels, x_i being the thermal exponent -beta (E_i - reference).
// The energy spread enters through x_i rather than E_i: beta^2 (<E^2> - <E>^2) and
// beta (U - reference) would multiply rounding noise by beta (or overflow at a huge one),
// while every weighted x_i lies in [-80, 0] whatever beta is.
template <class Real>
struct ThermalMoments {
    Real z = 0;   // sum of p_i = w_i^2 e^{x_i}
    Real e = 0;   // sum of p_i E_i
    Real x = 0;   // sum of p_i x_i
    Real x2 = 0;  // sum of p_i x_i^2
};

// x * beta, but 0 whenever x is 0, also for an infinite beta where the product would be
// NaN: at beta = +inf (or -inf) the reference level keeps its weight 1 and every other
// level gets e^{-inf} = 0, which is the limit of the finite-beta weights.
template <class Real>
Real scaled_by_beta(Real x, Real beta) {
    return x == 0 ? Real(0) : x * beta;
}

template <class Real>
Real thermal_exponent(Real energy, const ReferenceLevel<Real>& reference, Real beta) {
    const Real distance = energy - reference.energy;
    return std::abs(distance) <= reference.resolution ? Real(0) : scaled_by_beta(distance, -beta);
}

// The energy moment is at the scale of the Ritz values.
template <class Real>
ThermalMoments<Real> thermal_moments(const std::vector<Real>& ritz_values, const std::vector<Real>& first_components,
                                     const ReferenceLevel<Real>& reference, Real beta) {
    ThermalMoments<Real> moments;
    const Real level_beta = reference.beta_of(beta);
    for (std::size_t i = 0; i < ritz_values.size(); ++i) {
        const Real energy = ritz_values[i];
        const Real x = thermal_exponent(energy, reference, level_beta);
        // Below the cut-off a level weighs nothing; its x may be -inf (infinite beta).
        if (x < boltzmann_cut_off<Real>) continue;
        const Real p = first_components[i] * first_components[i] * std::exp(x);
        const Real px = p * x;
        moments.z += p;
        moments.e += p * energy;
        moments.x += px;
        moments.x2 += px * x;
    }
    return moments;
}

// w_i e^{x_i / 2}: the overlaps of e^{-beta (H - reference) / 2} r with the Ritz states.
template <class Real>
std::vector<Real> half_weights(const std::vector<Real>& ritz_values, const std::vector<Real>& first_components,
                               const ReferenceLevel<Real>& reference, Real beta) {
    std::vector<Real> weights(ritz_values.size());
    const Real level_beta = reference.beta_of(beta);
    for (std::size_t i = 0; i < ritz_values.size(); ++i)
        weights[i] = boltzmann_factor(thermal_exponent(ritz_values[i], reference, level_beta) * Real(0.5)) *
                     first_components[i];
    return weights;
}

// The Krylov-basis coefficients of e^{-beta (H - reference) / 2} r.
template <class Real>
std::vector<Real> thermal_vector(const std::vector<Real>& half_weights,
                                 const std::vector<std::vector<Real>>& ritz_vectors) {
    std::vector<Real> coefficients(half_weights.size(), Real(0));
    for (std::size_t i = 0; i < half_weights.size(); ++i)
        for (std::size_t c = 0; c < coefficients.size(); ++c) coefficients[c] += half_weights[i] * ritz_vectors[i][c];
    return coefficients;
}

}  // namespace tarnvex
