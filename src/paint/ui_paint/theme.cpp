/*
 * Turns a table of base colours into the values painters read, and picks button colours from them.
 * Theme::derive reads a palette's slots by number and stores them as linear fills or opaque text
 * words; ButtonLook::for_style and button_colours then combine those fields with the state of one
 * button, which ButtonView works out from its flags. Nothing is kept between calls, so a changed
 * palette has no effect until a theme is derived from it again.
 */
#include "paint/ui_paint/theme.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::ui_paint {

namespace {

// Alpha is forced to 1 before packing, so a slot's own alpha does not reach a text word; painters
// fade text with a factor of their own.
std::uint32_t opaque_word(Rgba colour) noexcept {
    colour.a = 1.0f;
    return to_word(colour);
}

// Scales the three colour channels and leaves alpha alone. The clamp matters for factors above 1:
// a channel of 0.9 times 1.25 would be 1.125 and is held at 1.
Linear scaled_colour(const Linear& colour, float factor) noexcept {
    return {std::clamp(colour[0] * factor, 0.0f, 1.0f), std::clamp(colour[1] * factor, 0.0f, 1.0f),
            std::clamp(colour[2] * factor, 0.0f, 1.0f), colour[3]};
}

// Each cast keeps the low eight bits of the shifted value: 0x1F5FBF gives 0x1F, then 0x5F out of
// 0x1F5F, then 0xBF.
constexpr Rgba hex(std::uint32_t rgb, float alpha = 1.0f) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            alpha};
}

}  // namespace

Theme Theme::derive(const Palette& palette) noexcept {
    const auto& s = palette.slots;
    const auto lin = [&](int slot) { return to_linear(s[slot]); };
    const auto word = [&](int slot) { return opaque_word(s[slot]); };
    // The accent (slot 25) at a fraction of its own alpha. With the light palette's factor 0 of
    // 0.1 and an opaque accent, the hover wash gets alpha 0.1.
    const auto wash = [&](float factor) { return with_alpha(lin(25), std::max(factor * s[25].a, 0.0f)); };
    Theme t;
    const Linear clear = lin(8);
    for (int channel = 0; channel < 4; ++channel) t.clear[channel] = static_cast<double>(clear[channel]);
    for (int slot = 0; slot < 8; ++slot) t.words[slot] = word(slot);
    t.panel = lin(9);
    t.button_fill = lin(10);
    t.surface = lin(11);
    t.linear_12 = lin(12);
    t.segment_fill = lin(13);
    t.background = lin(14);
    t.linear_15 = lin(15);
    t.linear_16 = lin(16);
    t.linear_18 = lin(18);
    t.linear_19 = lin(19);
    t.linear_20 = lin(20);
    t.border = lin(21);
    t.linear_22 = lin(22);
    t.divider = lin(23);
    t.linear_24 = lin(24);
    t.accent = lin(25);
    t.accent_soft = lin(26);
    t.hover = wash(palette.factors[0]);
    // Factor numbers do not follow the field names: wash_1 takes factor 3 and wash_2 factor 2.
    t.wash_1 = wash(palette.factors[3]);
    t.wash_2 = wash(palette.factors[2]);
    t.linear_27 = lin(27);
    t.linear_28 = lin(28);
    t.selected_hover = lin(30);
    for (int index = 0; index < 6; ++index) t.linear_32_37[index] = lin(32 + index);
    for (int index = 0; index < 6; ++index) t.copy_45_50[index] = s[45 + index];
    t.linear_51 = lin(51);
    t.linear_52 = lin(52);
    for (int index = 0; index < 10; ++index) t.copy_53_62[index] = s[53 + index];
    t.word_17 = word(17);
    t.corner_radius = palette.factors[4];
    t.text_word = word(38);
    t.secondary_text_word = word(39);
    t.muted_text_word = word(40);
    t.primary_text_word = word(41);
    t.link_word = word(25);
    t.link_strong_word = word(42);
    t.word_43 = word(43);
    t.word_44 = word(44);
    t.word_29 = word(29);
    t.selected_text_word = word(31);
    t.factor_1 = palette.factors[1];
    // The roles below mostly copy fields set above, so they must stay after them; moved up, they
    // would copy zero-initialised values.
    t.ground = clear;
    t.column_fill = t.panel;
    t.line = t.divider;
    t.line_strong = t.linear_22;
    t.focus_border = t.accent;
    t.selection_fill = t.accent_soft;
    t.caret = lin(38);
    t.panel_fill = t.panel;
    t.confirm_fill = with_alpha(t.accent, std::max(0.2f * s[25].a, 0.0f));
    t.loading_outline = t.accent;
    t.notice_fill = lin(32);
    t.surface_alt = t.surface;
    t.hover_fill = t.hover;
    t.field_ink = t.text_word;
    t.heading_ink = t.text_word;
    t.strong_ink = word(39);
    t.muted_ink = t.muted_text_word;
    t.attention_ink = t.link_word;
    t.warning_ink = t.word_43;
    return t;
}

