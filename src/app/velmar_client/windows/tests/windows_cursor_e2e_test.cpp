// The root window's mouse cursor follows the stage's wishes end to end: the real client on SDL's
// offscreen driver, pointer moves pushed into SDL's queue, and the cursor read back from the
// platform window the App set it on. Under the root window's prompt or its settings pop-over the
// stage's wishes give way, and the rail's corner no longer drags the window.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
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

enum class CursorTarget { kRailCorner, kFooterButton, kEmptyTopBar };
enum class OverStage { kNothing, kPrompt, kSettings };

struct CursorCase {
    CursorTarget target;
    platform::CursorIcon want;
    const char* what;
    OverStage over = OverStage::kNothing;
    bool drags = false;  // a press there moves the window
};

// Ring overview: the rail's top corner drags the window, a footer button is live, and the top bar
// right of the rail is plain (it drags the window only while docked or paused). None of them asks
// for a cursor: the arrow stays, and a press on the corner moves the window. A prompt or the
// settings pop-over over the stage takes the window drag from what lies under it.
constexpr CursorCase kCursorCases[] = {
    {CursorTarget::kRailCorner, platform::CursorIcon::kDefault, "rail's top corner", OverStage::kNothing, true},
    {CursorTarget::kFooterButton, platform::CursorIcon::kDefault, "footer button"},
    {CursorTarget::kEmptyTopBar, platform::CursorIcon::kDefault, "top bar on the ring"},
    {CursorTarget::kRailCorner, platform::CursorIcon::kDefault, "rail's corner under the prompt", OverStage::kPrompt},
    {CursorTarget::kFooterButton, platform::CursorIcon::kDefault, "footer button under the prompt", OverStage::kPrompt},
    {CursorTarget::kRailCorner, platform::CursorIcon::kDefault, "rail's corner, the prompt closed", OverStage::kNothing, true},
    {CursorTarget::kRailCorner, platform::CursorIcon::kDefault, "rail's corner under the pop-over", OverStage::kSettings},
};

struct CursorSeen {
    std::vector<platform::CursorIcon> icons;  // one a case, as the window ended up
    std::vector<bool> drags;
    bool timed_out = false;
};

class CursorDriver final : public offscreen_client::ForwardingClient {
public:
    CursorDriver(std::unique_ptr<ClientApp> client, CursorSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

    ui_shell_gfx::RunnerSeed init(ui_shell_gfx::InitContext context) override {
        root_ = context.root;
        return ForwardingClient::init(std::move(context));
    }

private:
    void drive() override {
        if (done_ || !client_->initialised() || !root_ || !client_->root_input()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.timed_out = true;
            done_ = true;
            return;
        }
        App& app = client_->app();
        if (windows_of(app).empty() || !windows_of(app).front().viewer || windows_of(app).front().window_id == 0) return;
        auto* viewer = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        if (!viewer || frames_ < 3 || viewer->panel_count() < 2) return;
        const CursorCase& now = kCursorCases[seen_.icons.size()];
        RootPrompt& prompt = client_->root_input()->prompt();
        if ((now.over == OverStage::kPrompt) != prompt.open()) {
            if (now.over == OverStage::kPrompt) prompt.open_dialog(gallery_prompt_spec());
            else prompt.dismiss();
        }
        if (now.over == OverStage::kSettings && !viewer->settings_popover().shown()) open_root_settings(app, *viewer);
        const auto [x, y] = point_for(*viewer, now.target);
        if (moved_) {
            // Frames keep coming while the ring turns; give the wish time to reach the window.
            if (root_->cursor() != now.want && std::chrono::steady_clock::now() - moved_at_ < 3s) return;
            seen_.icons.push_back(root_->cursor());
            seen_.drags.push_back(viewer->stage().window_drag_area_at(x, y));
            moved_ = false;
            if (seen_.icons.size() == std::size(kCursorCases)) done_ = true;
            return;
        }
        // Beside the point first, so that each case's move is one the window hears anew.
        for (const auto [to_x, to_y] : {std::pair{x + 30.0f, y + 1.0f}, std::pair{x, y}}) {
            offscreen_client::push_motion(static_cast<std::uint32_t>(windows_of(app).front().window_id),
                                          static_cast<int>(to_x), static_cast<int>(to_y));
        }
        moved_ = true;
        moved_at_ = std::chrono::steady_clock::now();
    }

    static std::pair<float, float> point_for(RootViewer& viewer, CursorTarget target) {
        dashboard_view::Stage& stage = viewer.stage();
        const float rail = viewer.rail_width();
        switch (target) {
        case CursorTarget::kRailCorner: return {rail / 2.0f, 10.0f};
        case CursorTarget::kFooterButton: {
            const dashboard_view::ChromeView view = stage.chrome_view(1.0f);
            const auto rects = stage.chrome().footer.item_rects(stage.chrome().footer_band(view));
            const auto& first = rects.front();
            return {first.x + first.width / 2.0f, first.y + first.height / 2.0f};
        }
        case CursorTarget::kEmptyTopBar: return {rail + 200.0f, 20.0f};
        }
        return {0.0f, 0.0f};
    }

    CursorSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point moved_at_{};
    std::shared_ptr<platform::Window> root_;
    bool moved_ = false;
};

}  // namespace

TEST(CursorEndToEnd, StageWishesReachTheRootWindow) {
    CursorSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "cursor e2e", 800, 500, "velmar-cursor-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<CursorDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "cases seen " << seen.icons.size();
    ASSERT_EQ(seen.icons.size(), std::size(kCursorCases));
    for (std::size_t i = 0; i < seen.icons.size(); ++i) {
        EXPECT_EQ(static_cast<int>(seen.icons[i]), static_cast<int>(kCursorCases[i].want)) << kCursorCases[i].what;
        EXPECT_EQ(seen.drags[i], kCursorCases[i].drags) << kCursorCases[i].what;
    }
}
