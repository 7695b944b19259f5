#pragma once
// Small helpers shared by the reader's sources; not part of the toolkit's API.
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace velmar::json {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits of a whole number (sign excluded) as a magnitude; false when beyond 64 bits.
inline bool parse_magnitude(std::string_view digits, std::uint64_t& out) {
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return ec == std::errc() && end == digits.data() + digits.size();
}

}  // namespace velmar::json
