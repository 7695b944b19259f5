/*
 * Decides for each frame of a satellite window whether the renderer gets a new sheet.
 * `SatelliteContent::frame` steps the content and, unless it reports no change, lets
 * `SatelliteFrame::paint` record a candidate and compare it with the held sheet through the
 * `same_*` helpers. A matching candidate is dropped; a differing one is readied, replaces the held
 * sheet and moves the generation on. The free functions give the windows their theme, title bar
 * and content rectangle.
 */
#include "app/velmar_client/satellite/satellite_frame.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "app/velmar_client/app/look.hpp"
#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"
#include "dashboard/dashboard_view/records/layer_commit.hpp"
#include "ui/ui_frames/frame_paint.hpp"

namespace velmar::velmar_client {

namespace {

using dashboard::Box;
using dashboard::DirectOp;
using dashboard::GlyphOp;

template <std::size_t N>
bool same_floats(const float (&a)[N], const float (&b)[N]) {
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

bool same_box(const Box& a, const Box& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Fields are compared one by one: a field added to DirectOp but not here could change while the
// window keeps its old picture.
bool same_op(const DirectOp& a, const DirectOp& b) {
    return a.tag == b.tag && a.corner_radius == b.corner_radius && a.opacity == b.opacity && a.image_id == b.image_id &&
           a.alpha == b.alpha && a.r == b.r && a.g == b.g && a.b == b.b && a.border_width == b.border_width &&
           a.border_alpha == b.border_alpha && a.border_r == b.border_r && a.border_g == b.border_g &&
           a.border_b == b.border_b && same_box(a.rect, b.rect) && same_floats(a.radii, b.radii) && same_box(a.clip, b.clip);
}

bool same_glyph(const GlyphOp& a, const GlyphOp& b) {
    return a.font_id == b.font_id && a.glyph_id == b.glyph_id && a.flags == b.flags && a.word_a == b.word_a &&
           a.word_b == b.word_b && a.pen_x == b.pen_x && a.pen_y == b.pen_y && a.size == b.size &&
           a.size_factor == b.size_factor && a.x_offset == b.x_offset && a.y_offset == b.y_offset &&
           a.baseline_shift == b.baseline_shift && a.colour == b.colour && same_box(a.clip, b.clip);
}

template <typename T, typename Same>
bool same_list(std::span<const T> a, std::span<const T> b, Same same) {
    // The sizes go first: this form of std::equal reads as many items from `b` as `a` holds and
    // would run past a shorter `b`. Order counts too, so the same items painted in another order
    // are a change.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

bool same_ops(const dashboard::Retained& a, const dashboard::Retained& b) {
    return same_list<DirectOp>(a.ops, b.ops, same_op) && same_list<DirectOp>(a.late_ops, b.late_ops, same_op) &&
           same_list<GlyphOp>(a.glyphs, b.glyphs, same_glyph);
}

}  // namespace

const ui_paint::Theme& satellite_theme() {
    static const ui_paint::Theme theme = ui_paint::Theme::light();
    return theme;
}

bool palette_is_dark(const ui_paint::Palette& palette) {
    // Slot 14 is the background the theme derives its own from.
    const ui_paint::Rgba& background = palette.slots[14];
    // The weights add up to 1, so the sum stays within 0 to 255: a grey of 127 gives 0.498 and is
    // dark, one of 128 gives 0.502 and is not.
    return (0.299 * background.r + 0.587 * background.g + 0.114 * background.b) / 255.0 < 0.5;
}

void paint_window_frame(ui_paint::PaintSink& sink, const ui_frames::FloatWindow& frame, const ui_paint::Rect& host,
                        ui_paint::TextBuffer& title, std::string_view text, ui_paint::FontSystem& fonts,
                        const ui_paint::Theme& theme, std::uint64_t ui_size) {
    if (title.text() != text) title.set_text(text, ui_paint::TextAttrs{std::string(ui_paint::kSansSerif), 600});
    title.shape(fonts);
    // The close's fill stands the look's second spacing step inside its square.
    ui_frames::paint_float_window(sink, frame, frame.frame_rect(host), &title, theme, text_scale(ui_size)[19]);
}

ui_paint::Rect window_content_rect(const ui_frames::FloatWindow& frame, const ui_paint::Rect& host) {
    const ui_paint::Rect rect = frame.frame_rect(host).frame;
    // With a title height of 30, a frame 400 high leaves 370 for the content; one only 20 high
    // leaves 1, not -10.
    return {rect.x, rect.y + frame.title_height, rect.width, std::max(rect.height - frame.title_height, 1.0f)};
}

// Size, scale and generation are not looked at here: `paint` checks the first two itself, and a
// candidate is recorded one generation ahead of the held sheet, so comparing that would make every
// frame a change.
bool same_sheet(const dashboard_gfx::SheetContent& a, const dashboard_gfx::SheetContent& b) {
    return a.clear == b.clear && a.over_stage == b.over_stage &&
           dashboard_view::rect_items_eq(a.rects_below, b.rects_below) &&
           dashboard_view::rect_items_eq(a.rects_above, b.rects_above) && same_ops(a.ops_below, b.ops_below) &&
           same_ops(a.ops_above, b.ops_above);
}

bool SatelliteFrame::paint(ui_paint::FontSystem& fonts, const ui_paint::IconSource& icons, float width, float height,
                           float scale, const std::array<float, 3>& clear, const OverlayRecorder& body,
                           const OverlayRecorder& overlay) {
    // A window of no size still gets a sheet one pixel wide.
    const float w = std::isnan(width) ? width : std::max(width, 1.0f);
    // A NaN is passed on as it is and equals no stored size below, so such a frame always makes a
    // new sheet.
    const float h = std::isnan(height) ? height : std::max(height, 1.0f);
    // The draw data is derived only for a record that replaces the held one.
    auto next = record_sheet(fonts, icons, w, h, scale, generation_ + 1, body, overlay, false);
    next->clear = clear;
    next->over_stage = false;
    if (held_ && w == width_ && h == height_ && scale == scale_ && same_sheet(*held_, *next)) return false;
    // Any change to the sheet has to come before the move below: held_ shares it as const.
    ready_sheet(*next);
    width_ = w, height_ = h, scale_ = scale;
    ++generation_;
    held_ = std::move(next);
    return true;
}

std::shared_ptr<const dashboard_gfx::SheetContent> SatelliteContent::frame(FrameRect area, float dt, float scale,
                                                                           const std::array<float, 3>& clear,
                                                                           bool& animating) {
    // The step runs before either early answer, so time moves on and `animating` is set even in a
    // frame that sends nothing.
    animating = step(area, dt, scale);
    // shows_change counts only while a sheet is held; after forget_picture the window is painted
    // whatever it says.
    if (cache_.held() && !shows_change()) return nullptr;
    const ui_paint::Rect host{area.x, area.y, area.width, area.height};
    const bool changed = cache_.paint(
        *fonts_, *icons_, area.width, area.height, scale, clear,
        [&](ui_paint::PainterSink& sink, const ui_paint::Rect&) { paint_body(sink, host); },
        [&](ui_paint::PainterSink& sink, const ui_paint::Rect&) { paint_overlay(sink, host); });
    return changed ? cache_.held() : nullptr;
}

}  // namespace velmar::velmar_client
