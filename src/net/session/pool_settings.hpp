#pragma once
// The data pool's two switches, read by start-up at the live swap:
//   DASH_DATA_WORKERS     worker count: "+"/digits with white space around; 0 -> 1, >128 -> 128,
//                         100 when unset or not a number.
//   DASH_DATA_PREP_LIMIT  response admission: 1..128 ("+" allowed), -1 for no gate, 4 when unset
//                         or blank;
//                         anything else refuses start-up with `kPrepLimitRefusal`.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::session {

inline constexpr std::string_view kPrepLimitRefusal =
    "DASH_DATA_PREP_LIMIT must be -1 (unlimited) or an integer in 1..=128; unset defaults to 4";

std::size_t data_workers_from_text(std::optional<std::string_view> text);

// The gate's limit, or nothing for "-1" (no gate).
std::expected<std::optional<std::size_t>, std::string> data_prep_limit_from_text(std::optional<std::string_view> text);
// "[rest] data response admission: 4 (DASH_DATA_PREP_LIMIT; default 4)" or the unlimited line.
std::string data_prep_limit_line(std::optional<std::size_t> limit);

}  // namespace velmar::session
