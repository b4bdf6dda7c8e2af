#pragma once

// A NaN inverse temperature weighs no state: its partition sums would come out 0 and its
// entropy NaN without a word. It is refused before any product, sample or allocation.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnvex {

template <class Real>
void require_beta_is_a_number(Real beta) {
    if (std::isnan(beta)) throw std::invalid_argument("beta is NaN");
}

template <class Real>
void require_beta_grid_of_numbers(const std::vector<Real>& beta_grid) {
    for (std::size_t k = 0; k < beta_grid.size(); ++k)
        if (std::isnan(beta_grid[k]))
            throw std::invalid_argument("beta_grid[" + std::to_string(k) + "] is NaN");
}

}  // namespace tarnvex
