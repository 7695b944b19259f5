/*
 * Reads environment variables through getenv and turns number texts into 64-bit values; the two
 * parsers take text, not a variable name, so a caller passes them what it has read.
 */
#include "base/env.hpp"

#include <cstdlib>
#include <limits>

#include "base/unicode.hpp"

namespace velmar::env {

std::optional<std::string> get(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    // Copied, since a later setenv or putenv may invalidate the pointer getenv gave.
    return std::string(value);
}

bool equals(const char* name, std::string_view value) {
    const char* set = std::getenv(name);
    return set != nullptr && std::string_view(set) == value;
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
    text = unicode::trim_ascii(text);
    // One sign goes, after the trim: "++5" and "+ 5" then fail at the digit check.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (char digit : text) {
        if (digit < '0' || digit > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(digit - '0');
        // Tested before multiplying, so nothing wraps: 1844674407370955161 followed by 5 gives
        // exactly kMax, followed by 6 it saturates. Once at kMax it stays there, yet the loop runs
        // on, so a later non-digit still gives nothing.
        value = value > (kMax - d) / 10 ? kMax : value * 10 + d;
    }
    return value;
}

std::optional<std::uint64_t> parse_unsigned_exact(std::string_view text) {
    text = unicode::trim_ascii(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (char digit : text) {
        if (digit < '0' || digit > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(digit - '0');
        // The same bound as in parse_unsigned, but passing it ends the parse.
        if (value > (kMax - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

}  // namespace velmar::env
