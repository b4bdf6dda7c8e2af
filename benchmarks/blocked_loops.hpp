#pragma once

// The hand-written candidate for the block products: cache-blocked plain loops that the
// compiler vectorises at the build's own instruction set, adding in the same order as the
// separate tarnvex::dot and tarnvex::axpy calls, so that they give the same bits.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "hamiltonian/block_products.hpp"

namespace tarnvex::benchmarks {

// g = a^H b. Each entry runs down the rows in order with one sum in double, as dot does; a
// block of rows is copied into separate real and imaginary planes so that the inner loop
// reads a tile of columns of b as contiguous doubles.
template <class Real>
void blocked_loop_gram(const ComplexBlock<Real>& a, const ComplexBlock<Real>& b, const ComplexBlock<Real>& g) {
    constexpr std::size_t kRows = 256, kTileI = 2, kTileJ = 4;
    const std::size_t rows = a.extent(0), m = a.extent(1), n = b.extent(1);
    const std::size_t m_pad = (m + kTileI - 1) / kTileI * kTileI, n_pad = (n + kTileJ - 1) / kTileJ * kTileJ;
    std::vector<double> sum_re(m_pad * n_pad, 0.0), sum_im(m_pad * n_pad, 0.0);
    std::vector<double> a_re(kRows * m_pad, 0.0), a_im(kRows * m_pad, 0.0);
    std::vector<double> b_re(kRows * n_pad, 0.0), b_im(kRows * n_pad, 0.0);
    for (std::size_t first = 0; first < rows; first += kRows) {
        const std::size_t count = std::min(kRows, rows - first);
        for (std::size_t k = 0; k < count; ++k) {
            for (std::size_t i = 0; i < m; ++i) {
                a_re[k * m_pad + i] = a(first + k, i).real();
                a_im[k * m_pad + i] = a(first + k, i).imag();
            }
            for (std::size_t j = 0; j < n; ++j) {
                b_re[k * n_pad + j] = b(first + k, j).real();
                b_im[k * n_pad + j] = b(first + k, j).imag();
            }
        }
        for (std::size_t i0 = 0; i0 < m_pad; i0 += kTileI)
            for (std::size_t j0 = 0; j0 < n_pad; j0 += kTileJ) {
                double re[kTileI][kTileJ], im[kTileI][kTileJ];
                for (std::size_t ii = 0; ii < kTileI; ++ii)
                    for (std::size_t jj = 0; jj < kTileJ; ++jj) {
                        re[ii][jj] = sum_re[(i0 + ii) * n_pad + j0 + jj];
                        im[ii][jj] = sum_im[(i0 + ii) * n_pad + j0 + jj];
                    }
                for (std::size_t k = 0; k < count; ++k) {
                    const double* yr = &b_re[k * n_pad + j0];
                    const double* yi = &b_im[k * n_pad + j0];
                    for (std::size_t ii = 0; ii < kTileI; ++ii) {
                        const double xr = a_re[k * m_pad + i0 + ii], xi = a_im[k * m_pad + i0 + ii];
                        for (std::size_t jj = 0; jj < kTileJ; ++jj) {
                            re[ii][jj] += xr * yr[jj] + xi * yi[jj];
                            im[ii][jj] += xr * yi[jj] - xi * yr[jj];
                        }
                    }
                }
                for (std::size_t ii = 0; ii < kTileI; ++ii)
                    for (std::size_t jj = 0; jj < kTileJ; ++jj) {
                        sum_re[(i0 + ii) * n_pad + j0 + jj] = re[ii][jj];
                        sum_im[(i0 + ii) * n_pad + j0 + jj] = im[ii][jj];
                    }
            }
    }
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < m; ++i)
            g(i, j) = Kokkos::complex<Real>(static_cast<Real>(sum_re[i * n_pad + j]),
                                            static_cast<Real>(sum_im[i * n_pad + j]));
}

// out = v y. A few rows of one output column stay in a local array while the vectors are
// added in order from zero, the operations of fill_zero and then one axpy per vector.
template <class Real>
void blocked_loop_combine(const ComplexBlock<Real>& v, const ComplexBlock<Real>& y, const ComplexBlock<Real>& out) {
    constexpr std::size_t kRows = 8;
    const std::size_t rows = v.extent(0), m = v.extent(1), n = y.extent(1);
    for (std::size_t first = 0; first < rows; first += kRows) {
        const std::size_t count = std::min(kRows, rows - first);
        for (std::size_t j = 0; j < n; ++j) {
            Real o[2 * kRows] = {};
            for (std::size_t l = 0; l < m; ++l) {
                const Real ar = y(l, j).real(), ai = y(l, j).imag();
                const Real* x = reinterpret_cast<const Real*>(&v(first, l));
                for (std::size_t t = 0; t < count; ++t) {
                    o[2 * t] += ar * x[2 * t] - ai * x[2 * t + 1];
                    o[2 * t + 1] += ar * x[2 * t + 1] + ai * x[2 * t];
                }
            }
            for (std::size_t t = 0; t < count; ++t) out(first + t, j) = Kokkos::complex<Real>(o[2 * t], o[2 * t + 1]);
        }
    }
}

}  // namespace tarnvex::benchmarks
