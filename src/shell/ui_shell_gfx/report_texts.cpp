/*
 * Formats name and count pairs into single-line texts for the frame report. Both functions are
 * pure and keep the order of their input.
 */
#include "shell/ui_shell_gfx/report_texts.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "base/unicode.hpp"

namespace velmar::ui_shell_gfx {

std::string perf_counter_line(const NamedCounters& counters) {
    std::string line;
    const std::size_t shown = std::min(counters.names.size(), NamedCounters::kMaxNames);
    for (std::size_t index = 0; index < shown; ++index) {
        const auto& [name, count] = counters.names[index];
        // Only the part after the last dot is printed, so "input.key" with 3 becomes "key 3"; a
        // name without a dot stays whole.
        const std::size_t dot = name.rfind('.');
        const std::string_view last = dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(dot + 1);
        line += fmt::format("{} {} ", last, count);
    }
    if (counters.other != 0) line += fmt::format("other {} ", counters.other);
    // Each entry ends in a space; this removes the final one.
    return std::string(unicode::trim_end(line));
}

std::string marks_line(std::span<const std::pair<std::string_view, std::uint64_t>> marks) {
    if (marks.empty()) return "(nothing marked)";
    std::string line;
    for (const auto& [name, count] : marks) {
        if (!line.empty()) line += ", ";
        line += fmt::format("{}={}", name, count);
    }
    return line;
}

}  // namespace velmar::ui_shell_gfx
