// The shell observer's marks and the frame report's count of the other windows' frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/velmar_client/frame/loop_observer.hpp"
#include "shell/ui_shell/perf.hpp"

namespace {

using velmar::ui_shell_gfx::PerfHud;
using velmar::ui_shell_gfx::ShellNote;
using velmar::ui_shell_gfx::ShellNoteTag;
using velmar::velmar_client::ClientObserver;
namespace perf = velmar::ui_shell;

// Three ids that differ in role: kRoot goes into observer.root and kTool into the tool window set.
// kOther is in neither, which makes it an ordinary dashboard window.
constexpr std::uint64_t kRoot = 1, kTool = 9, kOther = 4;

// Adds up every entry of that name, so the result holds whether repeated marks arrive merged or
// one by one. A name that was not marked gives 0.
std::uint64_t mark_total(const std::vector<perf::PerfMark>& marks, std::string_view name) {
    std::uint64_t total = 0;
    for (const auto& mark : marks)
        if (mark.name == name) total += mark.total;
    return total;
}

TEST(LoopObserver, WakesAndToolWindowAnimationRedrawsAreMarked) {
    // Recording has to be on before the notes are sent, and the take that follows discards marks
    // left from earlier work, which would otherwise be added to the totals below.
    perf::perf_set_recording(true);
    (void)perf::perf_take_marks();
    ClientObserver observer;
    observer.root = kRoot;
    {
        auto tools = std::make_shared<velmar::velmar_client::ToolWindows>();
        tools->insert(kTool);
        observer.tool_windows = std::move(tools);
    }
    const ShellNote notes[] = {
        {.tag = ShellNoteTag::kRedraw, .window = kTool, .label = "anim"},
        {.tag = ShellNoteTag::kRedraw, .window = kTool, .label = "input"},  // not an animation
        {.tag = ShellNoteTag::kRedraw, .window = kRoot, .label = "anim"},   // not a tool window
        {.tag = ShellNoteTag::kRedraw, .window = kOther, .label = "anim"},  // a dashboard window
        {.tag = ShellNoteTag::kUserWake, .label = "pump"},
        {.tag = ShellNoteTag::kUserWake, .label = "data"},
    };
    for (const ShellNote& note : notes) observer.on_shell_note(note);
    const std::vector<perf::PerfMark> marks = perf::perf_take_marks();
    perf::perf_set_recording(false);
    // Of the four redraw notes one has both the tool window and the "anim" label, so the total is
    // 1. Both wakes count whatever their label, giving 2.
    EXPECT_EQ(mark_total(marks, "live.tool.anim"), 1u);
    EXPECT_EQ(mark_total(marks, "live.wake"), 2u);
    // Counted while performance was recorded: "pump" is the wake table's second name, "anim" the
    // redraw table's first.
    const auto [pump, anim] = observer.tallies().read([](const velmar::ui_shell_gfx::ShellTally::View& view) {
        // The pair copies both numbers out, so nothing refers to the view once read returns.
        return std::pair{view.wakes.at(1), view.redraws.at(0)};
    });
    EXPECT_EQ(pump, 1u);
    // The tally goes by label and not by window: tool, root and dashboard each sent one "anim",
    // hence 3 where the mark above has 1.
    EXPECT_EQ(anim, 3u);
}

TEST(LoopObserver, FrameNoticesOfOtherWindowsReachTheReport) {
    ClientObserver observer;
    observer.root = kRoot;
    std::vector<std::string> lines;
    observer.hud = std::make_shared<PerfHud>(false, &observer.tallies(),
                                             [&lines](const std::string& line) { lines.push_back(line); });
    {
        auto tools = std::make_shared<velmar::velmar_client::ToolWindows>();
        tools->insert(kTool);
        observer.tool_windows = std::move(tools);
    }
    // Here count carries the present code. Code 1 comes from root, dashboard and tool, and
    // presents(1) is 2 because the tool's is left out. The report's "+3 other" leaves out the root
    // instead: two notices from kOther and one from kTool.
    for (std::uint64_t window : {kRoot, kOther, kTool})
        observer.on_shell_note({.tag = ShellNoteTag::kFrameNotice, .window = window, .count = 1});
    observer.on_shell_note({.tag = ShellNoteTag::kFrameNotice, .window = kOther, .count = 2});  // presented
    observer.hud->end_frame({}, false, 0);  // the report window's first frame: its counters' baseline
    observer.on_shell_note({.tag = ShellNoteTag::kShowForced, .window = kOther});
    observer.on_shell_note({.tag = ShellNoteTag::kOccludedBirthShown, .window = kOther});
    observer.on_shell_note({.tag = ShellNoteTag::kWakeLatency, .window = kOther, .millis = 4.0});
    observer.on_shell_note({.tag = ShellNoteTag::kWakeLatency, .window = kOther, .millis = 2.0});
    // Present codes 0 and 1 count for the dashboard windows only.
    EXPECT_EQ(observer.hud->presents(1), 2u);
    // Both latencies are counted, and the maximum stays at 4.0 although the smaller 2.0 came last.
    EXPECT_EQ(observer.hud->wake_latency().count, 2u);
    EXPECT_EQ(observer.hud->wake_latency().max, 4.0f);
    observer.hud->end_frame({}, false, 0);
    observer.hud->report();
    perf::perf_set_recording(false);
    // The root's own frames come through the frame record; only the others' are notices.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("+3 other") != std::string::npos; }))
        << (lines.empty() ? std::string("no lines") : lines.back());
    // The closing bar belongs to the searched text, so a count such as 10 cannot pass for 1.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("| show.forced 1 | show.occluded 1 |") != std::string::npos;
    })) << (lines.empty() ? std::string("no lines") : lines.back());
}

}  // namespace
