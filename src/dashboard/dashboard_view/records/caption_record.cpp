#include "dashboard/dashboard_view/records/caption_record.hpp"

#include <cmath>

namespace velmar::dashboard_view {

void caption_record(Retained& record, std::string_view caption, float width, ui_paint::FontSystem& fonts,
                    const CaptionLook& look) {
    const float w = std::max(width, 1.0f);
    ui_paint::Painter bar;
    // One piece a station of the band's curve: a rect bends only at its own corners. Square
    // lower corners: the bar meets the panel's top edge.
    const float piece = w / static_cast<float>(kBandStations);
    for (int station = 0; station < kBandStations; ++station) {
        const float left = station == 0 ? 12.0f : 0.0f, right = station == kBandStations - 1 ? 12.0f : 0.0f;
        bar.rounded_rect(ui_paint::Rect{station * piece, 0.0f, piece, kBandBarHeight},
                         ui_paint::Radii{left, right, 0.0f, 0.0f}, look.bar);
    }
    append_vertices(bar.vertices, record.over_rects);

    ui_paint::TextPainter text;
    text.begin_frame();
    const float line = std::round(look.text_size * 1.3f);
    text.text_styled(caption, look.text_size, line, false, 600, 24.0f, (kBandBarHeight - line) / 2.0f, look.text,
                     ui_paint::Rect{16.0f, 0.0f, std::max(w - 32.0f, 1.0f), kBandBarHeight});
    std::vector<GlyphRecord> glyphs;
    text.flush(fonts, glyphs);
    append_glyphs(glyphs, record.glyphs);

    record.content_width = w;
    record.content_height = kBandRecordHeight;
    record.background = {look.bar[0], look.bar[1], look.bar[2]};
    record.rebuild();
    ++record.generation;
}

}  // namespace velmar::dashboard_view
