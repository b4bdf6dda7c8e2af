/*
 * Reserves the list that holds a basis's state codes and turns a failed reservation into an error
 * naming the basis. reserved_state_codes refuses the count in up to three places: above the
 * vector's max_size, above memory plus swap, or when reserve itself throws. throw_basis_too_large
 * then builds the message and picks the exception type from the flag that came with the refusal.
 */
#include "model/state_list_size.hpp"

#include <stdexcept>
#include <string>

#include <sys/sysinfo.h>

#include "model/decimal_text.hpp"

namespace tarnvex {

namespace {

using Bytes = unsigned __int128;

// 128 bits so that a count near 2^64 times the code size cannot wrap to a small byte count.
Bytes bytes_of(std::uint64_t count) { return Bytes{count} * sizeof(StateCode); }

Bytes memory_and_swap() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return ~Bytes{0};  // unknown: let the allocator decide
    // sysinfo reports sizes in units of mem_unit bytes.
    return (Bytes{info.totalram} + Bytes{info.totalswap}) * info.mem_unit;
}

// Derived from bad_alloc, so it is raised as a memory error while carrying its own message.
class BasisTooLarge : public std::bad_alloc {
public:
    explicit BasisTooLarge(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace

std::vector<StateCode> reserved_state_codes(std::uint64_t count) {
    std::vector<StateCode> codes;
    // The true flag marks a count no vector can index, which later becomes a length_error.
    if (count > codes.max_size()) throw StateListTooLarge(count, true);
    if (bytes_of(count) > memory_and_swap()) throw StateListTooLarge(count, false);
    try {
        codes.reserve(count);
    } catch (const std::bad_alloc&) {
        // reserve can still fail below the memory estimate, for example through fragmentation or
        // overcommit limits.
        throw StateListTooLarge(count, false);
    }
    return codes;
}

void throw_basis_too_large(const char* kind, const StateListTooLarge& failure) {
    const std::string message = std::string(kind) + ": the " + decimal_text(failure.count()) +
                                " states of this basis need " + decimal_text(bytes_of(failure.count())) +
                                " bytes, more than can be allocated";
    if (failure.beyond_list_limit()) throw std::length_error(message);
    throw BasisTooLarge(message);
}

}  // namespace tarnvex
