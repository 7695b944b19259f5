// A dashboard surface of tab panes in a dock, painted by the dock and drawn by the rect renderer
// on SDL's offscreen driver, compared with golden PNGs in tests/golden/ (llvmpipe: with a
// tolerance). Shapes only: titles go to the window's label list, which these scenes leave
// undrawn. VELMAR_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include "paint/render_core/renderers.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"
#include "ui/docking/dock.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::tabpane {
namespace {

namespace gl_test = velmar::gl_test;
namespace rc = velmar::render_core;

using docking::PanelId;
using docking::Side;

constexpr int kWidth = 640, kHeight = 400;

// Content that shows where the component paints: a few bars of a small chart.
class Bars : public Component {
public:
    explicit Bars(float hue) : hue_(hue) {}
    void paint(Painter& painter, Records&, Rect content, FontSystem&) override {
        const float base = content.y + content.height - 16.0f;
        const float step = std::max((content.width - 32.0f) / 6.0f, 0.0f);
        for (int bar = 0; bar < 6; ++bar) {
            const float height = std::max((content.height - 40.0f) * (0.3f + 0.11f * static_cast<float>((bar * 5) % 7)), 0.0f);
            painter.rounded_rect({content.x + 16.0f + step * static_cast<float>(bar) + 4.0f, base - height,
                                  std::max(step - 8.0f, 0.0f), height},
                                 {3, 3, 0, 0}, {hue_, 0.35f, 0.9f - hue_ * 0.5f, 1.0f});
        }
    }
    bool is_animating() const override { return false; }

private:
    float hue_;
};

class SurfaceGolden : public ::testing::Test {
protected:
    void SetUp() override {
        auto screen = gl_test::OffscreenGpu::create("dock-surface", kWidth, kHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
        services_ = PaneServices{
            [](FontSystem&, const TabStyle&) { return Tab{"Overview", std::make_unique<Bars>(0.1f)}; },
            [](const DockStyle& dock) { return TabStyle::derive(dock, tab_size_preset(1, true)); },
            client_header_actions(), std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build())};
        dock_.set_viewport({0, 0, kWidth, kHeight});
        const PanelId a = add({"Positions"}, 0, std::nullopt, 0.1f);
        const PanelId b = add({"Risk", "Limits", "Orders"}, a, Side::kRight, 0.6f);
        add({"Blotter", "Fills"}, b, Side::kBottom, 0.9f);
        settle();
    }

    // A pane whose factory tab is replaced by the named tabs, the first one selected.
    PanelId add(std::vector<std::string> titles, PanelId beside, std::optional<Side> side, float hue) {
        auto panel = std::make_unique<TabPane>(1, services_, true, dock_.style(), fonts_);
        TabPane& pane = *panel;
        pane.release();
        for (const std::string& title : titles) pane.add_tab(Tab{title, std::make_unique<Bars>(hue)}, fonts_);
        pane.select(pane.strip().items[1].id);
        docking::PlaceResult placed = dock_.insert(std::move(panel), beside, side);
        EXPECT_TRUE(placed.has_value());
        return placed.value_or(0);
    }

    void settle() {
        for (int frame = 0; frame < 20; ++frame) dock_.tick(0.1f);
    }

    void draw_and_compare(std::string_view name) {
        ui_paint::Painter painter;
        dock_.paint(painter, records_, fonts_);
        auto rects = rc::Rects::create();
        ASSERT_TRUE(rects) << rects.error().message;
        (*rects)->vertices() = painter.vertices;
        ASSERT_TRUE(screen_->begin_frame(0.62, 0.66, 0.72));
        (*rects)->upload(kWidth, kHeight, 1.0f);
        (*rects)->draw();
        gl_test::expect_matches_golden(screen_->read_pixels(), kWidth, kHeight, std::string(name) + ".png");
    }

