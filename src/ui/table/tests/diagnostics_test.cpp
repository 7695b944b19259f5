/*
 * Checks the switch that turns table tracing on and the slots that hold the timing of the last
 * toggle and the last fit. The switch is read once per process, so its cases run in child
 * processes that answer through their exit code. Recording is state shared by the whole process,
 * so the slot tests set it themselves and turn it off before an ASSERT can end them early.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "shell/ui_shell/perf.hpp"
#include "ui/table/perf_records.hpp"
#include "ui/table/trace.hpp"

namespace velmar::table {
namespace {

// Each case runs in a fresh child process, so that its query is the first of the process.
TEST(TableTraceDeathTest, OnOnlyForExactlyOne) {
    const std::pair<const char*, bool> kCases[] = {
        {"1", true}, {"true", false}, {"01", false}, {" 1", false}, {"", false}, {nullptr, false},
    };
    for (const auto& [value, on] : kCases) {
        EXPECT_EXIT(
            {
                if (value) {
                    // The last argument overwrites a value inherited from the environment the
                    // tests were started in.
                    setenv("TABLE_TRACE", value, 1);
                } else {
                    unsetenv("TABLE_TRACE");
                }
                std::_Exit(table_trace_on() ? 1 : 0);
            },
            ::testing::ExitedWithCode(on ? 1 : 0), "")
            << (value ? value : "(unset)");
    }
}

TEST(TableTraceDeathTest, ReadOnceAtTheFirstQuery) {
    // The child exits with 3 only if both queries say on; reading the variable again would find
    // "0" and give 4.
    EXPECT_EXIT(
        {
            setenv("TABLE_TRACE", "1", 1);
            const bool first = table_trace_on();
            setenv("TABLE_TRACE", "0", 1);
            std::_Exit(first && table_trace_on() ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(LastToggle, KeptOnlyWhileRecordingAndTakenOnce) {
    ui_shell::perf_set_recording(false);
    perf_set_last_toggle(ToggleTiming{"collapse", std::chrono::microseconds(5), std::chrono::microseconds(9)});
    EXPECT_FALSE(ui_shell::perf_take_toggle_record().has_value());

    ui_shell::perf_set_recording(true);
    perf_set_last_toggle(ToggleTiming{"expand", std::chrono::microseconds(5), std::chrono::microseconds(9)});
    perf_set_last_toggle(ToggleTiming{"expand_level", std::chrono::microseconds(1), std::chrono::microseconds(2)});
    // The second toggle has replaced the first, so expand_level with 1 and 2 microseconds comes
    // out, and taking it empties the slot.
    const auto taken = perf_take_last_toggle();
    ui_shell::perf_set_recording(false);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->action, "expand_level");
    EXPECT_EQ(taken->state_change, std::chrono::microseconds(1));
    EXPECT_EQ(taken->whole, std::chrono::microseconds(2));
    EXPECT_FALSE(ui_shell::perf_take_toggle_record().has_value()) << "one slot, whichever name takes it";
}

TEST(LastFit, KeptOnlyWhileRecordingTheLatestTakenOnce) {
    ui_shell::perf_set_recording(false);
    perf_set_last_fit(FitTiming{3, std::chrono::microseconds(40)});
    EXPECT_FALSE(perf_take_last_fit().has_value());
    ui_shell::perf_set_recording(true);
    perf_set_last_fit(FitTiming{3, std::chrono::microseconds(40)});
    perf_set_last_fit(FitTiming{1, std::chrono::microseconds(7)});
    // Two fits went in and the later one, of 1 column, comes out; the one of 3 columns is gone.
    const auto taken = perf_take_last_fit();
    ui_shell::perf_set_recording(false);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->columns, 1u);
    EXPECT_FALSE(perf_take_last_fit().has_value());
    EXPECT_FALSE(ui_shell::perf_take_toggle_record().has_value());  // slots of their own
}

}  // namespace
}  // namespace velmar::table
