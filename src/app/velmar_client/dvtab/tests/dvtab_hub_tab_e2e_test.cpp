// A Hub tab end to end: the real client on SDL's offscreen driver opens a dashboard whose only
// pane holds a Hub tab and docks it flat; a click in the tab's composer gives that pane the
// window's keys, so the composer takes the focus: its caret blinks with no further input, and
// typed text lands in it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>

#include "app/velmar_client/persist/stage.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard_persist/doc.hpp"
#include "hub/hub_slot/hub_tab.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

namespace dp = dashboard_persist;

// Filled in by the driver while the client runs and read by the test afterwards; the fields beyond
// the checked ones explain a timeout in its message.
struct HubTabRunSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    bool focused = false, caret_hid = false, caret_back = false;
    std::string composer;
    bool pulse_wanted = false;
    std::uint64_t frames_waiting = 0;
};

DashboardBuild hub_desk() {
    dp::DefinitionDoc doc;
    doc.format = dp::kCurrentFormat;
    doc.root = dp::Node{dp::Panel{{dp::TabDef{"Hub", "hub.v1", "hub-e2e", {}}}, {}}};
    return DashboardBuild{"Hub desk", std::move(doc), {}};
}

// The Hub tab of the docked dashboard, once its pane is laid out in the window.
hub_slot::HubTab* hub_tab(dashboard_view::Stage& stage, ui_paint::Rect& content) {
    // The caller has checked that a panel is selected; the dereference relies on it.
    dashboard_view::Panel& flat = stage.panels()[*stage.viewer().selected];
    for (const docking::PanelId id : flat.surface->pane_ids()) {
        auto* pane = dynamic_cast<tabpane::TabPane*>(flat.surface->content_of(id));
        // A pane whose content starts at x 60 or less counts as not yet laid out; the driver then
        // gets null and tries again on a later call.
        if (!pane || pane->content_rect().x <= 60.0f) continue;
        hub_slot::HubTab* found = nullptr;
        pane->visit_components([&](std::string_view, tabpane::Component& component) {
            // The visit runs over all components, so the first Hub tab found is kept.
            if (!found) found = dynamic_cast<hub_slot::HubTab*>(&component);
        });
        if (!found) continue;
        content = pane->content_rect();
        return found;
    }
    return nullptr;
}

// Walks the client through the steps, at most one per call of `drive`: a call whose condition does
// not hold yet returns and leaves the step as it is.
class HubTabDriver final : public offscreen_client::ForwardingClient {
public:
    HubTabDriver(std::unique_ptr<ClientApp> client, HubTabRunSeen& seen) : ForwardingClient(std::move(client)), seen_(seen) {
        started_ = std::chrono::steady_clock::now();
    }

private:
    // The order matters: `drive` compares steps with `<`, and the test's timeout message names
    // them by number, 0 to 5.
    enum class Step { kPlace, kFlat, kFocus, kCaretHides, kCaretReturns, kTyped };

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        // Stands before the waits below, so that a condition that never comes true still meets the
        // time limit.
        if (out_of_time(seen_, step_, started_, 110s)) return;
        if (windows_of(app).empty()) return;
        DashboardWindow& root = windows_of(app).front();
        // Until the composer has the focus every step wants the next frame; the blink then runs
        // on the client's own timing.
        if (step_ < Step::kCaretHides || step_ == Step::kTyped) root.redraw.emplace_back("deadline");
        auto* viewer = dynamic_cast<RootViewer*>(root.viewer.get());
        if (!viewer || viewer->panel_count() == 0 || frames_ < 10) return;
        dashboard_view::Stage& stage = viewer->stage();
        const auto window = static_cast<std::uint32_t>(root.window_id);

