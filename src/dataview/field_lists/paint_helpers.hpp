#pragma once
// The configure dialog's small shared painters: field boxes, select fields, an open drop-down
// list, check boxes and divider colours that stay visible on the dialog's surface. Stateless;
// each draws through a paint sink with the dialog's colours.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/field_lists/config_look.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "ui/ui_core/button.hpp"

namespace velmar::ui_lists {
struct ComboList;
}

namespace velmar::configure {

using ui_paint::Rect;

// Whether a point lies in a box, its edges included.
inline bool within(const Rect& rect, ui_paint::Point at) {
    return at.x >= rect.x && at.y >= rect.y && at.x <= rect.x + rect.width && at.y <= rect.y + rect.height;
}

// A 1 px border, or a 2 px accent border just outside the box while active.
void paint_field_box(ui_paint::PaintSink& sink, const Rect& rect, bool active, const ConfigColours& colours,
                     float opacity);
// A field box with its value 8 px in and, when given, the caret label 18 px from the right, each
// centred by its own line height.
void paint_select_field(ui_paint::PaintSink& sink, const Rect& rect, bool active, const ui_paint::Label* value,
                        ui_paint::Rgba value_colour, const ui_paint::Label* caret, float value_height,
                        float caret_height, const ConfigColours& colours, float opacity);
// A symbol the body faces lack (U+25BE, U+2715), at a weight of 400 fitted to a width, in the
// monospace face, which has them.
ui_paint::Label symbol_label(std::string_view text, float size, float line, float width, ui_paint::FontSystem& fonts);
// The down caret of a select field: "▾" fitted to 20 px.
inline constexpr std::string_view kCaretText = "\xE2\x96\xBE";
ui_paint::Label caret_label(float size, float line, ui_paint::FontSystem& fonts);
// The open list of a combo box: the hovered row, else the chosen one, highlighted.
void paint_dropdown_list(ui_paint::PaintSink& sink, const ui_lists::ComboList& list, std::optional<std::size_t> chosen,
                         std::span<const ui_paint::Label> labels, float label_height, const ConfigColours& colours);

struct CheckBox {
    ui_core::Button button;
    bool checked = false;
};
// Returns the 14 x 14 square that takes the press.
Rect paint_check_box(ui_paint::PaintSink& sink, const CheckBox& box, const ConfigColours& colours, float opacity);

ui_paint::Rgba divider_colour(bool on_window, const ConfigColours& colours);

inline ui_paint::Radii all_corners(float radius) { return {radius, radius, radius, radius}; }

// A label at a weight, fitted to a width (elided with "…" past it).
ui_paint::Label fitted_label(std::string_view text, float size, float line, std::uint16_t weight, float width,
                             ui_paint::FontSystem& fonts);
// A segmented switch's labels, each fitted to its own width rounded up plus 1, and the segment
// widths 24 wider than that.
struct Segments {
    std::vector<ui_paint::Label> labels;
    std::vector<float> widths;
};
Segments layout_segments(std::span<const std::string_view> texts, float size, float line, ui_paint::FontSystem& fonts);
// One fitted label a text, in order; an empty text gives an empty label.
std::vector<ui_paint::Label> make_labels(std::span<const std::string> texts, float size, float line, std::uint16_t weight,
                                         float width, ui_paint::FontSystem& fonts);
// A label's text with its top-left at (x, y), cut to the clip.
inline void draw_label(ui_paint::PaintSink& sink, const ui_paint::Label& label, float x, float y, const Rect& clip,
                       ui_paint::Rgba colour) {
    sink.text(label.buffer(), x, y, clip, colour);
}
ui_paint::Rgba divider_strong_colour(bool on_window, const ConfigColours& colours);

}  // namespace velmar::configure
