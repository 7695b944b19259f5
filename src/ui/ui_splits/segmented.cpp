/*
 * Lays segments side by side from a list of widths, tracks hover, press and selection by index,
 * and paints the row. Painting has two stages: paint_plan works out colours, clipped rectangles
 * and dividers without drawing, then paint_segmented_frame draws them and returns the plan. The
 * label and icon painters draw on top, taking their colours from that same plan. Pointer state
 * feeds the plan, so a change in hover or press shows at the next paint.
 */
#include "ui/ui_splits/segmented.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::ui_splits {

using ui_paint::ButtonLook;
using ui_paint::ButtonStyle;
using ui_paint::LookState;
using ui_paint::Point;
using ui_paint::Rect;

namespace {
// Slack for deciding that two x positions are the same edge after float sums.
constexpr float kEdge = 0.001f;
constexpr float kDisabledOpacity = 0.4f;

ui_paint::Rgba faded(const ui_paint::Linear& colour, float factor) {
    ui_paint::Rgba out = ui_paint::from_linear(colour);
    out.a = std::max(colour[3] * factor, 0.0f);
    return out;
}
}  // namespace

void Segmented::set_widths(std::span<const float> new_widths) {
    widths.assign(new_widths.begin(), new_widths.end());
    // The flags only grow: a removed segment's flag survives and applies again if the row gets
    // that long later.
    if (segment_enabled.size() < widths.size()) segment_enabled.resize(widths.size(), true);
    // An index past the new end is dropped, while one still in range stays even if its segment now
    // has another width.
    for (auto* index : {&selected, &hovered, &pressed})
        if (*index && **index >= widths.size()) index->reset();
}

// An index out of range clears the selection instead of keeping the old one. The result says
// whether anything is selected, not whether it changed.
bool Segmented::set_selected(std::optional<std::size_t> index) {
    if (index && *index < count()) selected = index;
    else selected.reset();
    return selected.has_value();
}

Rect Segmented::segment_rect(std::size_t index) const noexcept {
    float x = rect.x;
    for (std::size_t before = 0; before < index && before < widths.size(); ++before) x += widths[before];
    // An index past the end gives an empty rectangle at the row's right end.
    return {x, rect.y, index < widths.size() ? widths[index] : 0.0f, rect.height};
}

float Segmented::total_width() const noexcept {
    float total = 0.0f;
    for (float width : widths) total += width;
    return total;
}

std::optional<std::size_t> Segmented::segment_at(Point at) const noexcept {
    if (!enabled || widths.empty() || at.y < rect.y || at.y > rect.y + rect.height) return std::nullopt;
    float left = rect.x;
    for (std::size_t index = 0; index < widths.size(); ++index) {
        const float right = left + widths[index];
        // Both edges count, so a shared border goes to the left segment, or to the right one when
        // the left is off. With widths 40 and 40 from x 0, x = 40 hits index 0.
        if (segment_on(index) && at.x >= left && at.x <= right) return index;
        left = right;
    }
    return std::nullopt;
}

bool Segmented::hover(Point at) {
    const std::optional<std::size_t> now = segment_at(at);
    const bool changed = now != hovered;
    hovered = now;
    return changed;
}

bool Segmented::press(Point at) {
    const std::optional<std::size_t> hit_index = segment_at(at);
    if (!hit_index) return false;
    // Hover is set too because paint_plan needs both to agree before it shows the pressed look,
    // and a press may come without a move before it.
    pressed = hovered = hit_index;
    return true;
}

std::pair<bool, std::size_t> Segmented::release(Point at) {
    const std::optional<std::size_t> was = pressed;
    pressed.reset();
    const std::optional<std::size_t> over = segment_at(at);
    // A click counts only when released over the segment it began on. Otherwise the number is the
    // segment under the pointer, or 0 for none, so read it together with the flag.
    if (was && over == was) return {true, *was};
    return {false, over.value_or(0)};
}

