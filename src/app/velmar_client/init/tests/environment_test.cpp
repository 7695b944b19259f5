// The service choice, the offline-mode rules and the two mended switches (mock rows, demo date).
#include <gtest/gtest.h>

#include <tuple>

#include "app/velmar_client/init/environment.hpp"

using namespace velmar::velmar_client;
using Opt = std::optional<std::string_view>;

// The name and the live flag are decided separately. With "PROD" and a live text of "0" the result
// is PROD and not live, while a "dev" default with no live text is not live but "1" still turns it
// on whatever the name's case.
TEST(ChooseEnvironment, LiveUnlessSwitchedOffAndNameFromVelmarEnv) {
    const std::tuple<std::string_view, Opt, Opt, std::string_view, bool> kCases[] = {
        // default  VELMAR_ENV      VELMAR_LIVE   name    live
        {"UAT", std::nullopt, std::nullopt, "UAT", true},   // unset: live
        {"UAT", std::nullopt, "1", "UAT", true},
        {"UAT", std::nullopt, " 1 ", "UAT", true},          // trimmed
        {"UAT", std::nullopt, "0", "UAT", false},
        {"UAT", std::nullopt, "true", "UAT", false},
        {"UAT", std::nullopt, "2", "UAT", false},
        {"UAT", std::nullopt, "   ", "UAT", true},          // blank counts as unset
        {"UAT", "PROD", "0", "PROD", false},                // the name never decides the flag
        {"UAT", "   ", "0", "UAT", false},
        {"UAT", " Stage ", "0", "Stage", false},
        {"dev", std::nullopt, std::nullopt, "dev", false},  // a dev build defaults to the mock
        {"DeV", std::nullopt, "1", "DeV", true},
        {"  ", std::nullopt, std::nullopt, "DEV", false},   // a blank default is DEV
    };
    for (const auto& [fallback, env_value, live_value, name, live] : kCases) {
        // All rows share the same assertion lines, so the trace is what tells which row failed.
        SCOPED_TRACE(testing::Message() << fallback << " " << env_value.value_or("<unset>") << " "
                                        << live_value.value_or("<unset>"));
        const Environment chosen = choose_environment(fallback, env_value, live_value);
        // The comparison is exact: "DeV" has to keep its case, and " Stage " has to lose its
        // blanks.
        EXPECT_EQ(chosen.name, name);
        EXPECT_EQ(chosen.live, live);
    }
}

// Whole variants are compared, so a case fails when the wrong alternative is chosen as well as
// when a path, host or count differs.
TEST(ParseHostPort, ACountOnlyAfterTheFirstNonLeadingColon) {
    // A drive letter's colon is followed by "\corpus", which is no number, so an ordinary Windows
    // path stays a directory.
    EXPECT_EQ(parse_host_port("C:\\corpus"), ReplaySource(ReplayDirectory{"C:\\corpus"}));
    EXPECT_EQ(parse_host_port("replayhost:7000"), ReplaySource(HostPort{"replayhost", 7000}));
    // The count may carry blanks and a plus sign: " +7000 " reads as 7000.
    EXPECT_EQ(parse_host_port("replayhost: +7000 "), ReplaySource(HostPort{"replayhost", 7000}));
    // A colon in first place would leave nothing in front of the count, so the text stays a
    // directory although 7000 is a valid number.
    EXPECT_EQ(parse_host_port(":7000"), ReplaySource(ReplayDirectory{":7000"}));
    // A count of zero is raised to 1 and still selects the counted form.
    EXPECT_EQ(parse_host_port("host:0"), ReplaySource(HostPort{"host", 1}));
    // 99999 is above 65535, the highest port number, and passes unchanged: the number is a count
    // and is not held to a port's range.
    EXPECT_EQ(parse_host_port("host:99999"), ReplaySource(HostPort{"host", 99999}));
    // The first colon counts; everything after it must be a plain unsigned number, so a second
    // colon leaves the whole text a folder.
    EXPECT_EQ(parse_host_port("C:\\corpus:4"), ReplaySource(ReplayDirectory{"C:\\corpus:4"}));
    EXPECT_EQ(parse_host_port("/srv/a:b:4"), ReplaySource(ReplayDirectory{"/srv/a:b:4"}));
    // The text after the first colon is "4:b". The leading digit is not enough, because the whole
    // remainder has to be a number.
    EXPECT_EQ(parse_host_port("/srv/a:4:b"), ReplaySource(ReplayDirectory{"/srv/a:4:b"}));
    EXPECT_EQ(parse_host_port("/srv/corpus:12"), ReplaySource(HostPort{"/srv/corpus", 12}));
    // A minus sign is refused where a plus sign is accepted, and a sign with no digits after it is
    // refused as well.
    EXPECT_EQ(parse_host_port("/srv/corpus:-3"), ReplaySource(ReplayDirectory{"/srv/corpus:-3"}));
    EXPECT_EQ(parse_host_port("/srv/corpus:+"), ReplaySource(ReplayDirectory{"/srv/corpus:+"}));
    EXPECT_EQ(parse_host_port("/srv/corpus:x"), ReplaySource(ReplayDirectory{"/srv/corpus:x"}));
    // This is 2 to the power 64, one more than the count can hold. It must fall back to a
    // directory and not wrap round to 0, which would then be taken as 1.
    EXPECT_EQ(parse_host_port("/srv/corpus:18446744073709551616"),
              ReplaySource(ReplayDirectory{"/srv/corpus:18446744073709551616"}));
    EXPECT_EQ(parse_host_port("/srv/corpus"), ReplaySource(ReplayDirectory{"/srv/corpus"}));
}

