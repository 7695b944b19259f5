// The ring's camera as a person uses it, end to end on SDL's offscreen driver: the wheel moves the
// camera out, a dashboard made from the workspace menu joins the ring and the camera keeps its
// zoom relative to the new fit frame after frame, and Home frames the whole ring again.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

// The size the client is run at. The script works out its pointer positions and the menu's area
// from the same numbers, so they have to stay in step.
constexpr int kWidth = 1280, kHeight = 800;

// Filled in by the driver while the client runs and compared after it has ended. The test owns it,
// because the driver itself is handed over to the run.
struct CameraSeen {
    std::string stuck;             // the step the run stopped at, empty when it ran through
    float zoomed = 0.0f;           // the distance the wheel left
    float expected_added = 0.0f;   // that zoom kept relative to the fit with one dashboard more
    float added = 0.0f;            // the distance once the new dashboard stood on the ring
    float added_later = 0.0f;      // and ten frames later
    float fit_after_home = 0.0f;   // the fitted distance of the ring Home went to
    float after_home = 0.0f;
};

// Wraps the real client and plays a person's input into it. drive() waits until the ring is ready,
// builds the script once and then advances it; each step has a name, an action that sends input
// and a check that must come true before the next step begins.
class CameraDriver final : public offscreen_client::ForwardingClient {
public:
    CameraDriver(std::unique_ptr<ClientApp> client, CameraSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    // Depends on the number of panels at the moment of the call, so calling it before and after
    // the new dashboard gives the two fits whose ratio the zoom should follow.
    static float raw_fit(const dashboard_view::Stage& stage) {
        return stage.viewer().arrangement->fit_distance(stage.panels().size(), stage.arrangement_metrics(stage.stage_rect()));
    }
    static bool settled(const dashboard_view::Stage& stage) {
        return !dashboard::blend_running(stage.viewer().motion.pose_blend, stage.viewer().now_ms());
    }

    // The steps are kept in `script_` and run long after this returns. They hold the stage and the
    // host by reference, so both must outlive the script; `area` is a local and is copied.
    void build_script(RootViewer& viewer, DvHost& host) {
        dashboard_view::Stage& stage = viewer.stage();
        const ui_core::Rect area{0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)};
        const auto key = [](SDL_Keycode code) {
            return [code](std::uint32_t window) { offscreen_client::push_key_tap(window, code); };
        };
        script_.steps = {
            {"the pointer on the stage",
             [&stage](std::uint32_t window) {
                 // Just right of the rail and at half height, so that the wheel of the next step
                 // turns over the stage.
                 offscreen_client::push_motion(window, static_cast<int>(stage.viewer().metrics.rail_width) + 12, kHeight / 2);
             },
             [] { return true; }},
            {"two notches of the wheel move the camera out",
             [this, &stage](std::uint32_t window) {
                 // Taken right before the wheel is sent, so the check measures this movement
                 // alone.
                 before_ = stage.viewer().distance;
                 offscreen_client::push_wheel(window, -2);
             },
             [this, &stage] {
                 if (stage.viewer().distance <= before_ + 0.01f) return false;
                 seen_.zoomed = stage.viewer().distance;
                 // The fit and the panel count have to be read here, while the ring still has its
                 // old size; the step that adds the dashboard compares against both.
                 fit_before_ = raw_fit(stage);
                 count_ = stage.panels().size();
                 return true;
             }},
            {"a secondary press on the top bar opens the workspace menu",
             [&stage](std::uint32_t window) {
                 // Tries y = 20 every 10 px and clicks the first place the bar reports free. If
                 // there is none, nothing is sent, the menu stays shut and the run ends at its
                 // time limit under this step's name.
                 for (int x = 300; x < kWidth - 300; x += 10)
                     if (stage.top_bar_free_at(static_cast<float>(x), 20.0f)) {
                         offscreen_client::push_click(window, x, 20, SDL_BUTTON_RIGHT);
                         return;
                     }
             },
             [&host] { return host.menu().open && host.menu_purpose().kind == MenuPurpose::Kind::kWorkspace; }},
            {"New dashboard",
             [&host, area](std::uint32_t window) {
                 const auto& items = host.menu().items;
                 const auto row = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.id == "ws:new"; });
                 if (row == items.end()) return;
                 // The row is found by its id and clicked in its middle, so the step does not
                 // depend on where the entry stands in the menu.
                 const ui_paint::Rect rect = host.menu().item_rect(static_cast<std::size_t>(row - items.begin()),
                                                                   DvHost::menu_metrics(), area);
                 offscreen_client::push_left_click(window, static_cast<int>(rect.x + rect.width / 2),
                                                   static_cast<int>(rect.y + rect.height / 2));
             },
             [this, &stage] {
                 if (stage.panels().size() != count_ + 1) return false;
                 const auto [near, far] = stage.distance_limits();
                 // The zoom is scaled by the ratio of the new fit to the old and then held within
                 // the stage's limits. For example, a distance of 6 at a fit of 4 becomes 7.5 when
                 // the fit grows to 5, if the limits allow it.
                 seen_.expected_added = std::min(far, std::max(near, seen_.zoomed * raw_fit(stage) / fit_before_));
                 seen_.added = stage.viewer().distance;
                 frames_at_ = frames_;
                 return true;
             }},
            {"ten frames on", [](std::uint32_t) {},
             [this, &stage] {
                 if (frames_ < frames_at_ + 10) return false;
                 seen_.added_later = stage.viewer().distance;
                 return true;
             }},
            {"Home frames the ring", key(SDLK_HOME),
             [this, &stage] {
                 // The distance is read only after the motion has ended and the view is no longer
                 // flat; an earlier reading would catch the camera on its way.
                 if (!settled(stage) || stage.is_flat()) return false;
                 seen_.fit_after_home = stage.fitted_distance();
                 seen_.after_home = stage.camera_now().distance;
                 return true;
             }},
        };
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            // Naming the step makes `stuck` non-empty, which stops the test before it compares
            // distances that were never measured.
            seen_.stuck = script_.current("the ring");
            done_ = true;
            return;
        }
        App& app = client_->app();
        if (windows_of(app).empty() || windows_of(app).front().window_id == 0) return;
        // A null from either cast, like the missing frames or panels below, only means waiting for
        // a later call.
        auto* viewer = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        auto* host = dynamic_cast<DvHost*>(windows_of(app).front().hosted.get());
        if (!viewer || !host || frames_ < 3 || viewer->panel_count() < 2) return;
        if (script_.steps.empty()) {
            // The ring has stood still a while: the start-up's dashboards have all come in.
            if (!settled(viewer->stage()) || ++quiet_ < 30) return;
            build_script(*viewer, *host);
        }
        if (script_.advance(static_cast<std::uint32_t>(windows_of(app).front().window_id))) done_ = true;
    }

    CameraSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    offscreen_client::ScriptRun script_;
    float before_ = 0.0f, fit_before_ = 0.0f;
    std::size_t count_ = 0;
    std::uint64_t frames_at_ = 0;
    int quiet_ = 0;
};

}  // namespace

TEST(RingCameraEndToEnd, TheZoomStaysRelativeToTheFitAsADashboardJoinsAndHomeFramesTheRing) {
    CameraSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "ring camera e2e", kWidth, kHeight, "velmar-ring-camera-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<CameraDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    // Must come before the comparisons: the distances all start at 0, so a run that stopped early
    // could pass them by comparing 0 with 0.
    ASSERT_EQ(seen.stuck, "");
    EXPECT_NEAR(seen.added, seen.expected_added, 1e-4f) << "zoomed out to " << seen.zoomed;
    EXPECT_NEAR(seen.added_later, seen.expected_added, 1e-4f) << "the frames after keep the zoom";
    EXPECT_NEAR(seen.after_home, seen.fit_after_home, 1e-4f);
}
