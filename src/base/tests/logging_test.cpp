/*
 * Tests logging from the text of a single line up to the whole logger: layout, level specs, the
 * choice of folder, records, raw lines and panics. The tests that start a logger write through it,
 * then assign an empty LoggerHandle to flush and close the file before reading it back. Standard
 * error is captured separately, since some output goes there in another form than in the file.
 * Thread names belong to the calling thread, so tests that check them set the name on the thread
 * that logs.
 */
#include "base/logging.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "base/log_line.hpp"
#include "base/panic.hpp"
#include "base/thread_name.hpp"
#include "base/tests/files.hpp"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using log::Level;

using testing_files::fresh_folder;
using testing_files::read_all;

// Levels are padded to five characters, hence the two spaces after WARN and INFO. Milliseconds are
// padded to three digits, so 7 prints as 007. A missing thread name and an empty module each get a
// placeholder in angle brackets.
TEST(LogLine, ExactLayout) {
    const auto at = sys_days{year{2026} / 12 / 16} + hours{21} + minutes{4} + seconds{5} + milliseconds{7};
    struct Case {
        Level level;
        std::optional<std::string_view> thread;
        std::string_view module;
        const char* expected;
    };
    const Case cases[] = {
        {Level::kWarn, "main", "velmar_client", "[2026-12-16 21:04:05.007] T[main] WARN  [velmar_client] hello\n"},
        {Level::kInfo, "ctl-0", "a::b", "[2026-12-16 21:04:05.007] T[ctl-0] INFO  [a::b] hello\n"},
        {Level::kError, std::nullopt, "", "[2026-12-16 21:04:05.007] T[<unnamed>] ERROR [<unknown>] hello\n"},
        {Level::kDebug, "x", "m", "[2026-12-16 21:04:05.007] T[x] DEBUG [m] hello\n"},
        {Level::kTrace, "x", "m", "[2026-12-16 21:04:05.007] T[x] TRACE [m] hello\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        format_log_line(line, LogLine{at, c.level, c.thread, c.module, "hello"});
        EXPECT_EQ(line, c.expected);
    }
}

TEST(LevelSpec, ParsesDefaultAndModuleLevels) {
    // Blanks around entries are ignored, and an entry without "=" sets the default level for
    // modules that no other entry matches.
    const std::optional<LevelSpec> spec = parse_level_spec(" INFO , velmar_hub=debug,velmar_hub::rail=off,velmar=trace");
    ASSERT_TRUE(spec);
    // "velmar=trace" does not reach velmar_client, because "_" does not end a path segment; the
    // default applies.
    EXPECT_EQ(spec->level_for("velmar_client"), Level::kInfo);
    EXPECT_EQ(spec->level_for("velmar_hub"), Level::kDebug);
    EXPECT_EQ(spec->level_for("velmar_hub::core"), Level::kDebug);
    EXPECT_EQ(spec->level_for("velmar_hub::rail"), Level::kOff);  // the longest match wins
    EXPECT_EQ(spec->level_for("velmar_hubx"), Level::kInfo);      // a module name matches whole path segments
    // The maximum is taken over all entries, not just the default, so velmar=trace raises it to
    // trace.
    EXPECT_EQ(spec->max_level(), Level::kTrace);
    // Without a bare level in the spec the default is warn.
    EXPECT_EQ(parse_level_spec("velmar_hub=info")->level_for("other"), Level::kWarn);

    // One bad entry voids the whole spec: "warn,=info" yields nothing although "warn" alone is
    // valid. A lone module name fails too, since a bare entry must be a level.
    for (const char* bad : {"", " , ", "verbose", "warn,=info", "velmar_hub=loud", "velmar_hub"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_level_spec(bad).has_value());
    }
}

// The text of app-path.txt is trimmed, split at slashes and placed under the data folder, with
// "logs" added at the end. When the file is absent or blank, or there is no data folder, the
// working directory is used instead.
TEST(LogFolder, ChosenFromAppPathBesideTheExecutable) {
    const fs::path exe = fresh_folder("velmar-logging-", "exe");
    const fs::path data = "/data/home";
    const fs::path cwd = "/work/run";
    struct Case {
        const char* name;
        std::optional<std::string> app_path;  // absent: no file
        bool with_data;
        fs::path expected;
    };
    const Case cases[] = {
        {"no file", std::nullopt, true, "/work/run/logs"},
        {"blank file", std::string("  \n"), true, "/work/run/logs"},
        {"empty file", std::string(""), true, "/work/run/logs"},
        {"path with blanks and slashes", std::string("  Desk/Logs/\n"), true, "/data/home/Desk/Logs/logs"},
        {"empty pieces dropped", std::string("a//b/"), true, "/data/home/a/b/logs"},
        {"no data folder", std::string("Desk"), false, "/work/run/logs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's file; removing a file that does not exist is no error.
        fs::remove(exe / "app-path.txt");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // choose_log_folder looks for it.
        if (c.app_path) std::ofstream(exe / "app-path.txt") << *c.app_path;
        const auto app_data = c.with_data ? std::optional<fs::path>(data) : std::nullopt;
        EXPECT_EQ(choose_log_folder(exe, app_data, cwd), c.expected);
    }
    // With neither an executable folder nor a working directory the result is a relative path,
    // even though a data folder is given.
    EXPECT_EQ(choose_log_folder(std::nullopt, data, std::nullopt), fs::path("logs"));
}

TEST(Logging, RecordsPassTheLevelSpecAndNameTheirThread) {
    const fs::path folder = fresh_folder("velmar-logging-", "records");
    // Default info drops the debug record. The noisy=error entry also covers noisy::part, so its
    // warning is dropped while the error from noisy passes.
    auto started = start_logging(LoggingConfig{folder, "info,noisy=error", false, 10'485'760});
    ASSERT_TRUE(started.has_value()) << started.error();
    set_current_thread_name("main");
    log::warn("velmar_client", "version {}", "0.2.3");
    log::debug("velmar_client", "not shown");
    log::warn("noisy::part", "not shown either");
    log::error("noisy", "shown");
    // A new thread does not inherit the name "main". It is joined before the handle is released,
    // so its record is in the file.
    std::thread([] { log::info("", "from an unnamed thread"); }).join();
    started->handle = LoggerHandle{};  // flushes and closes
    const std::string text = read_all(folder / "application_rCURRENT.log");
    const std::regex layout(
        R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] T\[main\] WARN  \[velmar_client\] version 0\.2\.3
\[[^\]]+\] T\[main\] ERROR \[noisy\] shown
\[[^\]]+\] T\[<unnamed>\] INFO  \[<unknown>\] from an unnamed thread
)");
    // regex_match must cover the whole text, so a record that should have been filtered out would
    // fail the test as surely as a missing one.
    EXPECT_TRUE(std::regex_match(text, layout)) << text;
}

