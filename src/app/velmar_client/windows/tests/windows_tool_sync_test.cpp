// A tool window's visibility kept with its content: shown while wanted, hidden when not, and
// brought forward with the focus only when asked of a window already shown.
#include <gtest/gtest.h>

#include "app/velmar_client/app/input_dispatch.hpp"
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
        std::size_t focus_ops, hide_ops;
        RedrawReasons reasons;
    };
    const Case kCases[] = {
        {"shown, wanted, asked for the focus", true, true, true, true, 1, 0, {"show"}},
        {"shown, wanted, not asked", true, true, false, true, 0, 0, {}},
        {"shown, no longer wanted", true, false, true, false, 0, 1, {}},
        {"hidden and wanted: it shows", false, true, true, true, 0, 0, {"show"}},
        {"hidden and not wanted", false, false, false, false, 0, 0, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WindowsFixture f;
        f.add_tool(kTeamsSlot, c.shown);
        sync_tool_window(f.app, kTeamsSlot, c.wanted, c.focus);
        const SatelliteWindow& record = *f.app.satellites[kTeamsSlot];
        EXPECT_EQ(record.shown, c.shown_after);
        std::size_t focus_ops = 0, hide_ops = 0;
        for (const WindowRequest& request : f.app.window_requests) {
            EXPECT_EQ(request.window, 100 + kTeamsSlot);
            focus_ops += request.op == WindowOp::kFocus;
            hide_ops += request.op == WindowOp::kHide;
        }
        EXPECT_EQ(focus_ops, c.focus_ops);
        EXPECT_EQ(hide_ops, c.hide_ops);
        EXPECT_EQ(record.redraw, c.reasons);
    }
    // A window refused at boot has no slot: nothing to do.
    WindowsFixture bare;
    sync_tool_window(bare.app, kTeamsSlot, true, true);
    EXPECT_TRUE(bare.app.window_requests.empty());
}