    platform::FontSystem& fonts_ = ui_paint::testing_fonts::fonts();
    std::unique_ptr<gl_test::OffscreenGpu> screen_;
    PaneServices services_;  // every pane opens with one tab from the new-tab factory
    docking::Dock dock_{nullptr};
    ui_paint::Records records_;  // what the panes hand the window; these tests only lay out
};

TEST_F(SurfaceGolden, ThreePanes) {
    // The pointer rests on the selected tab of the top right pane: its close mark has faded in.
    ui_paint::Painter first;
    dock_.paint(first, records_, fonts_);  // lays the headers out
    auto& pane = dynamic_cast<TabPane&>(*dock_.panel(dock_.leaf_ids()[1]));
    const ui_paint::Rect tab = pane.strip().item_rects()[*pane.selected_index()];
    dock_.hover_move(tab.x + tab.width / 2, tab.y + tab.height / 2, fonts_);
    dock_.tick(0.5f);
    draw_and_compare("docking_surface");
}

TEST_F(SurfaceGolden, AHoveredHeaderButtonHasRoundedCorners) {
    // The pointer on the first header action of the bottom pane: its hover fill is drawn from
    // meshes, three rectangles and four quarter-disc fans, so its corners stay the header's.
    ui_paint::Painter first;
    dock_.paint(first, records_, fonts_);
    auto& bottom = dynamic_cast<TabPane&>(*dock_.panel(dock_.leaf_ids()[2]));
    ASSERT_FALSE(bottom.action_rects().empty());
    const ui_paint::Rect action = bottom.action_rects().front();
    dock_.hover_move(action.x + action.width / 2, action.y + action.height / 2, fonts_);
    dock_.tick(0.5f);
    draw_and_compare("docking_hovered_button");
    const std::vector<std::uint8_t> rgba = screen_->read_pixels();
    const auto pixel = [&](float x, float y) {
        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        return std::array<int, 3>{rgba[at], rgba[at + 1], rgba[at + 2]};
    };
    const auto apart = [](std::array<int, 3> a, std::array<int, 3> b) {
        return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
    };
    const std::array<int, 3> header = pixel(action.x + action.width / 2, action.y - 2.0f);
    EXPECT_GE(apart(pixel(action.x + 3.0f, action.y + action.height / 2), header), 4) << "the fill reaches the left edge";
    EXPECT_LE(apart(pixel(action.x + 0.5f, action.y + 0.5f), header), 2) << "the top left corner is cut round";
    EXPECT_LE(apart(pixel(action.x + action.width - 0.5f, action.y + action.height - 0.5f), header), 2)
        << "the bottom right corner is cut round";
}

TEST_F(SurfaceGolden, DropIndicatorsMidDrag) {
    // The bottom pane is dragged by its empty header onto the right side of the left pane.
    ui_paint::Painter first;
    dock_.paint(first, records_, fonts_);
    const docking::PaneRect bottom = dock_.panel_rects()[2];
    auto& pane = dynamic_cast<TabPane&>(*dock_.panel(bottom.id));
    const ui_paint::Rect plus = pane.plus_rect();
    ASSERT_TRUE(dock_.press(plus.x + plus.width + 10, plus.y + 4, 0, fonts_));
    ASSERT_TRUE(dock_.gesture_active());
    const docking::PaneRect left = dock_.panel_rects()[0];
    dock_.drag_move(left.rect.x + left.rect.width * 0.8f, left.rect.y + left.rect.height * 0.5f, fonts_);
    ASSERT_TRUE(dock_.drop_target());
    EXPECT_EQ(dock_.drop_target()->side, docking::Side::kRight);
    dock_.tick(0.2f);  // the indicator half grown, the panes half way into their new places
    draw_and_compare("docking_drop_indicators");
}

TEST_F(SurfaceGolden, SqueezedPanesKeepTheirTracksWhole) {
    // A dock only 64 high: every pane is barely taller than its header, so the tracks under the
    // tabs have their corners cut by the little content height left, and must still be whole.
    dock_.set_viewport({0, 0, kWidth, 64});
    settle();
    draw_and_compare("docking_squeezed_panes");
}

TEST_F(SurfaceGolden, MaximizeZoom) {
    const PanelId left = dock_.leaf_ids()[0];
    dock_.toggle_maximize(left);
    dock_.tick(0.3f);  // about half of the 0.572 s zoom
    ASSERT_TRUE(dock_.maximize_animating());
    draw_and_compare("docking_maximize_zoom");
}

}  // namespace
}  // namespace velmar::tabpane
