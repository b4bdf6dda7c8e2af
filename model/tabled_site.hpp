#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "model/operator_names.hpp"
#include "model/site.hpp"

namespace tarnvex {

// A site type whose operators are the entries of a name table. The Hamiltonian
// assembly resolves a factor's name once (resolve) and then applies the code on
// every basis state (apply_resolved) without touching the name again.
// Concrete provides operator_names, unknown_operator_prefix and apply_resolved.
template <class Real, class Concrete>
class TabledSite : public Site<Real> {
public:
    // Index of op in the table, -1 when the site type does not know it.
    int resolve(const std::string& op) const noexcept { return find_operator_name(Concrete::operator_names, op); }

    // what() ends at the first NUL, so an embedded one is written as the two characters \0
    // to keep the whole name in the message.
    [[noreturn]] void throw_unknown(const std::string& op) const {
        std::string message = Concrete::unknown_operator_prefix;
        for (const char c : op) {
            if (c == '\0')
                message += "\\0";
            else
                message += c;
        }
        throw std::runtime_error(message);
    }

    LocalAction<Real> apply_local(const std::string& op, std::int32_t site, StateCode state) const final {
        const Concrete& self = static_cast<const Concrete&>(*this);
        const int code = resolve(op);
        if (code < 0) throw_unknown(op);
        return self.apply_resolved(code, site, state);
    }
};

}  // namespace tarnvex
