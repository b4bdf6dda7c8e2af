#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "hamiltonian/block_products.hpp"
#include "solvers/ascending_order.hpp"
#include "solvers/uniform_from_draw.hpp"

namespace tarnvex {

inline constexpr std::uint32_t davidson_seed = 1234;

// About this share of a start vector's norm lies outside its unit vector: small enough that
// the unit vector stays the main part, large enough that the residual of the random part
// stays far above any tolerance the precision can meet until the search has taken it in.
inline constexpr double davidson_random_share = 0.01;

// The top 24 bits of a 32-bit draw, exact in float and in double, so that both precisions
// start from the same values.
template <class Real>
Real uniform_from_draw32(std::uint32_t draw) {
    return static_cast<Real>(uniform_from_draw<float>(std::uint64_t{draw} << 32));
}

// Column j is the unit vector of the j-th smallest diagonal entry plus a small random part
// over every basis state. H and the diagonal preconditioner keep every quantity that H
// conserves, so a search from unit vectors alone never leaves their sectors and can converge
// on levels that are not the lowest. Each column draws its own part: a level that is
// degenerate across sectors needs as many independent directions in them as its
// multiplicity, and everything derived from one shared vector would tie its sector
// components together.
template <class Real>
void fill_start_block(const ComplexVector<Real>& diagonal, const ComplexBlock<Real>& block) {
    const std::size_t dim = block.extent(0);
    std::vector<Real> keys(dim);
    for (std::size_t i = 0; i < dim; ++i) keys[i] = diagonal(i).real();
    const auto order = ascending_order(keys);
    const Real scale = static_cast<Real>(davidson_random_share / std::sqrt(static_cast<double>(dim)));
    std::mt19937 engine(davidson_seed);
    for (std::size_t j = 0; j < block.extent(1); ++j) {
        for (std::size_t i = 0; i < dim; ++i) {
            const Real imaginary = uniform_from_draw32<Real>(engine());
            const Real real = uniform_from_draw32<Real>(engine());
            block(i, j) = Kokkos::complex<Real>(scale * real, scale * imaginary);
        }
        block(static_cast<std::size_t>(order[j]), j) += Kokkos::complex<Real>(1, 0);
    }
}

}  // namespace tarnvex