SegmentedPlan Segmented::paint_plan(const ui_paint::Theme& theme, const Rect& span, float radius, float opacity) const {
    SegmentedPlan plan;
    const ButtonLook rest = ButtonLook::for_style(theme, ButtonStyle::Segment, LookState::Rest);
    plan.frame_fill = rest.fill;
    plan.frame_border = rest.has_border ? rest.border : theme.border;
    plan.divider_colour = theme.border;
    plan.opacity = enabled ? opacity : opacity * kDisabledOpacity;
    const float span_right = span.x + span.width;
    for (std::size_t index = 0; index < widths.size(); ++index) {
        // Dragging a press off its segment drops the Down look unless it is also selected; coming
        // back restores it.
        const LookState state = (pressed == index && hovered == index) || selected == index ? LookState::Down
                                : hovered == index                                        ? LookState::Hover
                                                                                          : LookState::Rest;
        const ButtonLook look = ButtonLook::for_style(theme, ButtonStyle::Segment, state);
        SegmentPaint segment;
        // With neither case the colour stays unset, and the frame's own fill shows through.
        if (state == LookState::Down) segment.colour = look.fill;
        else if (look.has_overlay) segment.colour = look.overlay;
        const Rect whole = segment_rect(index);
        // Segments are laid out over the full bar but clipped to the span inside the border: for a
        // 100 wide bar and a span of 1 to 99, two 50s show as 1 to 50 and 50 to 99.
        const float left = std::max(whole.x, span.x);
        const float right = std::min(whole.x + whole.width, span_right);
        segment.visible = {left, span.y, std::max(right - left, 0.0f), span.height};
        // Only corners touching the span's ends are rounded, so a lone segment that fills it gets
        // all four.
        const float left_radius = std::abs(left - span.x) <= kEdge ? radius : 0.0f;
        const float right_radius = std::abs(right - span_right) <= kEdge ? radius : 0.0f;
        segment.radii = {left_radius, right_radius, right_radius, left_radius};
        segment.label_word = look.text;
        // Dims the label or icon only; the segment's fill uses the plan's opacity alone.
        segment.opacity = segment_on(index) ? 1.0f : kDisabledOpacity;
        plan.segments.push_back(segment);
        if (index + 1 < widths.size()) {
            const float boundary = whole.x + whole.width;
            // A boundary on the span's edge gets no divider, as the border is already there.
            if (boundary - span.x > kEdge && span_right - boundary > kEdge) plan.dividers.push_back(boundary);
        }
    }
    return plan;
}

SegmentedPlan paint_segmented_frame(ui_paint::PaintSink& sink, const Segmented& control, const ui_paint::Theme& theme,
                                    float opacity) {
    const Rect& bar = control.rect;
    float radius = std::min(theme.corner_radius, bar.height / 2.0f);
    if (std::isnan(radius)) radius = theme.corner_radius;
    const ui_paint::Inset inner = sink.frame_inner_rect(bar, 1.0f);
    // The inner radius shrinks by the inset so that fills follow the border's curve: 10 less 1
    // gives 9.
    SegmentedPlan plan = control.paint_plan(theme, inner.inner, std::max(radius - inner.width, 0.0f), opacity);
    sink.fill_framed_rect(bar, 1.0f, {radius, radius, radius, radius}, faded(plan.frame_border, plan.opacity),
                          faded(plan.frame_fill, plan.opacity));
    for (const SegmentPaint& segment : plan.segments) {
        if (!segment.colour || !(segment.visible.width > 0.0f)) continue;
        sink.fill_rounded_rect(segment.visible, segment.radii, faded(*segment.colour, plan.opacity));
    }
    // Dividers come after the fills, since each lies on the first pixel of the next segment and
    // would be covered.
    for (float x : plan.dividers)
        sink.fill_rounded_rect({x, inner.inner.y, 1.0f, inner.inner.height}, {0, 0, 0, 0},
                               faded(plan.divider_colour, plan.opacity));
    return plan;
}

namespace {
ui_paint::Rgba content_colour(const SegmentPaint& segment, float plan_opacity) {
    ui_paint::Rgba colour = ui_paint::from_word(segment.label_word);
    // The dimming multiplies: an off segment in a disabled control at opacity 1 gets 0.4 * 0.4 =
    // 0.16.
    colour.a = std::max(colour.a * segment.opacity * plan_opacity, 0.0f);
    return colour;
}
}  // namespace

void Segmented::paint(ui_paint::PaintSink& sink, std::span<const ui_paint::TextBuffer* const> labels,
                      float label_height, const ui_paint::Theme& theme, float opacity) const {
    const SegmentedPlan plan = paint_segmented_frame(sink, *this, theme, opacity);
    for (std::size_t index = 0; index < count() && index < labels.size(); ++index) {
        // A null entry leaves its segment blank without shifting the later labels.
        if (!labels[index]) continue;
        const Rect whole = segment_rect(index);
        const float width = labels[index]->first_line_width();
        sink.text(*labels[index], whole.x + (whole.width - width) / 2.0f, whole.y + (whole.height - label_height) / 2.0f,
                  whole, content_colour(plan.segments[index], plan.opacity));
    }
}

void Segmented::paint_icons(ui_paint::PaintSink& sink, std::span<const std::string_view> icons, float inset_fraction,
                            const ui_paint::Theme& theme) const {
    const SegmentedPlan plan = paint_segmented_frame(sink, *this, theme, 1.0f);
    for (std::size_t index = 0; index < count() && index < icons.size(); ++index) {
        const Rect whole = segment_rect(index);
        const float inset = inset_fraction * whole.height;
        const float side = whole.height - 2.0f * inset;
        // The icon is sized from the height and centred across the width: 40 by 24 with a fraction
        // of 0.25 gives a side of 12, starting 8 + 6 = 14 in.
        const Rect square{whole.x + (whole.width - whole.height) / 2.0f + inset, whole.y + inset, side, side};
        sink.icon(icons[index], square, whole, content_colour(plan.segments[index], plan.opacity));
    }
}

}  // namespace velmar::ui_splits
