#include "app/velmar_client/startup.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/velmar_client/init/environment.hpp"
#include "app/velmar_client/shared/off_thread_fonts.hpp"
#include "base/decimal.hpp"
#include "base/env.hpp"
#include "base/log.hpp"
#include "base/log_line.hpp"
#include "base/unicode.hpp"
#include "platform/system.hpp"
#include "shell/ui_shell/thread_counts.hpp"

namespace velmar::velmar_client {

namespace {

// A side as a 64-bit float reads it: optional sign, digits, fraction, exponent, "inf", "nan";
// nothing around it.
std::optional<double> parse_side(std::string_view text) { return parse_decimal<double>(text); }

}  // namespace

WindowSize parse_window_size(std::optional<std::string_view> value) {
    if (!value) return {};
    const std::string lowered = unicode::ascii_lower(unicode::trim_ascii(*value));
    const auto x = lowered.find('x');
    if (x == std::string::npos) return {};
    const auto width = parse_side(std::string_view(lowered).substr(0, x));
    const auto height = parse_side(std::string_view(lowered).substr(x + 1));
    // NaN passes no clamp into range, so it counts as a side that does not parse.
    if (!width || !height || std::isnan(*width) || std::isnan(*height)) return {};
    return {std::clamp(*width, 200.0, 8192.0), std::clamp(*height, 150.0, 8192.0)};
}

WindowSize read_window_size() {
    const auto value = env::get("DASH_WINDOW");
    return parse_window_size(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

platform::WindowAttributes window_attributes(std::string_view title, double width, double height) {
    platform::WindowAttributes attributes;
    attributes.title = std::string(title);
    attributes.width = width;
    attributes.height = height;
    attributes.decorations = false;
    attributes.shadow = true;
    return attributes;
}

std::string build_age_line(std::chrono::seconds age) {
    const std::int64_t secs = std::max<std::int64_t>(age.count(), 0);
    const bool hours = secs >= 3600;
    return fmt::format("[app] binary built {} {}(s) ago -- if that is older than your last edit, the run is STALE",
                       hours ? secs / 3600 : secs / 60, hours ? "hour" : "min");
}

std::string current_build_age_line() {
    const auto written = platform::executable_write_time();
    if (!written) return fmt::format("[app] binary build time unknown ({})", written.error().message);
    const auto age = std::filesystem::file_time_type::clock::now() - *written;
    return build_age_line(std::chrono::duration_cast<std::chrono::seconds>(age));
}

std::shared_ptr<ui_shell::WorkerPool> start_build_pool(ui_shell::WakeHook wake) {
    const ui_shell::ThreadCount count = ui_shell::read_build_thread_count();
    log::line("velmar_client", count.start_line);
    auto pool = ui_shell::WorkerPool::start(count.count, "dataview-pipeline", std::move(wake),
                                            ui_shell::build_worker_start_hook());
    // The first job: builds the off-thread font system before a column fit needs it. Lane-less
    // jobs of one label are twins, and only a replacing submit displaces the older queued twin:
    // this one and the shell's own warm-up after it (its twin) are both submitted without, so both run.
    pool->submit({.lane = std::nullopt, .label = "", .body = [](const ui_shell::WakeHook&) { warm_off_thread_fonts(); },
                  .on_failure = {}},
                 false, false);
    return pool;
}

std::shared_ptr<ui_shell::WorkerPool> start_ctl_pool(ui_shell::WakeHook wake) {
    const ui_shell::ThreadCount count = ui_shell::read_ctl_thread_count();
    log::line("velmar_client", count.start_line);
    return ui_shell::WorkerPool::start(count.count, "ctl", std::move(wake), ui_shell::ctl_worker_start_hook());
}

void refuse_start_str(int code, std::string_view message) {
    log::error("velmar_client", "{}", message);
    std::fflush(stdout);
    std::_Exit(code);
}

void refuse_start(int code, std::string message) { refuse_start_str(code, message); }

void stop_invalid_replay(std::string_view error) { refuse_start(1, invalid_replay_text(error)); }

}  // namespace velmar::velmar_client
