// The footer's view menu end to end: clicks pushed into SDL's queue for the real client on the
// offscreen driver reach the viewer's arrangement through the window's request step, and the
// footer's marks follow (Grid checked, the ring's own motions disabled while the grid stands).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <vector>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

struct MenuStep {
    std::size_t row;  // footer row clicked: 0 Cylinder, 1 Grid
    bool grid;        // the arrangement it leads to
};
constexpr MenuStep kSteps[] = {{1, true}, {1, true}, {0, false}};

struct MenuSeen {
    std::vector<bool> grid;                        // one a step, once the viewer settled on it
    std::vector<std::vector<bool>> enabled;        // the footer rows' enabled states after each step
    bool timed_out = false;
};

class ViewMenuDriver final : public offscreen_client::ForwardingClient {
public:
    ViewMenuDriver(std::unique_ptr<ClientApp> client, MenuSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.timed_out = true;
            done_ = true;
            return;
        }
        App& app = client_->app();
        if (windows_of(app).empty() || windows_of(app).front().window_id == 0) return;
        auto* viewer = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        if (!viewer || frames_ < 3 || viewer->panel_count() < 2) return;
        const MenuStep& step = kSteps[seen_.grid.size()];
        if (clicked_) {
            if (viewer->grid() != step.grid && std::chrono::steady_clock::now() - clicked_at_ < 5s) return;
            seen_.grid.push_back(viewer->grid());
            std::vector<bool> enabled;
            for (const dashboard_view::FooterItem& item : viewer->stage().chrome().footer.items)
                enabled.push_back(item.enabled);
            seen_.enabled.push_back(std::move(enabled));
            clicked_ = false;
            if (seen_.grid.size() == std::size(kSteps)) done_ = true;
            return;
        }
        dashboard_view::Stage& stage = viewer->stage();
        const dashboard_view::ChromeView view = stage.chrome_view(1.0f);
        const auto rects = stage.chrome().footer.item_rects(stage.chrome().footer_band(view));
        if (rects.size() <= step.row) return;
        const auto& rect = rects[step.row];
        if (rect.width <= 0.0f || rect.y <= 0.0f) return;  // the footer is not laid out yet
        const auto window = static_cast<std::uint32_t>(windows_of(app).front().window_id);
        const int x = static_cast<int>(rect.x + rect.width / 2.0f), y = static_cast<int>(rect.y + rect.height / 2.0f);
        offscreen_client::push_motion(window, x, y);
        offscreen_client::push_left_click(window, x, y);
        clicked_ = true;
        clicked_at_ = std::chrono::steady_clock::now();
    }

    MenuSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point clicked_at_{};
    bool clicked_ = false;
};

}  // namespace

TEST(ViewMenuEndToEnd, FooterClicksSwitchTheArrangementAndItsMarks) {
    MenuSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "view menu e2e", 900, 560, "velmar-view-menu-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<ViewMenuDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "steps seen " << seen.grid.size();
    ASSERT_EQ(seen.grid.size(), std::size(kSteps));
    for (std::size_t step = 0; step < seen.grid.size(); ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        EXPECT_EQ(seen.grid[step], kSteps[step].grid);
        ASSERT_EQ(seen.enabled[step].size(), 5u);
        // Auto-rotate and Curve can be chosen only on the cylinder.
        EXPECT_EQ(seen.enabled[step][2], !kSteps[step].grid);
        EXPECT_EQ(seen.enabled[step][3], !kSteps[step].grid);
    }
}
