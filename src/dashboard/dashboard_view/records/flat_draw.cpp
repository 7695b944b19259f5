/*
 * Paints a dashboard surface into one record in window coordinates, in two passes: background,
 * content and hint first, then what lies above them. Each pass gathers vertices in a kept painter
 * and shapes in a local Records, converts both to the record's formats and appends them to lists
 * emptied just before. The rebuild and the new generation come last, once the lists of both passes
 * are in place. The painters and the glyph list belong to the caller and are reused between calls.
 */
#include "dashboard/dashboard_view/records/flat_draw.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "shell/ui_shell/perf.hpp"

namespace velmar::dashboard_view {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

double draw_flat(DashSurface& surface, ui_paint::FontSystem& fonts, SurfaceRect rect, float scale,
                 FlatPainters& painters, Retained& record) {
    const Clock::time_point start = Clock::now();
    surface.set_scale(scale, 0);
    surface.set_rect(rect);

    ui_paint::Painter& content = painters.content;
    content.vertices.clear();
    content.set_opacity(1.0f);
    // The background goes into the vertex list before the surface paints, so it lies beneath the
    // content that shares the list.
    const auto [r, g, b] = surface.look().background;
    content.rounded_rect(ui_paint::Rect{rect.x, rect.y, rect.width, rect.height},
                         ui_paint::Radii{10.0f, 10.0f, 10.0f, 10.0f}, ui_paint::Linear{r, g, b, 1.0f});

    ui_paint::Records scratch;
    {
        const ui_shell::ScopedPerfSpan span("flat.content.draw");
        surface.paint(content, scratch, fonts);
    }
    record.ops.clear();
    append_ops(scratch.shapes, record.ops);
    std::vector<GlyphRecord>& glyphs = painters.glyphs;
    {
        const ui_shell::ScopedPerfSpan span("flat.text.record");
        ui_paint::Records::emit_glyphs(scratch, fonts, glyphs);
    }

    ui_paint::TextPainter& hint = painters.hint;
    hint.begin_frame();
    hint.set_opacity(1.0f);
    if (surface.is_empty()) {
        // The hint's box is taken as 160 by 20 px, 20 being kHintLine, and half of it is
        // subtracted from the centre. An 800 by 600 rect at the origin puts the text at 320, 290.
        const float x = rect.x + rect.width * 0.5f - 80.0f;
        const float y = rect.y + rect.height * 0.5f - 10.0f;
        hint.text(kEmptyHint, kHintSize, kHintLine, false, x, y, kHintColour,
                  ui_paint::Rect{rect.x, rect.y, rect.width, rect.height});
    }
    hint.flush(fonts, glyphs);
    record.glyphs.clear();
    append_glyphs(glyphs, record.glyphs);

    // The record may carry lists from an earlier use, so those this page has no content for are
    // emptied too. The content vertices go uncut into over_rects, with no opaque lanes split off.
    record.late_ops.clear();
    record.opaque_rects.clear();
    record.lane_ends.clear();
    record.over_rects.clear();
    append_vertices(content.vertices, record.over_rects);
    content.vertices.clear();

    ui_paint::Painter& overlay = painters.overlay;
    overlay.vertices.clear();
    overlay.set_opacity(1.0f);
    // A second Records keeps the shapes and glyphs above the content apart, so they land in the
    // overlay lists and not among the content's.
    ui_paint::Records above;
    surface.collect_records(overlay, above);
    record.overlay_rects.clear();
    append_vertices(overlay.vertices, record.overlay_rects);
    overlay.vertices.clear();
    record.overlay_ops.clear();
    append_ops(above.shapes, record.overlay_ops);
    ui_paint::Records::emit_glyphs(above, fonts, glyphs);
    record.overlay_glyphs.clear();
    append_glyphs(glyphs, record.overlay_glyphs);

    // A side is at least 1, but a NaN passes through unchanged.
    record.content_width = std::isnan(rect.width) ? rect.width : std::max(rect.width, 1.0f);
    record.content_height = std::isnan(rect.height) ? rect.height : std::max(rect.height, 1.0f);
    record.background = surface.look().background;
    record.rebuild();
    ++record.generation;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Keeps the order of the highlights, one rect for each. The highlight's separate alpha becomes the
// fourth colour component.
std::vector<FlatRoundedRect> flat_rounded_rects(std::span<const Highlight> highlights) {
    std::vector<FlatRoundedRect> out;
    out.reserve(highlights.size());
    for (const Highlight& highlight : highlights) {
        out.push_back(FlatRoundedRect{
            highlight.rect, {highlight.colour[0], highlight.colour[1], highlight.colour[2], highlight.alpha}, highlight.radii});
    }
    return out;
}

}  // namespace velmar::dashboard_view
