/*
 * Estimates the finite-temperature correlation C(t) = <A(t) B> at one beta over a grid of times by
 * sampling random start vectors, with H, A and B first rescaled to unit scale. A first pass runs a
 * plain recursion from each start only to fix the reference energy. A second pass redraws the
 * starts and, for each one, builds the thermal state phi from the stored Krylov basis, applies B,
 * runs a second recursion from B phi, and evaluates each time as a bilinear form between two
 * evolved coordinate vectors and the matrix of A between the two bases. The samples' Z_r and
 * C_r(t) are combined into sum C_r / sum Z_r, its error is estimated from the per-sample values,
 * and the result is scaled back to the caller's units of A and B.
 */
#include "ftlm/dynamics.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "ftlm/beta_arguments.hpp"
#include "ftlm/boltzmann.hpp"
#include "ftlm/gaussian_random_vector.hpp"
#include "ftlm/plain_lanczos.hpp"
#include "ftlm/projected_matrix.hpp"
#include "ftlm/ratio_error.hpp"
#include "ftlm/sample_records.hpp"
#include "hamiltonian/interruption.hpp"
#include "hamiltonian/operator_dimensions.hpp"
#include "hamiltonian/range_check.hpp"
#include "solvers/evolved_coordinates.hpp"
#include "solvers/tridiagonal_eigen.hpp"

namespace tarnvex {

namespace {

// Holds the arguments shared by every sample, all already at unit scale. It keeps references, so
// the Hamiltonians and the time grid must outlive it.
template <class Real>
struct CorrelationProblem {
    const SerialHamiltonian<Real>& h;
    const SerialHamiltonian<Real>& a;
    const SerialHamiltonian<Real>& b;
    const std::vector<UnitTime<Real>>& times;
    Real beta;
    // This is the level that every thermal exponent is measured from, chosen for unit_beta from
    // the first pass over all samples.
    ReferenceLevel<Real> reference;
    std::uint64_t max_steps;
};

// The Ritz pairs of one recursion and the overlaps of its start vector with them.
template <class Real>
struct RitzPairs {
    // first_components is computed from eigen, so eigen must stay declared before it.
    explicit RitzPairs(const LanczosCoefficients<Real>& c)
        : eigen(tridiagonal_eigen(c.alphas, c.betas, c.steps())), first_components(tarnvex::first_components(eigen)) {}

