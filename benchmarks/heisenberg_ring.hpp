#pragma once

#include <memory>

#include "hamiltonian/matrix_free_hamiltonian.hpp"
#include "model/spin_half_basis.hpp"
#include "model/spin_half_site.hpp"

namespace tarnvex::benchmarks {

// The periodic spin-1/2 Heisenberg ring, sum of S_i . S_{i+1}, in its Sz = 0 sector.
inline std::shared_ptr<Basis> ring_basis(int length) {
    Sector sector;
    sector.use_sz = true;
    return std::make_shared<SpinHalfBasis>(length, sector);
}

template <class Real>
OpSum<Real> ring_terms(int length) {
    OpSum<Real> ops;
    for (int i = 0; i < length; ++i) {
        const int j = (i + 1) % length;
        ops.add_term({{1, 0}, {{"Sz", i}, {"Sz", j}}});
        ops.add_term({{0.5, 0}, {{"Sp", i}, {"Sm", j}}});
        ops.add_term({{0.5, 0}, {{"Sm", i}, {"Sp", j}}});
    }
    return ops;
}

}  // namespace tarnvex::benchmarks
