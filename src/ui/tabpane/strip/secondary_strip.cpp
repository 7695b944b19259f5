/*
 * Handles presses, animation and painting for a strip of tabs whose selected one is marked by a
 * sliding underline. Tabs, selection and drag live in the inherited strip_, while layout() stores
 * the rect and scale that press() and paint() rely on later. A change of selection is only
 * recorded when it happens; the next tick() notices it and starts the underline from where it was
 * last ticked. paint() then draws the state that tick() left, so a frame needs layout, tick and
 * paint in that order.
 */
#include "ui/tabpane/strip/secondary_strip.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ease.hpp"
#include "ui/ui_splits/geometry.hpp"

namespace velmar::tabpane {
namespace {

using ui_splits::within;

ui_paint::Rgba rgba_of(const docking::Colour& colour, float opacity) {
    ui_paint::Rgba converted = ui_paint::from_linear(colour);
    // The alpha is taken from the dock colour's fourth channel and scaled here, replacing whatever
    // the conversion put there.
    converted.a = colour[3] * opacity;
    return converted;
}

ui_paint::Rgba strip_faded(ui_paint::Rgba colour, float opacity) {
    colour.a *= opacity;
    return colour;
}

ui_paint::Rect centred_square(const ui_paint::Rect& rect, float side) {
    // A side larger than the rect gives a negative offset, so the square sticks out equally on
    // both sides.
    return {rect.x + (rect.width - side) / 2.0f, rect.y + (rect.height - side) / 2.0f, side, side};
}

}  // namespace

SecondaryStrip::SecondaryStrip(const SecondaryStripStyle& style, bool caret) : TabHeader(style.tab, caret, 0) {}

void SecondaryStrip::layout(const ui_paint::Rect& rect, const SecondaryStripStyle& style, float scale,
                            FontSystem& fonts) {
    rect_ = rect;
    scale_ = scale;
    layout_header(rect, style.tab, scale, fonts);
}

std::size_t SecondaryStrip::add_tab(Tab tab, const SecondaryStripStyle& style, FontSystem& fonts) {
    style_ = style.tab;
    configure_strip(style_);
    // Copied before append_tab() runs, so that start_slide() gets the value from before the new
    // tab was added.
    const std::optional<std::uint64_t> previous = strip_.previous;
    const std::size_t index = append_tab(std::move(tab), fonts);
    start_slide(previous);
    return index;
}

void SecondaryStrip::select_index(std::size_t index, const SecondaryStripStyle& style) {
    if (index >= strip_.items.size()) return;
    style_ = style.tab;
    const std::optional<std::uint64_t> previous = strip_.previous;
    // The selection is held as an id, not an index. The underline does not move here; tick()
    // compares this id with last_seen_.
    strip_.selected = strip_.items[index].id;
    start_slide(previous);
}

StripHit SecondaryStrip::press(ui_paint::Point at, const SecondaryStripStyle& style, FontSystem& fonts) {
    // Laid out again with the stored rect and scale, so that the hit tests below follow the style
    // passed in.
    layout(rect_, style, scale_, fonts);
    if (const std::optional<std::size_t> index = selected_index(); index && strip_.close_button_live()) {
        const ui_paint::Rect tab = strip_.item_rects()[*index];
        const ui_paint::Rect mark = TabHeader::title_and_close_rects(*index, fonts).second;
        // The mark is tested before the tabs because it lies on one and would otherwise count as a
        // tab press. It must fit its tab to within 0.5, the same test paint() uses to show it: in
        // a tab ending at 142, a mark ending at 142.4 counts and one ending at 143 does not.
        if (mark.x + mark.width <= tab.x + tab.width + 0.5f && within(ui_paint::intersect(mark, tab), at)) {
            strip_.close(*index);
            // The index stays at its default 0 here; only kTab carries one.
            return {StripHit::Kind::kClose};
        }
    }
    if (!strip_.hidden.empty() && within(caret_rect(), at)) return {StripHit::Kind::kCaret};
    if (within(plus_rect(), at)) return {StripHit::Kind::kPlus};
    const std::optional<std::uint64_t> before = strip_.selected;
    if (const std::optional<std::size_t> index = strip_.press(at, true)) {
        // Pressing the tab that is already selected leaves the id unchanged and starts no slide.
        if (strip_.selected != before) start_slide(strip_.previous);
        return {StripHit::Kind::kTab, *index};
    }
    return {};
}

void SecondaryStrip::release() { strip_.end_drag(); }

std::optional<std::pair<float, float>> SecondaryStrip::selected_span() const {
    const std::optional<std::size_t> index = selected_index();
    if (!index) return std::nullopt;
    const auto placed = strip_.layout();
    // The layout gives offsets from the strip's own left edge, so that edge is added to get the x
    // used for painting.
    return std::make_pair(strip_.strip.x + placed[*index].first, placed[*index].second);
}

std::optional<std::pair<float, float>> SecondaryStrip::underline_span() const {
    std::optional<std::pair<float, float>> span = selected_span();
    if (!span || !slide_.running) return span;
    const float e = smoothstep(slide_.progress);
    // The target is read afresh on each call, so the underline still lands on its tab if the tab
    // moves or grows during the slide. From x 10, width 40 to x 90, width 60, an eased value of
    // 0.5 gives x 50, width 50.
    return std::make_pair(slide_.x + e * (span->first - slide_.x), slide_.width + e * (span->second - slide_.width));
}

// Only y and height are put on whole device pixels; x and width stay as given, so a sliding
// underline is not rounded sideways. A scale of 0 or less skips the rounding, which divides by it.
ui_paint::Rect SecondaryStrip::snapped(float x, float width, float thickness) const {
    float y = rect_.y + style_.header_height - thickness, height = thickness;
    const float k = scale_;
    if (k > 0.0f) {
        if (thickness <= rect_.width) {
            y = std::round(y * k) / k;
            // At scale 1.5 a thickness of 2 becomes 3 pixels; one of 0.3 would round to 0 and is
            // raised to 1 pixel so that the line stays visible.
            height = std::max(std::round(thickness * k), 1.0f) / k;
        } else {
            const float top = std::round(y * k) / k, bottom = std::round((y + thickness) * k) / k;
            y = top;
            height = std::max(bottom - top, 0.0f);
        }
    }
    return {x, y, width, height};
}

std::optional<ui_paint::Rect> SecondaryStrip::underline_rect(const SecondaryStripStyle& style) const {
    const std::optional<std::pair<float, float>> span = underline_span();
    if (!span) return std::nullopt;
    return snapped(span->first, span->second, style.underline_thickness);
}

bool SecondaryStrip::tick(double dt, ui_paint::Point pointer, const SecondaryStripStyle& style) {
    if (strip_.selected != last_seen_) {
        // With nothing shown yet, or a zero duration, the underline jumps straight to its tab.
        // This also keeps the duration of a running slide above zero for the division below.
        const bool from_somewhere = shown_.has_value() && style.slide_duration > 0.0f;
        slide_ = from_somewhere ? Slide{true, shown_->first, shown_->second, 0.0f, style.slide_duration} : Slide{};
        last_seen_ = strip_.selected;
    }
    if (slide_.running) {
        slide_.progress = std::min(slide_.progress + static_cast<float>(dt) / slide_.duration, 1.0f);
        if (slide_.progress >= 1.0f) slide_.running = false;
    }
    constexpr double kFar = -std::numeric_limits<double>::max();
    // Without a close mark the header is ticked with a pointer far away from every tab.
    const bool header = style.tab.close_size > 0.0f ? tick_header(dt, pointer.x, pointer.y) : tick_header(dt, kFar, kFar);
    const std::optional<std::size_t> index = selected_index();
    // Only the selected tab's component is ticked here. The result is stored first, so the ||
    // chain below cannot skip the call.
    const bool component = index && strip_.items[*index].payload->tick(dt);
    ui_splits::DragSwitch& switching = strip_.switch_state();
    if (switching.state == ui_splits::DragSwitch::State::Running) {
        // A zero duration finishes the switch at once instead of dividing by zero.
        switching.progress = switching.duration > 0.0f
                                 ? std::min(switching.progress + static_cast<float>(dt) / switching.duration, 1.0f)
                                 : 1.0f;
        if (switching.progress >= 1.0f) switching = {};
    }
    // Kept for the next change of selection: by then selected_span() describes the new tab and the
    // old place could not be worked out.
    shown_ = underline_span();
    animating_ = slide_.running || header || switching.state == ui_splits::DragSwitch::State::Running || component;
    return animating_;
}

std::vector<std::pair<ui_paint::Rect, ui_paint::Rect>> SecondaryStrip::title_and_close_rects(FontSystem& fonts) {
    std::vector<std::pair<ui_paint::Rect, ui_paint::Rect>> rects;
    // One pair per tab in item order, which paint() relies on when it indexes the result. The base
    // method is qualified because this class's method of the same name hides it.
    for (std::size_t index = 0; index < strip_.items.size(); ++index)
        rects.push_back(TabHeader::title_and_close_rects(index, fonts));
    return rects;
}

void SecondaryStrip::paint_button(ui_paint::PaintSink& sink, const ui_paint::Rect& rect, ui_paint::Point pointer,
                                  float opacity, std::string_view icon, float icon_size) const {
    const bool hovered = within(rect, pointer);
    const ui_paint::Rgba background = hovered ? style_.button_hover : style_.button_idle;
    if (background.a > 0.0f) sink.fill_rounded_rect_uniform(rect, style_.button_corner_radius, strip_faded(background, opacity));
    sink.icon(icon, centred_square(rect, icon_size), rect, strip_faded(hovered ? style_.icon_hover : style_.icon_idle, opacity));
}

void SecondaryStrip::paint(const SecondaryStripStyle& style, ui_paint::PaintSink& sink, ui_paint::Point pointer,
                           float opacity, FontSystem& fonts) {
    const std::vector<ui_paint::Rect> tabs = strip_.item_rects();
    for (const ui_paint::Rect& tab : tabs) {
        const ui_paint::Rect visible = ui_paint::intersect(tab, rect_);
        if (visible.width < 1.0f || !within(visible, pointer)) continue;
        const ui_paint::Rect inset{visible.x, visible.y + style.hover_inset, visible.width,
                                   std::max(visible.height - 2.0f * style.hover_inset, 0.0f)};
        sink.fill_rounded_rect_uniform(inset, style.hover_radius, rgba_of(style.hover, opacity));
    }
    // The rule goes first, so the underline drawn at the same bottom edge covers it.
    sink.fill_rect(snapped(rect_.x, rect_.width, style.underline_thickness), rgba_of(style.rule, opacity));
    if (const std::optional<ui_paint::Rect> underline = underline_rect(style); underline && underline->width >= 1.0f)
        sink.fill_rect(*underline, rgba_of(style.underline, opacity));

    const std::optional<std::size_t> selected = selected_index();
    const std::vector<std::pair<ui_paint::Rect, ui_paint::Rect>> fitted = title_and_close_rects(fonts);
    const float hover = smoothstep(strip_.hover) * opacity;
    // Compared by id, since a tab's index can change while it is dragged. The close mark is left
    // out during that drag.
    const bool dragging_selected = selected && strip_.dragging() && strip_.drag->id == strip_.items[*selected].id;
    if (selected && !dragging_selected && hover > 0.01f) {
        const ui_paint::Rect mark = fitted[*selected].second;
        if (mark.x + mark.width <= tabs[*selected].x + tabs[*selected].width + 0.5f)
            paint_button(sink, mark, pointer, hover, "x", style_.close_icon_size);
    }
    if (style_.button_size > 0.0f) {
        if (!strip_.hidden.empty()) paint_button(sink, caret_rect(), pointer, opacity, "caret-down", style_.plus_icon_size);
        paint_button(sink, plus_rect(), pointer, opacity, "plus", style_.plus_icon_size);
    }
    for (std::size_t index = 0; index < strip_.items.size(); ++index) {
        // The title is cut at the strip's room and to a growing tab's width, as well as to the strip.
        const ui_paint::Rect visible = ui_paint::intersect(strip_.visible_rect(index), rect_);
        if (visible.width < 1.0f || visible.height < 1.0f) continue;
        // Selected wins over hovered. With no selection the optional is empty and equals no index.
        const Rgb rgb = selected == index             ? style.selected_title
                        : within(tabs[index], pointer) ? style.hovered_title
                                                       : style_.title_colour;
        const ui_paint::Label& title = strip_.items[index].label;
        const ui_paint::Rect box = fitted[index].first;
        sink.text(title.buffer(), box.x, box.y + (box.height - title.line_height()) / 2.0f, visible,
                  ui_paint::Rgba{rgb[0], rgb[1], rgb[2], opacity});
    }
}

}  // namespace velmar::tabpane
