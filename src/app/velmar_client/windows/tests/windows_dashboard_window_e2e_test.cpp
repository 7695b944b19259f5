// A dashboard in a window of its own, end to end: the real client on SDL's offscreen driver pops
// its first dashboard out as the workspace menu does. The window is born hidden and shows with
// its own frames and moves by its top bar; SDL events pushed into it (pointer, wheel, keys) move
// its own stage, not the root's; closing it hands the dashboard back to the ring. A photo its renderer
// asks for is served at the window's own frame, not at the root's next one.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <optional>
#include <set>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard_view/chrome/chrome.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"
#include "app/velmar_client/app/satellites.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

// Asks the window manager's way to close window `id`.
void push_close(std::uint64_t id) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = static_cast<std::uint32_t>(id);
    SDL_PushEvent(&close);
}

struct WindowRunSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    std::size_t ring_before = 0, ring_while_out = 0, ring_after = 0;
    std::uint64_t popped = 0;
    std::vector<std::uint64_t> window_panels;
    bool born_hidden = false, shown = false;
    bool docked_at_birth = false, docked_after_escape = true;
    bool top_bar_moves = false, page_moves = true;
    float pointer_x = -1, pointer_y = -1;
    float distance_before = 0, distance_after = 0;
    float root_distance_before = 0, root_distance_after = 0;
    std::size_t windows_after = 0;
    bool returned_on_ring = false;
    bool photo_asked = false, photo_held_before = true, photo_served_in_own_frame = false;
};

class WindowDriver final : public offscreen_client::ForwardingClient {
public:
    WindowDriver(std::unique_ptr<ClientApp> client, WindowRunSeen& seen) : ForwardingClient(std::move(client)), seen_(seen) {
        started_ = std::chrono::steady_clock::now();
    }

    shell::FrameAnswer frame(shell::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        App& app = client_->app();
        RootViewer* own = step_ == Step::kDocked ? viewer_of(app, 1) : nullptr;
        if (!own || seen_.photo_asked || windows_of(app)[1].window_id != window)
            return ForwardingClient::frame(window, width, height, scale, dt);
        // The window's renderer missed a person's photo (a picture in its dashboard's content):
        // the ask comes in with this frame's report, and the photo is there once the frame is built.
        seen_.photo_asked = true;
        const std::pair<std::uint64_t, std::uint32_t> photo{dashboard_view::user_avatar_hash("chiara.rossi@velmar.example"), 40};
        seen_.photo_held_before = own->stage().chrome().avatar_photos.contains(photo);
        dashboard_view::RenderReport missed;
        missed.content_requests.push_back(photo);
        own->stage().apply_render_report(missed);
        shell::FrameAnswer answer = ForwardingClient::frame(window, width, height, scale, dt);
        seen_.photo_served_in_own_frame = own->stage().chrome().avatar_photos.contains(photo);
        return answer;
    }

    shell::NoticeAnswer frame_main(shell::WindowId window, const shell::RenderNotice& notice) override {
        if (notice.presented) presented_.insert(window);
        return ForwardingClient::frame_main(window, notice);
    }

private:
    enum class Step { kRing, kWindow, kDocked, kEscaped, kWheeled, kClosing, kDone };

    void seen_window(const platform::Window* window) override {
        if (window) {
            seen_.born_hidden = !window->visible();
            window_ = window;
        }
    }

