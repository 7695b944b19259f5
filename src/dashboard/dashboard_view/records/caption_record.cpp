/*
 * Shapes a short text with a painter made for the call, appends its glyphs to a record, then sets
 * the record's size, rebuilds it and raises its generation. Both functions append without
 * clearing, so the record's glyph list has to be empty on entry. A width below 1 is raised to 1.
 */
#include "dashboard/dashboard_view/records/caption_record.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::dashboard_view {

void caption_record(Retained& record, std::string_view caption, float width, ui_paint::FontSystem& fonts,
                    const CaptionLook& look) {
    const float w = std::max(width, 1.0f);
    ui_paint::TextPainter text;
    text.begin_frame();
    // The default size of 26 gives 33.8, rounded to 34, so the text box starts (48 - 34) / 2 = 7
    // px below the top.
    const float line = std::round(look.text_size * 1.3f);
    text.text_styled(caption, look.text_size, line, false, 600, 24.0f, (kBandBarHeight - line) / 2.0f, look.text,
                     ui_paint::Rect{16.0f, 0.0f, std::max(w - 32.0f, 1.0f), kBandBarHeight});
    std::vector<GlyphRecord> glyphs;
    text.flush(fonts, glyphs);
    append_glyphs(glyphs, record.glyphs);

    record.content_width = w;
    record.content_height = kBandRecordHeight;
    record.rebuild();
    ++record.generation;
}

void new_dashboard_record(Retained& record, float width, std::uint32_t colour, ui_paint::FontSystem& fonts) {
    const float w = std::max(width, 1.0f);
    ui_paint::TextPainter text;
    text.begin_frame();
    // The OR forces the alpha byte to 0xFF whatever alpha the caller passed. A 54 px line in 60 px
    // starts 3 px down.
    text.text_styled(kNewDashboardText, kNewDashboardSize, kNewDashboardLine, false, kNewDashboardWeight, 1.5f,
                     (kNewDashboardHeight - kNewDashboardLine) / 2.0f, colour | 0xFF000000u,
                     ui_paint::Rect{0.0f, 0.0f, w, kNewDashboardHeight});
    std::vector<GlyphRecord> glyphs;
    text.flush(fonts, glyphs);
    append_glyphs(glyphs, record.glyphs);
    record.content_width = w;
    record.content_height = kNewDashboardHeight;
    record.rebuild();
    ++record.generation;
}

}  // namespace velmar::dashboard_view
