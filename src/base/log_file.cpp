/*
 * Appends log lines to a current file, sets that file aside under a time-stamped name when it
 * grows too large or a later UTC day begins, and thins out the files set aside. write decides on a
 * rotation before it writes; rotate renames and reopens, then raises a request counter. The
 * clean-up thread compares that counter with its own progress and runs apply_log_retention. Both
 * threads use the counters and the stop flag under cleanup_lock_, and read options_, which stays
 * as constructed.
 */
#include "base/log_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include <fmt/core.h>
#include <zlib.h>

#include "base/files.hpp"
#include "base/thread_name.hpp"

namespace velmar {
namespace fs = std::filesystem;
namespace {

std::int64_t utc_day(std::chrono::system_clock::time_point time) {
    return std::chrono::floor<std::chrono::days>(time).time_since_epoch().count();
}

std::string current_name(const LogFileOptions& options) {
    return options.base + "_rCURRENT." + options.suffix;
}

// Gzips `plain` into "<plain>.gz" with the durable replace, then removes the plain file.
bool compress_file(const fs::path& plain) {
    std::FILE* in = std::fopen(plain.c_str(), "rb");
    if (in == nullptr) return false;
    const auto written = replace_file_with(fs::path(plain.string() + ".gz"), [in](int fd) {
        // gzclose closes the descriptor it was given: it gets its own, the replace keeps `fd` to sync.
        const int own = ::dup(fd);
        if (own < 0) return errno;
        gzFile out = gzdopen(own, "wb");
        if (out == nullptr) {
            ::close(own);
            return ENOMEM;
        }
        std::vector<char> buffer(1 << 16);
        int error = 0;
        for (;;) {
            const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
            if (n > 0 && gzwrite(out, buffer.data(), static_cast<unsigned>(n)) != static_cast<int>(n)) {
                error = EIO;
                break;
            }
            // A short read means the end of the file or a read error, and ferror tells them apart.
            if (n < buffer.size()) {
                if (std::ferror(in) != 0) error = EIO;
                break;
            }
        }
        // gzclose writes out the last compressed data, so its failure counts too; an earlier error
        // is kept.
        if (gzclose(out) != Z_OK && error == 0) error = EIO;
        return error;
    });
    std::fclose(in);
    // The plain file goes only once the .gz is in place, so a failed compression loses no log
    // text.
    if (!written) return false;
    std::error_code code;
    fs::remove(plain, code);
    return true;
}

}  // namespace

std::string LogFile::rotated_name(std::string_view base, std::chrono::system_clock::time_point time,
                                  std::string_view suffix) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss clock(seconds - day);
    // The zero-padded fields, largest unit first, make the order of the names the order of the
    // times; apply_log_retention sorts by name and depends on it.
    return fmt::format("{}_r{:04}-{:02}-{:02}_{:02}-{:02}-{:02}.{}", base, static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count(), suffix);
}

LogFile::LogFile(LogFileOptions options) : options_(std::move(options)) {}

std::expected<std::unique_ptr<LogFile>, std::string> LogFile::open(LogFileOptions options) {
    std::unique_ptr<LogFile> log(new LogFile(std::move(options)));
    if (!log->open_current())
        return std::unexpected(fmt::format("cannot open {}: {}", log->current_path().string(), std::strerror(errno)));
    std::error_code code;
    if (log->size_ > 0) {
        // A file continued from an earlier run belongs to the day it was last written.
        const auto written = fs::last_write_time(log->current_path(), code);
        if (!code) log->day_ = utc_day(std::chrono::file_clock::to_sys(written));
    }
    // Started last, once the file is open and its day is known. The raw pointer stays good because
    // the object does not move when the unique_ptr does.
    log->cleanup_thread_ = std::thread([raw = log.get()] { raw->cleanup_loop(); });
    return log;
}

LogFile::~LogFile() {
    {
        std::lock_guard guard(cleanup_lock_);
        stopping_ = true;
    }
    cleanup_signal_.notify_all();
    if (cleanup_thread_.joinable()) cleanup_thread_.join();
    if (file_ != nullptr) std::fclose(file_);
}

fs::path LogFile::current_path() const { return options_.folder / current_name(options_); }

bool LogFile::open_current() {
    file_ = std::fopen(current_path().c_str(), "ab");
    if (file_ == nullptr) return false;
    std::error_code code;
    const auto size = fs::file_size(current_path(), code);
    size_ = code ? 0 : size;
    return true;
}

