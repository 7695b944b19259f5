#pragma once
// A painter whose content the renderer draws as a layer: the frame thread fills it, then
// `commit` publishes an immutable copy as a shared record, or nothing when the content, size and
// tint equal what was last published, so an unchanged layer costs one comparison and no
// allocation. The renderer may hold an older record while a newer one is published.
//
//   layer.painter.vertices.clear(); layer.texts.begin_frame(); ...paint...
//   if (commit(layer, fonts, w, h, tint)) frame.layers.push_back(layer.published);
#include <array>
#include <span>
#include <vector>

#include "dashboard/dashboard_view/records/retained.hpp"

namespace velmar::dashboard_view {

struct PaintedLayer {
    ui_paint::Painter painter;
    ui_paint::TextPainter texts;
    std::vector<GlyphRecord> pushed;  // glyphs pushed directly, after the texts
    std::vector<ShapeRecord> ops;
    std::vector<GlyphRecord> glyphs;  // the commit's working list
    // The painting in the record's formats, compared with what was last published.
    std::vector<dashboard::RectVertex> record_vertices;
    std::vector<GlyphOp> record_glyphs;
    std::vector<DirectOp> record_ops;
    std::shared_ptr<const Retained> published = std::make_shared<const Retained>();

    // Drops the queued texts (the look changed; nothing shaped for the old one survives).
    void clear_texts() {
        texts.begin_frame();
        texts.clear_cache();
    }
};

// True when a new record was published.
bool commit(PaintedLayer& layer, ui_paint::FontSystem& fonts, float width, float height, std::array<float, 3> tint);

// Numeric equality, so a NaN never matches and 0 equals -0.
bool rect_items_eq(std::span<const dashboard::RectVertex> a, std::span<const dashboard::RectVertex> b) noexcept;
bool glyphs_eq(std::span<const GlyphOp> a, std::span<const GlyphOp> b) noexcept;

}  // namespace velmar::dashboard_view
