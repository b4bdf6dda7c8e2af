#pragma once

#include <complex>

namespace tarnvex {

// The two precision sets: every model-dependent template is instantiated with
// Real = float (namespace fp32) and Real = double (namespace fp64).
template <class Real>
using Complex = std::complex<Real>;

namespace fp32 {
using Real = float;
}
namespace fp64 {
using Real = double;
}

}  // namespace tarnvex
