#pragma once
// Base colours of a look (`Palette`, sRGB bytes) and what painters read (`Theme`, derived once
// per look change: linear fills, colour words for text, accent washes), plus button colours.
//   const Theme theme = Theme::derive(palette);   // or Theme::light()
//   const ButtonLook look = ButtonLook::for_style(theme, ButtonStyle::Primary, LookState::Hover);
#include <array>
#include <cstdint>

#include "paint/ui_paint/colour.hpp"

namespace velmar::ui_paint {

struct Palette {
    std::array<Rgba, 63> slots{};
    std::array<float, 5> factors{};  // factor_0 .. factor_4
};

struct Theme {
    std::array<double, 4> clear{};
    std::array<std::uint32_t, 8> words{};  // word_0 .. word_7, slots 0..7
    Linear panel{}, button_fill{}, surface{}, linear_12{}, segment_fill{}, background{};
    Linear linear_15{}, linear_16{}, linear_18{}, linear_19{}, linear_20{};
    Linear border{}, linear_22{}, divider{}, linear_24{}, accent{}, accent_soft{};
    Linear hover{}, wash_1{}, wash_2{};
    Linear linear_27{}, linear_28{}, selected_hover{};
    std::array<Linear, 6> linear_32_37{};
    Linear fixed_teal{0.19751643f, 0.5989418f, 0.56680977f, 1.0f};
    std::array<Rgba, 6> copy_45_50{};
    Linear linear_51{}, linear_52{};
    std::array<Rgba, 10> copy_53_62{};
    std::uint32_t word_17 = 0;
    float corner_radius = 0.0f;
    std::uint32_t text_word = 0, secondary_text_word = 0, muted_text_word = 0, primary_text_word = 0;
    std::uint32_t link_word = 0, link_strong_word = 0, word_43 = 0, word_44 = 0, word_29 = 0;
    std::uint32_t selected_text_word = 0;
    float factor_1 = 0.0f;

    // Roles of panes that draw columns, cards and notices over a ground (all derived from the
    // slots above; inks are colour words).
    Linear ground{};          // the pane's ground: the clear colour
    Linear column_fill{};     // a side column
    Linear line{}, line_strong{};  // hairlines; the strong one where the plain one is too faint
    Linear focus_border{};    // the outline of the focused card or field
    Linear selection_fill{}, caret{};
    Linear panel_fill{};      // status lines, result cards, docks
    Linear confirm_fill{};    // a line that asks to confirm a write
    Linear loading_outline{}; // a card whose content is being fetched again
    Linear notice_fill{};     // a strip of notices
    Linear surface_alt{};     // menu panels and tooltips
    Linear hover_fill{};      // the hovered item of a menu
    std::uint32_t field_ink = 0, heading_ink = 0, strong_ink = 0, muted_ink = 0;
    std::uint32_t attention_ink = 0, warning_ink = 0;

    static Theme derive(const Palette& palette) noexcept;
    static Palette light_palette() noexcept;
    static Theme light() noexcept { return derive(light_palette()); }
    bool is_light() const noexcept { return luminance(background) >= 0.5f; }
};

enum class ButtonStyle : std::uint8_t { Plain = 0, Primary = 1, Danger = 2, Segment = 3 };
enum class LookState : std::uint8_t { Rest = 0, Hover = 1, Down = 2 };

struct ButtonLook {
    bool has_border = false;
    Linear border{};
    bool has_overlay = false;
    Linear overlay{};  // painted over the fill
    Linear fill{};
    std::uint32_t text = 0;  // colour word
    static ButtonLook for_style(const Theme& theme, ButtonStyle style, LookState state) noexcept;
};

// What painters read of a clickable box; the kit's Button record hands this over.
struct ButtonView {
    Rect rect{};
    bool hovered = false, pressed = false, active = false, enabled = true;
    // Rest when disabled; pressed: Down when hovered or active; else Down when active, Hover when hovered.
    LookState paint_state() const noexcept;
    LookState paint_state_ignoring_enabled() const noexcept;
};

struct LinkColours {
    std::uint32_t word = 0;
    bool underline = false;
};
LinkColours button_colours(const ButtonView& button, const Theme& theme) noexcept;

}  // namespace velmar::ui_paint
