#include "hamiltonian/device.hpp"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

namespace tarnvex {

namespace {

// Decimal integer with the leniency of std::stoi (leading space, sign, trailing text),
// but with fixed messages that do not depend on the standard library.
std::int32_t parse_device_number(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::size_t first_digit = at;
    // Clamped past the int32 range so that any number of digits cannot overflow.
    constexpr std::int64_t clamp = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        magnitude = std::min(magnitude * 10 + (text[at] - '0'), clamp);
    if (at == first_digit) throw std::invalid_argument("invalid stoi argument");
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw std::out_of_range("stoi argument out of range");
    return static_cast<std::int32_t>(value);
}

}  // namespace

Device::Device(const std::string& device_string) {
    const std::size_t colon = device_string.find(':');
    id = colon == std::string::npos ? 0 : parse_device_number(device_string.substr(colon + 1));
}

}  // namespace tarnvex
