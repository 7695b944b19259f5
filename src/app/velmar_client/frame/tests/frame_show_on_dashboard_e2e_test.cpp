// "Show on dashboard" end to end in the real client on SDL's offscreen driver: a show ask left in
// the Studio's outbox opens the main window's dashboard picker (each open dashboard, then "New
// dashboard…"); a click on a row, pushed as SDL events, opens a data-view card following the feed
// on that dashboard, or on a new one.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "app/velmar_client/studio/studio_out.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

// ShowDriver fills this through a reference while the client runs, and the test reads it after the
// run. Rows, captions and lines are copied out as strings, so nothing here points into the client.
struct ShowSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    std::vector<std::string> rows;
    std::size_t panels_before = 0, panels_after = 0;
    std::size_t panes_before = 0, panes_landed = 0;  // of the existing pick's dashboard, of the landed one
    std::string picked_row;
    std::string landed_caption;
    bool follows_feed = false;
    std::vector<std::string> lines;
};

// The feeds a tab on the panel follows.
std::vector<dataview::FeedAddress> followed_on(dashboard_view::Panel& panel) {
    // One entry per following tab, with repeats kept: two tabs on the same feed give two equal
    // addresses, which lets the caller tell a single card from a doubled one.
    std::vector<dataview::FeedAddress> feeds;
    for (const docking::PanelId id : panel.surface->pane_ids()) {
        // A pane whose content isn't a TabPane gives null here and is passed over.
        auto* pane = dynamic_cast<tabpane::TabPane*>(panel.surface->content_of(id));
        if (!pane) continue;
        pane->visit_components([&](std::string_view, tabpane::Component& component) {
            if (DvTab* tab = as_dv_tab(component))
                if (const auto& address = tab->feed_card_info().address) feeds.push_back(*address);
        });
    }
    return feeds;
}

class ShowDriver final : public offscreen_client::ForwardingClient {
public:
    // An empty row stands for the existing dashboard at index 1, whose row id is only known once
    // the client runs. Any other text is taken as the id of the picker row to click, such as
    // "new".
    ShowDriver(std::unique_ptr<ClientApp> client, ShowSeen& seen, std::string row)
        : ForwardingClient(std::move(client)), seen_(seen), row_(std::move(row)), started_(std::chrono::steady_clock::now()) {}

private:
    enum class Step { kAsk, kPicker, kLanded };