TEST(Logging, LinesReachStandardErrorAsTheyStandAndTheFileWhateverTheLevel) {
    const fs::path folder = fresh_folder("velmar-logging-", "lines");
    // An "error" spec would hold back an ordinary info record, yet the line below still reaches
    // the file, marked INFO. Standard error gets the bare text without timestamp, thread or
    // module.
    auto started = start_logging(LoggingConfig{folder, "error", false, 10'485'760});
    ASSERT_TRUE(started.has_value()) << started.error();
    set_current_thread_name("main");
    testing::internal::CaptureStderr();
    log::line("velmar_client::persist", "[persist] world persisted for desk.head");
    const std::string err = testing::internal::GetCapturedStderr();
    started->handle = LoggerHandle{};
    EXPECT_EQ(err, "[persist] world persisted for desk.head\n");
    const std::regex layout(
        R"(\[[^\]]+\] T\[main\] INFO  \[velmar_client::persist\] \[persist\] world persisted for desk\.head
)");
    const std::string text = read_all(folder / "application_rCURRENT.log");
    EXPECT_TRUE(std::regex_match(text, layout)) << text;
}

TEST(Logging, AStreamOfLinesSendsEachFinishedLine) {
    testing::internal::CaptureStderr();
    // The stream keeps an unfinished line between writes: "[golden] 2 parts" is assembled from
    // three insertions during the first capture and sent only when the newline arrives in the
    // second.
    std::ostream& lines = log::line_stream("velmar_client::golden");
    lines << "[golden] first\n" << "[golden] " << 2 << " parts";
    const std::string before_end = testing::internal::GetCapturedStderr();
    EXPECT_EQ(before_end, "[golden] first\n");  // the unfinished line waits for its end
    testing::internal::CaptureStderr();
    lines << "\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[golden] 2 parts\n");
}