// Readable numbers outside the range are moved to its nearest end, so "0" gives 1 and "500" gives
// 128. Text that does not parse gives 100 instead, and that includes "-3" and a number too long
// for the integer type.
TEST(DataWorkers, DefaultsAndClamps) {
    const std::pair<Opt, std::size_t> kCases[] = {
        {std::nullopt, 100}, {"0", 1}, {"500", 128}, {"+8", 8}, {" 8 ", 8}, {"-3", 100}, {"abc", 100}, {"+", 100},
        {"99999999999999999999999", 100},
    };
    for (const auto& [text, workers] : kCases) EXPECT_EQ(data_workers_from(text), workers) << text.value_or("<unset>");
}

// Each row passes through offline_switches_from before it is judged, so the rules are tested
// together with the treatment of blank and empty values. That is why an empty capture folder with
// the passive switch is refused as if no folder had been named.
TEST(OfflineModes, ContradictionsRefuseInOrder) {
    struct Case {
        Opt replay, capture, http, passive;
        bool live;
        std::string_view refusal;  // empty: accepted
        bool printed;
    };
    // Some rows break more than one rule, and their expected text fixes which rule speaks first.
    // Replay, HTTP replay and live together give the HTTP refusal, not the one about two truths.
    // Replay with capture and no live service gives the capture refusal.
    const Case kCases[] = {
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, "", false},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, "", false},
        {std::nullopt, "/cap", std::nullopt, std::nullopt, true, "", false},
        {std::nullopt, "/cap", std::nullopt, "1", true, "", false},
        {"/corpus", std::nullopt, std::nullopt, std::nullopt, false, "", false},
        {"/corpus", std::nullopt, "127.0.0.1:9000", std::nullopt, false, "", false},
        {std::nullopt, std::nullopt, "127.0.0.1:9000", std::nullopt, false,
         "[app] DASH_REPLAY_HTTP requires DASH_REPLAY and VELMAR_LIVE=0", true},
        {"/corpus", std::nullopt, "127.0.0.1:9000", std::nullopt, true,
         "[app] DASH_REPLAY_HTTP requires DASH_REPLAY and VELMAR_LIVE=0", true},
        {std::nullopt, std::nullopt, std::nullopt, "1", true, "[app] DASH_CAPTURE_PASSIVE=1 requires DASH_CAPTURE=<directory>",
         true},
        {std::nullopt, "", std::nullopt, "1", true, "[app] DASH_CAPTURE_PASSIVE=1 requires DASH_CAPTURE=<directory>", true},
        {"/corpus", std::nullopt, std::nullopt, std::nullopt, true,
         "[app] DASH_REPLAY and VELMAR_LIVE=1 together name two truths -- unset one", false},
        {std::nullopt, "/cap", std::nullopt, std::nullopt, false,
         "[app] DASH_CAPTURE records the LIVE service's dashboards; set VELMAR_LIVE=1 (or unset DASH_CAPTURE)", false},
        {"/corpus", "/cap", std::nullopt, std::nullopt, false,
         "[app] DASH_CAPTURE records the LIVE service's dashboards; set VELMAR_LIVE=1 (or unset DASH_CAPTURE)", false},
        {"   ", "/cap", std::nullopt, "true", true, "", false},  // a blank replay is unset; only "1" is passive
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.replay.value_or("-") << " " << c.capture.value_or("-") << " "
                                        << c.http.value_or("-") << " " << c.passive.value_or("-") << " live=" << c.live);
        const auto checked = check_offline_modes(offline_switches_from(c.replay, c.capture, c.http, c.passive), c.live);
        if (c.refusal.empty()) {
            // The streamed message is evaluated only when the expectation fails, so error() is not
            // called on a result that holds a value.
            EXPECT_TRUE(checked.has_value()) << checked.error().text;
        } else {
            // This has to stop the test, because reading error() from a result that holds a value
            // is undefined.
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error().text, c.refusal);
            // The flag is compared for refusals only; in accepted rows it is just a filler.
            EXPECT_EQ(checked.error().printed, c.printed);
        }
    }
}

