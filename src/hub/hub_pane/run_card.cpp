/*
 * Lays out, paints and handles the pointer for a card with a fixed header and a markdown body that
 * opens below it. `layout` shapes the header texts, keeps them until a theme change or cache
 * release drops them, and records the width and height that `paint_at` relies on, so it has to run
 * before anything shows. Painting and hit testing both start from `button`, which keeps the drawn
 * caret and code in line with where a press finds them. `pointer` only reports an outcome; the
 * expansion is set from outside.
 */
#include "hub/hub_pane/run_card.hpp"

#include <algorithm>

#include "hub/hub_pane/pane_helpers.hpp"
#include "hub/hub_pane/glyphs.hpp"
#include "hub/hub_pane/plain_text.hpp"

namespace velmar::hub_pane {

using ui_paint::Rect;
using ui_paint::Rgba;

// Members are initialised in the order they are declared, `body_` before `style_`, so the body
// reads `style` before it is moved from. After that only `style_` may be used.
RunCardBody::RunCardBody(std::string_view text, const hub::RunInfo* run, StyleHandle style)
    : body_(style, text), label_(run != nullptr ? run->label : "agent"), style_(std::move(style)) {
    body_.finish();
    body_.set_colour_override(style_->muted);
    if (run != nullptr) {
        detail_ = run->detail;
        code_ = run->code;
        badge_ = run->badge;
    }
}

void RunCardBody::set_theme(StyleHandle style) {
    style_ = std::move(style);
    body_.set_theme(style_);
    // The override holds a colour taken from the former style, so it has to be set anew.
    body_.set_colour_override(style_->muted);
    // The header texts were shaped at the old scale. Until the next `layout` the card paints
    // nothing.
    title_text_.reset();
    badge_text_.reset();
    detail_text_.reset();
    code_text_.reset();
}

std::uint32_t RunCardBody::frame_glyph() const {
    // The status number is an offset into the glyph codes, so the two orders must agree. Without a
    // badge the frame takes the first code.
    return kStatusBox + (badge_ ? static_cast<std::uint32_t>(badge_->second) : 0u);
}

float RunCardBody::layout(float width, const markdown::FontSystem& fonts) {
    const float a = scale();
    width_ = width;
    if (!title_text_) title_text_ = shaped_with_size(label_, 12.5f * a, 600, fonts);
    if (!badge_text_ && badge_) badge_text_ = shaped_with_size(badge_->first, 11.0f * a, 600, fonts);
    if (!detail_text_) detail_text_ = shaped_with_size(detail_, 11.0f * a, 400, fonts);
    // Detail and code are shaped even when empty, so once the title exists `paint_at` may
    // dereference them as well. Only the badge can be missing.
    if (!code_text_) code_text_ = shaped_with_size(code_, 11.0f * a, 400, fonts, true);
    // The body starts 54 from the left and keeps 12 free on the right, hence 66; the 46 is the
    // header's 36 and 10 below the text. At body size 14 a width of 400 gives the text 334, and at
    // 21 it gives 400 - 99 = 301.
    height_ = body_.layout(std::max(width - 66.0f * a, 1.0f), fonts) + 46.0f * a;
    return height_;
}

// In the card's own coordinates: at scale 1 and width 400 it covers x 370 to 394 and y 6 to 30,
// centred in the header.
Rect RunCardBody::button(float width) const {
    const float a = scale();
    return {width - 30.0f * a, 6.0f * a, 24.0f * a, 24.0f * a};
}

void RunCardBody::paint_at(float x, float y, const Rect& clip, float expansion, ui_paint::PaintSink& sink) const {
    if (!title_text_) return;
    const float a = scale(), w = width_;
    // Grows from the header alone to the full height: between 36 and 146, an expansion of 0.5
    // gives 91.
    const float frame_height = min_height() + expansion * std::max(height_ - min_height(), 0.0f);
    const Rect frame{x + 42.0f * a, y, std::max(w - 42.0f * a, 0.0f), frame_height};
    // The frame is cut to the clip's rows; the tile shows only whole.
    const Rect shown = ui_paint::intersect(frame, {frame.x, clip.y, frame.width, clip.height});
    if (shown.height > 0.0f) sink.glyph(frame_glyph(), shown, style_->text);
    if (const Rect tile{x + 54.0f * a, y + 8.0f * a, 20.0f * a, 20.0f * a}; rows_inside(tile, clip))
        sink.glyph(kAgentTile, tile, style_->text);

    // `tx` runs along the header. At scale 1 the title starts at 82; if it is 60 wide, the badge
    // starts at 152, and a badge text of 40 makes a pill of 56, so the detail starts at 218. The
    // gaps of 8 and 10 do not scale.
    float tx = x + 74.0f * a + 8.0f;
    markdown::paint_text(sink, *title_text_, tx, y + (36.0f * a - 17.5f * a) / 2.0f, clip, style_->muted);
    tx += line_width(title_text_) + 10.0f;
    if (badge_ && badge_text_) {
        const float badge_width = line_width(badge_text_);
        const Rect pill{tx, y + 9.0f * a, badge_width + 16.0f * a, 18.0f * a};
        if (rows_inside(pill, clip)) sink.glyph(kPill + static_cast<std::uint32_t>(badge_->second), pill, style_->text);
        markdown::paint_text(sink, *badge_text_, tx + 8.0f * a, y + 10.0f * a, clip, style_->text);
        tx += badge_width + 16.0f * a + 10.0f;
    }
    markdown::paint_text(sink, *detail_text_, tx, y + 10.0f * a, clip, style_->muted);

    const Rect local = button(w);
    const Rect caret_box{x + local.x, y + local.y, local.width, local.height};
    const float radius = std::min(style_->hover_radius, 12.0f * a);
    Rgba caret_colour = style_->muted;
    // The pressed look needs both flags, so it goes away while the pointer is dragged off the
    // caret and returns with it.
    if (hovered_ && pressed_) {
        Rgba fill = style_->hover;
        fill.a = std::min(fill.a * 1.5f, 1.0f);
        sink.fill_rounded_rect_uniform(caret_box, radius, fill);
        caret_colour = style_->text;
    } else if (hovered_) {
        sink.fill_rounded_rect_uniform(caret_box, radius, style_->hover);
    }
    // The caret is an icon: the body fonts need not carry the triangles.
    const float side = 11.0f * a;
    sink.icon(expansion > 0.5f ? "caret-down" : "caret-right",
              {caret_box.x + (caret_box.width - side) / 2.0f, caret_box.y + (caret_box.height - side) / 2.0f, side, side},
              clip, caret_colour);
    markdown::paint_text(sink, *code_text_, caret_box.x - 4.0f * a - line_width(code_text_), y + 10.0f * a, clip,
                         style_->muted);
    // The body keeps its place and is cut to the frame, so opening uncovers the text and does not
    // move it.
    if (expansion > 0.0f) body_.paint(x + 54.0f * a, y + 36.0f * a, ui_paint::intersect(clip, frame), sink);
}

std::optional<Rect> RunCardBody::id_link(float width) const {
    if (code_.empty() || !code_text_) return std::nullopt;
    // The run's code, left of the caret button in the header, as the press finds it.
    const float a = scale();
    const float code_right = button(width).x - 4.0f * a;
    // Reaches 4 further left than the drawn text. With width 400 and a code 50 wide, the link
    // spans 312 to 366.
    const float code_left = code_right - line_width(code_text_) - 4.0f * a;
    return Rect{code_left, 0.0f, code_right - code_left, 36.0f * a};
}

RunCardBody::Outcome RunCardBody::pointer(hub::PointerKind kind, float x, float y, float width) {
    const float a = scale();
    const Rect local = button(width);
    switch (kind) {
        case hub::PointerKind::kPress: {
            pressed_ = false;
            // The caret lies inside the header, so it is tested first; otherwise a press on it
            // would toggle at once and its release again.
            if (within(local, {x, y})) {
                hovered_ = pressed_ = true;
                return Outcome::kRedraw;
            }
            if (y > 36.0f * a) return Outcome::kNone;
            const float code_right = local.x - 4.0f * a;
            const float code_left = code_right - line_width(code_text_) - 4.0f * a;
            if (!code_.empty() && x >= code_left && x < code_right) return Outcome::kActivate;
            return Outcome::kToggle;
        }
        case hub::PointerKind::kMove: {
            const auto visual = [this] { return pressed_ && hovered_ ? 2 : (hovered_ ? 1 : 0); };
            // A move asks for a redraw only when the look changes between plain, hovered and
            // pressed.
            const int before = visual();
            hovered_ = within(local, {x, y});
            return visual() != before ? Outcome::kRedraw : Outcome::kNone;
        }
        case hub::PointerKind::kRelease: {
            // A press on the header has already toggled, so its release must do nothing.
            if (!pressed_) return Outcome::kNone;
            pressed_ = false;
            // Letting go off the caret cancels the press and only redraws.
            return hovered_ && within(local, {x, y}) ? Outcome::kToggle : Outcome::kRedraw;
        }
    }
    return Outcome::kNone;
}

std::unique_ptr<TranscriptBody> run_card_factory(const hub::TranscriptEntry& entry, const StyleHandle& style) {
    // The run report may be null; the constructor then falls back to the plain "agent" card.
    return std::make_unique<RunCardBody>(entry.text, entry.payload_as<hub::RunInfo>(), style);
}

}  // namespace velmar::hub_pane
