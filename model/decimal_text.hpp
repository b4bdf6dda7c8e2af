#pragma once

#include <string>

namespace tarnvex {

// The decimal digits of a count that may exceed 64 bits, such as the bytes of a request
// that cannot be allocated.
inline std::string decimal_text(unsigned __int128 value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

}  // namespace tarnvex
