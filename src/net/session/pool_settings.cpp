/*
 * Turns the text of the two data pool switches into numbers and words the start-up log line. A bad
 * worker count falls back to a default, while a bad admission limit is an error for the caller.
 */
#include "net/session/pool_settings.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "base/env.hpp"
#include "base/unicode.hpp"

namespace velmar::session {

std::size_t data_workers_from_text(std::optional<std::string_view> text) {
    if (!text) return 100;
    const std::optional<std::uint64_t> count = env::parse_unsigned(*text);
    if (!count) return 100;
    // "0" gives 1 and "500" gives 128.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(*count, 1, 128));
}

std::expected<std::optional<std::size_t>, std::string> data_prep_limit_from_text(std::optional<std::string_view> text) {
    const std::string_view trimmed = text ? unicode::trim_ascii(*text) : std::string_view{};
    if (trimmed.empty()) return std::optional<std::size_t>(4);  // an empty setting counts as unset
    // The inner optional left empty means no gate, which differs from the error below. "0" is
    // refused, so a limit of zero does not reach the gate.
    if (trimmed == "-1") return std::optional<std::size_t>();
    const std::optional<std::uint64_t> limit = env::parse_unsigned(trimmed);
    if (!limit || *limit < 1 || *limit > 128) return std::unexpected(std::string(kPrepLimitRefusal));
    return std::optional<std::size_t>(static_cast<std::size_t>(*limit));
}

std::string data_prep_limit_line(std::optional<std::size_t> limit) {
    if (!limit) return "[rest] data response admission: unlimited (DASH_DATA_PREP_LIMIT=-1)";
    return fmt::format("[rest] data response admission: {} (DASH_DATA_PREP_LIMIT; default 4)", *limit);
}

}  // namespace velmar::session