    TridiagonalEigenResult<Real> eigen;
    std::vector<Real> first_components;
};

// Collects Ritz values only and stores no basis. Its draws use the same start sequence that the
// sample loop later restarts.
template <class Real>
ReferenceEnergies<Real> reference_energies(const SerialHamiltonian<Real>& h, StartVectors<Real>& starts,
                                           std::int32_t n_random, std::uint64_t max_steps) {
    ReferenceEnergies<Real> references;
    LanczosVectors<Real> v(h.dimension(), "v_prev", "v_curr", "w");
    for (std::int32_t r = 0; r < n_random; ++r) {
        starts.draw(v.current, v.previous);
        const LanczosCoefficients<Real> c = plain_lanczos<Real>(h, v, max_steps, nullptr);
        references.include(tridiagonal_eigenvalues(c.alphas, c.betas, c.steps()));
    }
    return references;
}

// phi = e^{-beta (H - reference) / 2} r in the first basis.
template <class Real>
ComplexVector<Real> thermal_state(const KrylovBasis<Real>& basis, const std::vector<Real>& coefficients) {
    // phi can start uninitialised because combine_block writes it through the D x 1 block wrapped
    // around its data, with the real coefficients as the single column of y.
    const ComplexVector<Real> phi = uninitialised_vector<Real>("phi_vec", basis.vector(0).extent(0));
    ComplexBlock<Real> y("phi_coefficients", coefficients.size(), 1);
    for (std::size_t l = 0; l < coefficients.size(); ++l) y(l, 0) = Kokkos::complex<Real>(coefficients[l], 0);
    combine_block(basis.vectors(), y, ComplexBlock<Real>(phi.data(), phi.extent(0), 1));
    return phi;
}

// One start vector's partition weight Z_r and its C_r(t) = <phi| e^{iHt} A e^{-iHt} B |phi>.
template <class Real>
struct SampleCorrelation {
    Real z;
    std::vector<Complex<Real>> c;
};

template <class Real>
SampleCorrelation<Real> sample_correlation(const CorrelationProblem<Real>& p, LanczosVectors<Real>& v) {
    // The first basis is kept because both phi and the matrix of A need its vectors.
    KrylovBasis<Real> basis("basis_v", p.h.dimension(), p.max_steps);
    const RitzPairs<Real> first(plain_lanczos(p.h, v, p.max_steps, &basis));
    const std::vector<Real>& energies = first.eigen.eigenvalues;
    // z is this start's Z_r, taken from its own Ritz values. The correlations start at zero, so an
    // early return below leaves them at zero.
    SampleCorrelation<Real> sample{thermal_moments(energies, first.first_components, p.reference, p.beta).z,
                                   std::vector<Complex<Real>>(p.times.size(), Complex<Real>(0, 0))};
    const std::vector<Real> weights = half_weights(energies, first.first_components, p.reference, p.beta);

    const ComplexVector<Real> phi = thermal_state(basis, thermal_vector(weights, first.eigen.eigenvectors));
    const ComplexVector<Real> chi = uninitialised_vector<Real>("chi_0", phi.extent(0));
    p.b.apply(phi, chi);
    const Real chi_norm = vector_norm(chi);
    // When B phi vanishes relative to unit scale, the sample still adds its Z_r to the partition
    // sum but contributes zero at every time.
    if (chi_norm < zero_norm<Real>) return sample;

    LanczosVectors<Real> u(chi.extent(0), "u_prev", "u_curr", "u_w");
    Kokkos::deep_copy(Kokkos::Serial(), u.current, chi);
    // The second recursion starts from chi / |chi| with a zeroed previous vector. chi_norm is
    // multiplied back into each C_r(t) below.
    scal(Real(1) / chi_norm, u.current);
    fill_zero(u.previous);
    KrylovBasis<Real> chi_basis("chi_basis_v", p.h.dimension(), p.max_steps);
    const RitzPairs<Real> second(plain_lanczos(p.h, u, p.max_steps, &chi_basis));
    const std::vector<Complex<Real>> m = projected_matrix(p.a, basis.vectors(), chi_basis.vectors());

    // Two evolutions and a form of the Krylov dimension squared per time; a long grid makes no product.
    const std::uint64_t krylov_dimension = std::max(energies.size(), second.first_components.size());
    // With a Krylov dimension of 100, for example, each time charges 3 * 100 * 100 + 1 = 30001
    // units to the pacer.
    const std::uint64_t work_per_time = 3 * krylov_dimension * krylov_dimension + 1;
    InterruptionPacer pacer;
    for (std::size_t tau = 0; tau < p.times.size(); ++tau) {
        pacer.advance(work_per_time);
        // The left side carries the thermal half weights of phi, and the right side the overlaps
        // of the normalised chi with the second Ritz states.
        const auto left = evolved_coordinates(first.eigen, weights, p.times[tau]);
        const auto right = evolved_coordinates(second.eigen, second.first_components, p.times[tau]);
        const Complex<Real> overlap = bilinear_form(left, m, right);
        sample.c[tau] = {chi_norm * overlap.real(), chi_norm * overlap.imag()};
    }
    return sample;
}

// A and B ran at unit scale, so C(t) and its error come out 2^(eA + eB) times the caller's;
// a value that this takes beyond the range of the precision is refused by its time.
template <class Real>
void scale_to_units_of_a_and_b(FTLMDynamicsResult<Real>& result, int a_exponent, int b_exponent) {
    // With eA = 3 and eB = -1, for example, the exponent is -2, so each correlation and its error
    // is divided by 4.
    const int exponent = -(a_exponent + b_exponent);
    for (std::size_t tau = 0; tau < result.time_grid.size(); ++tau) {
        const Real t = result.time_grid[tau];
        // Gives within_range a callable that names the value together with this time.
        const auto named = [t](const char* what) { return [what, t] { return what + (" at t = " + number_text(t)); }; };
        const Complex<Real> c = result.correlations[tau];
        result.correlations[tau] = {within_range(std::ldexp(c.real(), exponent), named("the correlation")),
                                    within_range(std::ldexp(c.imag(), exponent), named("the correlation"))};
        result.correlation_errors[tau] = within_range(std::ldexp(result.correlation_errors[tau], exponent),
                                                      named("the error of the correlation"));
    }
}

}  // namespace

template <class Real>
FTLMDynamicsResult<Real> ftlm_dynamics(const SerialHamiltonian<Real>& h, Real beta, const SerialHamiltonian<Real>& a,
                                       const SerialHamiltonian<Real>& b, const std::vector<Real>& time_grid,
                                       std::int32_t n_random, std::int32_t n_steps, std::uint64_t seed) {
    require_beta_is_a_number(beta);
    require_dimension_of_h(h, a, "A");
    require_dimension_of_h(h, b, "B");
    const std::uint64_t n = h.dimension();
    // Empty inputs give an empty result rather than an error. This check comes only after beta and
    // the dimensions have been checked.
    if (n == 0 || n_random <= 0 || n_steps <= 0 || time_grid.empty()) return {};
    const std::uint64_t max_steps = lanczos_step_limit(n_steps, n);
    // Everything runs at unit scale, where the breakdown tests are relative to H: the
    // energies are 2^e times those of H, beta and the times 2^-e times the caller's, which
    // leaves every product beta E and E t as it was. A and B run at their own unit scales,
    // so that the zero test on B phi is relative to B and the sums stay in range whatever
    // the units of the observables.
    const int exponent = h.unit_exponent();
    const SerialHamiltonian<Real> unit = h.at_unit_scale();
    const Real unit_beta = std::ldexp(beta, -exponent);
    std::vector<UnitTime<Real>> unit_times;
    for (Real t : time_grid) unit_times.emplace_back(t, exponent);
    const SerialHamiltonian<Real> unit_a = a.at_unit_scale(), unit_b = b.at_unit_scale();
    StartVectors<Real> starts(seed);
    const ReferenceEnergies<Real> references = reference_energies(unit, starts, n_random, max_steps);
    // A NaN or an empty sample never lowers lowest, so an infinite lowest means no sample gave a
    // usable Ritz value, and the result is empty.
    if (!std::isfinite(references.lowest)) return {};

    const CorrelationProblem<Real> problem{unit, unit_a, unit_b, unit_times, unit_beta, references.for_beta(unit_beta),
                                           max_steps};
    const std::size_t times = time_grid.size();
    std::vector<Real> partial_z;
    std::vector<std::vector<Complex<Real>>> numerators(times);  // [time][sample]
    std::vector<Complex<Real>> sums(times, Complex<Real>(0, 0));
    Real z = 0;
    // Restarting from the seed makes the sample loop redraw the same start vectors whose Ritz
    // values fixed the reference.
    starts.restart();
    LanczosVectors<Real> v(n, "v_prev", "v_curr", "w");
    for (std::int32_t r = 0; r < n_random; ++r) {
        starts.draw(v.current, v.previous);
        const SampleCorrelation<Real> sample = sample_correlation(problem, v);
        partial_z.push_back(sample.z);
        z += sample.z;
        for (std::size_t tau = 0; tau < times; ++tau) {
            numerators[tau].push_back(sample.c[tau]);
            sums[tau] += sample.c[tau];
        }
    }

    // Holds zeros at every time, returned unchanged when the weights sum to nothing usable.
    FTLMDynamicsResult<Real> result{beta, time_grid, std::vector<Complex<Real>>(times, Complex<Real>(0, 0)),
                                    std::vector<Real>(times, Real(0))};
    // The negated test also catches a NaN sum.
    if (!(z > 0)) return result;
    const Real mean_z = z / static_cast<Real>(n_random);
    // In float, a tiny positive z divided by n_random can round to 0. That case also keeps the
    // zero result.
    if (!(mean_z > 0)) return result;
    for (std::size_t tau = 0; tau < times; ++tau) {
        // This is a ratio of sums, not a mean of ratios: each sample's numerator already carries
        // its own weight Z_r.
        result.correlations[tau] = sums[tau] / z;
        result.correlation_errors[tau] = ratio_error(numerators[tau], partial_z, result.correlations[tau], mean_z);
    }
    // Only the correlations and errors are rescaled. The result keeps the caller's beta and time
    // grid as given.
    scale_to_units_of_a_and_b(result, a.unit_exponent(), b.unit_exponent());
    return result;
}

// These are the explicit instantiations for float and double, the only precisions this definition
// provides.
template FTLMDynamicsResult<float> ftlm_dynamics(const SerialHamiltonian<float>&, float,
                                                 const SerialHamiltonian<float>&, const SerialHamiltonian<float>&,
                                                 const std::vector<float>&, std::int32_t, std::int32_t,
                                                 std::uint64_t);
template FTLMDynamicsResult<double> ftlm_dynamics(const SerialHamiltonian<double>&, double,
                                                  const SerialHamiltonian<double>&, const SerialHamiltonian<double>&,
                                                  const std::vector<double>&, std::int32_t, std::int32_t,
                                                  std::uint64_t);

}  // namespace tarnvex
