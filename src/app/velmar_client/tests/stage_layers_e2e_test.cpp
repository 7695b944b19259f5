// The stage's own layers in the real client: with the root window's prompt (or its settings
// pop-over) open, the stage's wishes under it give way (no move cursor on the rail's corner, no
// pointing hand on the footer) and the corner no longer drags the window; closed, they come back. SDL's offscreen driver,
// pointer moves pushed into SDL's queue, the cursor read back from the platform window.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <vector>

#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_settings.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/windows/gallery.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "platform/window.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

// Walks a table of cases through the running client, setting up what lies over the stage, pushing
// pointer moves to a point and then recording the cursor and whether that point drags the window.
// Each case takes at least two calls of drive(), one to move and a later one to read, with moved_
// telling them apart. The number of recorded icons is also the index of the current case. The test
// compares the recorded lists with the table after the run.
enum class OverStage { kNothing, kPrompt, kSettings };

struct LayerCursorCase {
    OverStage over;
    bool footer;  // the first footer button, else the rail's top corner
    platform::CursorIcon want;
    bool drags;   // the point moves the window
    const char* what;
};

// The order matters: the prompt opens and closes between neighbouring cases, while the settings
// pop-over comes last because the driver has no step that closes it.
constexpr LayerCursorCase kLayerCursorCases[] = {
    {OverStage::kNothing, false, platform::CursorIcon::kMove, true, "rail corner, no prompt"},
    {OverStage::kPrompt, false, platform::CursorIcon::kDefault, false, "rail corner under the prompt"},
    {OverStage::kPrompt, true, platform::CursorIcon::kDefault, false, "footer button under the prompt"},
    {OverStage::kNothing, true, platform::CursorIcon::kPointer, false, "footer button, prompt closed"},
    {OverStage::kSettings, false, platform::CursorIcon::kDefault, false, "rail corner under the settings pop-over"},
};

struct LayerCursorSeen {
    std::vector<platform::CursorIcon> icons;
    std::vector<bool> drags;
    bool timed_out = false;
};

class LayerCursorDriver final : public offscreen_client::ForwardingClient {
public:
    LayerCursorDriver(std::unique_ptr<ClientApp> client, LayerCursorSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

    // Takes its share of the root window before the context is moved on to the wrapped client.
    ui_shell_gfx::RunnerSeed init(ui_shell_gfx::InitContext context) override {
        root_ = context.root;
        return ForwardingClient::init(std::move(context));
    }

private:
    void drive() override {
        if (done_ || !client_->initialised() || !root_ || !client_->root_input()) return;
        if (std::chrono::steady_clock::now() - started_ > 30s) {
            seen_.timed_out = true;
            done_ = true;
            return;
        }
        App& app = client_->app();
        if (app.windows.empty() || !app.windows.front().viewer || app.windows.front().window_id == 0) return;
        auto* viewer = dynamic_cast<RootViewer*>(app.windows.front().viewer.get());
        if (!viewer || frames_ < 3 || viewer->panel_count() < 2) return;
        // In range because done_ is set with the last case, and drive() returns early from then
        // on.
        const LayerCursorCase& now = kLayerCursorCases[seen_.icons.size()];
        RootPrompt& prompt = client_->root_input()->prompt();
        const bool want_prompt = now.over == OverStage::kPrompt;
        // Acts only on a difference, as drive() comes through here repeatedly for the same case
        // and must not reopen an open prompt.
        if (want_prompt != prompt.open()) {
            if (want_prompt) prompt.open_dialog(gallery_prompt_spec());
            else prompt.dismiss();
        }
        if (now.over == OverStage::kSettings && !viewer->settings_popover().shown()) open_root_settings(app, *viewer);
        const auto [x, y] = point_for(*viewer, now.footer);
        if (moved_) {
            // Gives the wanted cursor up to 3 s to appear, then records whatever is there, so a
            // wrong cursor fails under its case's name instead of stalling the run. Five cases at
            // 3 s each come to 15 s, within the 30 s limit.
            if (root_->cursor() != now.want && std::chrono::steady_clock::now() - moved_at_ < 3s) return;
            seen_.icons.push_back(root_->cursor());
            // Asked of the stage directly at the same point, so this answer does not depend on the
            // pushed events.
            seen_.drags.push_back(viewer->stage().window_drag_area_at(x, y));
            moved_ = false;
            if (seen_.icons.size() == std::size(kLayerCursorCases)) done_ = true;
            return;
        }
        // Away first, so that each case's move is one the window hears.
        for (const auto [to_x, to_y] : {std::pair{x + 30.0f, y - 1.0f}, std::pair{x, y}}) {
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.windowID = static_cast<std::uint32_t>(app.windows.front().window_id);
            motion.motion.x = static_cast<int>(to_x);
            motion.motion.y = static_cast<int>(to_y);
            // SDL copies the event into its queue, so a local that ends with this iteration is
            // enough.
            SDL_PushEvent(&motion);
        }
        moved_ = true;
        moved_at_ = std::chrono::steady_clock::now();
    }

    // Gives the middle of the rail's width, 10 down from the top, or the centre of the first
    // footer item: a rect at x 100 with width 40 gives x 120. The footer branch needs at least one
    // item, since it takes the front of the list.
    static std::pair<float, float> point_for(RootViewer& viewer, bool footer) {
        if (!footer) return {viewer.rail_width() / 2.0f, 10.0f};
        dashboard_view::Stage& stage = viewer.stage();
        const auto rects = stage.chrome().footer.item_rects(stage.chrome().footer_band(stage.chrome_view(1.0f)));
        return {rects.front().x + rects.front().width / 2.0f, rects.front().y + rects.front().height / 2.0f};
    }

    LayerCursorSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point moved_at_{};
    // Null until init() has run, which drive() checks before reading the cursor.
    std::shared_ptr<platform::Window> root_;
    bool moved_ = false;
};

}  // namespace

TEST(StageLayersEndToEnd, APromptOrPopOverTakesTheCursorAndTheWindowDragFromTheStageUnderIt) {
    LayerCursorSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "stage layers e2e", 800, 500, "velmar-stage-layers-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<LayerCursorDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "cases seen " << seen.icons.size();
    // Guards the loop below, which uses one index for the table and both recorded lists.
    ASSERT_EQ(seen.icons.size(), std::size(kLayerCursorCases));
    for (std::size_t i = 0; i < seen.icons.size(); ++i) {
        EXPECT_EQ(static_cast<int>(seen.icons[i]), static_cast<int>(kLayerCursorCases[i].want)) << kLayerCursorCases[i].what;
        EXPECT_EQ(seen.drags[i], kLayerCursorCases[i].drags) << kLayerCursorCases[i].what;
    }
}
