#pragma once
// Numbers that people and environment switches write: decimal, with at most one leading "+".
//
//   parse_decimal<std::uint32_t>("+42")  // 42
//   parse_decimal<std::uint32_t>(" 42")  // nothing: nothing but the number may stand there
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace velmar {

// The number `std::from_chars` reads from the whole text after one optional "+" (so an unsigned
// type refuses a "-"); nothing for an empty text, a second sign ("+-1"), anything after the
// number, or a value that does not fit `T`.
template <class T>
std::optional<T> parse_decimal(std::string_view text) noexcept {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace velmar
