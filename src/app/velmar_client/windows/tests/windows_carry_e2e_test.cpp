// A pane carried between windows, end to end: the real client on SDL's offscreen driver pops its
// first dashboard out into a window placed right of the main window and docks another dashboard
// in the main window. SDL pointer events pushed into the popped-out window drag one of its panes
// by its header below the window, where no window stands (the drag stays its dashboard's), then
// past the window's edge over the main window's docked dashboard: Escape there
// sends the pane back whole to where it sat; dragged again and released, it lands in the main
// window's dashboard.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <map>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

void push_motion(std::uint64_t window, float x, float y) {
    offscreen_client::push_motion(static_cast<std::uint32_t>(window), static_cast<int>(x), static_cast<int>(y));
}

// The button's point is the last motion's, as the shell takes it.
void push_button(std::uint64_t window, bool down) {
    offscreen_client::push_left_button(static_cast<std::uint32_t>(window), down, 0, 0);
}

struct CarrySeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    std::size_t main_panes_before = 0, window_panes_before = 0;
    // Escape over the main window.
    bool cancel_lifted = false, cancel_over_main = false;
    std::size_t main_panes_after_cancel = 0, window_panes_after_cancel = 0;
    bool same_pane_back = false, same_place_back = false;
    // The drop.
    bool drop_lifted = false, drop_over_main = false;
    std::size_t main_panes_after_drop = 0, window_panes_after_drop = 0;
    bool dropped_pane_in_main = false;
    bool carry_left = true;
    // A tab torn off its pane and carried out instead.
    std::size_t tabs_before = 0, tabs_after_cancel = 0, main_ring_before = 0, main_ring_after_cancel = 0;
    bool carried_torn_tab = false;  // the carry held a tab whose home is the pane it came off
    // The drag passing over the desktop on its way to the main window.
    int desktop_moves = 0;
    bool lifted_over_desktop = false;
};

class CarryDriver final : public offscreen_client::ForwardingClient {
public:
    CarryDriver(std::unique_ptr<ClientApp> client, CarrySeen& seen, bool tear_tab = false)
        : ForwardingClient(std::move(client)), seen_(seen), tear_tab_(tear_tab) {
        started_ = std::chrono::steady_clock::now();
    }

    shell::FrameAnswer frame(shell::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        ++frames_by_window_[window];
        return ForwardingClient::frame(window, width, height, scale, dt);
    }

private:
    enum class Step { kRing, kWindows, kCancel, kCancelled, kDrop, kDropped, kDone };

    void seen_input(const shell::RunnerEvent& event) override {
        const App& app = client_->app();
        if (event.kind == shell::RunnerKind::kPointerMoved && desktop_at_[1] > 0.0f &&
            std::abs(event.x - desktop_at_[0]) < 1.0 && std::abs(event.y - desktop_at_[1]) < 1.0) {
            ++seen_.desktop_moves;
            seen_.lifted_over_desktop = seen_.lifted_over_desktop || carry_of(app).has_value();
        }
        if (carry_of(app)) {
            bool& lifted = step_ == Step::kCancelled ? seen_.cancel_lifted : seen_.drop_lifted;
            bool& over = step_ == Step::kCancelled ? seen_.cancel_over_main : seen_.drop_over_main;
            lifted = true;
            if (carry_of(app)->home.kind == HomeKind::kValue) seen_.carried_torn_tab = true;
            over = over || (carry_of(app)->state == PanelCarry::State::kOverTarget && carry_of(app)->target == windows_of(app)[0].window_id);
        }
        if (event.kind == shell::RunnerKind::kKey && event.flag && event.text == "Escape") ++escapes_;
        if (event.kind == shell::RunnerKind::kReleased) ++releases_;
    }

    static RootViewer* viewer_of(App& app, std::size_t index) {
        return index < windows_of(app).size() ? dynamic_cast<RootViewer*>(windows_of(app)[index].viewer.get()) : nullptr;
    }
    static dashboard_view::Panel& docked(RootViewer& viewer) {
        dashboard_view::Stage& stage = viewer.stage();
        return stage.panels()[*stage.viewer().selected];
    }
    static bool flat(RootViewer& viewer) {
        const dashboard_view::Stage& stage = viewer.stage();
        return stage.is_flat() && stage.viewer().selected;
    }
    // The pane is back in the slot it was dragged from (its share within a float's rounding).
    static bool same_home(const dashboard_view::PaneHome& now, const dashboard_view::PaneHome& before) {
        return now.kind == before.kind && now.side == before.side && now.anchor == before.anchor &&
               now.depth == before.depth && std::abs(now.share - before.share) < 1e-4f;
    }
    std::array<float, 2> screen_origin(const App& app, std::size_t index) const {
        const auto origin = windows_of(app)[index].window->outer_position().value_or(std::pair{0, 0});
        return {static_cast<float>(origin.first), static_cast<float>(origin.second)};
    }