        if (step_ == Step::kPlace) {
            const std::uint64_t placed = viewer->place_dashboard(hub_desk()).panel;
            const auto& panels = stage.panels();
            // Selection goes by index while placing gives an id, so the index is looked up in the
            // list as it stands after the placing.
            for (std::size_t index = 0; index < panels.size(); ++index)
                if (panels[index].id == placed) stage.select_panel(index);
            // With no blend time the zoom to the flat panel needs no frames of its own.
            stage.viewer().zoom().blend.duration_ms = 0.0;
            step_ = Step::kFlat;
            return;
        }
        // Also guards `hub_tab`, which reads the selection unchecked.
        if (!stage.is_flat() || !stage.viewer().selected) return;
        ui_paint::Rect content{};
        hub_slot::HubTab* tab = hub_tab(stage, content);
        if (!tab) return;
        const hub_pane::HubPane& pane = tab->core().pane();
        switch (step_) {
            case Step::kFlat: {
                const ui_paint::Rect box = pane.composer_rect();
                // A composer without width is not laid out yet; clicking now would miss it, and
                // the click is sent only once.
                if (box.width <= 0.0f) return;
                // The composer's box is relative to the pane's content: content at (100, 80) and a
                // box at (10, 300) sized 400 x 40 give a click at (310, 400).
                offscreen_client::push_left_click(window, static_cast<int>(content.x + box.x + box.width / 2.0f),
                                                  static_cast<int>(content.y + box.y + box.height / 2.0f));
                step_ = Step::kFocus;
                return;
            }
            case Step::kFocus:
                // The click is only queued above, so the focus shows on a later call.
                if (!pane.caret_owner()) return;
                seen_.focused = true;
                step_ = Step::kCaretHides;
                return;
            case Step::kCaretHides:
                // Noted again on each call, so that a timeout reports the latest state.
                seen_.pulse_wanted = hub_of(app) && hub_of(app)->tab_caret_blinks();
                // The first call in this step sets the base: frames 40, then 43, give 0, then 3
                // waited.
                if (!frames_at_focus_) frames_at_focus_ = frames_;
                seen_.frames_waiting = frames_ - *frames_at_focus_;
                if (tab->caret_shown()) return;
                seen_.caret_hid = true;
                step_ = Step::kCaretReturns;
                return;
            case Step::kCaretReturns:
                // The caret was seen hidden before, so showing now proves a whole blink rather
                // than a caret that never changed.
                if (!tab->caret_shown()) return;
                seen_.caret_back = true;
                offscreen_client::push_text(window, "morning");
                step_ = Step::kTyped;
                return;
            case Step::kTyped:
                // Kept even when incomplete, so that a timeout shows how much of the text arrived.
                seen_.composer = pane.composer_text();
                if (seen_.composer == "morning") done_ = true;
                return;
            // Handled before the switch; listed so that the switch names each step.
            case Step::kPlace: return;
        }
    }

    // Refers to the test's own record, which has to outlive the driver.
    HubTabRunSeen& seen_;
    Step step_ = Step::kPlace;
    // Empty until the caret wait begins, as frame 0 would be a valid base.
    std::optional<std::uint64_t> frames_at_focus_;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace

TEST(HubTabEndToEnd, AClickInTheTabGivesItTheKeysAndItsCaretBlinks) {
    HubTabRunSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "hub tab e2e", 1000, 640, "velmar-hub-tab-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<HubTabDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    // Comes before the single checks, since a run that timed out fails those as well and only this
    // message tells where it stopped.
    EXPECT_FALSE(seen.timed_out) << "stuck at step " << seen.step_at_timeout << " (0 place, 1 flat, 2 focus, "
                                 << "3 caret hides, 4 caret returns, 5 typed; composer '" << seen.composer << "', pulse "
                                 << seen.pulse_wanted << ", drives " << seen.frames_waiting << ")";
    EXPECT_TRUE(seen.focused);
    EXPECT_TRUE(seen.caret_hid);
    EXPECT_TRUE(seen.caret_back);
    EXPECT_EQ(seen.composer, "morning");
}
