#pragma once
// The footer bar: one centred row of buttons along the bottom of the stage, right of the rail.
// An item shows an icon or a label; neighbours with the same group id join into one segment;
// hovering an icon item shows its label as a tooltip after half a second. The application owns
// the items' selected and enabled flags; the viewer forwards the pointer and the frame's time.
//   Footer footer({{"Cylinder", "rows", 0, 1, true}, {"Grid", "grid-four", 0, 1, true}, ...});
//   footer.paint(painter, texts, icons, band, colours, opacity);
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dashboard/dashboard_view/chrome/chrome_colours.hpp"
#include "paint/ui_paint/painter.hpp"

namespace velmar::dashboard_view {

using ui_paint::Rect;

struct FooterItem {
    std::string label;
    std::string icon;  // empty for a text item
    Rect rect{};       // rewritten by every paint
    bool hovered = false, pressed = false, selected = false, enabled = true;
    float label_width = 0.0f;    // at the footer's font
    float tooltip_width = 0.0f;  // at the tooltip's font
    bool grouped = false;
    std::uint8_t group = 0;
};

struct FooterHit {
    bool enabled = false;
    std::size_t index = 0;  // the item count when nothing was hit
};

class Footer {
public:
    enum TooltipState : std::uint8_t { kCounting = 0, kShown = 1, kNone = 2 };

    explicit Footer(std::vector<FooterItem> items = {});

    // The band's height with the current metrics: the item height plus the vertical padding twice.
    float band_height() const { return 2.0f * band_pad_y + item_height; }
    std::vector<Rect> item_rects(const Rect& band) const;
    FooterHit hit(const Rect& band, float x, float y) const;
    bool hover(const Rect& band, float x, float y);  // true when a hovered flag changed
    // A press over an enabled item holds it; true when one is now pressed.
    bool press(const Rect& band, float x, float y);
    // Ends a press: clicked when pressed and released over the same enabled item.
    std::pair<bool, std::size_t> release(const Rect& band, float x, float y);
    void set_enabled(std::size_t index, bool enabled);
    // Forgets hover and press and hides the tooltip (the pointer left, a panel was selected).
    void forget_pointer();
    // Counts the tooltip's delay; true when it became shown.
    bool tick(float dt);
    // Both label widths of every item (sans 13 / 17 and the tooltip's 12 / 17).
    void measure(ui_paint::FontSystem& fonts);
    void paint(ui_paint::Painter& shapes, ui_paint::TextPainter& texts, const ui_paint::IconSource& icons,
               const Rect& band, const ChromeColours& colours, float opacity);

    std::vector<FooterItem> items;
    std::uint32_t press_state = 0;
    std::size_t pressed_index = 0;
    std::string tooltip;
    Rect tooltip_anchor{};
    float tooltip_timer = 0.0f;
    TooltipState tooltip_state = kNone;
    float tooltip_delay = 0.5f, tooltip_gap = 8.0f;
    float scale = 1.0f;
    float item_height = 28.0f, text_pad = 12.0f, gap = 8.0f, group_gap = 2.0f, font_size = 13.0f, line_height = 17.0f;
    float band_pad_y = 10.0f, icon_size = 16.0f, band_pad_x = 12.0f;
};

}  // namespace velmar::dashboard_view
