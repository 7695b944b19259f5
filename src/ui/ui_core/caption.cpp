/*
 * Turns a strip rectangle and a list of items into button rectangles, and answers pointer and
 * paint calls from them. Rectangles are worked out again on each call, so hover, press, release
 * and paint agree only when given the same strip and sizes. A press stores an index that the next
 * release consumes.
 */
#include "ui/ui_core/caption.hpp"

#include <algorithm>

#include "paint/ui_paint/widgets.hpp"

namespace velmar::ui_core {

Caption::Caption(std::vector<CaptionItem> items) : items(std::move(items)) {}

std::vector<Rect> Caption::button_rects(const Rect& strip) const {
    // Justifying to the end packs the row against the right inset. With the default sizes and
    // scale, a strip 200 wide at x 0 and three buttons leave 184 - 110 = 74 free, so they start at
    // 82, 120 and 158 and end at 192.
    const LinearStyle style{{0, side_inset, 0, side_inset}, gap, scale, CrossAlign::kCentre, Justify::kEnd, false};
    std::vector<LinearItem> cells(items.size(), LinearItem::fixed(button_width));
    for (LinearItem& cell : cells) {
        cell.limited = true;
        cell.limit = std::min(button_height, strip.height);
    }
    return layout_items(strip, style, cells);
}

std::optional<std::size_t> Caption::first_under(const std::vector<Rect>& rects, Point at) const {
    for (std::size_t index = 0; index < rects.size(); ++index)
        if (ui_paint::contains(rects[index], at)) return index;
    return std::nullopt;
}

CaptionHit Caption::hit(const Rect& strip, Point at) const {
    const auto index = first_under(button_rects(strip), at);
    return index ? CaptionHit{true, *index} : CaptionHit{};
}

bool Caption::hover(const Rect& strip, Point at) {
    const auto under = first_under(button_rects(strip), at);
    bool changed = false;
    for (std::size_t index = 0; index < items.size(); ++index) {
        // An empty optional equals no index, so a pointer off the buttons clears the flags.
        const bool hovered = under == index;
        changed |= items[index].button.hovered != hovered;
        items[index].button.hovered = hovered;
    }
    return changed;
}

CaptionHit Caption::press(const Rect& strip, Point at) {
    pressed = first_under(button_rects(strip), at);
    if (!pressed) return {};
    items[*pressed].button.pressed = true;
    return {true, *pressed};
}

CaptionHit Caption::release(const Rect& strip, Point at) {
    // Emptying the stored index first ends the press on every path out.
    const std::optional<std::size_t> was = std::exchange(pressed, std::nullopt);
    // The item list is public and may have shrunk since the press.
    if (!was || *was >= items.size()) return {};
    items[*was].button.pressed = false;
    if (first_under(button_rects(strip), at) != was) return {};
    return {true, *was};
}

void Caption::paint(ui_paint::Painter& painter, const ui_paint::IconSource& icons, const Rect& strip,
                    const ui_paint::CaptionColours& colours) {
    const std::vector<Rect> rects = button_rects(strip);
    std::vector<ui_paint::CaptionButtonView> views;
    views.reserve(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        CaptionItem& item = items[index];
        // The view copies the button's rectangle, so it must be stored before view() is called.
        item.button.rect = rects[index];
        const std::string_view icon = alternate && item.alternate ? *item.alternate : item.icon;
        views.push_back({item.button.view(), icon, item.button.inset[1]});
    }
    ui_paint::paint_caption(painter, icons, views, icon_size, colours);
}

}  // namespace velmar::ui_core
