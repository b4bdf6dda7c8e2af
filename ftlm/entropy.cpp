#include "ftlm/entropy.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ftlm/thermal_sums.hpp"

namespace tarnvex {

namespace {

template <class Real>
std::vector<std::size_t> ascending(const std::vector<Real>& keys) {
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

// S(beta) = ln D - integral from 0 to beta of C(b) / b db by the trapezoid rule, over grid
// points visited from beta = 0 outward; a point no further out than the one before adds
// no segment. Both sides of 0 integrate the same way, so S is largest at beta = 0.
template <class Real, class Iterator>
void walk_outward(FTLMSweepResult<Real>& result, Real log_dimension, Iterator first, Iterator last) {
    Real integral = 0, previous_beta = 0, previous_f = 0;
    for (; first != last; ++first) {
        const std::size_t k = *first;
        const Real beta = result.beta_grid[k];
        const Real f = beta == 0 ? Real(0) : result.specific_heats[k] / beta;
        if (std::abs(beta) > std::abs(previous_beta))
            integral += ((beta - previous_beta) * Real(0.5)) * (f + previous_f);
        result.entropies[k] = clamped_at_zero(log_dimension - integral);
        previous_beta = beta;
        previous_f = f;
    }
}

// The trapezoid rule needs a first segment short enough to start from beta = 0.
template <class Real>
constexpr Real integration_switch = Real(1e-4);

// Integrates a side, given by its grid points in walking order, when its point nearest to 0
// is close enough to it.
template <class Real, class Iterator>
void integrate_side(FTLMSweepResult<Real>& result, Real log_dimension, Iterator first, Iterator last) {
    if (first == last || std::abs(result.beta_grid[*first]) > integration_switch<Real>) return;
    walk_outward(result, log_dimension, first, last);
}

}  // namespace

template <class Real>
void fill_entropies(FTLMSweepResult<Real>& result) {
    const std::vector<Real>& betas = result.beta_grid;
    std::vector<std::size_t> order = ascending(betas);
    // An infinite beta keeps the limit its grid point set and bounds no segment.
    order.erase(std::remove_if(order.begin(), order.end(), [&betas](std::size_t k) { return std::isinf(betas[k]); }),
                order.end());
    const Real log_dimension = std::log(static_cast<Real>(result.dimension));
    const auto non_negative_begin =
        std::partition_point(order.begin(), order.end(), [&betas](std::size_t k) { return betas[k] < 0; });
    const auto positive_begin =
        std::partition_point(non_negative_begin, order.end(), [&betas](std::size_t k) { return betas[k] == 0; });
    integrate_side(result, log_dimension, non_negative_begin, order.end());
    integrate_side(result, log_dimension, std::make_reverse_iterator(positive_begin), order.rend());
}

template void fill_entropies(FTLMSweepResult<float>&);
template void fill_entropies(FTLMSweepResult<double>&);

}  // namespace tarnvex
