/*
 * Checks the base helpers through their public calls: durable writes and setting files aside on
 * real files under the test temporary folder, the rest on values in memory. The file tests clear
 * their own folder first, so leftovers of an earlier run cannot change a result, and compare whole
 * folder listings, which shows a stray temporary as well as a missing target. The parsers and CSV
 * cells run through tables of input and expected result, with the failing row named by its trace.
 * The queue and clock tests are short sequences in which a step relies on the state left by the
 * one before.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/clock.hpp"
#include "base/csv.hpp"
#include "base/decimal.hpp"
#include "base/ease.hpp"
#include "base/env.hpp"
#include "base/wake_queue.hpp"

namespace velmar {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty text, so a comparison with non-empty content
// fails instead of throwing.
std::string text_of(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sorted because directory iteration has no defined order; expected lists are therefore in byte
// order, with "." before capitals and capitals before small letters.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DurableFile, CreatesFolderReplacesContentAndLeavesNoTemporary) {
    const fs::path folder = fs::path(testing::TempDir()) / "velmar-atomic" / "dashboards";
    // Removes the parent too, so the first write has to create both folder levels.
    fs::remove_all(folder.parent_path());
    const fs::path target = folder / "workspace.json";
    ASSERT_TRUE(replace_file_atomically(target, "{\n  \"a\": 1\n}").has_value());
    // The second content is shorter (2 bytes after 12), so a write over the old bytes that did not
    // truncate would leave a visible tail.
    ASSERT_TRUE(replace_file_atomically(target, "{}").has_value());
    EXPECT_EQ(text_of(target), "{}");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"workspace.json"});
    struct stat info{};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode carries beside the permissions.
    EXPECT_EQ(info.st_mode & 0777, kSharedFileMode);
    ASSERT_TRUE(replace_file_atomically(folder / "secret", "s", kOwnerOnlyFileMode).has_value());
    ASSERT_EQ(::stat((folder / "secret").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, kOwnerOnlyFileMode);

    // A folder in the way of the target: the error names the path and nothing is left behind.
    fs::create_directories(folder / "blocked.json" / "inside");
    const auto failed = replace_file_atomically(folder / "blocked.json", "{}");
    ASSERT_FALSE(failed.has_value());
    EXPECT_NE(failed.error().message().find("blocked.json"), std::string::npos);
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"blocked.json", "secret", "workspace.json"}));

    // A fill that fails abandons the write: the old content stands.
    const auto abandoned = replace_file_with(target, [](int fd) { return write_all(fd, "[") == 0 ? EIO : 0; });
    // The fill returns 0 or an errno value. This one reports EIO only after its "[" was written,
    // so the failure comes with bytes already in the temporary; had the write itself failed, the
    // fill would return 0 and this check would catch it.
    ASSERT_FALSE(abandoned.has_value());
    EXPECT_EQ(text_of(target), "{}");
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"blocked.json", "secret", "workspace.json"}));
}

// A kill between the temporary's creation and the rename leaves the temporary: the next replace
// into the folder removes ours from before this process, and nothing a live writer holds.
TEST(DurableFile, TheNextWriteIntoAFolderRemovesStrayTemporariesOfEarlierRuns) {
    // The process id keeps runs side by side out of each other's folder.
    const fs::path folder = fs::path(testing::TempDir()) / fmt::format("velmar-strays-{}", ::getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto make = [&](std::string_view name, bool old) {
        const fs::path path = folder / name;
        // The unnamed stream closes at the end of this statement, so its write cannot refresh the
        // times set back an hour below.
        std::ofstream(path) << "{\"half";
        if (old) {
            const struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        return path;
    };
    // A temporary's name is the target's name, ".tmp-" and six letters or digits. The second stray
    // belongs to another target than the one written below: the sweep covers the folder, not one
    // file.
    const fs::path stray = make("store.json.tmp-a1B2c3", true);
    const fs::path other_stray = make("workspace.json.tmp-ZZ9zz9", true);
    const fs::path live = make("store.json.tmp-L1ve00", true);  // another client is writing it
    const fs::path fresh = make("store.json.tmp-n0w000", false);  // made after this process started
    // Three near misses, all old and unlocked, so only their names spare them: a suffix of three
    // characters, a suffix of six with a dot in it, and no target name before ".tmp-".
    make("store.json.tmp-abc", true);
    make("store.json.tmp-ab.c12", true);
    make(".tmp-abc123", true);
    // An flock lock belongs to the open file description, so this descriptor conflicts with one
    // the sweep opens itself, even within one process, and can play the other client.
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    testing::internal::CaptureStderr();
    ASSERT_TRUE(replace_file_atomically(folder / "store.json", "{}").has_value());
    ASSERT_TRUE(replace_file_atomically(folder / "store.json", "{}").has_value());
    const std::string err = testing::internal::GetCapturedStderr();
    ::close(held);

    EXPECT_FALSE(fs::exists(stray));
    EXPECT_FALSE(fs::exists(other_stray));
    // Of the well-formed temporaries, "L1ve00" stays because of its lock and "n0w000" because of
    // its recent time.
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{".tmp-abc123", "store.json", "store.json.tmp-L1ve00",
                                                          "store.json.tmp-ab.c12", "store.json.tmp-abc",
                                                          "store.json.tmp-n0w000"}));
    for (const fs::path& gone : {stray, other_stray})
        EXPECT_NE(err.find("[files] removed " + gone.string() + ", a temporary left by a write that was interrupted"),
                  std::string::npos)
            << err;
    // Once per folder and process: a later sweep finds nothing to do, even with the lock gone.
    EXPECT_TRUE(sweep_replace_temporaries(folder).empty());
    EXPECT_TRUE(fs::exists(live));
}

TEST(DurableFile, SetsAnUnreadableFileAsideUnderAFreshName) {
    const fs::path folder = fs::path(testing::TempDir()) / "velmar-aside";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "mock-store.json";
    std::vector<fs::path> asides;
    // One content is JSON cut short, the other is not valid UTF-8. Neither holds a zero byte,
    // which would end the C string early.
    for (const char* bytes : {"{\"users\": [", "\xff\xfe"}) {
        std::ofstream(file) << bytes;
        const auto aside = set_file_aside(file);
        ASSERT_TRUE(aside.has_value()) << aside.error().message();
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(aside->filename().string().starts_with("mock-store.json.unreadable-")) << *aside;
        EXPECT_EQ(text_of(*aside), bytes);  // an earlier one set aside in the same second is kept
        asides.push_back(*aside);
    }
    // Each aside is read before the next one is made, so it is the differing names that show the
    // first was not overwritten.
    EXPECT_NE(asides[0], asides[1]);
    EXPECT_FALSE(set_file_aside(folder / "missing.json").has_value());
}

TEST(Csv, TextCellsThatWouldStartAFormulaAreShownAsText) {
    // The apostrophe goes in first and CSV quoting follows, so the first row gains the apostrophe,
    // then outer quotes, then doubled inner quotes. Only the first character decides: " =1" and
    // "a=b" stay as they are. Full-width "@" and "A" differ in their last byte alone (A0, A1), so
    // the whole sequence counts. Literals are split after an escape because a hex escape would
    // also swallow a following digit.
    const std::pair<std::string_view, std::string_view> kCases[] = {
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {"\xEF\xBC\x9D" "1+1", "'\xEF\xBC\x9D" "1+1"},  // full-width "="
        {"\xEF\xBC\x8B" "1", "'\xEF\xBC\x8B" "1"},      // full-width "+"
        {"\xEF\xBC\x8D" "1", "'\xEF\xBC\x8D" "1"},      // full-width "-"
        {"\xEF\xBC\xA0" "A", "'\xEF\xBC\xA0" "A"},      // full-width "@"
        {"\xEF\xB9\xA6" "1", "'\xEF\xB9\xA6" "1"},      // small "="
        {"", ""},
        {"plain", "plain"},
        {" =1", " =1"},
        {"a=b", "a=b"},
        {"\xEF\xBC\xA1", "\xEF\xBC\xA1"},  // full-width "A"
        {"'=1", "'=1"},
        {"a,b", "\"a,b\""},
    };
    for (const auto& [text, written] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(csv::text_cell(text), written);
    }
    EXPECT_EQ(csv::field("-1"), "-1");  // a number is written as it is
}

TEST(Env, ParseUnsigned) {
    // Surrounding blanks and one plus are accepted, a minus is not, and a number too large gives
    // UINT64_MAX instead of nothing.
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"0", 0},       {" 12 ", 12},     {"+7", 7},       {"+", std::nullopt}, {"-", std::nullopt},
        {"-3", std::nullopt}, {"4x", std::nullopt}, {"", std::nullopt}, {"1 2", std::nullopt},
        {"99999999999999999999999", UINT64_MAX},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(env::parse_unsigned(text), expected);
        // The exact form agrees everywhere except on an overflow, which it refuses.
        EXPECT_EQ(env::parse_unsigned_exact(text), expected == UINT64_MAX ? std::nullopt : expected);
    }
    // The table uses UINT64_MAX to mark an overflow, so the true maximum, 2^64 - 1, and the first
    // value past it are checked here on the exact form.
    EXPECT_EQ(env::parse_unsigned_exact("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(env::parse_unsigned_exact("18446744073709551616"), std::nullopt);
}

TEST(Decimal, OneOptionalPlusThenTheWholeTextIsTheNumber) {
    // Stricter than the unsigned parser above: blanks on either side are refused, and so is 2^32,
    // one past the largest value of the type.
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"0", 0},           {"+7", 7},          {"4294967295", 4294967295u},
        {"+", std::nullopt}, {"", std::nullopt}, {"++7", std::nullopt}, {"+-7", std::nullopt},
        {"-7", std::nullopt}, {" 7", std::nullopt}, {"7 ", std::nullopt}, {"4x", std::nullopt},
        {"4294967296", std::nullopt},  // past the type
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_decimal<std::uint32_t>(text), expected);
    }
    EXPECT_EQ(parse_decimal<std::int64_t>("-12"), -12);
    // 2.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(parse_decimal<double>("+2.5"), 2.5);
    // One sign at most, for the signed and floating types too.
    EXPECT_EQ(parse_decimal<std::int64_t>("+-12"), std::nullopt);
    EXPECT_EQ(parse_decimal<double>("+-2.5"), std::nullopt);
    EXPECT_EQ(parse_decimal<double>("-inf"), -std::numeric_limits<double>::infinity());
}

TEST(Ease, SmoothstepClampsAndEasesBothEnds) {
    // Evaluated at compile time, so the function has to stay constexpr.
    static_assert(smoothstep(0.5f) == 0.5f);
    EXPECT_EQ(smoothstep(-1.0f), 0.0f);
    EXPECT_EQ(smoothstep(2.0f), 1.0f);
    // Agrees with 3t² - 2t³: 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(smoothstep(0.25f), 0.15625f);
}

TEST(WakeQueue, WakesOncePerEmptyToNonEmpty) {
    int wakes = 0;
    // The counter is declared before the queue, so it outlives the callback that holds a reference
    // to it.
    WakeQueue<int> queue([&wakes] { ++wakes; });
    EXPECT_TRUE(queue.push(1));
    EXPECT_FALSE(queue.push(2));
    EXPECT_EQ(wakes, 1);
    // Draining hands over the items in push order and leaves the queue empty, which is why the
    // next push wakes again.
    EXPECT_EQ(queue.drain(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(queue.push(3));
    EXPECT_EQ(wakes, 2);
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    using namespace std::chrono;
    // Starts 1,000 ms after the epoch, so the advance of 250 ms must show in both readings: a
    // difference of 250 from now() and 1,250 from wall_now().
    ManualClock clock(system_clock::time_point(milliseconds(1'000)));
    const auto start = clock.now();
    EXPECT_EQ(clock.now(), start);
    clock.advance(milliseconds(250));
    EXPECT_EQ(clock.now() - start, milliseconds(250));
    EXPECT_EQ(epoch_millis(clock.wall_now()), 1'250u);
    // A time before the epoch is clamped to 0.
    EXPECT_EQ(epoch_millis(system_clock::time_point(-seconds(5))), 0u);  // before 1970
}

}  // namespace
}  // namespace velmar
