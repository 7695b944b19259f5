/*
 * Turns an optional environment text into a bounded worker count and the start line that reports
 * it. The two `read_` functions fetch the environment and the hardware parallelism and pass them
 * to functions that depend on their arguments alone, so the rules can be checked without touching
 * the process's environment.
 */
#include "shell/ui_shell/thread_counts.hpp"

#include <algorithm>
#include <thread>

#include <fmt/core.h>

#include "base/env.hpp"

namespace velmar::ui_shell {
namespace {
std::size_t clamped(std::optional<std::string_view> value, std::size_t fallback, std::size_t max) {
    if (!value) return fallback;
    // An overflow is as unparsable as any other bad value: the default stands.
    const std::optional<std::uint64_t> parsed = env::parse_unsigned_exact(*value);
    if (!parsed) return fallback;
    // Clamped while still 64 bits wide, so the narrowing cannot change the value.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(*parsed, 1, max));
}
}  // namespace

ThreadCount ctl_thread_count(std::optional<std::string_view> value) {
    const std::size_t count = clamped(value, 2, 8);
    return {count, fmt::format("[ctl] {} control-plane thread(s) (the fed shells' pump jobs; DASH_CTL_THREADS=n, 1..=8)",
                               count)};
}

ThreadCount build_thread_count(std::optional<std::string_view> value, std::optional<std::size_t> parallelism) {
    std::size_t fallback = 2;
    // Parallelism 1 gives 0 and then 2, 6 gives 4, and 16 gives 14 and then 8. The test for more
    // than 2 keeps the unsigned subtraction from wrapping.
    if (parallelism && *parallelism > 0) fallback = std::clamp<std::size_t>(*parallelism > 2 ? *parallelism - 2 : 0, 2, 8);
    const std::size_t count = clamped(value, fallback, 32);
    return {count, fmt::format("[pipeline] {} build thread(s)", count)};
}

ThreadCount read_ctl_thread_count() {
    const std::optional<std::string> value = env::get("DASH_CTL_THREADS");
    return ctl_thread_count(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

ThreadCount read_build_thread_count() {
    const std::optional<std::string> value = env::get("DASH_BUILD_THREADS");
    const unsigned parallelism = std::thread::hardware_concurrency();
    return build_thread_count(value ? std::optional<std::string_view>(*value) : std::nullopt,
                              parallelism == 0 ? std::nullopt : std::optional<std::size_t>(parallelism));
}

}  // namespace velmar::ui_shell
