// The window's card host glue: the tabs' copy asks reach the clipboard, and a copy that fails is
// said and handed back for the user rather than dropped.
#include <gtest/gtest.h>

#include "app/velmar_client/cards/window_cards.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"

using namespace velmar;
using namespace velmar::velmar_client;

namespace {

using Kind = dataview_pane::PaneAction::Kind;

// Builds the ask a tab would raise, with only the panel id and the kind varying. The tab id must
// match the one the dashboards are made with in the test below.
DashboardTabAsk copy_ask(std::uint64_t panel, Kind kind) {
    return DashboardTabAsk{panel, "t-pos", DvTab::HostAsk{dataview_pane::PaneAction{.kind = kind}, {}}};
}

}  // namespace

TEST(ServeTabAsks, CopiesReachTheClipboardAndAFailedCopyIsShown) {
    std::vector<dashboard_view::Panel> panels = testing_dvtab::position_dashboards({"t-pos"});
    velmar_dataview::MockService service{"20260913"};
    dataview_feed::DataViewHub hub;
    // Serves the tabs several times before any ask, since the successful cases need a view that
    // already has something to copy.
    for (int pump = 0; pump < 8; ++pump) serve_dashboard_tabs(panels, hub, service);
    const std::uint64_t panel = panels.front().id;

    struct Case {
        const char* name;
        Kind kind;
        bool clipboard_fails;
        std::uint64_t panel;  // 0: a dashboard that is not open
        bool copied;
        const char* notice;  // empty: none
    };
    // The refused and gone cases fail at different points: one has a view but the clipboard turns
    // the text down, the other names panel 0, which matches no dashboard.
    const Case cases[] = {
        {"csv", Kind::kCopyCsv, false, panel, true, ""},
        {"spec", Kind::kCopySpec, false, panel, true, ""},
        {"refused", Kind::kCopyCsv, true, panel, false, "Copying the view as CSV failed: no display."},
        {"gone", Kind::kCopySpec, false, 0, false, "Copying the view's specification failed: the view has nothing to copy yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> put, said, notices;
        const TabAskServices services{
            .put_text = [&](std::string_view text) -> std::expected<void, ClipboardError> {
                // Returns before the text is stored, so put stays empty for a refused copy. The
                // error's own words come back in the notice, after the colon and closed with a
                // full stop.
                if (c.clipboard_fails) return std::unexpected(ClipboardError{"no display"});
                put.emplace_back(text);
                return {};
            },
            .say = [&](std::string_view line) { said.emplace_back(line); }};
        std::vector<DashboardTabAsk> asks{copy_ask(c.panel, c.kind)};
        serve_tab_asks(asks, panels, services, notices);
        EXPECT_EQ(put.size(), c.copied ? 1u : 0u);
        if (c.copied) EXPECT_FALSE(put.front().empty());
        // Success and failure alike say exactly one line; only a failure also leaves a notice.
        ASSERT_EQ(said.size(), 1u);
        // An empty literal starts with its terminator, so this is false for the cases that expect
        // no notice.
        if (*c.notice) {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices.front(), c.notice);
            EXPECT_NE(said.front().find("failed"), std::string::npos) << said.front();
        } else {
            EXPECT_TRUE(notices.empty());
        }
    }
}
