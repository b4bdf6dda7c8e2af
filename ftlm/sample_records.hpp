#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/precision.hpp"
#include "solvers/evolved_coordinates.hpp"
#include "solvers/tridiagonal_eigen.hpp"

namespace tarnvex {

// An observable O in one sample's Krylov basis b_0 .. b_{m-1}, row-major, taken at the
// scale 2^exponent: elements[i * m + j] = 2^exponent dot(b_i, O b_j).
template <class Real>
struct ObservableMatrix {
    std::string name;
    std::vector<Complex<Real>> elements;
    bool flag = true;
    int exponent = 0;
};

// What one random start vector leaves for the evaluation at any beta: the Ritz values
// (ascending, 2^energy_exponent times the energies of H), the overlaps of the start vector
// with the Ritz states, the Ritz vectors (ritz_vectors[k][l] is component l of Ritz vector k)
// and the observables' matrices.
template <class Real>
struct FTLMSample {
    std::uint64_t dimension = 0;
    Real weight = 1;
    int energy_exponent = 0;
    std::vector<Real> ritz_values;
    std::vector<Real> first_components;
    std::vector<std::vector<Real>> ritz_vectors;
    std::vector<ObservableMatrix<Real>> observable_matrices;
};

template <class Real>
struct FTLMSamplesHolder {
    std::vector<FTLMSample<Real>> samples;

    std::int64_t num_samples() const { return static_cast<std::int64_t>(samples.size()); }
};

// Fills the Ritz fields that every per-sample record shares, from the eigenpairs of a run
// on H at unit scale (see MatrixFreeHamiltonian::at_unit_scale): the Ritz values are kept at
// that scale, where their distances and weighted sums stay in range whatever the units of H.
template <class Record, class Real>
void store_ritz_data(Record& record, TridiagonalEigenResult<Real> eigen, int unit_exponent) {
    record.first_components = first_components(eigen);
    record.energy_exponent = unit_exponent;
    record.ritz_values = std::move(eigen.eigenvalues);
    record.ritz_vectors = std::move(eigen.eigenvectors);
}

namespace fp32 {
using FTLMSample = tarnvex::FTLMSample<Real>;
using FTLMSamplesHolder = tarnvex::FTLMSamplesHolder<Real>;
using ObservableMatrix = tarnvex::ObservableMatrix<Real>;
}  // namespace fp32
namespace fp64 {
using FTLMSample = tarnvex::FTLMSample<Real>;
using FTLMSamplesHolder = tarnvex::FTLMSamplesHolder<Real>;
using ObservableMatrix = tarnvex::ObservableMatrix<Real>;
}  // namespace fp64

}  // namespace tarnvex