// The three combinations are ones that check_offline_modes accepts, and together they reach each
// arm once. The capture row expects the live arm, since capturing goes with a live run.
TEST(OfflineModes, PersistenceArmFollowsLiveThenReplay) {
    EXPECT_EQ(persist_arm(offline_switches_from(std::nullopt, std::nullopt, std::nullopt, std::nullopt), false),
              PersistArm::kMock);
    EXPECT_EQ(persist_arm(offline_switches_from("/corpus", std::nullopt, std::nullopt, std::nullopt), false),
              PersistArm::kReplay);
    EXPECT_EQ(persist_arm(offline_switches_from(std::nullopt, "/cap", std::nullopt, std::nullopt), true), PersistArm::kLive);
}

// A number that parses is announced, even "0", which becomes one copy. Text that does not parse
// keeps one copy and says nothing, so the empty line is part of what is tested.
TEST(MockRows, MultiplierWithAnnouncedLimit) {
    const std::tuple<Opt, std::uint64_t, std::string_view> kCases[] = {
        {std::nullopt, 1, ""},
        {"+250", 250, "[app] mock rows x250 (DASH_MOCK_ROWS)"},
        {" 250 ", 250, "[app] mock rows x250 (DASH_MOCK_ROWS)"},
        {"0", 1, "[app] mock rows x1 (DASH_MOCK_ROWS)"},
        {"10000", 10000, "[app] mock rows x10000 (DASH_MOCK_ROWS)"},
        // Unbounded copies would exhaust memory: held to the range's end, with the range named.
        {"10001", 10000, "[app] mock rows x10000 (DASH_MOCK_ROWS=10001 is past the range 1..=10000; held to 10000)"},
        {"18446744073709551615", 10000,
         "[app] mock rows x10000 (DASH_MOCK_ROWS=18446744073709551615 is past the range 1..=10000; held to 10000)"},
        {"-5", 1, ""},
        {"12x", 1, ""},
    };
    for (const auto& [text, copies, line] : kCases) {
        SCOPED_TRACE(text.value_or("<unset>"));
        const MockRows rows = mock_rows_from(text);
        // The largest 64-bit value still parses, so it is held to 10000 like 10001, whereas "-5"
        // does not parse and leaves 1.
        EXPECT_EQ(rows.copies, copies);
        EXPECT_EQ(rows.line, line);
    }
}

// The clock's date is passed in as a fixed text, so the result does not depend on the day the test
// runs. 2024 is a leap year and 2023 is not, which is why 29 February is accepted in one and
// refused in the other; "20241301" fails on month 13 and "2024011" is a digit short.
TEST(DemoToday, OnlyARealCalendarDateOverridesTheClock) {
    const std::tuple<Opt, std::string_view, bool> kCases[] = {
        {std::nullopt, "20261217", false},
        {"20240229", "20240229", false},  // a leap day
        {"20230229", "20261217", true},   // no such day: it used to stop start-up
        {"20241301", "20261217", true},
        {"2024011", "20261217", true},
        {"today", "20261217", true},
    };
    for (const auto& [text, digits, announced] : kCases) {
        SCOPED_TRACE(text.value_or("<unset>"));
        const DemoToday today = demo_today_from(text, "20261217");
        EXPECT_EQ(today.digits, digits);
        // An unset switch falls back to the clock without a line, while a set value that names no
        // date has to be announced.
        EXPECT_EQ(!today.line.empty(), announced);
    }
    // The table checks only whether a line exists; its wording, with the refused value quoted, is
    // fixed here once.
    EXPECT_EQ(demo_today_from("20230229", "20261217").line,
              "[persist] DASH_TODAY=20230229 ignored: YYYYMMDD expected");
}
