/*
 * Instantiates the registration for float, giving every precision-dependent name the suffix _FP32.
 */
#include "python/bind_precision.hpp"

namespace tarnvex::python {

void bind_precision_fp32(nb::module_& m) { bind_model_and_results<float>(m, "_FP32"); }

}  // namespace tarnvex::python
