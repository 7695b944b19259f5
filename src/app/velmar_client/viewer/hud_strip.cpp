/*
 * Turns the HUD's text into a retained layer and keeps that layer while its inputs hold still.
 * Setting a different text raises the dirty mark; asking for the record then checks that mark and
 * four sizes, and either hands back the held pointer or wraps, shapes and paints the text anew.
 * The painter, the shape records and the glyph list are members reused from one build to the next,
 * while the record they are copied into is fresh.
 */
#include "app/velmar_client/viewer/hud_strip.hpp"

#include <algorithm>
#include <string_view>

#include "dashboard/dashboard_view/records/retained.hpp"
#include "paint/ui_icons/icon_set.hpp"

namespace velmar::velmar_client {

namespace {

// Built on the first call and shared by all strips from then on.
const ui_icons::IconSet& hud_icons() {
    static const ui_icons::IconSet set = ui_icons::IconSet::build();
    return set;
}

// The text wrapped to the strip's inner width, its own line breaks kept. A line that fits stays
// as written: wrapping joins words by single spaces, and the key line's gaps are double.
std::string wrapped(std::string_view text, float width, ui_paint::FontSystem& fonts) {
    std::string out;
    const auto add = [&](std::string_view line) {
        if (!out.empty()) out += '\n';
        out += line;
    };
    std::size_t begin = 0;
    // The bound is inclusive so that a text ending in a line break still yields its last, empty
    // line: "a\n" has size 2, the second turn starts at 2 and adds the break back.
    while (begin <= text.size()) {
        // On the last line find gives npos, which the minimum turns into the text's end.
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        const std::string_view line = text.substr(begin, end - begin);
        if (ui_paint::text_width(line, HudStrip::kTextSize, HudStrip::kLineHeight, fonts) <= width) add(line);
        else
            for (const std::string& part : ui_paint::wrap_text(line, HudStrip::kTextSize, HudStrip::kLineHeight, width, fonts))
                add(part);
        begin = end + 1;
    }
    return out;
}

}  // namespace

void HudStrip::set_text(std::optional<std::string> text) {
    // Setting an equal text, or none over none, leaves the mark alone, so a caller may repeat it
    // every frame without a rebuild.
    if (text == text_) return;
    text_ = std::move(text);
    dirty_ = true;
}

ui_paint::Rect HudStrip::strip_rect(float width, float height, float footer) {
    // With height 800 and footer 24 the strip starts at 712 and is 88 high, ending exactly at the
    // window's foot.
    return {0.0f, height - kStripHeight - footer, width, std::max(kStripHeight + footer, 0.0f)};
}

std::shared_ptr<dashboard::Retained> HudStrip::record(const ui_paint::Theme& theme, float width, float height,
                                                            float footer, float scale, ui_paint::FontSystem& fonts) {
    // Dropping the record here also forces a build when text returns, since the reuse test below
    // needs a held record.
    if (!text_) {
        record_.reset();
        return nullptr;
    }
    const std::array<float, 4> key{width, height, footer, scale};
    if (record_ && !dirty_ && keyed_ == key) return record_;
    dirty_ = false;
    keyed_ = key;
    const ui_paint::Rect strip = strip_rect(width, height, footer);
    ui_paint::TextBuffer text(kTextSize, kLineHeight);
    // A width of 800 leaves 776 between the margins; the floor of 1 keeps the wrapping width
    // positive in a very narrow window.
    text.set_text(wrapped(*text_, std::max(width - 2.0f * kMargin, 1.0f), fonts), {});
    text.shape(fonts);
    // A new record each time: the renderer may still hold the last one.
    auto record = std::make_shared<dashboard::Retained>();
    painter_.vertices.clear();
    painter_.set_opacity(1.0f);
    records_.clear();
    // This rectangle is already multiplied by the scale, while the text position below is given in
    // logical pixels.
    ui_paint::PainterSink sink(painter_, records_, hud_icons(), ui_paint::Point{0.0f, 0.0f},
                               ui_paint::Rect{0.0f, 0.0f, width * scale, height * scale});
    sink.scale = scale;
    sink.text(text, strip.x + kMargin, strip.y + kMargin, strip, ui_paint::from_word(theme.text_word));
    ui_paint::Records::emit_glyphs(records_, fonts, glyphs_);
    dashboard_view::append_vertices(painter_.vertices, record->over_rects);
    dashboard_view::append_ops(records_.shapes, record->ops);
    dashboard_view::append_glyphs(glyphs_, record->glyphs);
    record->content_width = width;
    record->content_height = height;
    record->rebuild();
    // Read before the held record is replaced: one above the last generation, or 1 when none is
    // held.
    record->generation = (record_ ? record_->generation : 0) + 1;
    record_ = std::move(record);
    return record_;
}

}  // namespace velmar::velmar_client
