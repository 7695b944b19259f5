/*
 * Lays items out in two passes: the first totals margins, fixed sizes and weights to find the free
 * space, the second moves a cursor along the main axis and emits one rectangle an item. Rows and
 * columns share the arithmetic through index tables and swap coordinates only when the rectangle
 * is built.
 */
#include "ui/ui_core/linear_layout.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::ui_core {
namespace {

// Padding and margins are top, right, bottom, left: the main axis reads left/right for a row and
// top/bottom for a column.
struct Axes {
    // Indices into the four-value padding and margin arrays; a row's main axis starts at entry 3,
    // left, and ends at entry 1, right.
    int main_start, main_end, cross_start, cross_end;
};
constexpr Axes kRow{3, 1, 0, 2};
constexpr Axes kColumn{0, 2, 3, 1};

}  // namespace

std::vector<Rect> layout_items(const Rect& container, const LinearStyle& style, std::span<const LinearItem> items) {
    std::vector<Rect> rects;
    if (items.empty()) return rects;
    rects.reserve(items.size());
    const Axes axes = style.vertical ? kColumn : kRow;
    const float main_start = style.vertical ? container.y : container.x;
    const float main_extent = style.vertical ? container.height : container.width;
    const float cross_start = style.vertical ? container.x : container.y;
    const float cross_extent = style.vertical ? container.width : container.height;
    const auto& pad = style.padding;

    const float length = std::max(main_extent - pad[axes.main_start] - pad[axes.main_end], 0.0f);
    const float main_origin = main_start + pad[axes.main_start];
    const float cross_origin = cross_start + pad[axes.cross_start];
    const float cross_length = std::max(cross_extent - pad[axes.cross_start] - pad[axes.cross_end], 0.0f);

    float margins = 0, fixed = 0, weights = 0;
    for (const LinearItem& item : items) {
        margins += item.margin[axes.main_start] + item.margin[axes.main_end];
        if (item.kind == LinearItem::Kind::kFixed) fixed += item.size;
        else weights += std::max(item.size, 0.0f);
    }
    const float count = static_cast<float>(items.size());
    // Three items with gap 4 in a length of 200, one fixed at 60 and two weighted 1 and 2, leave
    // 200 - 8 - 60 = 132, shared as 44 and 88. When the content is too long this is 0: weighted
    // items collapse and fixed ones run past the end.
    const float free = std::max(length - margins - (count - 1) * style.gap - fixed, 0.0f);

    float cursor = main_origin;
    // Any positive weight takes up the free space itself, which leaves nothing to justify.
    if (weights <= 0) {
        if (style.justify == Justify::kCentre) cursor += free / 2;
        if (style.justify == Justify::kEnd) cursor += free;
    }
    for (std::size_t index = 0; index < items.size(); ++index) {
        const LinearItem& item = items[index];
        float size = 0;
        if (item.kind == LinearItem::Kind::kFixed) size = item.size;
        else if (weights > 0) size = std::max(item.size, 0.0f) * free / weights;
        const float main_position = cursor + item.margin[axes.main_start];
        const float available = std::max(cross_length - item.margin[axes.cross_start] - item.margin[axes.cross_end], 0.0f);
        float cross_size = available;
        // Stretching ignores the limit and fills the cross axis.
        if (style.cross != CrossAlign::kStretch && item.limited) cross_size = std::min(item.limit, available);
        float cross_position = cross_origin + item.margin[axes.cross_start];
        if (style.cross == CrossAlign::kCentre) cross_position += (available - cross_size) / 2;
        if (style.cross == CrossAlign::kEnd) cross_position += available - cross_size;
        cursor = main_position + size + item.margin[axes.main_end];
        if (index + 1 < items.size()) cursor += style.gap;

        Rect rect = style.vertical ? Rect{cross_position, main_position, cross_size, size}
                                   : Rect{main_position, cross_position, size, cross_size};
        if (style.scale > 0) {
            // Edges are rounded rather than sizes, so neighbours that touch still share an edge
            // afterwards. At scale 1.5 an edge at 10.5 becomes round(15.75) / 1.5, about 10.67.
            const auto snap = [scale = style.scale](float edge) { return std::round(edge * scale) / scale; };
            const float x1 = snap(rect.x), y1 = snap(rect.y);
            const float x2 = snap(rect.x + rect.width), y2 = snap(rect.y + rect.height);
            rect = {x1, y1, x2 - x1, y2 - y1};
        }
        // A negative fixed size yields an empty rectangle, though the cursor has already moved by
        // the unclamped size.
        rect.width = std::max(rect.width, 0.0f);
        rect.height = std::max(rect.height, 0.0f);
        rects.push_back(rect);
    }
    return rects;
}

}  // namespace velmar::ui_core
