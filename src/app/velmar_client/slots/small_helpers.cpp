#include "app/velmar_client/slots/small_helpers.hpp"

#include <cstdio>
#include <vector>

#include <fmt/core.h>

#include "base/log_line.hpp"

namespace velmar::velmar_client {

namespace {

std::string two_decimals(std::optional<float> value) { return value ? fmt::format("{:.2f}", *value) : "-"; }

}  // namespace

std::string format_opt_pair(const FrameTiming& timing) {
    if (!timing.total) return "-";
    return fmt::format("{} (cyl {} ovl {})", two_decimals(timing.total), two_decimals(timing.cylinder),
                       two_decimals(timing.overlay));
}

std::optional<std::filesystem::path> resolve_path_leniently(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> missing;  // the deepest name first
    std::filesystem::path current = path;
    for (;;) {
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::canonical(current, error);
        if (!error) {
            for (auto name = missing.rbegin(); name != missing.rend(); ++name) resolved /= *name;
            return resolved;
        }
        if (!current.has_filename()) return std::nullopt;
        missing.push_back(current.filename());
        if (!current.has_parent_path()) return std::nullopt;
        current = current.parent_path();
    }
}

SayFn say_or_stderr(SayFn say) {
    if (say) return say;
    return [](std::string_view line) {
        log::line("velmar_client", line);
    };
}

}  // namespace velmar::velmar_client
