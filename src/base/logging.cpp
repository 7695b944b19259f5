/*
 * Sets up logging for the process and defines the text of a log line. init_logging picks and
 * creates the folder, then start_logging opens the file, builds the spdlog sinks, installs a
 * backend in the facade and hooks panics; the handle it returns removes the backend when
 * destroyed. A record then runs from the facade through SpdlogBackend and TargetLogger to the
 * sinks, where LineFormatter calls format_log_line. Level filtering happens in the facade, by the
 * LevelSpec parsed here, so spdlog itself is set to let everything through.
 */
#include "base/logging.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include <fmt/format.h>
#include <spdlog/formatter.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "base/env.hpp"
#include "base/folders.hpp"
#include "base/log_backend.hpp"
#include "base/log_file.hpp"
#include "base/thread_name.hpp"
#include "base/unicode.hpp"

namespace velmar {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPanicTarget = "velmar_client::logging";

// Letter case does not matter, but the whole word must match: "warning" gives nullopt, which makes
// parse_level_spec reject its entire text.
std::optional<log::Level> parse_level_word(std::string_view word) {
    const std::string lower = unicode::ascii_lower(word);
    if (lower == "off") return log::Level::kOff;
    if (lower == "error") return log::Level::kError;
    if (lower == "warn") return log::Level::kWarn;
    if (lower == "info") return log::Level::kInfo;
    if (lower == "debug") return log::Level::kDebug;
    if (lower == "trace") return log::Level::kTrace;
    return std::nullopt;
}

std::string_view level_word(log::Level level) {
    switch (level) {
        case log::Level::kError: return "ERROR";
        case log::Level::kWarn: return "WARN";
        case log::Level::kInfo: return "INFO";
        case log::Level::kDebug: return "DEBUG";
        case log::Level::kTrace: return "TRACE";
        case log::Level::kOff: break;
    }
    // Reached for kOff and for a value outside the enum.
    return "OFF";
}

spdlog::level::level_enum to_spdlog(log::Level level) {
    switch (level) {
        case log::Level::kError: return spdlog::level::err;
        case log::Level::kWarn: return spdlog::level::warn;
        case log::Level::kInfo: return spdlog::level::info;
        case log::Level::kDebug: return spdlog::level::debug;
        case log::Level::kTrace: return spdlog::level::trace;
        case log::Level::kOff: break;
    }
    return spdlog::level::off;
}

// Undoes to_spdlog for the five real levels, so a record prints the level it was logged with. What
// is left, such as err and critical, prints as an error.
log::Level from_spdlog(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace: return log::Level::kTrace;
        case spdlog::level::debug: return log::Level::kDebug;
        case spdlog::level::info: return log::Level::kInfo;
        case spdlog::level::warn: return log::Level::kWarn;
        default: return log::Level::kError;
    }
}

// The one line layout, for the file and for standard error. It runs on the logging thread, so
// the thread name it reads is the caller's.
class LineFormatter final : public spdlog::formatter {
public:
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
        std::string line;
        // The logger name in the message is the facade's target, put there by SpdlogBackend, and
        // not the name of the spdlog logger.
        format_log_line(line, LogLine{msg.time, from_spdlog(msg.level), current_thread_name(),
                                      std::string_view(msg.logger_name.data(), msg.logger_name.size()),
                                      std::string_view(msg.payload.data(), msg.payload.size())});
        dest.append(line.data(), line.data() + line.size());
    }
    // The formatter holds no state, so a fresh one serves as a copy.
    std::unique_ptr<spdlog::formatter> clone() const override { return std::make_unique<LineFormatter>(); }
};

// base_sink holds its mutex around sink_it_ and flush_, which gives LogFile the
// one-caller-at-a-time use that its write needs.
class RotatingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit RotatingFileSink(std::unique_ptr<LogFile> file) : file_(std::move(file)) {}
    // Goes past the sink's mutex, so waiting for a clean-up does not hold up logging; LogFile has
    // its own lock for this.
    void wait_for_cleanup() { file_->wait_for_cleanup(); }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        // Cleared so that a value found after a failed write comes from that write; if it is still
        // 0, the message says "short write".
        errno = 0;
        if (file_->write(std::string_view(line.data(), line.size()), msg.time) || reported_) return;
        // Said once, straight to standard error: a full disk or a file-size limit would
        // otherwise repeat it on every line, and the logger cannot log about itself.
        reported_ = true;
        // Saved before the calls below, which may change errno.
        const int error = errno;
        std::fprintf(stderr, "cannot write the log file %s: %s; later lines may be missing from it\n",
                     file_->current_path().c_str(), error != 0 ? std::strerror(error) : "short write");
    }
    void flush_() override { file_->flush(); }

