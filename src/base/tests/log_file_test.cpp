/*
 * Drives LogFile through real folders and then compares file names and contents. Rotation times
 * come from the time passed to each write, so the tests set the clock themselves and never sleep.
 * Tests that rotate call wait_for_cleanup before they list the folder, so that they see its
 * settled state. Each test starts from its own emptied folder.
 */
#include "base/log_file.hpp"
#include "base/tests/files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;

using testing_files::fresh_folder;
using testing_files::read_all;

// Sorted because directory_iterator promises no order; the timestamps in the names then also sort
// oldest first.
std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

system_clock::time_point utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

// Uses EXPECT rather than ASSERT because a gtest ASSERT can only return from a void function. The
// caller owns the log, and destroying the pointer ends that run.
std::unique_ptr<LogFile> open_log(const fs::path& folder, std::uint64_t max_bytes = 10'485'760) {
    LogFileOptions options;
    options.folder = folder;
    options.max_bytes = max_bytes;
    auto opened = LogFile::open(options);
    EXPECT_TRUE(opened.has_value());
    return std::move(*opened);
}

TEST(LogFile, RotatedNamesCarryTheUtcRotationTime) {
    // The 678 ms are dropped: names resolve to whole seconds.
    EXPECT_EQ(LogFile::rotated_name("application", utc(2026, 12, 16, 21, 4, 5) + 678ms, "log"),
              "application_r2026-12-16_21-04-05.log");
    EXPECT_EQ(LogFile::rotated_name("application", utc(2027, 1, 2, 0, 0, 0), "log"), "application_r2027-01-02_00-00-00.log");
}

TEST(LogFile, ContinuesTheCurrentFileAcrossRestarts) {
    const fs::path folder = fresh_folder("velmar-logfile-", "append");
    const auto now = system_clock::now();
    // The temporary pointer dies at the end of the statement, so the first log is gone before the
    // next line opens the same folder, as in a restart.
    open_log(folder)->write("first run\n", now);
    open_log(folder)->write("second run\n", now);
    EXPECT_EQ(listing(folder), std::vector<std::string>{"application_rCURRENT.log"});
    EXPECT_EQ(read_all(folder / "application_rCURRENT.log"), "first run\nsecond run\n");
}

TEST(LogFile, RotatesOnSizeAndOnANewUtcDay) {
    const fs::path folder = fresh_folder("velmar-logfile-", "rotate");
    auto log = open_log(folder, 20);
    // This line is 11 bytes and fits the limit of 20. A rotated file is named after the write that
    // pushed it out, not after its own lines, which is why "abcdefghi" ends up under the 17th. The
    // third write would reach only 10 + 9 = 19 bytes, so the date alone causes that rotation.
    log->write("0123456789\n", utc(2026, 12, 16, 23, 59, 58));
    log->write("abcdefghi\n", utc(2026, 12, 16, 23, 59, 58));  // 21 bytes would pass 20: rotate
    log->write("next day\n", utc(2026, 12, 17, 0, 0, 1));       // a new UTC day: rotate
    log->write("same day\n", utc(2026, 12, 17, 0, 0, 2));
    log->wait_for_cleanup();
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"application_r2026-12-16_23-59-58.log",
                                                         "application_r2026-12-17_00-00-01.log",
                                                         "application_rCURRENT.log"}));
    EXPECT_EQ(read_all(folder / "application_r2026-12-16_23-59-58.log"), "0123456789\n");
    EXPECT_EQ(read_all(folder / "application_r2026-12-17_00-00-01.log"), "abcdefghi\n");
    EXPECT_EQ(read_all(folder / "application_rCURRENT.log"), "next day\nsame day\n");
}

TEST(LogFile, TwoRotationsInOneSecondKeepBothFiles) {
    const fs::path folder = fresh_folder("velmar-logfile-", "restart");
    auto log = open_log(folder, 5);
    const auto at = utc(2026, 12, 16, 10, 0, 0);
    // Each line is exactly 5 bytes and fills a file, so the second and third writes both rotate at
    // the same second. "aaaa" takes the plain name, "bbbb" gets the restart suffix, and "cccc"
    // stays current.
    for (const char* line : {"aaaa\n", "bbbb\n", "cccc\n"}) log->write(line, at);
    log->wait_for_cleanup();
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"application_r2026-12-16_10-00-00.log",
                                                         "application_r2026-12-16_10-00-00.restart-0001.log",
                                                         "application_rCURRENT.log"}));
    EXPECT_EQ(read_all(folder / "application_r2026-12-16_10-00-00.restart-0001.log"), "bbbb\n");
}

TEST(LogFile, KeepsTwoPlainAndThirtyCompressedRotations) {
    const fs::path folder = fresh_folder("velmar-logfile-", "retention");
    auto log = open_log(folder, 5);
    const auto start = utc(2026, 12, 16, 8, 0, 0);
    // Write 0 fills the first file, and each later write n rotates at second n, giving names
    // 08-00-01 to 08-00-33. The newest two stay plain, 02 to 31 are compressed, and 01 is deleted.
    for (int n = 0; n <= 33; ++n) log->write("line\n", start + seconds(n));  // 33 rotations
    log->wait_for_cleanup();
    std::vector<std::string> plain, compressed;
    for (const std::string& name : listing(folder)) {
        if (name == "application_rCURRENT.log") continue;
        (name.ends_with(".gz") ? compressed : plain).push_back(name);
    }
    EXPECT_EQ(plain, (std::vector<std::string>{"application_r2026-12-16_08-00-32.log", "application_r2026-12-16_08-00-33.log"}));
    // Fatal on a mismatch, because front() below needs a list that is not empty.
    ASSERT_EQ(compressed.size(), 30u);
    EXPECT_EQ(compressed.front(), "application_r2026-12-16_08-00-02.log.gz");  // 08-00-01 was the oldest: gone
    const std::string gz = read_all(folder / compressed.front());
    ASSERT_GE(gz.size(), 2u);
    // The two bytes that open a gzip stream, showing that the file was really compressed and not
    // just renamed.
    EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8b);
}

}  // namespace
}  // namespace velmar
