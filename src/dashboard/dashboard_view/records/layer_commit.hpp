#pragma once
// A painter whose content the renderer draws as a layer: the frame thread fills it, then
// `Retained::commit` writes it into the layer slot's record, or leaves the record as it is when the content,
// size and tint equal what was last published, so an unchanged layer costs one comparison. A
// changed layer writes the slot's record in place when no renderer holds it, else a spare from
// the pool the renderer gives its records back to, so a steady chrome allocates no records.
//
//   layer.painter.vertices.clear(); layer.texts.begin_frame(); ...paint...
//   if (Retained::commit(layer, fonts, w, h, tint)) scene.raster = layer.handle.of(layer.slot.current);
#include <array>
#include <span>
#include <vector>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard_view/records/retained.hpp"

namespace velmar::dashboard_view {

using dashboard::RecordHandle;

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
    LayerSlot slot;          // the record last published
    RecordHandle handle;     // the published record as the scene carries it
    std::shared_ptr<RetainedPool> pool = std::make_shared<RetainedPool>();  // the renderer's, once set
    std::uint32_t misses = 0;  // records made fresh because no spare was at hand

    // Drops the queued texts (the look changed; nothing shaped for the old one survives).
    void clear_texts() {
        texts.begin_frame();
        texts.clear_cache();
    }
    // Drops every record the layer collected, texts and their shaping included. The published
    // record and its pool stay, so the layer goes on publishing and compares with what shows.
    void clear() {
        painter.vertices.clear();
        clear_texts();
        pushed.clear();
        ops.clear();
        glyphs.clear();
        record_vertices.clear();
        record_glyphs.clear();
        record_ops.clear();
    }
};

// Numeric equality, so a NaN never matches and 0 equals -0.
bool rect_items_eq(std::span<const dashboard::RectVertex> a, std::span<const dashboard::RectVertex> b) noexcept;
bool glyphs_eq(std::span<const GlyphOp> a, std::span<const GlyphOp> b) noexcept;

}  // namespace velmar::dashboard_view

namespace velmar::dashboard {

// The painted layer's commit and recommit (layer_commit.cpp).
template <>
bool Retained::commit(dashboard_view::PaintedLayer& layer, ui_paint::FontSystem& fonts, float width, float height,
                      std::array<float, 3> tint);
template <>
bool Retained::recommit(dashboard_view::PaintedLayer& layer, ui_paint::FontSystem& fonts, float width, float height);

}  // namespace velmar::dashboard
