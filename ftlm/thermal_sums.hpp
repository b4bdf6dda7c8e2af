#pragma once

// The accumulation of one grid point over the samples, and what the grid point's entries
// are made of once every sample has been added. The stored evaluation and the streamed
// sweep both go through it, so for the same samples in the same order they agree bit for bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ftlm/boltzmann.hpp"
#include "ftlm/ratio_error.hpp"
#include "ftlm/sample_records.hpp"
#include "ftlm/sweep_result.hpp"
#include "hamiltonian/range_check.hpp"
#include "solvers/evolved_coordinates.hpp"

namespace tarnvex {

// Above this ln Z the partition function is reported as +infinity.
template <class Real>
constexpr Real log_partition_limit = 700;
template <>
constexpr float log_partition_limit<float> = 85;

// max(0, x) that keeps a NaN.
template <class Real>
Real clamped_at_zero(Real x) {
    return x < 0 ? Real(0) : x;
}

// F = E0 - ln(Z e^{beta E0}) / beta for beta > 0, at the scale of the Ritz values, unless
// beta leaves the normal range there (H in subnormal units): then in the units of H.
template <class Real>
Real free_energy(const ReferenceLevel<Real>& reference, Real log_shifted_z, Real beta) {
    const Real level_beta = reference.beta_of(beta);
    if (level_beta >= std::numeric_limits<Real>::min())
        return reference.unscaled(reference.energy - log_shifted_z / level_beta);
    return reference.unscaled(reference.energy) - log_shifted_z / beta;
}

template <class Real>
class GridPointSums {
public:
    GridPointSums(std::size_t samples, std::size_t observables)
        : partial_z_(samples, Real(0)),
          observable_sums_(observables, Complex<Real>(0, 0)),
          observable_exponents_(observables, 0),
          numerators_(observables, std::vector<Complex<Real>>(samples, Complex<Real>(0, 0))) {}

    // Sample r (a record with Ritz values) at this grid point. An observable beyond the
    // matrices given adds nothing.
    template <class Record>
    void add(std::size_t r, const Record& record, const std::vector<ObservableMatrix<Real>>& matrices,
             const ReferenceLevel<Real>& reference, Real beta) {
        const ThermalMoments<Real> moments =
            thermal_moments(record.ritz_values, record.first_components, reference, beta);
        partial_z_[r] = moments.z;
        z_ += moments.z;
        e_ += moments.e;
        x_ += moments.x;
        x2_ += moments.x2;
        z_squares_ += moments.z * moments.z;
        const std::size_t present = std::min(matrices.size(), observable_sums_.size());
        if (present == 0) return;
        const std::vector<Real> psi = thermal_vector(
            half_weights(record.ritz_values, record.first_components, reference, beta), record.ritz_vectors);
        for (std::size_t o = 0; o < present; ++o) {
            numerators_[o][r] = bilinear_form(psi, matrices[o].elements, psi);
            observable_sums_[o] += numerators_[o][r];
            observable_exponents_[o] = matrices[o].exponent;
        }
    }

    // About the multiply-adds of one add: the moments and, with observables, the thermal
    // vector and one form per observable.
    template <class Record>
    static std::uint64_t work_of_adding(const Record& record, std::size_t observables) {
        const std::uint64_t m = record.ritz_values.size();
        return m + 1 + (observables > 0 ? m * m * (1 + observables) : 0);
    }

    // Entries k of `result` from the sums; all but effective_samples stay 0 unless the
    // partition sums are positive. The entropy is the point's own S = ln Z + beta U: the
    // weighted Ritz values form one ensemble whose weights add up to D, and this is its
    // entropy exactly, on either side of beta = 0 and at beta = 0 itself (ln D), whatever
    // the other grid points are. An integral of C / beta over the grid would only add the
    // error of its discretisation.
    // U, F and the observables' values beyond the range of the precision are refused; a Z
    // beyond it is +inf.
    void finish(FTLMSweepResult<Real>& result, std::size_t k, const ReferenceLevel<Real>& reference) const {
        const Real beta = result.beta_grid[k];
        result.effective_samples[k] = z_squares_ > 0 ? z_ * z_ / z_squares_ : Real(0);
        const Real samples = static_cast<Real>(partial_z_.size());
        if (!(z_ > 0)) return;
        const Real mean_z = z_ / samples;
        if (!(mean_z > 0)) return;
        const Real log_dimension = std::log(static_cast<Real>(result.dimension));
        const Real log_shifted_z = log_dimension + std::log(mean_z);
        const Real level_beta = reference.beta_of(beta);
        const Real log_z = log_shifted_z - scaled_by_beta(reference.energy, level_beta);
        result.partition_functions[k] =
            log_z < log_partition_limit<Real> ? std::exp(log_z) : std::numeric_limits<Real>::infinity();
        const auto named = [beta](const char* what) {
            return [what, beta] { return std::string("the ") + what + " at beta = " + number_text(beta); };
        };
        const auto of_observable = [beta](const char* what, std::size_t o) {
            return [what, o, beta] {
                return std::string("the ") + what + " of observables[" + std::to_string(o) +
                       "] at beta = " + number_text(beta);
            };
        };
        result.internal_energies[k] = within_range(reference.unscaled(e_ / z_), named("internal energy"));
        result.free_energies[k] =
            beta > 0 ? within_range(free_energy(reference, log_shifted_z, beta), named("free energy")) : Real(0);
        // <x> = -beta (U - reference), so C = <x^2> - <x>^2 and S = ln D + ln G - <x>.
        // Once only the reference level keeps weight, both x sums are 0: C = 0 and
        // S = ln D + ln G, the values of an infinite beta.
        const Real mean_x = x_ / z_;
        result.specific_heats[k] = clamped_at_zero(x2_ / z_ - mean_x * mean_x);
        result.entropies[k] = clamped_at_zero(log_shifted_z - mean_x);
        for (std::size_t o = 0; o < observable_sums_.size(); ++o) {
            // Taken at the scale of the observable's matrices, and brought back to its units.
            const int exponent = observable_exponents_[o];
            const Complex<Real> expectation = observable_sums_[o] / z_;
            const Real error = ratio_error(numerators_[o], partial_z_, expectation, mean_z);
            result.observable_expectations[o][k] = {
                within_range(std::ldexp(expectation.real(), -exponent), of_observable("expectation", o)),
                within_range(std::ldexp(expectation.imag(), -exponent), of_observable("expectation", o))};
            result.observable_errors[o][k] = within_range(std::ldexp(error, -exponent), of_observable("error", o));
        }
    }

private:
    Real z_ = 0, e_ = 0, x_ = 0, x2_ = 0, z_squares_ = 0;
    std::vector<Real> partial_z_;
    std::vector<Complex<Real>> observable_sums_;
    std::vector<int> observable_exponents_;  // the observables' matrices are 2^exponent times theirs
    std::vector<std::vector<Complex<Real>>> numerators_;  // [observable][sample]
};

}  // namespace tarnvex
