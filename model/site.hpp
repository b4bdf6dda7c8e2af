#pragma once

#include <cstdint>
#include <string>

#include "model/basis.hpp"
#include "model/precision.hpp"
#include "model/site_encoding.hpp"

namespace tarnvex {

// One local operator acting on one site of a basis state: zero (invalid), or
// coefficient times new_state.
template <class Real>
struct LocalAction {
    bool valid = false;
    StateCode new_state = 0;
    Complex<Real> coefficient{0, 0};
};

// A site type: the meaning of the named local operators on the state codes of its basis kind.
template <class Real>
class Site {
public:
    virtual ~Site() = default;
    virtual SiteEncoding encoding() const = 0;
    virtual LocalAction<Real> apply_local(const std::string& op, std::int32_t site, StateCode state) const = 0;
};

namespace fp32 {
using LocalAction = tarnvex::LocalAction<Real>;
using Site = tarnvex::Site<Real>;
}  // namespace fp32
namespace fp64 {
using LocalAction = tarnvex::LocalAction<Real>;
using Site = tarnvex::Site<Real>;
}  // namespace fp64

}  // namespace tarnvex