    // Presses the popped-out window's first pane by its header and drags it past the window's
    // edge to the middle of the main window's first pane, in the popped-out window's pixels.
    bool drag_out(App& app, RootViewer& own, RootViewer& root) {
        dashboard_view::Panel& panel = docked(own);
        const std::vector<docking::PanelId> panes = panel.surface->pane_ids();
        auto* pane = dynamic_cast<tabpane::TabPane*>(panel.surface->content_of(panes.front()));
        if (!pane || pane->action_rects().empty()) return false;
        dragged_ = pane;
        dragged_home_ = panel.surface->split_of(panes.front());
        const ui_paint::Rect first_action = pane->action_rects().front();
        float press_x = first_action.x - 14.0f, press_y = first_action.y + first_action.height / 2.0f;
        if (tear_tab_) {
            // The pane's second tab, pressed on its strip and pulled away from it.
            const std::vector<ui_paint::Rect> tabs = pane->strip().item_rects();
            if (tabs.size() < 2 || tabs[1].width <= 0.0f) return false;
            seen_.tabs_before = tabs.size();
            press_x = tabs[1].x + tabs[1].width / 2.0f;
            press_y = tabs[1].y + tabs[1].height / 2.0f;
        }
        const std::vector<docking::PaneRect> targets = docked(root).surface->panel_rects();
        if (targets.empty()) return false;
        const docking::Rect& target = targets.front().rect;
        const auto main = screen_origin(app, 0), out = screen_origin(app, 1);
        const float over_x = main[0] + target.x + target.width * 0.5f - out[0];
        const float over_y = main[1] + target.y + target.height * 0.5f - out[1];
        const std::uint64_t id = windows_of(app)[1].window_id;
        push_motion(id, press_x, press_y);
        push_button(id, true);
        push_motion(id, press_x + 12.0f, press_y);
        push_motion(id, press_x + 24.0f, press_y + 4.0f);
        if (tear_tab_) push_motion(id, press_x + 24.0f, press_y + 80.0f);  // off the strip: the tab tears off
        if (!tear_tab_) {
            // Below its own window, where no dashboard window stands: the drag stays the dashboard's.
            desktop_at_ = {press_x + 24.0f, static_cast<float>(windows_of(app)[1].window->inner_size().second) + 60.0f};
            push_motion(id, desktop_at_[0], desktop_at_[1]);
        }
        push_motion(id, over_x, over_y);
        push_motion(id, over_x + 6.0f, over_y + 6.0f);
        return true;
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (out_of_time(seen_, step_, started_, 110s)) return;
        RootViewer* root = viewer_of(app, 0);
        if (!root || root->panel_count() < 3 || ++ticks_ < 10) return;
        // The fixed clock moves with frames: both windows keep drawing while the test waits.
        windows_of(app).front().redraw.emplace_back("deadline");
        if (windows_of(app).size() > 1) windows_of(app)[1].redraw.emplace_back("deadline");
        switch (step_) {
        case Step::kRing: {
            // The popped-out window stands right of the main one, clear of it.
            const std::uint32_t main_width = windows_of(app)[0].window->inner_size().first;
            const auto main = screen_origin(app, 0);
            SatelliteRequest request;
            request.kind = SatelliteRequestKind::kPopOut;
            request.panel_id = root->panel_id(0);
            request_satellite(app,
                              {root->panel_caption(0), std::pair{900.0f, 600.0f},
                               std::pair{static_cast<std::int32_t>(main[0] + main_width + 100), static_cast<std::int32_t>(main[1])}},
                              std::move(request));
            step_ = Step::kWindows;
            return;
        }
        case Step::kWindows: {
            RootViewer* own = viewer_of(app, 1);
            if (!own || windows_of(app)[1].window_id == 0 || frames_by_window_[windows_of(app)[1].window_id] < 3) return;
            if (!root->selected_index()) {
                root->focus_panel(0);
                docked_at_ = ticks_;
            }
            // Both pages laid out by a few frames of their own before the pointer comes.
            if (!flat(*root) || !flat(*own) || ticks_ < docked_at_ + 20) return;
            seen_.main_panes_before = docked(*root).surface->pane_ids().size();
            seen_.window_panes_before = docked(*own).surface->pane_ids().size();
            seen_.main_ring_before = root->panel_count();
            step_ = Step::kCancel;
            return;
        }
        case Step::kCancel: {
            RootViewer* own = viewer_of(app, 1);
            if (!own || !drag_out(app, *own, *root)) return;
            offscreen_client::push_key_tap(static_cast<std::uint32_t>(windows_of(app)[1].window_id), SDLK_ESCAPE);
            step_ = Step::kCancelled;
            return;
        }
        case Step::kCancelled: {
            RootViewer* own = viewer_of(app, 1);
            if (escapes_ == 0 || carry_of(app) || !own) return;
            // A button still held would make the next press a drag of its own: let it go first.
            if (releases_ == 0) {
                if (!std::exchange(let_go_, true)) push_button(windows_of(app)[1].window_id, false);
                return;
            }
            seen_.main_panes_after_cancel = docked(*root).surface->pane_ids().size();
            dashboard_view::Panel& panel = docked(*own);
            const std::vector<docking::PanelId> panes = panel.surface->pane_ids();
            seen_.window_panes_after_cancel = panes.size();
            for (docking::PanelId id : panes)
                if (panel.surface->content_of(id) == dragged_) {
                    seen_.same_pane_back = true;
                    seen_.same_place_back = same_home(panel.surface->split_of(id), dragged_home_);
                }
            cancelled_at_ = ticks_;
            seen_.main_ring_after_cancel = root->panel_count();
            if (tear_tab_) {
                if (dragged_) seen_.tabs_after_cancel = dragged_->tabs_info().tabs.size();
                step_ = Step::kDone;
                done_ = true;
                return;
            }
            step_ = Step::kDrop;
            return;
        }
        case Step::kDrop: {
            // The pane slides back into its place and fades in before it takes a press again.
            RootViewer* own = viewer_of(app, 1);
            if (!own || ticks_ < cancelled_at_ + 40 || own->busy()) return;
            releases_ = 0;
            if (!drag_out(app, *own, *root)) return;
            push_button(windows_of(app)[1].window_id, false);
            step_ = Step::kDropped;
            return;
        }
        case Step::kDropped: {
            RootViewer* own = viewer_of(app, 1);
            if (releases_ == 0 || !own) return;
            seen_.carry_left = carry_of(app).has_value();
            dashboard_view::Panel& main = docked(*root);
            seen_.main_panes_after_drop = main.surface->pane_ids().size();
            seen_.window_panes_after_drop = docked(*own).surface->pane_ids().size();
            for (docking::PanelId id : main.surface->pane_ids()) seen_.dropped_pane_in_main |= main.surface->content_of(id) == dragged_;
            step_ = Step::kDone;
            done_ = true;
            return;
        }
        default: return;
        }
    }

