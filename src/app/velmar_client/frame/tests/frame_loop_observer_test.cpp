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

constexpr std::uint64_t kRoot = 1, kTool = 9, kOther = 4;

std::uint64_t mark_total(const std::vector<perf::PerfMark>& marks, std::string_view name) {
    std::uint64_t total = 0;
    for (const auto& mark : marks)
        if (mark.name == name) total += mark.total;
    return total;
}

TEST(LoopObserver, WakesAndToolWindowAnimationRedrawsAreMarked) {
    perf::perf_set_recording(true);
    (void)perf::perf_take_marks();
    ClientObserver observer;
    observer.root = kRoot;
    observer.tool_windows = std::make_shared<const std::set<std::uint64_t>>(std::set<std::uint64_t>{kTool});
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
    EXPECT_EQ(mark_total(marks, "live.tool.anim"), 1u);
    EXPECT_EQ(mark_total(marks, "live.wake"), 2u);
    std::lock_guard lock(observer.tallies().lock);
    EXPECT_EQ(observer.tallies().wakes["pump"], 1u);
    EXPECT_EQ(observer.tallies().redraws["anim"], 3u);
}

TEST(LoopObserver, FrameNoticesOfOtherWindowsReachTheReport) {
    ClientObserver observer;
    observer.root = kRoot;
    std::vector<std::string> lines;
    observer.hud = std::make_shared<PerfHud>(false, &observer.tallies(),
                                             [&lines](const std::string& line) { lines.push_back(line); });
    for (std::uint64_t window : {kRoot, kOther, kTool})
        observer.on_shell_note({.tag = ShellNoteTag::kFrameNotice, .window = window, .count = 1});
    observer.hud->report();
    perf::perf_set_recording(false);
    // The root's own frames come through the frame record; only the two others are notices.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("+2 other") != std::string::npos; }))
        << (lines.empty() ? std::string("no lines") : lines.back());
}

}  // namespace