private:
    std::unique_ptr<LogFile> file_;
    bool reported_ = false;
};

// A logger whose records carry the facade's target as their module path.
class TargetLogger final : public spdlog::logger {
public:
    using spdlog::logger::logger;
    // Hands a ready-made message to the sinks. The usual logging calls would stamp it with the
    // logger's own name and lose the target; the two flags skip the logger's level check and its
    // backtrace store.
    void log_record(const spdlog::details::log_msg& msg) { log_it_(msg, true, false); }
};

class SpdlogBackend final : public log::detail::Backend {
public:
    SpdlogBackend(std::shared_ptr<TargetLogger> logger, std::shared_ptr<RotatingFileSink> file)
        : logger_(std::move(logger)), file_(std::move(file)) {}
    void write(log::Level level, std::string_view target, std::string_view message) override {
        // The message only borrows the target and text. That is enough because the sinks run
        // before log_record returns; a queue between them would need copies.
        const spdlog::details::log_msg msg(spdlog::source_loc{}, spdlog::string_view_t(target.data(), target.size()),
                                           to_spdlog(level), spdlog::string_view_t(message.data(), message.size()));
        logger_->log_record(msg);
    }
    void write_to_file(log::Level level, std::string_view target, std::string_view message) override {
        const spdlog::details::log_msg msg(spdlog::source_loc{}, spdlog::string_view_t(target.data(), target.size()),
                                           to_spdlog(level), spdlog::string_view_t(message.data(), message.size()));
        // Straight to the file sink: the facade has already put this line on standard error, and
        // going through the logger could print it there twice. LogFile::write flushes by itself,
        // so the logger's flush is not missed.
        file_->log(msg);
    }
    void flush() override { logger_->flush(); }
    void wait_for_cleanup() { file_->wait_for_cleanup(); }

private:
    std::shared_ptr<TargetLogger> logger_;
    std::shared_ptr<RotatingFileSink> file_;
};

// Guards the two variables below, which start_logging sets and panic_log_hook reads from whichever
// thread panics.
std::mutex g_hook_lock;
PanicHook g_previous_hook;
bool g_hook_installed = false;

