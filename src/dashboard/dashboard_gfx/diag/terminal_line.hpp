#pragma once
// The renderer's lines for the person at the terminal (start-up, performance summaries): one
// whole line to standard error, outside the log, so that a summary every few frames never fills
// the log file.
//
//   terminal_line(fmt::format("[perf] render {} frames", count));
#include <cstdio>
#include <string_view>

namespace velmar::dashboard_gfx {

// One write a line, so lines of two threads never interleave.
inline void terminal_line(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

}  // namespace velmar::dashboard_gfx
