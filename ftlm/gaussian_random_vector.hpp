#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "ftlm/standard_normal.hpp"
#include "solvers/zero_norm.hpp"
#include "hamiltonian/vector_kernels.hpp"

namespace tarnvex {

template <class Real>
struct GaussianVector {
    HostVector<Real> values;
    Real norm;
};

// Component i takes the first of its two normal values as its imaginary part. The norm
// is summed in double in both precisions: a float sum of 2N squares drifts low once N
// reaches millions.
template <class Real>
GaussianVector<Real> gaussian_random_vector(std::mt19937_64& engine, StandardNormal<Real>& normal, std::uint64_t n) {
    using Accumulator = typename ReductionAccumulator<Real>::type;
    GaussianVector<Real> vector{HostVector<Real>(n), 0};
    Accumulator squares = 0;
    for (auto& component : vector.values) {
        const Real imaginary = normal(engine);
        const Real real = normal(engine);
        component = Kokkos::complex<Real>(real, imaginary);
        const Accumulator re = real, im = imaginary;
        squares += re * re + im * im;
    }
    vector.norm = std::sqrt(static_cast<Real>(squares));
    return vector;
}

// The start vectors of one call: consecutive stretches of one seeded stream. Every vector
// takes an even number of normal values, so restarting reproduces the same vectors.
template <class Real>
class StartVectors {
public:
    explicit StartVectors(std::uint64_t seed) : seed_(seed), engine_(seed) {}

    void restart() {
        engine_.seed(seed_);
        normal_ = StandardNormal<Real>();
    }

    // The next vector, normalised, into `current`; `previous` is cleared for the recursion.
    void draw(const ComplexVector<Real>& current, const ComplexVector<Real>& previous) {
        const GaussianVector<Real> vector = gaussian_random_vector(engine_, normal_, current.extent(0));
        copy_to_view(vector.values, current);
        if (!(vector.norm < zero_norm<Real>)) scal(Real(1) / vector.norm, current);
        fill_zero(previous);
    }

private:
    std::uint64_t seed_;
    std::mt19937_64 engine_;
    StandardNormal<Real> normal_;
};

}  // namespace tarnvex
