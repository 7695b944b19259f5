/*
 * Paints up to two recorder callbacks into one sheet content, each layer into its own lists of
 * fill vertices and retained operations. A layer is recorded against a host rectangle in logical
 * pixels, then its glyphs are made from the recorded texts and the results are appended to the
 * sheet. With `ready` false the operations are not rebuilt here, and `ready_sheet` does that later
 * for both layers.
 */
#include "app/velmar_client/shared/overlay_sheet.hpp"

#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"
#include "dashboard/dashboard_view/records/retained.hpp"

namespace velmar::velmar_client {

namespace {

// One layer's fills, then its texts and shape records over them.
void record_layer(ui_paint::FontSystem& fonts, const ui_paint::IconSource& icons, const ui_paint::Rect& host,
                  float scale, const OverlayRecorder& record, std::vector<dashboard::RectVertex>& rects,
                  dashboard::Retained& ops, bool ready) {
    ui_paint::Painter painter;
    ui_paint::Records records;
    {
        // The host is in logical pixels but this rectangle is scaled: an 800 by 600 host at scale
        // 1.5 gives 1200 by 900, while the recorder still receives 800 by 600.
        ui_paint::PainterSink sink(painter, records, icons, {0.0f, 0.0f}, {0.0f, 0.0f, host.width * scale, host.height * scale});
        sink.scale = scale;
        record(sink, host);
    }
    std::vector<ui_paint::GlyphRecord> glyphs;
    ui_paint::Records::emit_glyphs(records, fonts, glyphs);
    dashboard_view::append_vertices(painter.vertices, rects);
    dashboard_view::append_ops(records.shapes, ops.ops);
    dashboard_view::append_glyphs(glyphs, ops.glyphs);
    if (ready) ops.rebuild();
}

}  // namespace

std::shared_ptr<dashboard_gfx::SheetContent> record_sheet(ui_paint::FontSystem& fonts, const ui_paint::IconSource& icons,
                                                          float width, float height, float scale,
                                                          std::uint64_t generation, const OverlayRecorder& below,
                                                          const OverlayRecorder& above, bool ready) {
    const ui_paint::Rect host{0.0f, 0.0f, width, height};
    auto content = std::make_shared<dashboard_gfx::SheetContent>();
    // The renderer draws the lower layer's fills and texts before the upper layer's fills, so a
    // dialog's panel covers the texts under it.
    if (below) record_layer(fonts, icons, host, scale, below, content->rects_below, content->ops_below, ready);
    // An empty recorder is skipped, so its layer's lists stay empty.
    if (above) record_layer(fonts, icons, host, scale, above, content->rects_above, content->ops_above, ready);
    content->generation = generation;
    content->over_stage = true;
    return content;
}

void ready_sheet(dashboard_gfx::SheetContent& content) {
    content.ops_below.rebuild();
    content.ops_above.rebuild();
}

}  // namespace velmar::velmar_client
