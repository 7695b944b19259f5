#pragma once
// The two texts the frame report line carries when performance reporting is on: a named-counter
// table (wake reasons, redraw reasons, user events) and the performance marks of a frame.
//   perf_counter_line(wakes)   -> "key 3 wheel 0 other 5"
//   marks_line(marks)          -> "frame.paint=2, wire.ask=1", or "(nothing marked)"
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar::ui_shell_gfx {

// Up to kMaxNames names with their counts; names beyond those count as "other".
struct NamedCounters {
    static constexpr std::size_t kMaxNames = 12;
    std::vector<std::pair<std::string, std::uint64_t>> names;
    std::uint64_t other = 0;
};

std::string perf_counter_line(const NamedCounters& counters);
std::string marks_line(std::span<const std::pair<std::string_view, std::uint64_t>> marks);

}  // namespace velmar::ui_shell_gfx
