#pragma once
// The kit's popup list of commands. A host opens it at a point with sections of items, forwards
// the pointer while it is open and receives the id of the picked item:
//   menu.set_items(sections, pointer);
//   ... menu.press(at, metrics, host) == MenuPress::kClosed -> handle the press as if no menu
//   ... if (auto id = menu.click(at, metrics, host)) run(*id);
// Geometry is computed on demand from the host's metrics and rectangle; view() hands the same
// geometry to ui_paint::paint_menu.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui_core/placement.hpp"

namespace velmar::ui_paint {
struct MenuView;
}

namespace velmar::ui_core {

struct MenuItem {
    std::string id;          // returned when picked
    std::string label;
    std::string_view icon;   // a built-in icon name, empty for none
    bool enabled = true;     // disabled items are neither hovered nor picked
};

// The host's sizes, derived from its text style.
struct MenuMetrics {
    float row_height = 0.0f;
    float inset_x = 0.0f;
    float inset_y = 0.0f;
    float content_width = 0.0f;
};

struct MenuHit {
    std::size_t index = 0;
    bool enabled = false;
    bool operator==(const MenuHit&) const = default;
};

struct MenuSeparators {
    Rect popup;
    std::vector<Rect> bands;  // one a separator; the line is drawn within the band
};

enum class MenuPress : std::uint8_t { kInside, kClosed };

class Menu {
public:
    std::optional<std::size_t> hovered;
    std::optional<std::size_t> pressed;
    std::vector<MenuItem> items;          // all sections joined in order
    std::vector<std::size_t> separators;  // items that have a separator line above them
    Point anchor;
    float scroll = 0.0f;
    bool open = false;
    bool closed_by_press = false;  // the release of the press that closed it picks nothing

    // Sections joined; a separator stands before the first item of each non-empty section that
    // follows an item. Opens at the anchor, unscrolled, nothing hovered or pressed.
    void set_items(std::span<const std::vector<MenuItem>> sections, Point at);
    void open_at(std::vector<MenuItem> single_section, Point at);

    // Opens right of and below the anchor, flips on an axis where it would pass the host's far
    // edge less 16, and is kept inside the host; never taller than the host less 32.
    Rect popup_rect(const MenuMetrics& metrics, const Rect& host) const;
    Rect item_rect(std::size_t index, const MenuMetrics& metrics, const Rect& host) const;
    MenuSeparators separator_rects(const MenuMetrics& metrics, const Rect& host) const;
    std::optional<MenuHit> item_at(Point at, const MenuMetrics& metrics, const Rect& host) const;
    float overflow(const MenuMetrics& metrics, const Rect& host) const;

    bool hover(Point at, const MenuMetrics& metrics, const Rect& host);  // whether hovered changed
    MenuPress press(Point at, const MenuMetrics& metrics, const Rect& host);
    // The picked id: press and release on the same enabled item.
    std::optional<std::string> click(Point at, const MenuMetrics& metrics, const Rect& host);
    bool scroll_by(float delta, const MenuMetrics& metrics, const Rect& host);  // whether it moved

    // What the widget painter draws this frame.
    ui_paint::MenuView view(const MenuMetrics& metrics, const Rect& host) const;

private:
    float natural_height(const MenuMetrics& metrics) const;
};

}  // namespace velmar::ui_core