    RootViewer* viewer_of(App& app, std::size_t index) {
        return index < windows_of(app).size() ? dynamic_cast<RootViewer*>(windows_of(app)[index].viewer.get()) : nullptr;
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (out_of_time(seen_, step_, started_, 110s)) return;
        RootViewer* root = viewer_of(app, 0);
        if (!root || root->panel_count() < 2 || ++ticks_ < 10) return;
        switch (step_) {
        case Step::kRing: {
            seen_.ring_before = root->panel_count();
            seen_.popped = root->panel_id(0);
            SatelliteRequest request;
            request.kind = SatelliteRequestKind::kPopOut;
            request.panel_id = seen_.popped;
            request_satellite(app, {root->panel_caption(0), std::pair{900.0f, 600.0f}, std::nullopt}, std::move(request));
            step_ = Step::kWindow;
            break;
        }
        case Step::kWindow: {
            RootViewer* own = viewer_of(app, 1);
            if (!own || windows_of(app)[1].window_id == 0) return;
            // It shows with its first presented picture. Its own frames are no measure of that: while
            // its dashboard fades in they come back to back, long before the first one is presented.
            const auto now = std::chrono::steady_clock::now();
            if (!window_since_) window_since_ = now;
            const bool shown = presented_.contains(windows_of(app)[1].window_id) && window_ && window_->visible();
            if (!shown && now - *window_since_ < 20s) return;
            seen_.shown = shown;
            seen_.ring_while_out = root->panel_count();
            for (const ViewerPanel& panel : own->panels()) seen_.window_panels.push_back(panel.id);
            seen_.docked_at_birth = own->selected_index() == std::optional<std::size_t>{0};
            const auto id = static_cast<std::uint32_t>(windows_of(app)[1].window_id);
            seen_.top_bar_moves = client_->window_drag_edge(id, 300, 20) == platform::DragEdge::kMove;
            seen_.page_moves = client_->window_drag_edge(id, 300, 300) == platform::DragEdge::kMove;
            // On the top bar, over no pane that would take the key first.
            offscreen_client::push_motion(id, 300, 20);
            offscreen_client::push_key_tap(id, SDLK_ESCAPE);
            escaped_at_ = ticks_;
            step_ = Step::kDocked;
            break;
        }
        case Step::kDocked: {
            RootViewer* own = viewer_of(app, 1);
            if (!own || own->selected_index() || !seen_.photo_asked) return;
            seen_.docked_after_escape = false;
            seen_.pointer_x = windows_of(app)[1].state.pointer_x;
            seen_.pointer_y = windows_of(app)[1].state.pointer_y;
            // The camera zooms back out to the ring first; the wheel waits for that.
            if (ticks_ < escaped_at_ + 60) return;
            seen_.distance_before = own->stage().viewer().distance;
            seen_.root_distance_before = root->stage().viewer().distance;
            // Away from the ring: the fit is as close as the camera comes.
            offscreen_client::push_wheel(static_cast<std::uint32_t>(windows_of(app)[1].window_id), -3);
            step_ = Step::kEscaped;
            break;
        }
        case Step::kEscaped: {
            RootViewer* own = viewer_of(app, 1);
            if (!own || own->stage().viewer().distance == seen_.distance_before) return;
            seen_.distance_after = own->stage().viewer().distance;
            seen_.root_distance_after = root->stage().viewer().distance;
            push_close(windows_of(app)[1].window_id);
            step_ = Step::kClosing;
            break;
        }
        case Step::kClosing:
            if (windows_of(app).size() > 1) return;
            seen_.windows_after = windows_of(app).size();
            seen_.ring_after = root->panel_count();
            for (const ViewerPanel& panel : root->panels()) seen_.returned_on_ring |= panel.id == seen_.popped;
            step_ = Step::kDone;
            done_ = true;
            break;
        default: break;
        }
    }

    WindowRunSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kRing;
    std::uint64_t ticks_ = 0, escaped_at_ = 0;
    std::set<shell::WindowId> presented_;
    std::optional<std::chrono::steady_clock::time_point> window_since_;
    const platform::Window* window_ = nullptr;
};

struct PaneRunSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    std::size_t panes_before = 0, panes_while_out = 0, panes_after = 0;
    std::size_t ring_before = 0, ring_after = 0;
    std::size_t window_panels = 0, window_panes = 0;
};

