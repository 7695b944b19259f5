/*
 * Formats frame timings for display and gives slots a line writer that can be called without a
 * check for empty.
 */
#include "app/velmar_client/slots/small_helpers.hpp"

#include <cstdio>

#include <fmt/core.h>

#include "base/log_line.hpp"

namespace velmar::velmar_client {

namespace {

std::string two_decimals(std::optional<float> value) { return value ? fmt::format("{:.2f}", *value) : "-"; }

}  // namespace

std::string format_opt_pair(const FrameTiming& timing) {
    // The total decides alone: without it the shares are dropped even when they are set, while a
    // missing share shows as its own dash.
    if (!timing.total) return "-";
    return fmt::format("{} (cyl {} ovl {})", two_decimals(timing.total), two_decimals(timing.cylinder),
                       two_decimals(timing.overlay));
}

SayFn say_or_stderr(SayFn say) {
    if (say) return say;
    return [](std::string_view line) {
        log::line("velmar_client", line);
    };
}

}  // namespace velmar::velmar_client
