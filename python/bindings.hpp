#pragma once

#include <nanobind/nanobind.h>

namespace tarnvex::python {

namespace nb = nanobind;

// Registration steps run by the module's execution step, in this order.
void bind_common(nb::module_& m);
void bind_precision_fp32(nb::module_& m);
void bind_precision_fp64(nb::module_& m);

}  // namespace tarnvex::python
