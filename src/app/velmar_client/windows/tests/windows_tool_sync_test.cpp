// A tool window's visibility kept with its content: shown while wanted, hidden when not, and
// brought forward with the focus only when asked of a window already shown.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

namespace {
constexpr std::size_t kTeamsSlot = 5;  // the teams window's place among the tool windows
}  // namespace

TEST(WindowsToolSync, ShowsHidesAndFocusesAsTheContentWants) {
    struct Case {
        const char* name;
        bool shown, wanted, focus;
        bool shown_after;
        std::size_t focus_ops, hide_ops, show_ops;
        RedrawReasons reasons;
    };
    const Case kCases[] = {
        {"shown, wanted, asked for the focus", true, true, true, true, 1, 0, 0, {"show"}},
        {"shown, wanted, not asked", true, true, false, true, 0, 0, 0, {}},
        {"shown, no longer wanted", true, false, true, false, 0, 1, 0, {}},
        {"hidden and wanted: it shows", false, true, true, true, 0, 0, 1, {}},
        {"hidden and not wanted", false, false, false, false, 0, 0, 0, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WindowsFixture f;
        f.add_tool(kTeamsSlot, c.shown);
        sync_tool_window(f.app, kTeamsSlot, c.wanted, c.focus);
        const SatelliteSlot& record = *f.app.satellites[kTeamsSlot];
        EXPECT_EQ(record.shown, c.shown_after);
        std::size_t focus_ops = 0, hide_ops = 0, show_ops = 0;
        for (const WindowRequest& request : f.app.window_requests) {
            EXPECT_EQ(request.window, 100 + kTeamsSlot);
            focus_ops += request.op == WindowOp::kFocus;
            hide_ops += request.op == WindowOp::kHide;
            show_ops += request.op == WindowOp::kShow;
        }
        EXPECT_EQ(focus_ops, c.focus_ops);
        EXPECT_EQ(hide_ops, c.hide_ops);
        EXPECT_EQ(show_ops, c.show_ops);
        EXPECT_EQ(record.redraw, c.reasons);
    }
    // A window the shell has not made yet has no id to show: its first frame shows it.
    WindowsFixture unmade;
    unmade.add_tool(kTeamsSlot, false);
    unmade.app.satellites[kTeamsSlot]->window_id = 0;
    sync_tool_window(unmade.app, kTeamsSlot, true, false);
    EXPECT_TRUE(unmade.app.window_requests.empty());
    EXPECT_EQ(unmade.app.satellites[kTeamsSlot]->redraw, RedrawReasons{"show"});
    // A window refused at boot has no slot: nothing to do.
    WindowsFixture bare;
    sync_tool_window(bare.app, kTeamsSlot, true, true);
    EXPECT_TRUE(bare.app.window_requests.empty());
}

// A question in the main window takes the focus back from a shown tool window once per question,
// at the tool window's sync.
TEST(WindowsToolSync, AQuestionInTheMainWindowTakesTheFocusBackOnce) {
    WindowsFixture f;
    f.add_tool(kTeamsSlot, true);
    const std::uint64_t main_window = f.app.windows.front().window_id;
    const auto main_focus_ops = [&f, main_window] {
        return std::count_if(f.app.window_requests.begin(), f.app.window_requests.end(), [main_window](const WindowRequest& r) {
            return r.op == WindowOp::kFocus && r.window == main_window;
        });
    };
    sync_tool_window(f.app, kTeamsSlot, true, false);  // no question yet
    EXPECT_EQ(main_focus_ops(), 0);

    note_main_prompt(f.app, true);
    sync_tool_window(f.app, kTeamsSlot, true, false);
    EXPECT_EQ(main_focus_ops(), 1);
    EXPECT_EQ(f.app.windows.front().redraw, RedrawReasons{"show"});
    note_main_prompt(f.app, true);  // the same question still stands
    sync_tool_window(f.app, kTeamsSlot, true, false);
    EXPECT_EQ(main_focus_ops(), 1);

    note_main_prompt(f.app, false);  // answered
    note_main_prompt(f.app, true);   // the next question
    sync_tool_window(f.app, kTeamsSlot, true, false);
    EXPECT_EQ(main_focus_ops(), 2);

    // A feature docked in the main window hides its shown window and takes no focus back.
    WindowsFixture docked;
    docked.add_tool(kTeamsSlot, true);
    note_main_prompt(docked.app, true);
    sync_tool_window(docked.app, kTeamsSlot, true, false, false);
    ASSERT_EQ(docked.app.window_requests.size(), 1u);
    EXPECT_EQ(docked.app.window_requests.front().op, WindowOp::kHide);
    EXPECT_FALSE(docked.app.satellites[kTeamsSlot]->shown);

    // A hidden tool window has no focus to give back.
    WindowsFixture hidden;
    hidden.add_tool(kTeamsSlot, false);
    note_main_prompt(hidden.app, true);
    sync_tool_window(hidden.app, kTeamsSlot, false, false);
    EXPECT_TRUE(hidden.app.window_requests.empty());
}
