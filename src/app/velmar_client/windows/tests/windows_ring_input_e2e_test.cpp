// The ring answers the pointer end to end: the real client on SDL's offscreen driver opens the
// mock arm's dashboards on its ring; SDL events pushed into the queue select the panel under the
// pointer, flip to the next one with the arrow key once it lies flat, step back out with Escape,
// zoom the camera with the wheel and frame the ring again with Home.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

constexpr int kRingWidth = 800, kRingHeight = 500;
// The middle of the stage below the 48-pixel top bar, where the ring's front panel stands.
constexpr int kRingMidX = kRingWidth / 2, kRingMidY = 48 + (kRingHeight - 48) / 2;

struct RingSeen {
    std::optional<std::size_t> hovered;
    std::optional<std::size_t> selected;       // docked after the click
    std::optional<std::size_t> flipped;        // docked after the arrow key
    bool flat = false;
    bool docked_after_escape = true;
    std::optional<std::size_t> selected_after_escape{0};
    float distance_before = 0.0f, distance_after = 0.0f;
    std::size_t panels = 0;
    bool framed_again = false;
    bool timed_out = false;
};

void push_ring_button(std::uint32_t window, bool down) {
    offscreen_client::push_left_button(window, down, kRingMidX, kRingMidY);
}

// Steps through the script as the client's state allows: every step waits for what the last one
// should have caused, so a slow machine only makes the run longer.
class RingDriver final : public offscreen_client::ForwardingClient {
public:
    RingDriver(std::unique_ptr<ClientApp> client, RingSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    enum class Step { kWaitRing, kWaitHover, kWaitFlat, kWaitFlip, kWaitEscape, kWaitWheel, kWaitHome };

    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.timed_out = true;
            done_ = true;
            return;
        }
        App& app = client_->app();
        if (windows_of(app).empty() || !windows_of(app).front().viewer || windows_of(app).front().window_id == 0) return;
        auto* viewer = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        if (!viewer) return;
        dashboard_view::Stage& stage = viewer->stage();
        const auto window = static_cast<std::uint32_t>(windows_of(app).front().window_id);
        switch (step_) {
        case Step::kWaitRing: {
            // The ring is laid once a few frames went by.
            if (frames_ < 3 || viewer->panel_count() < 2) return;
            seen_.panels = viewer->panel_count();
            offscreen_client::push_motion(window, kRingMidX, kRingMidY);
            step_ = Step::kWaitHover;
            return;
        }
        case Step::kWaitHover:
            if (!stage.hovered_panel) return;
            seen_.hovered = stage.hovered_panel;
            push_ring_button(window, true);
            push_ring_button(window, false);
            step_ = Step::kWaitFlat;
            return;
        case Step::kWaitFlat:
            if (!stage.is_flat()) return;
            seen_.flat = true;
            seen_.selected = viewer->selected_index();
            offscreen_client::push_key_tap(window, SDLK_RIGHT);
            step_ = Step::kWaitFlip;
            return;
        case Step::kWaitFlip:
            if (viewer->selected_index() == seen_.selected) return;
            seen_.flipped = viewer->selected_index();
            offscreen_client::push_key_tap(window, SDLK_ESCAPE);
            step_ = Step::kWaitEscape;
            return;
        case Step::kWaitEscape: {
            // The zoom back out ends with the selection dropped by the frame step.
            if (stage.viewer().selected) return;
            seen_.docked_after_escape = stage.viewer().docked;
            seen_.selected_after_escape = stage.viewer().selected;
            seen_.distance_before = stage.viewer().distance;
            offscreen_client::push_wheel(window, -3);
            step_ = Step::kWaitWheel;
            return;
        }
        case Step::kWaitWheel:
            if (stage.viewer().distance == seen_.distance_before) return;
            seen_.distance_after = stage.viewer().distance;
            offscreen_client::push_key_tap(window, SDLK_HOME);
            step_ = Step::kWaitHome;
            return;
        case Step::kWaitHome:
            // Home frames the ring as it stood before the wheel.
            if (stage.viewer().distance != seen_.distance_before) return;
            seen_.framed_again = true;
            done_ = true;
            return;
        }
    }

    RingSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitRing;
};

}  // namespace

TEST(RingInputEndToEnd, PointerKeysAndWheelDriveTheRing) {
    RingSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "ring e2e", kRingWidth, kRingHeight, "velmar-ring-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<RingDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "panels " << seen.panels << ", hovered " << seen.hovered.has_value() << ", flat "
                                 << seen.flat << ", flipped " << seen.flipped.has_value();

    // The click selected the hovered panel and the zoom docked it flat.
    ASSERT_TRUE(seen.hovered);
    EXPECT_EQ(seen.selected, seen.hovered);
    // Right flips to the next dashboard on the ring, wrapping past the last.
    ASSERT_TRUE(seen.flipped);
    EXPECT_EQ(*seen.flipped, (*seen.selected + 1) % seen.panels);
    // Escape zoomed back out; the frame step dropped the selection.
    EXPECT_FALSE(seen.docked_after_escape);
    EXPECT_EQ(seen.selected_after_escape, std::nullopt);
    // Wheeling away moves the camera back.
    EXPECT_GT(seen.distance_after, seen.distance_before);
    EXPECT_TRUE(seen.framed_again);
}
