#pragma once
// Stateless painters of the kit's buttons, links, icon buttons, text boxes, menus, chips, pills
// and captions. Each derives its colours from the record's flags, the theme and the caller's
// alpha, and draws through a PaintSink (captions straight into a Painter). Texts arrive shaped
// (a Label's buffer() or any TextBuffer); the records are plain views the widgets hand over.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::ui_paint {

void paint_button(PaintSink& sink, const Rect& rect, ButtonStyle style, LookState state, float alpha,
                  float enabled_factor, const TextBuffer* label, float label_height, const Theme& theme);
void paint_button_for_state(PaintSink& sink, const ButtonView& button, ButtonStyle style, const TextBuffer* label,
                            float label_height, const Theme& theme);
void paint_icon_button(PaintSink& sink, const ButtonView& button, std::string_view icon, const Rect& rect,
                       float icon_size, Rgba background, Rgba icon_colour, const Theme& theme, float alpha);
void paint_link_at(PaintSink& sink, const ButtonView& button, const TextBuffer& label, float x, float y,
                   float underline_y, float underline_width, const Theme& theme, float alpha, const Rect& clip);
void paint_link_button(PaintSink& sink, const ButtonView& button, const TextBuffer& label, const Theme& theme,
                       float alpha, const Rect& clip);
void paint_text_box(PaintSink& sink, const Theme& theme, const Rect& rect, const TextBuffer& text, float x, float y,
                    float alpha);

// An open menu as the menu model lays it out for one frame: the popup, every item's row
// (before cutting to the popup), the separator bands and the scroll state.
struct MenuView {
    struct Item {
        Rect rect{};
        std::string_view icon;  // empty for none
        bool enabled = true;
    };
    bool open = false;
    Rect popup{};
    std::vector<Item> items;
    std::vector<Rect> separator_bands;
    std::optional<std::size_t> hovered;
    float vertical_inset = 0.0f;  // the metrics' vertical inset: scroll arrows are this high
    float scroll = 0.0f;
    float overflow = 0.0f;  // natural height less the popup height, at least 0
};
void paint_menu(PaintSink& sink, const Theme& theme, const MenuView& menu, std::span<const TextBuffer* const> labels,
                float icon_size, float inset, float density, std::span<const std::size_t> marked);
void paint_menu_plain(PaintSink& sink, const Theme& theme, const MenuView& menu,
                      std::span<const TextBuffer* const> labels, float icon_size, float inset, float density);

// The "x" of a chip: `selected` is the chip's, `close` the close button's state and rectangle.
void paint_chip_close(PaintSink& sink, bool selected, const Rect& clip, const ButtonView& close, float inset,
                      const Theme& theme, float alpha);
// A floating sheet's fill: white over a light theme, else the raised surface (`selected`, a sheet of
// a fixed size) or the base one.
Linear pill_base(bool selected, const Theme& theme);
void paint_pill(PaintSink& sink, bool selected, const Rect& rect, const Theme& theme, float alpha);
// (secondary text, primary text); the primary falls back to the muted colour below 4.5:1 contrast.
std::pair<Rgba, Rgba> pill_colours(bool selected, const Theme& theme, float alpha);

// Idle, hover and down fills, then idle, hover and down icon colours.
struct CaptionColours {
    std::array<Rgba, 3> fill{};
    std::array<Rgba, 3> icon{};
};
struct CaptionButtonView {
    ButtonView button;
    std::string_view icon;
    float vertical_inset = 0.0f;  // the fill's corner radius
};
void paint_caption(Painter& painter, const IconSource& icons, std::span<const CaptionButtonView> buttons,
                   float icon_size, const CaptionColours& colours);

}  // namespace velmar::ui_paint
