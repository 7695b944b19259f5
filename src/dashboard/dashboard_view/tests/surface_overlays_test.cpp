// What the docked surface draws over its panes: the spotlight's dims and a pane's own veil.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

// A pane that asks for a veil over its content while `veiled` holds an opacity.
class VeiledPane : public docking::DockPanel {
public:
    // Keeps the rectangle the surface lays out for the pane, so that the veil can cover it.
    void set_rect(docking::Rect rect) override { rect_ = rect; }
    std::optional<docking::OverlayRecord> dim_records() const override {
        if (!veiled) return std::nullopt;
        // The colour's own alpha is 1, so the drawn alpha comes from the veil's opacity and the
        // pane's.
        return docking::OverlayRecord{rect_, {0.25f, 0.5f, 0.75f, 1.0f}, {0, 0, 4, 4}, *veiled};
    }
    // Empty means no record at all; zero still yields a record, one that must draw nothing.
    std::optional<float> veiled;

private:
    docking::Rect rect_{};
};

struct Drawn {
    docking::Rect rect;
    std::array<float, 4> colour;
};

// The rectangles collect_records drew, one a six-vertex quad.
std::vector<Drawn> overlay_rects(DockSurface& surface) {
    // Content and overlay get separate painters, so what the panes paint themselves is never
    // counted among the overlay rectangles.
    ui_paint::Painter content, overlay;
    ui_paint::Records records, above;
    surface.paint(content, records, ui_paint::testing_fonts::fonts());
    surface.collect_records(overlay, above);
    std::vector<Drawn> drawn;
    // Each vertex carries the position and size of its whole quad, so the first of every six is
    // enough. The bound skips an incomplete tail.
    for (std::size_t at = 0; at + 6 <= overlay.vertices.size(); at += 6) {
        const auto& v = overlay.vertices[at];
        drawn.push_back({{v.position[0], v.position[1], v.size[0], v.size[1]},
                         {v.colour[0], v.colour[1], v.colour[2], v.colour[3]}});
    }
    return drawn;
}

// With no focus nothing is dimmed; with the left pane focused only the right one is, and clearing
// the focus lifts the dim again.
TEST(SurfaceOverlays, TheSpotlightDimsTheOtherPanesOverTheirContent) {
    DockSurface surface([](std::uint64_t, const docking::DockStyle&) { return std::make_unique<VeiledPane>(); });
    surface.set_rect({0, 0, 800, 600});
    const auto left = surface.insert(std::make_unique<VeiledPane>(), std::nullopt, docking::Side::kLeft);
    const auto right = surface.insert(std::make_unique<VeiledPane>(), left, docking::Side::kRight);
    ASSERT_TRUE(left && right);
    for (int frame = 0; frame < 120; ++frame) surface.update(1.0f / 60.0f);  // the new pane's slide and fade
    EXPECT_TRUE(overlay_rects(surface).empty());

    surface.set_focus(true, *left);
    // The dim eases in, so half a second of frames passes before its strength is compared.
    for (int frame = 0; frame < 30; ++frame) surface.update(1.0f / 60.0f);
    const std::vector<Drawn> dims = overlay_rects(surface);
    ASSERT_EQ(dims.size(), 1u);
    const docking::DockStyle& style = surface.look().dock;
    docking::Rect pane_rect{};
    // The dim covers the pane's rectangle less the style's padding, not the full slot that
    // panel_rects reports.
    for (const docking::PaneRect& pane : surface.panel_rects())
        if (pane.id == *right) pane_rect = pane.rect.inset(style.pad);
    EXPECT_EQ(dims[0].rect, pane_rect);
    EXPECT_FLOAT_EQ(dims[0].colour[0], style.dim_colour[0]);
    EXPECT_NEAR(dims[0].colour[3], style.dim_strength, 1e-4f);

    surface.set_focus(false, 0);
    for (int frame = 0; frame < 30; ++frame) surface.update(1.0f / 60.0f);
    EXPECT_TRUE(overlay_rects(surface).empty());
}

// A veil's alpha is its own opacity times the pane's. After one second of frames the pane has
// faded in fully, so 0.5 * 1 gives 0.5. Nothing is focused, so no spotlight dim joins the count.
TEST(SurfaceOverlays, APanesVeilIsDrawnWithThePanesOpacity) {
    DockSurface surface([](std::uint64_t, const docking::DockStyle&) { return std::make_unique<VeiledPane>(); });
    surface.set_rect({0, 0, 800, 600});
    const auto pane = surface.insert(std::make_unique<VeiledPane>(), std::nullopt, docking::Side::kLeft);
    ASSERT_TRUE(pane);
    for (int frame = 0; frame < 60; ++frame) surface.update(1.0f / 60.0f);
    auto* veiled = dynamic_cast<VeiledPane*>(surface.content_of(*pane));
    ASSERT_NE(veiled, nullptr);
    veiled->veiled = 0.5f;
    const std::vector<Drawn> drawn = overlay_rects(surface);
    ASSERT_EQ(drawn.size(), 1u);
    // The colour channel arrives unscaled: it is not multiplied by the 0.5 alpha.
    EXPECT_FLOAT_EQ(drawn[0].colour[2], 0.75f);
    EXPECT_NEAR(drawn[0].colour[3], 0.5f, 1e-4f);
    veiled->veiled = 0.0f;  // a spent veil draws nothing
    EXPECT_TRUE(overlay_rects(surface).empty());
}

}  // namespace
}  // namespace velmar::dashboard_view
