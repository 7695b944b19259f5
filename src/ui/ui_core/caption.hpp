#pragma once
// A strip of icon buttons laid out from the right end, such as the window's own caption (menu,
// minimise, maximise or restore, close). The host forwards the pointer with the strip rectangle
// and acts on the index that release() reports.
#include <optional>
#include <string_view>
#include <vector>

#include "ui/ui_core/button.hpp"

namespace velmar::ui_paint {
class Painter;
class IconSource;
struct CaptionColours;
}  // namespace velmar::ui_paint

namespace velmar::ui_core {

struct CaptionItem {
    std::optional<std::string_view> alternate;  // shown instead of icon while the caption's alternate is set
    std::optional<std::string_view> tooltip;
    std::string_view icon;
    Button button;
};

struct CaptionHit {
    bool hit = false;
    std::size_t index = 0;
};

class Caption {
public:
    explicit Caption(std::vector<CaptionItem> items);

    std::optional<std::size_t> pressed;
    std::vector<CaptionItem> items;
    float scale = 1.0f;
    float button_width = 34.0f;
    float button_height = 26.0f;
    float gap = 4.0f;
    float icon_size = 16.0f;
    float side_inset = 8.0f;
    bool alternate = false;  // the maximised window shows corners-in for corners-out

    std::vector<Rect> button_rects(const Rect& strip) const;
    CaptionHit hit(const Rect& strip, Point at) const;
    bool hover(const Rect& strip, Point at);  // whether any hovered flag changed
    CaptionHit press(const Rect& strip, Point at);
    CaptionHit release(const Rect& strip, Point at);  // hit only over the button that was pressed
    // The buttons straight into a painter (the dashboard viewer draws its caption this way).
    void paint(ui_paint::Painter& painter, const ui_paint::IconSource& icons, const Rect& strip,
               const ui_paint::CaptionColours& colours);

private:
    std::optional<std::size_t> first_under(const std::vector<Rect>& rects, Point at) const;
};

}  // namespace velmar::ui_core