Palette Theme::light_palette() noexcept {
    // An entry's position is its slot number, which derive() uses as a literal index, so inserting
    // one in the middle shifts all later roles. A shorter list would still compile and leave the
    // last slots black.
    static constexpr std::uint32_t kRgb[63] = {
        0x1F5FBF, 0x2E7D32, 0x1750EB, 0xB05A00, 0x8C939E, 0x5A6470, 0x8A4DAB, 0xC42E52, 0xFFFFFF, 0xF7F8FA,
        0xFFFFFF, 0xFFFFFF, 0xF2F4F7, 0xFFFFFF, 0xEBEEF2, 0xE5E3E8, 0xFFFFFF, 0x1C2027, 0xE9EDF2, 0xEFF3F9,
        0xCDD3DB, 0xB7BDC7, 0xC9CED6, 0xE3E6EA, 0xE8EBEF, 0x005FCC, 0xD8E6F8, 0x000000, 0xDDF3EA, 0x0A6455,
        0xFBE5E9, 0xA82348, 0xFFF7ED, 0xFCD9B0, 0x1C2027, 0xA5ACB6, 0x7A828E, 0xE0632F, 0x1C2027, 0x0E1116,
        0x60646C, 0x6B7280, 0x003D8A, 0xB45309, 0xFFFFFF, 0x3A5BC7, 0x0087A3, 0x0C7D70, 0x9A3FA5, 0xC42E52,
        0xD4550A, 0xB7BDC7, 0x4A515C, 0xC42E52, 0xEDEFF2, 0x0C7D70, 0x3A56B0, 0x0B6E86, 0x10695F, 0x7E3A8C,
        0xA83250, 0xA8551A, 0xFCFCFD};
    Palette palette;
    for (int slot = 0; slot < 63; ++slot) palette.slots[slot] = hex(kRgb[slot]);
    // hex() made all slots opaque in the loop, so the translucent ones are set after it.
    palette.slots[27].a = 0.05f;
    palette.slots[51].a = 0.6f;
    palette.slots[52].a = 0.9f;
    palette.factors = {0.1f, 0.39f, 0.16f, 0.25f, 8.0f};
    return palette;
}

ButtonLook ButtonLook::for_style(const Theme& theme, ButtonStyle style, LookState state) noexcept {
    ButtonLook look;
    const auto bordered = [&](const Linear& fill, std::uint32_t text, bool overlay) {
        look.has_border = true;
        look.border = theme.border;
        look.has_overlay = overlay;
        if (overlay) look.overlay = theme.hover;
        look.fill = fill;
        look.text = text;
    };
    const bool hover = state == LookState::Hover;
    switch (style) {
    case ButtonStyle::Plain:
        if (state == LookState::Down) {
            bordered(theme.accent_soft, theme.link_strong_word, false);
            // bordered() has just stored the ordinary border, so the accent one has to be written
            // after the call.
            look.border = theme.accent;
        } else {
            bordered(theme.button_fill, theme.text_word, hover);
        }
        break;
    case ButtonStyle::Primary:
        // Without an overlay, the fill itself shows the state: 88% of the accent's linear channels
        // on hover, 76% when down.
        look.fill = state == LookState::Rest ? theme.accent
                    : hover                  ? scaled_colour(theme.accent, 0.88f)
                                             : scaled_colour(theme.accent, 0.76f);
        look.text = theme.word_44;
        break;
    case ButtonStyle::Danger:
        // Down brightens the fill by a quarter instead of using the overlay, which is reserved for
        // hover.
        bordered(state == LookState::Down ? scaled_colour(theme.selected_hover, 1.25f) : theme.selected_hover,
                 theme.selected_text_word, hover);
        break;
    case ButtonStyle::Segment:
        if (state == LookState::Down) {
            look.fill = theme.accent_soft;
            look.text = theme.link_strong_word;
        } else {
            bordered(theme.segment_fill, hover ? theme.secondary_text_word : theme.text_word, hover);
        }
        break;
    }
    return look;
}

LookState ButtonView::paint_state_ignoring_enabled() const noexcept {
    // A press whose pointer has left the button falls back to Rest, unless the button is active.
    if (pressed) return (hovered || active) ? LookState::Down : LookState::Rest;
    if (active) return LookState::Down;
    return hovered ? LookState::Hover : LookState::Rest;
}

LookState ButtonView::paint_state() const noexcept {
    return enabled ? paint_state_ignoring_enabled() : LookState::Rest;
}

LinkColours button_colours(const ButtonView& button, const Theme& theme) noexcept {
    // The strong colour ignores enabled, while the underline requires it. Pressing without
    // hovering keeps the plain link colour.
    const bool strong = button.active || (button.hovered && button.pressed);
    return {strong ? theme.link_strong_word : theme.link_word, (button.hovered || button.active) && button.enabled};
}

}  // namespace velmar::ui_paint