TEST(Logging, PanicLineComesFromThePanickingThread) {
    const fs::path folder = fresh_folder("velmar-logging-", "panic");
    auto started = start_logging(LoggingConfig{folder, "warn", false, 10'485'760});
    ASSERT_TRUE(started.has_value());
    testing::internal::CaptureStderr();
    int rule_line = 0;
    std::thread([&rule_line] {
        // At 19 characters the name exceeds the 15 bytes passed to the OS, so finding it whole in
        // the log shows that the log uses the stored name.
        set_current_thread_name("dataview-pipeline-0");
        try {
            // Must stay directly above the assertion: the expected location is computed as the
            // next line, and anything inserted between the two would shift it.
            rule_line = __LINE__ + 1;
            VELMAR_ASSERT(1 + 1 == 3, "arithmetic holds");
        } catch (const Panic&) {
        }
        // An int carries neither a message nor a location, so the log shows the non-string
        // placeholder and <unknown>:0. The runtime_error below has no location either but supplies
        // its what() text.
        report_caught_panic(std::make_exception_ptr(42));
        report_caught_panic(std::make_exception_ptr(std::runtime_error("lost connection")));
    }).join();
    const std::string err = testing::internal::GetCapturedStderr();
    started->handle = LoggerHandle{};
    const std::string text = read_all(folder / "application_rCURRENT.log");
    // Read after the join, so the thread's write to rule_line is complete.
    const std::string location = std::string(__FILE__) + ":" + std::to_string(rule_line);
    EXPECT_NE(text.find("] T[dataview-pipeline-0] ERROR [velmar_client::logging] PANIC at " + location +
                        ": arithmetic holds\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("PANIC at <unknown>:0: (non-string panic payload)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PANIC at <unknown>:0: lost connection\n"), std::string::npos) << text;
    // The previous hook (the default report) still ran.
    EXPECT_NE(err.find("arithmetic holds"), std::string::npos) << err;
    // A payload without text is named by its type on a line of its own.
    EXPECT_NE(err.find("a failure of type 'int' carries no text\n"), std::string::npos) << err;
    // With logging switched off the hook only forwards.
    const fs::path quiet = fresh_folder("velmar-logging-", "panic-off");
    auto off = start_logging(LoggingConfig{quiet, "off", false, 10'485'760});
    ASSERT_TRUE(off.has_value());
    report_caught_panic(std::make_exception_ptr(std::runtime_error("unseen")));
    off->handle = LoggerHandle{};
    EXPECT_EQ(read_all(quiet / "application_rCURRENT.log"), "");
}

TEST(Panic, AnIndexPastItsListGivesTheIndexAndTheLength) {
    // Captured only to keep the expected panic report out of the test output; the text is
    // discarded below.
    testing::internal::CaptureStderr();
    std::string message;
    try {
        // Index 2 is the last valid one for length 3 and must pass. The next check, where the
        // index equals the length, throws, and the 3 in the message shows which of the two fired.
        VELMAR_ASSERT_INDEX(std::size_t{2}, std::size_t{3}, "a row of the table");
        VELMAR_ASSERT_INDEX(std::size_t{3}, std::size_t{3}, "a row of the table");
    } catch (const Panic& panic) {
        message = panic.what();
    }
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "a row of the table: index 3 out of bounds for length 3");
}

TEST(LoggingDeathTest, UncaughtExceptionOnAThreadLogsPanicThenAborts) {
    // In this style gtest runs the test binary again for the child instead of continuing from a
    // bare fork, which matters because the statement starts threads. The child repeats this test
    // from its top, including emptying the folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path folder = fresh_folder("velmar-logging-", "death");
    // The pattern is searched for in the child's standard error, not in the log file.
    EXPECT_DEATH(
        {
            auto started = start_logging(LoggingConfig{folder, "warn", true, 10'485'760});
            std::thread([] {
                set_current_thread_name("ctl-1");
                // An exception that leaves a thread's function ends in std::terminate, so the join
                // never returns and the child dies there.
                throw std::runtime_error("boom");
            }).join();
        },
        R"(T\[ctl-1\] ERROR \[velmar_client::logging\] PANIC at <unknown>:0: boom)");
}

}  // namespace
}  // namespace velmar
