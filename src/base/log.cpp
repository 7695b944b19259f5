#include "base/log.hpp"
#include "base/log_line.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "base/log_backend.hpp"
#include "base/thread_name.hpp"

namespace velmar::log {
namespace {

std::atomic<std::uint8_t> g_max{static_cast<std::uint8_t>(Level::kWarn)};
std::atomic<std::shared_ptr<const LevelSpec>> g_spec{std::make_shared<const LevelSpec>()};
std::atomic<std::shared_ptr<detail::Backend>> g_backend;

}  // namespace

bool enabled(Level level, std::string_view target) noexcept {
    if (level == Level::kOff || static_cast<std::uint8_t>(level) > g_max.load(std::memory_order_relaxed)) return false;
    const std::shared_ptr<const LevelSpec> spec = g_spec.load();
    return level <= spec->level_for(target);
}

void write(Level level, std::string_view target, std::string_view message) {
    if (const std::shared_ptr<detail::Backend> backend = g_backend.load()) {
        backend->write(level, target, message);
        return;
    }
    // Before the logger starts (and after it stops) records still reach standard error.
    std::string line;
    format_log_line(line, LogLine{std::chrono::system_clock::now(), level, current_thread_name(), target, message});
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void line(std::string_view target, std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    out.append(text);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
    if (const std::shared_ptr<detail::Backend> backend = g_backend.load())
        backend->write_to_file(Level::kInfo, target, text);
}

void flush() {
    if (const std::shared_ptr<detail::Backend> backend = g_backend.load()) backend->flush();
    std::fflush(stderr);
}

namespace detail {

void install(std::shared_ptr<Backend> backend, LevelSpec spec) {
    g_max.store(static_cast<std::uint8_t>(spec.max_level()));
    g_spec.store(std::make_shared<const LevelSpec>(std::move(spec)));
    g_backend.store(std::move(backend));
}

void uninstall() {
    if (std::shared_ptr<Backend> backend = g_backend.exchange(nullptr)) backend->flush();
    g_spec.store(std::make_shared<const LevelSpec>());
    g_max.store(static_cast<std::uint8_t>(Level::kWarn));
}

std::shared_ptr<Backend> current() { return g_backend.load(); }

Level max_level() noexcept { return static_cast<Level>(g_max.load(std::memory_order_relaxed)); }

}  // namespace detail
}  // namespace velmar::log