// Clicks the pop-out button of the docked dashboard's first pane, then closes the pane's window.
class PaneDriver final : public offscreen_client::ForwardingClient {
public:
    PaneDriver(std::unique_ptr<ClientApp> client, PaneRunSeen& seen) : ForwardingClient(std::move(client)), seen_(seen) {
        started_ = std::chrono::steady_clock::now();
    }

private:
    enum class Step { kRing, kPark, kWindow, kClosing };

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (out_of_time(seen_, step_, started_, 110s)) return;
        auto* root = windows_of(app).empty() ? nullptr : dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        if (!root || root->panel_count() < 2 || ++ticks_ < 10) return;
        windows_of(app).front().redraw.emplace_back("deadline");
        dashboard_view::Stage& stage = root->stage();
        switch (step_) {
        case Step::kRing:
            risk_ = root->panel_id(0);
            seen_.ring_before = root->panel_count();
            seen_.panes_before = root->panel_pane_count(0);
            stage.select_panel(0);
            stage.viewer().zoom().blend.duration_ms = 0.0;
            step_ = Step::kPark;
            return;
        case Step::kPark: {
            auto* pane = dynamic_cast<tabpane::TabPane*>(
                stage.panels()[0].surface->content_of(stage.panels()[0].surface->pane_ids().front()));
            // Clicked once the page stands flat beside the rail, laid out in the window.
            if (!stage.is_flat() || !pane || pane->action_rects().size() < 3 || pane->content_rect().x <= 60.0f) return;
            const ui_paint::Rect park = pane->action_rects()[2];  // configure, maximise, pop out, close
            if (park.width <= 0.0f || park.x + park.width > 1200.0f) return;
            offscreen_client::push_left_click(static_cast<std::uint32_t>(windows_of(app).front().window_id),
                                              static_cast<int>(park.x + park.width / 2), static_cast<int>(park.y + park.height / 2));
            step_ = Step::kWindow;
            return;
        }
        case Step::kWindow: {
            if (windows_of(app).size() < 2 || windows_of(app)[1].window_id == 0 || !windows_of(app)[1].viewer) return;
            seen_.panes_while_out = root->panel_pane_count(0);
            seen_.window_panels = windows_of(app)[1].viewer->panel_count();
            seen_.window_panes = windows_of(app)[1].viewer->panel_pane_count(0);
            push_close(windows_of(app)[1].window_id);
            step_ = Step::kClosing;
            return;
        }
        case Step::kClosing:
            if (windows_of(app).size() > 1) return;
            seen_.ring_after = root->panel_count();
            for (std::size_t index = 0; index < root->panel_count(); ++index)
                if (root->panel_id(index) == risk_) seen_.panes_after = root->panel_pane_count(index);
            done_ = true;
            return;
        }
    }

    PaneRunSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kRing;
    std::uint64_t ticks_ = 0, risk_ = 0;
};

}  // namespace

TEST(DashboardWindowEndToEnd, APoppedOutDashboardTakesItsOwnInputAndComesBackWhenClosed) {
    WindowRunSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "dashboard window e2e", 1200, 760, "velmar-dashboard-window-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<WindowDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "stopped at step " << seen.step_at_timeout;

    EXPECT_TRUE(seen.born_hidden);
    EXPECT_TRUE(seen.shown);
    // The dashboard left the ring for the window, docked flat there from the first frame.
    EXPECT_EQ(seen.ring_while_out, seen.ring_before - 1);
    EXPECT_EQ(seen.window_panels, std::vector<std::uint64_t>{seen.popped});
    EXPECT_TRUE(seen.docked_at_birth);
    // The borderless window moves by its top bar, not by its page.
    EXPECT_TRUE(seen.top_bar_moves);
    EXPECT_FALSE(seen.page_moves);
    // Its pointer, Escape and wheel reached its own stage; the root's camera stood still.
    EXPECT_FALSE(seen.docked_after_escape);
    EXPECT_EQ(seen.pointer_x, 300.0f);
    EXPECT_EQ(seen.pointer_y, 20.0f);
    EXPECT_NE(seen.distance_after, seen.distance_before);
    EXPECT_EQ(seen.root_distance_after, seen.root_distance_before);
    EXPECT_FALSE(seen.photo_held_before);
    EXPECT_TRUE(seen.photo_served_in_own_frame) << "the window's ask waited for the root's frame";
    // Closed, the window handed its dashboard back to the ring.
    EXPECT_EQ(seen.windows_after, 1u);
    EXPECT_EQ(seen.ring_after, seen.ring_before);
    EXPECT_TRUE(seen.returned_on_ring);
}

TEST(DashboardWindowEndToEnd, APoppedOutPaneOpensInItsOwnWindowAndGoesBackIntoItsDashboard) {
    PaneRunSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "pane window e2e", 1200, 760, "velmar-pane-window-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<PaneDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "stopped at step " << seen.step_at_timeout;
    EXPECT_EQ(seen.panes_before, 2u);
    EXPECT_EQ(seen.panes_while_out, 1u);
    EXPECT_EQ(seen.window_panels, 1u);
    EXPECT_EQ(seen.window_panes, 1u);
    // Its window closed, the pane is back in its dashboard; the ring did not gain a panel.
    EXPECT_EQ(seen.panes_after, 2u);
    EXPECT_EQ(seen.ring_after, seen.ring_before);
}
