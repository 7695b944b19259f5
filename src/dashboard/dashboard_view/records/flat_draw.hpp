#pragma once
// The docked flat page: one dashboard shown 1:1 in the window is drawn straight into a record in
// window coordinates (no raster, no cut): its background, content and texts, the hint on an empty
// dashboard, and what the panes paint above the content.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "dashboard/dashboard_view/records/retained.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"

namespace velmar::dashboard_view {

inline constexpr std::string_view kEmptyHint = "drag  new panel  here";
inline constexpr float kHintSize = 15.0f;
inline constexpr float kHintLine = 20.0f;
inline constexpr std::uint32_t kHintColour = 0xFF8A93A0;

// The three painters the viewer keeps for the flat page: content, overlay, hint.
struct FlatPainters {
    ui_paint::Painter content;
    ui_paint::Painter overlay;
    ui_paint::TextPainter hint;
    std::vector<GlyphRecord> glyphs;  // the painted glyphs on their way into the record
};

// Draws the surface into `record` (a writable record of the flat layer); returns its ms.
double draw_flat(DashSurface& surface, ui_paint::FontSystem& fonts, SurfaceRect rect, float scale,
                 FlatPainters& painters, Retained& record);

struct FlatRoundedRect {
    SurfaceRect rect;
    std::array<float, 4> colour{};  // r, g, b and the highlight's alpha
    std::array<float, 4> radii{};
};
std::vector<FlatRoundedRect> flat_rounded_rects(std::span<const Highlight> highlights);

}  // namespace velmar::dashboard_view