bool LogFile::write(std::string_view line, std::chrono::system_clock::time_point record_time) {
    const std::int64_t day = utc_day(record_time);
    // An empty file is never rotated, so a line longer than the limit is still written. With the
    // default limit of 10485760 and 10485700 bytes in the file, a line of 60 bytes just fits and
    // one of 61 rotates first.
    if (size_ > 0 && ((day_ && day > *day_) || size_ + line.size() > options_.max_bytes)) rotate(record_time);
    if (file_ == nullptr && !open_current()) return false;
    day_ = day;
    const std::size_t written = std::fwrite(line.data(), 1, line.size(), file_);
    size_ += written;
    return written == line.size() && std::fflush(file_) == 0;
}

void LogFile::flush() {
    if (file_ != nullptr) std::fflush(file_);
}

void LogFile::rotate(std::chrono::system_clock::time_point time) {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // Two rotations within one second must not overwrite each other.
    const std::string plain = rotated_name(options_.base, time, options_.suffix);
    fs::path target = options_.folder / plain;
    std::error_code code;
    const std::string stem = plain.substr(0, plain.size() - options_.suffix.size() - 1);
    // The .gz name is checked too, because clean-up may already have compressed the earlier file.
    // A second rotation at 07:08:09 ends in "07-08-09.restart-0001.log", which sorts as newer than
    // "07-08-09.log" because 'r' follows 'l'.
    for (int restart = 1; fs::exists(target, code) || fs::exists(target.string() + ".gz", code); ++restart)
        target = options_.folder / fmt::format("{}.restart-{:04}.{}", stem, restart, options_.suffix);
    fs::rename(current_path(), target, code);
    if (!open_current()) return;
    // After a failed rename the old content is still in the current file, so the size that
    // open_current read stands.
    size_ = code ? size_ : 0;
    {
        std::lock_guard guard(cleanup_lock_);
        ++cleanup_requested_;
    }
    cleanup_signal_.notify_all();
}

void LogFile::wait_for_cleanup() {
    std::unique_lock guard(cleanup_lock_);
    const std::uint64_t target = cleanup_requested_;
    cleanup_signal_.wait(guard, [&] { return cleanup_done_ >= target || stopping_; });
}

void LogFile::cleanup_loop() {
    set_current_thread_name("log-cleanup");
    std::unique_lock guard(cleanup_lock_);
    for (;;) {
        cleanup_signal_.wait(guard, [&] { return stopping_ || cleanup_done_ < cleanup_requested_; });
        // Stopping alone is not enough to leave: a rotation requested just before the destructor
        // still gets its clean-up.
        if (cleanup_done_ >= cleanup_requested_ && stopping_) return;
        // Read before the lock is released, so a rotation during the pass stays ahead of
        // cleanup_done_ and brings another pass. With 5 requested and 2 done, one pass covers all
        // three.
        const std::uint64_t target = cleanup_requested_;
        guard.unlock();
        apply_log_retention(options_);
        guard.lock();
        cleanup_done_ = target;
        cleanup_signal_.notify_all();
    }
}

void apply_log_retention(const LogFileOptions& options) {
    const std::string prefix = options.base + "_r";
    const std::string current = current_name(options);
    const std::string plain_end = "." + options.suffix;
    const std::string gz_end = plain_end + ".gz";
    struct Rotated {
        std::string key;  // the plain name, which sorts by rotation time
        fs::path path;
        bool compressed;
    };
    std::vector<Rotated> rotated;
    std::error_code code;
    for (const fs::directory_entry& entry : fs::directory_iterator(options.folder, code)) {
        const std::string name = entry.path().filename().string();
        // The current file's name also starts with the "_r" prefix and has to be left out by name.
        if (!name.starts_with(prefix) || name == current) continue;
        if (name.ends_with(gz_end)) {
            rotated.push_back({name.substr(0, name.size() - 3), entry.path(), true});
        } else if (name.ends_with(plain_end)) {
            rotated.push_back({name, entry.path(), false});
        }
    }
    std::sort(rotated.begin(), rotated.end(), [](const Rotated& a, const Rotated& b) { return a.key > b.key; });
    for (std::size_t index = 0; index < rotated.size(); ++index) {
        const Rotated& file = rotated[index];
        // Plain and gzipped files count together by age. With the defaults, indexes 0 and 1 are
        // left alone, 2 to 31 are gzipped unless they already are, and 32 onwards are deleted.
        if (index < options.keep_plain) continue;
        if (index < options.keep_plain + options.keep_compressed) {
            if (!file.compressed) compress_file(file.path);
        } else {
            fs::remove(file.path, code);
        }
    }
}

}  // namespace velmar
