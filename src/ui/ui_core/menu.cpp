/*
 * Keeps the joined items, the scroll offset and the press state of a popup, and derives its
 * geometry anew from metrics and host on each call. Hit testing, hovering and painting go through
 * the same popup and row rectangles, so what is drawn is what is hit. A pick takes a press
 * followed by a click; a press outside closes the menu and marks the following click to be
 * swallowed.
 */
#include "ui/ui_core/menu.hpp"

#include <algorithm>
#include <cmath>

#include "paint/ui_paint/widgets.hpp"

namespace velmar::ui_core {
namespace {

constexpr float kHostMargin = 16.0f;
constexpr float kScrollEpsilon = 1.1920929e-7f;

// One inset above and one below a line one unit thick.
float band_height(const MenuMetrics& metrics) { return 2 * metrics.inset_y + 1; }

}  // namespace

void Menu::set_items(std::span<const std::vector<MenuItem>> sections, Point at) {
    items.clear();
    separators.clear();
    for (const auto& section : sections) {
        if (section.empty()) continue;
        // Taken before the section is appended, the size is the index of its first item. Sections
        // of 2, 0 and 3 items give the single separator 2.
        if (!items.empty()) separators.push_back(items.size());
        items.insert(items.end(), section.begin(), section.end());
    }
    anchor = at;
    open = true;
    // Opening again drops the pending swallow, and with nothing pressed the release of the opening
    // press still picks nothing.
    closed_by_press = false;
    hovered.reset();
    pressed.reset();
    scroll = 0.0f;
}

void Menu::open_at(std::vector<MenuItem> single_section, Point at) {
    const std::vector<MenuItem> sections[] = {std::move(single_section)};
    set_items(sections, at);
}

float Menu::natural_height(const MenuMetrics& metrics) const {
    return static_cast<float>(items.size()) * metrics.row_height + 2 * metrics.inset_y +
           static_cast<float>(separators.size()) * band_height(metrics);
}

float Menu::overflow(const MenuMetrics& metrics, const Rect& host) const {
    return std::max(natural_height(metrics) - popup_rect(metrics, host).height, 0.0f);
}

Rect Menu::popup_rect(const MenuMetrics& metrics, const Rect& host) const {
    const float width = metrics.content_width + 2 * metrics.inset_x;
    // The lower bound of 1 keeps a positive height limit in a very short host. Content of 300 in a
    // host 200 high gives a popup of 168 and an overflow of 132.
    const float height = std::min(natural_height(metrics), std::max(host.height - 2 * kHostMargin, 1.0f));
    return align_in_rect(host, width, height, Align{Align::AtPoint{anchor}}, kHostMargin);
}

Rect Menu::item_rect(std::size_t index, const MenuMetrics& metrics, const Rect& host) const {
    const Rect popup = popup_rect(metrics, host);
    // The offset is limited again here because the host or metrics may have changed since the last
    // scroll; the stored value stays as it was.
    const float shift = std::min(scroll, std::max(natural_height(metrics) - popup.height, 0.0f));
    // A separator at this very index counts too, since its band lies above the row. With rows of
    // 20, inset 4 and a separator at 2, item 2 starts 4 + 40 + 9 = 53 below the popup's top.
    const auto before = static_cast<float>(
        std::count_if(separators.begin(), separators.end(), [index](std::size_t at) { return at <= index; }));
    return {popup.x + metrics.inset_x,
            popup.y + metrics.inset_y - shift + static_cast<float>(index) * metrics.row_height + before * band_height(metrics),
            metrics.content_width, metrics.row_height};
}

MenuSeparators Menu::separator_rects(const MenuMetrics& metrics, const Rect& host) const {
    MenuSeparators out{popup_rect(metrics, host), {}};
    const float band = band_height(metrics);
    for (std::size_t before : separators) {
        const Rect row = item_rect(before, metrics, host);
        // Measured up from the row, so the band scrolls along with it.
        out.bands.push_back({out.popup.x + metrics.inset_x, row.y - band, metrics.content_width, band});
    }
    return out;
}

std::optional<MenuHit> Menu::item_at(Point at, const MenuMetrics& metrics, const Rect& host) const {
    // Rows scrolled out of view still have rectangles beyond the popup, so the popup is tested
    // first.
    if (!ui_paint::contains(popup_rect(metrics, host), at)) return std::nullopt;
    for (std::size_t index = 0; index < items.size(); ++index)
        if (ui_paint::contains(item_rect(index, metrics, host), at)) return MenuHit{index, items[index].enabled};
    return std::nullopt;
}

bool Menu::hover(Point at, const MenuMetrics& metrics, const Rect& host) {
    if (!open) return false;
    const auto hit = item_at(at, metrics, host);
    const std::optional<std::size_t> next = hit && hit->enabled ? std::optional{hit->index} : std::nullopt;
    const bool changed = next != hovered;
    hovered = next;
    return changed;
}

MenuPress Menu::press(Point at, const MenuMetrics& metrics, const Rect& host) {
    if (open && ui_paint::contains(popup_rect(metrics, host), at)) {
        const auto hit = item_at(at, metrics, host);
        pressed = hit && hit->enabled ? std::optional{hit->index} : std::nullopt;
        return MenuPress::kInside;
    }
    // Set only if this press did the closing; a press on a closed menu must not swallow a later
    // click.
    if (open) closed_by_press = true;
    open = false;
    hovered.reset();
    pressed.reset();
    return MenuPress::kClosed;
}

std::optional<std::string> Menu::click(Point at, const MenuMetrics& metrics, const Rect& host) {
    if (closed_by_press) {
        closed_by_press = false;
        return std::nullopt;
    }
    const std::optional<std::size_t> was = std::exchange(pressed, std::nullopt);
    if (!was || !open) return std::nullopt;
    const auto hit = item_at(at, metrics, host);
    // The enabled flag is read again because the item may have been disabled between press and
    // release.
    if (!hit || hit->index != *was || !hit->enabled) return std::nullopt;
    open = false;
    hovered.reset();
    return items[*was].id;
}

bool Menu::scroll_by(float delta, const MenuMetrics& metrics, const Rect& host) {
    if (!open) return false;
    const float before = scroll;
    // With no overflow the upper bound is 0, which returns the list to its top.
    scroll = std::min(std::max(scroll + delta, 0.0f), overflow(metrics, host));
    return std::abs(scroll - before) > kScrollEpsilon;
}

ui_paint::MenuView Menu::view(const MenuMetrics& metrics, const Rect& host) const {
    ui_paint::MenuView out;
    out.open = open;
    out.popup = popup_rect(metrics, host);
    out.items.reserve(items.size());
    for (std::size_t index = 0; index < items.size(); ++index)
        out.items.push_back({item_rect(index, metrics, host), items[index].icon, items[index].enabled});
    out.separator_bands = separator_rects(metrics, host).bands;
    out.hovered = hovered;
    out.vertical_inset = metrics.inset_y;
    out.scroll = scroll;
    out.overflow = overflow(metrics, host);
    return out;
}

}  // namespace velmar::ui_core
