#pragma once
// Readers of the environment switches. Each switch keeps its own rule (most fall back to their
// default silently); these are the shared pieces those rules are written with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::env {

// The variable's value, or nothing when unset.
std::optional<std::string> get(const char* name);
// True only when the variable is set to exactly `value` ("1" for the on/off switches).
bool equals(const char* name, std::string_view value);
// Surrounding white space ignored, an optional leading "+", then decimal digits only. A value
// too large for 64 bits saturates. Nothing for anything else (empty, a lone sign, "-3", "4x").
std::optional<std::uint64_t> parse_unsigned(std::string_view text);
// The same form, but a value too large for 64 bits is nothing rather than the largest value.
std::optional<std::uint64_t> parse_unsigned_exact(std::string_view text);

}  // namespace velmar::env
