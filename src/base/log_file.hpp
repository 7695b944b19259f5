#pragma once
// The log's file side: "application_rCURRENT.log" in the log folder, appended to when it exists,
// written line by line without buffering. It rotates when a line would take it past the size
// limit or when a record belongs to a later UTC day than the file: the current file is renamed
// "application_r<%Y-%m-%d_%H-%M-%S UTC>.log" and a fresh one started. A background thread then
// keeps the 2 newest rotated files plain, gzips the next 30 and deletes the rest.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace velmar {

struct LogFileOptions {
    std::filesystem::path folder;
    std::string base = "application";
    std::string suffix = "log";
    std::uint64_t max_bytes = 10'485'760;
    std::size_t keep_plain = 2;
    std::size_t keep_compressed = 30;
};

class LogFile {
public:
    // Opens (appending) or creates the current file; the text says why it could not.
    static std::expected<std::unique_ptr<LogFile>, std::string> open(LogFileOptions options);
    ~LogFile();  // closes the file and waits for a running clean-up
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Rotates first when due, then writes and flushes the line (which carries its own line end).
    // Not thread-safe: the logger's sink serialises callers.
    bool write(std::string_view line, std::chrono::system_clock::time_point record_time);
    void flush();

    std::filesystem::path current_path() const;
    // Blocks until every clean-up asked for so far has run (tests, shutdown).
    void wait_for_cleanup();

    // "<base>_r<time>.<suffix>" with the time in UTC as %Y-%m-%d_%H-%M-%S.
    static std::string rotated_name(std::string_view base, std::chrono::system_clock::time_point time,
                                    std::string_view suffix);

private:
    explicit LogFile(LogFileOptions options);
    bool open_current();
    void rotate(std::chrono::system_clock::time_point time);
    void cleanup_loop();

    LogFileOptions options_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::optional<std::int64_t> day_;  // UTC day number of the current file's content

    std::mutex cleanup_lock_;
    std::condition_variable cleanup_signal_;
    std::uint64_t cleanup_requested_ = 0;
    std::uint64_t cleanup_done_ = 0;
    bool stopping_ = false;
    std::thread cleanup_thread_;
};

// The retention rule over one folder: rotated files newest first; the first `keep_plain` stay as
// they are, the next `keep_compressed` are gzipped ("<name>.gz"), older ones are deleted.
void apply_log_retention(const LogFileOptions& options);

}  // namespace velmar
