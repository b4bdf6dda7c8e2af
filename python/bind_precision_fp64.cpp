/*
 * Instantiates the registration for double, giving every precision-dependent name the suffix
 * _FP64.
 */
#include "python/bind_precision.hpp"

namespace tarnvex::python {

void bind_precision_fp64(nb::module_& m) { bind_model_and_results<double>(m, "_FP64"); }

}  // namespace tarnvex::python
