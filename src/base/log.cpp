/*
 * Filters log records by level and target and passes them to the installed backend, or to standard
 * error while there is none. Three atomics hold the shared state: a cheap level ceiling, the full
 * level rules and the backend; install sets them and uninstall puts the starting state back. Plain
 * terminal lines take a second path that skips the filter, and line_stream feeds that path from
 * text written to a std::ostream.
 */
#include "base/log.hpp"
#include "base/log_line.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "base/log_backend.hpp"
#include "base/thread_name.hpp"

namespace velmar::log {
namespace {

// Must be at least as high as the highest level in g_spec, or enabled() would drop records that
// the rules let through.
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
    // The loaded shared_ptr keeps the backend alive for the whole call, even if uninstall() runs
    // on another thread meanwhile.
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

namespace {

class LineBuffer final : public std::streambuf {
public:
    explicit LineBuffer(std::string target) : target_(std::move(target)) {}
    ~LineBuffer() override {
        // Text left without a line end is still sent, for a line_stream when its thread ends.
        if (!pending_.empty()) line(target_, pending_);
    }

protected:
    // No put area is ever set, so each character arrives here one at a time. An empty line goes
    // out as a bare line end.
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        if (c == '\n') {
            line(target_, pending_);
            pending_.clear();
        } else {
            pending_ += c;
        }
        return ch;
    }

private:
    std::string target_;
    std::string pending_;
};

struct LineStream {
    explicit LineStream(std::string target) : buffer(std::move(target)), stream(&buffer) {}
    // Declared before the stream, which points to it and so must be destroyed first.
    LineBuffer buffer;
    std::ostream stream;
};

}  // namespace

std::ostream& line_stream(std::string_view target) {
    thread_local std::map<std::string, std::unique_ptr<LineStream>, std::less<>> streams;
    auto found = streams.find(target);
    if (found == streams.end())
        found = streams.emplace(std::string(target), std::make_unique<LineStream>(std::string(target))).first;
    return found->second->stream;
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
    // Taking the backend out first sends new records to standard error while the old one is
    // flushed.
    if (std::shared_ptr<Backend> backend = g_backend.exchange(nullptr)) backend->flush();
    g_spec.store(std::make_shared<const LevelSpec>());
    g_max.store(static_cast<std::uint8_t>(Level::kWarn));
}

std::shared_ptr<Backend> current() { return g_backend.load(); }

Level max_level() noexcept { return static_cast<Level>(g_max.load(std::memory_order_relaxed)); }

}  // namespace detail
}  // namespace velmar::log
