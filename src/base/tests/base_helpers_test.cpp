#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/atomic_file.hpp"
#include "base/clock.hpp"
#include "base/decimal.hpp"
#include "base/ease.hpp"
#include "base/env.hpp"
#include "base/wake_queue.hpp"

namespace velmar {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, CreatesFolderReplacesContentAndLeavesNoTemporary) {
    const fs::path folder = fs::path(testing::TempDir()) / "velmar-atomic" / "dashboards";
    fs::remove_all(folder.parent_path());
    const fs::path target = folder / "workspace.json";
    EXPECT_EQ(replace_temp_path(target), folder / "workspace.json.tmp");
    ASSERT_TRUE(replace_file_atomically(target, "{\n  \"a\": 1\n}").has_value());
    ASSERT_TRUE(replace_file_atomically(target, "{}").has_value());
    std::ifstream in(target);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "{}");
    EXPECT_FALSE(fs::exists(replace_temp_path(target)));

    // A folder in the way of the target: the error names the path and the old file stands.
    fs::create_directories(folder / "blocked.json" / "inside");
    const auto failed = replace_file_atomically(folder / "blocked.json", "{}");
    ASSERT_FALSE(failed.has_value());
    EXPECT_NE(failed.error().message().find("blocked.json"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "blocked.json.tmp"));
}

TEST(Env, ParseUnsigned) {
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"0", 0},       {" 12 ", 12},     {"+7", 7},       {"+", std::nullopt}, {"-", std::nullopt},
        {"-3", std::nullopt}, {"4x", std::nullopt}, {"", std::nullopt}, {"1 2", std::nullopt},
        {"99999999999999999999999", UINT64_MAX},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(env::parse_unsigned(text), expected);
    }
}

TEST(Decimal, OneOptionalPlusThenTheWholeTextIsTheNumber) {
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
    EXPECT_EQ(parse_decimal<double>("+2.5"), 2.5);
}

TEST(Ease, SmoothstepClampsAndEasesBothEnds) {
    static_assert(smoothstep(0.5f) == 0.5f);
    EXPECT_EQ(smoothstep(-1.0f), 0.0f);
    EXPECT_EQ(smoothstep(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(smoothstep(0.25f), 0.15625f);
}

TEST(WakeQueue, WakesOncePerEmptyToNonEmpty) {
    int wakes = 0;
    WakeQueue<int> queue([&wakes] { ++wakes; });
    EXPECT_TRUE(queue.push(1));
    EXPECT_FALSE(queue.push(2));
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(queue.drain(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(queue.push(3));
    EXPECT_EQ(wakes, 2);
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    using namespace std::chrono;
    ManualClock clock(system_clock::time_point(milliseconds(1'000)));
    const auto start = clock.now();
    EXPECT_EQ(clock.now(), start);
    clock.advance(milliseconds(250));
    EXPECT_EQ(clock.now() - start, milliseconds(250));
    EXPECT_EQ(epoch_millis(clock.wall_now()), 1'250u);
    EXPECT_EQ(epoch_millis(system_clock::time_point(-seconds(5))), 0u);  // before 1970
}

}  // namespace
}  // namespace velmar