    // Each call carries out at most one step and returns, leaving the client to act on it before
    // the next call. A return that leaves step_ unchanged is a wait: the same step is tried again
    // on the next call.
    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        // Checked ahead of the conditions below, so a client whose viewer, host or second
        // dashboard never turns up still runs out of time.
        if (out_of_time(seen_, step_, started_, 110s)) return;
        auto* root = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        auto* host = dynamic_cast<DvHost*>(windows_of(app).front().hosted.get());
        // The increment comes last in the chain, so only calls that find the viewer, the host and
        // two panels are counted: the first nine of them return and the tenth goes on. Two panels
        // are needed because the steps read panel 1.
        if (!root || !host || root->panel_count() < 2 || ++ticks_ < 10) return;
        // Queued on every pass, so a step that waits for a later call doesn't depend on the client
        // having its own reason to draw.
        windows_of(app).front().redraw.emplace_back("deadline");
        const auto window = static_cast<std::uint32_t>(windows_of(app).front().window_id);
        const auto [width, height] = windows_of(app).front().window->inner_size();
        const ui_core::Rect area{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
        switch (step_) {
            case Step::kAsk:
                // Set before the push, so the line that the last step waits for can't be written
                // unheard.
                say_of(app) = [this](std::string_view line) { seen_.lines.emplace_back(line); };
                // Both counts are baselines and have to be read before the ask goes out. The pane
                // count is that of panel 1, the dashboard an empty row_ picks.
                seen_.panels_before = root->panel_count();
                seen_.panes_before = root->panel_pane_count(1);
                studio_outbox_of(app)->push(studio_request::ShowOnDashboard{dataview::FeedAddress::make("markets", "fx")});
                step_ = Step::kPicker;
                return;
            case Step::kPicker: {
                // Waits for this picker in particular: a menu opened for another purpose would put
                // the wrong rows in seen_.
                if (!host->menu().open || host->menu_purpose().kind != MenuPurpose::Kind::kShowOnDashboard) return;
                const auto& items = host->menu().items;
                for (const auto& item : items) seen_.rows.push_back(item.id);
                // With an empty row_ and a panel 1 whose id is 7, the wanted row is "dash:7".
                const std::string wanted = row_.empty() ? "dash:" + std::to_string(root->panel_id(1)) : row_;
                const auto row = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == wanted; });
                if (row == items.end()) return;
                seen_.picked_row = wanted;
                // The rectangle is worked out from the host's own menu metrics and the window's
                // area, and the click goes to its middle: x 100 and width 200 give 200.
                const ui_paint::Rect rect =
                    host->menu().item_rect(static_cast<std::size_t>(row - items.begin()), DvHost::menu_metrics(), area);
                offscreen_client::push_left_click(window, static_cast<int>(rect.x + rect.width / 2),
                                                  static_cast<int>(rect.y + rect.height / 2));
                // Moving on straight after the push keeps a later call from clicking a second
                // time.
                step_ = Step::kLanded;
                return;
            }
            case Step::kLanded: {
                // The click is only queued when it is pushed, so the panels are read once the
                // client has said that the feed is followed. Only the start of the line is
                // compared; what comes after it may vary.
                const bool said = std::ranges::any_of(seen_.lines, [](const std::string& line) {
                    return line.starts_with("[wire] show on dashboard: 'fx' follows markets");
                });
                if (!said) return;
                seen_.panels_after = root->panel_count();
                // A new dashboard is expected at the end: with two panels before and three now, it
                // is index 2. The existing pick stays index 1, the panel that panes_before was
                // read from.
                const std::size_t landed = row_.empty() ? 1 : root->panel_count() - 1;
                seen_.landed_caption = root->panel_caption(landed);
                seen_.panes_landed = root->panel_pane_count(landed);
                const std::vector<dataview::FeedAddress> feeds = followed_on(root->stage().panels()[landed]);
                // Exactly one: no tab on the feed fails, and so does a second card for it.
                seen_.follows_feed = std::ranges::count(feeds, dataview::FeedAddress::make("markets", "fx")) == 1;
                done_ = true;
                return;
            }
        }
    }

    ShowSeen& seen_;
    std::string row_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kAsk;
    std::uint64_t ticks_ = 0;
};

// Starts a client of its own for each call. The driver holds a reference to seen, which outlives
// it because the run ends before the return.
ShowSeen show_on(std::string row) {
    ShowSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "show on dashboard e2e", 1200, 760, "velmar-show-on-dashboard-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<ShowDriver>(std::move(client), seen, row); });
    // An EXPECT, since gtest's ASSERT macros need a function that returns void. After a failed run
    // the caller still gets seen, with whatever was filled in by then.
    EXPECT_TRUE(ran) << ran.error();
    return seen;
}

TEST(ShowOnDashboardEndToEnd, ThePickerOffersEachDashboardAndANewOneAndTheFeedLandsWherePicked) {
    {
        SCOPED_TRACE("an existing dashboard");
        const ShowSeen seen = show_on("");
        ASSERT_FALSE(seen.timed_out) << "stopped at step " << seen.step_at_timeout;
        // One row per dashboard and one for the new one: two dashboards make three rows. Passing
        // this also means that rows isn't empty, which the back() below relies on.
        ASSERT_EQ(seen.rows.size(), seen.panels_before + 1);
        EXPECT_EQ(seen.rows.back(), "new");
        EXPECT_EQ(seen.panels_after, seen.panels_before);
        EXPECT_EQ(seen.panes_landed, seen.panes_before + 1) << "a pane beside its last";
        EXPECT_TRUE(seen.follows_feed);
    }
    {
        SCOPED_TRACE("a new dashboard");
        const ShowSeen seen = show_on("new");
        ASSERT_FALSE(seen.timed_out) << "stopped at step " << seen.step_at_timeout;
        EXPECT_EQ(seen.panels_after, seen.panels_before + 1);
        EXPECT_EQ(seen.landed_caption, "Dashboard 1");
        EXPECT_EQ(seen.panes_landed, 1u) << "the tab opens in the new dashboard's one pane";
        EXPECT_TRUE(seen.follows_feed);
    }
}

}  // namespace
}  // namespace velmar::velmar_client