    CarrySeen& seen_;
    bool tear_tab_ = false;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kRing;
    std::uint64_t ticks_ = 0, docked_at_ = 0, cancelled_at_ = 0;
    int escapes_ = 0, releases_ = 0;
    bool let_go_ = false;
    std::map<shell::WindowId, std::uint64_t> frames_by_window_;
    const docking::DockPanel* dragged_ = nullptr;
    dashboard_view::PaneHome dragged_home_;
    std::array<float, 2> desktop_at_{0.0f, 0.0f};  // the drag's point over no window, in the popped-out window's pixels
};

}  // namespace

TEST(CarryEndToEnd, APaneDraggedOutOfItsWindowComesBackWholeOnEscapeAndLandsInTheMainWindowOnRelease) {
    CarrySeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "carry e2e", 1200, 760, "velmar-carry-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<CarryDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "stopped at step " << seen.step_at_timeout;
    ASSERT_EQ(seen.window_panes_before, 2u);

    // Over the desktop the drag stayed inside its dashboard; past its window's edge over the main
    // window's dashboard the pane became a carry there; Escape put
    // the very same pane back where it sat, and the main window's dashboard kept its panes.
    EXPECT_GE(seen.desktop_moves, 2);  // once on the way to the cancel, once on the way to the drop
    EXPECT_FALSE(seen.lifted_over_desktop);
    EXPECT_TRUE(seen.cancel_lifted);
    EXPECT_TRUE(seen.cancel_over_main);
    EXPECT_EQ(seen.window_panes_after_cancel, 2u);
    EXPECT_TRUE(seen.same_pane_back);
    EXPECT_TRUE(seen.same_place_back);
    EXPECT_EQ(seen.main_panes_after_cancel, seen.main_panes_before);

    // Released over the main window's dashboard, the pane moved into it.
    EXPECT_TRUE(seen.drop_lifted);
    EXPECT_TRUE(seen.drop_over_main);
    EXPECT_FALSE(seen.carry_left);
    EXPECT_EQ(seen.window_panes_after_drop, 1u);
    EXPECT_EQ(seen.main_panes_after_drop, seen.main_panes_before + 1);
    EXPECT_TRUE(seen.dropped_pane_in_main);
}

TEST(CarryEndToEnd, ATornOffTabWhoseCarryIsCancelledGoesBackToItsPane) {
    CarrySeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "carry tab e2e", 1200, 760, "velmar-carry-tab-e2e-", true, [&](std::unique_ptr<ClientApp> client) {
            return std::make_unique<CarryDriver>(std::move(client), seen, true);
        });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "stopped at step " << seen.step_at_timeout;
    ASSERT_GE(seen.tabs_before, 2u);
    // Carried over the main window and cancelled there: the tab is one of its pane's tabs again,
    // and no dashboard of its own was made for it on the main ring.
    EXPECT_TRUE(seen.cancel_lifted);
    EXPECT_TRUE(seen.carried_torn_tab);
    EXPECT_EQ(seen.tabs_after_cancel, seen.tabs_before);
    EXPECT_EQ(seen.window_panes_after_cancel, seen.window_panes_before);
    EXPECT_EQ(seen.main_ring_after_cancel, seen.main_ring_before);
}