// Reads the link that Linux keeps to the running program. Where it cannot be read the result is
// nullopt, and choose_log_folder falls back to "logs".
std::optional<fs::path> executable_dir() {
    std::error_code code;
    const fs::path exe = fs::read_symlink("/proc/self/exe", code);
    if (code || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

// A missing file, a read error and a file of nothing but white space all give nullopt, so the
// caller has one case to handle.
std::optional<std::string> read_app_path(const fs::path& exe_dir) {
    std::ifstream in(exe_dir / "app-path.txt", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    const std::string content = text.str();
    const std::string_view trimmed = unicode::trim_ascii(content);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace

log::Level LevelSpec::level_for(std::string_view target) const {
    log::Level level = default_level;
    std::size_t best = 0;
    for (const auto& [module, module_level] : modules) {
        // A module covers itself and what lies below it, but only at a "::" boundary: "velmar_hub"
        // matches "velmar_hub::net" and not "velmar_hubs".
        const bool matches = target == module || (target.starts_with(module) && target.substr(module.size()).starts_with("::"));
        // The longest match wins, whatever the order of the rules. With velmar_client=info and
        // velmar_client::logging=debug, the target "velmar_client::logging" gets debug. The >=
        // lets the later of two rules for the same module win.
        if (matches && module.size() >= best) {
            best = module.size();
            level = module_level;
        }
    }
    return level;
}

// The ceiling that the facade tests before it looks at any rule. It relies on the enum rising from
// kOff to kTrace; "warn,velmar_hub=debug" gives kDebug.
log::Level LevelSpec::max_level() const {
    log::Level level = default_level;
    for (const auto& entry : modules) level = std::max(level, entry.second);
    return level;
}

// Takes comma-separated parts, each a bare level for the default or module=level. "info,
// velmar_hub=debug" sets the default to info and adds one module rule. Empty parts are skipped and
// a later default replaces an earlier one, but one bad part rejects the whole text, as does text
// with no part at all.
std::optional<LevelSpec> parse_level_spec(std::string_view text) {
    LevelSpec spec;
    bool any = false;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view part = unicode::trim_ascii(text.substr(0, comma));
        if (!part.empty()) {
            const std::size_t equals = part.find('=');
            if (equals == std::string_view::npos) {
                const std::optional<log::Level> level = parse_level_word(part);
                if (!level) return std::nullopt;
                spec.default_level = *level;
            } else {
                const std::string_view module = unicode::trim_ascii(part.substr(0, equals));
                const std::optional<log::Level> level = parse_level_word(unicode::trim_ascii(part.substr(equals + 1)));
                if (module.empty() || !level) return std::nullopt;
                spec.modules.emplace_back(std::string(module), *level);
            }
            any = true;
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (!any) return std::nullopt;
    return spec;
}

// Appends to out without clearing it and ends the line itself. A warning gives "[2024-03-05
// 07:08:09.042] T[main] WARN  [velmar_hub] text", in UTC; the level is padded to five characters
// so that the columns line up.
void format_log_line(std::string& out, const LogLine& line) {
    // Rounded down to milliseconds first, so that the subseconds below count from 0 to 999 and fit
    // the three digits.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(line.time);
    const auto day = std::chrono::floor<std::chrono::days>(ms);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss clock(ms - day);
    fmt::format_to(std::back_inserter(out), "[{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}] T[{}] {:<5} [{}] {}\n",
                   static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                   static_cast<unsigned>(date.day()), clock.hours().count(), clock.minutes().count(),
                   clock.seconds().count(), clock.subseconds().count(), line.thread.value_or("<unnamed>"),
                   level_word(line.level), line.module.empty() ? std::string_view("<unknown>") : line.module,
                   line.message);
}

fs::path choose_log_folder(const std::optional<fs::path>& exe_dir, const std::optional<fs::path>& app_data,
                           const std::optional<fs::path>& current_dir) {
    fs::path folder = "logs";
    if (exe_dir && app_data) {
        if (const std::optional<std::string> app_path = read_app_path(*exe_dir)) {
            folder = *app_data;
            std::string_view rest = *app_path;
            // Added piece by piece with empty pieces dropped, because appending a path that starts
            // with "/" would discard app_data. With app_data "/data", the text "/desk//app"
            // becomes "/data/desk/app", and then "logs" is added.
            while (!rest.empty()) {
                const std::size_t slash = rest.find('/');
                const std::string_view piece = rest.substr(0, slash);
                if (!piece.empty()) folder /= fs::path(std::string(piece));
                rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            }
            folder /= "logs";
        }
    }
    // Made absolute now, so that a later change of working directory does not move the log.
    // Without a known current directory it stays relative.
    if (folder.is_relative() && current_dir) folder = *current_dir / folder;
    return folder;
}

// The moved-from handle is switched off, so that the backend is not uninstalled twice.
LoggerHandle::LoggerHandle(LoggerHandle&& other) noexcept : active_(std::exchange(other.active_, false)) {}
LoggerHandle& LoggerHandle::operator=(LoggerHandle&& other) noexcept {
    if (this != &other) {
        if (active_) log::detail::uninstall();
        active_ = std::exchange(other.active_, false);
    }
    return *this;
}
LoggerHandle::~LoggerHandle() {
    if (active_) log::detail::uninstall();
}
void LoggerHandle::wait_for_cleanup() {
    // The Backend interface knows nothing of clean-up, hence the cast. With no backend installed
    // the cast gives null and the call returns at once.
    if (auto backend = std::dynamic_pointer_cast<SpdlogBackend>(log::detail::current())) backend->wait_for_cleanup();
}

struct LoggerAccess {
    // Called only after the backend is installed, so a failed start never leaves a handle that
    // would uninstall something.
    static LoggerHandle activated() {
        LoggerHandle handle;
        handle.active_ = true;
        return handle;
    }
};

std::expected<LoggingStarted, std::string> start_logging(const LoggingConfig& config) {
    LogFileOptions options;
    options.folder = config.folder;
    options.max_bytes = config.max_file_bytes;
    std::unique_ptr<LogFile> file;
    std::shared_ptr<TargetLogger> logger;
    std::shared_ptr<RotatingFileSink> file_sink;
    try {
        // options is moved from here on, which is why the messages below take the folder from
        // config.
        auto opened = LogFile::open(std::move(options));
        if (!opened) return std::unexpected(fmt::format("cannot start logger in {}: {}", config.folder.string(), opened.error()));
        file_sink = std::make_shared<RotatingFileSink>(std::move(*opened));
        file_sink->set_formatter(std::make_unique<LineFormatter>());
        std::vector<spdlog::sink_ptr> sinks{file_sink};
        if (config.copy_to_stderr) {
            auto err_sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
            err_sink->set_formatter(std::make_unique<LineFormatter>());
            sinks.push_back(std::move(err_sink));
        }
        logger = std::make_shared<TargetLogger>("velmar", sinks.begin(), sinks.end());
        // The facade has already filtered by target, so a stricter level here would drop records
        // that a module rule allows. Flushing from trace up pushes each record out as it is
        // logged.
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::trace);
    } catch (const std::exception& error) {
        return std::unexpected(fmt::format("cannot start logger in {}: {}", config.folder.string(), error.what()));
    }
    // A level text that does not parse is no reason to fail: it falls back to "warn" as a whole,
    // including the rules in it that were good.
    const LevelSpec spec = parse_level_spec(config.level_spec).value_or(*parse_level_spec("warn"));
    // Done after the steps in the try block, so that an error there returns with the facade
    // unchanged.
    log::detail::install(std::make_shared<SpdlogBackend>(std::move(logger), std::move(file_sink)), spec);
    {
        std::lock_guard guard(g_hook_lock);
        // Once per process. A second start would otherwise save panic_log_hook as its own previous
        // hook, and a panic would then call it without end.
        if (!g_hook_installed) {
            g_previous_hook = set_panic_hook(panic_log_hook);
            g_hook_installed = true;
        }
    }
    install_panic_terminate_handler();
    return LoggingStarted{LoggerAccess::activated(), config.folder};
}

LoggingStarted init_logging() {
    // The name is what T[...] shows for lines logged from this thread.
    set_current_thread_name("main");
#ifndef _WIN32
    // A write to a closed standard-error pipe or socket, or past a file-size limit on the log,
    // must fail as a write and not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::error_code code;
    std::optional<fs::path> current_dir;
    if (fs::path cwd = fs::current_path(code); !code) current_dir = std::move(cwd);
    const fs::path folder = choose_log_folder(executable_dir(), local_app_data_dir(), current_dir);
    fs::create_directories(folder, code);
    if (code) {
        // There is no logger yet, so this failure and the one below go to standard error and end
        // the process with status 1.
        std::fprintf(stderr, "cannot create log directory %s: %s\n", folder.c_str(), code.message().c_str());
        std::exit(1);
    }
    LoggingConfig config;
    config.folder = folder;
    config.level_spec = env::get("SPDLOG_LEVEL").value_or("warn");
    auto started = start_logging(config);
    if (!started) {
        std::fprintf(stderr, "%s\n", started.error().c_str());
        std::exit(1);
    }
    return std::move(*started);
}

void panic_log_hook(const PanicInfo& info) {
    // log::write does not filter, so the check is made here. It uses the ceiling and not the rules
    // for kPanicTarget: the record is left out only when every level in the spec is off.
    if (log::detail::max_level() >= log::Level::kError) {
        const std::string_view payload = info.message.value_or("(non-string panic payload)");
        log::write(log::Level::kError, kPanicTarget, fmt::format("PANIC at {}:{}: {}", info.file, info.line, payload));
    }
    PanicHook previous;
    {
        // The hook is copied under the lock and called after its release, so a previous hook that
        // comes back to this lock does not deadlock.
        std::lock_guard guard(g_hook_lock);
        previous = g_previous_hook;
    }
    if (previous) previous(info);
}

}  // namespace velmar
