/*
 * Turns a button's flags and the colour behind it into a tint and an icon colour, then paints the
 * tint as a rounded fill with the icon over it. Next to that stand small stateless look-ups: a
 * scrollbar thumb worked out from scroll numbers, and two linear searches by key and by session
 * id.
 */
#include "agents/agents_pane/icon_button.hpp"

#include <algorithm>

#include "paint/ui_paint/colour.hpp"

namespace velmar::agents_pane {

IconButtonLook icon_button_look(const IconButton& button, ui_paint::Rgba behind, const ui_paint::Theme& theme) {
    const bool dark = ui_paint::luminance(behind) < 0.5f;
    // Pressed counts only while the pointer is still over the button.
    const bool lit = button.active || (button.pressed && button.hovered);
    IconButtonLook look;
    if (lit)
        look.tint = dark ? ui_paint::Rgba{255, 255, 255, 0.12f} : ui_paint::Rgba{0x00, 0x00, 0x2D, 0.09f};
    else if (button.hovered && !button.pressed)
        look.tint = dark ? ui_paint::Rgba{255, 255, 255, 0.08f * 0.6f} : ui_paint::Rgba{0x00, 0x00, 0x33, 0.06f * 0.6f};
    if (lit) {
        look.icon = ui_paint::from_linear(theme.accent);
    } else if (dark) {
        look.icon = ui_paint::from_word(theme.text_word);
        look.icon.a *= 0.75f;
    } else {
        look.icon = {0x60, 0x64, 0x6C, 1.0f};
    }
    // Dimming multiplies the alpha already chosen, so a disabled, unlit icon on a dark background
    // ends at 0.75 * 0.4 = 0.3 of the text colour's alpha.
    if (!button.enabled) look.icon.a *= 0.4f;
    return look;
}

void paint_icon_button(ui_paint::PaintSink& sink, const IconButton& button, ui_paint::Rgba behind,
                       const ui_paint::Theme& theme) {
    const ui_paint::Rect& r = button.rect;
    if (r.width <= 0.0f) return;
    const IconButtonLook look = icon_button_look(button, behind, theme);
    if (look.tint) {
        const float radius = std::min(theme.corner_radius, 0.3f * r.height);
        sink.fill_rounded_rect(r, {radius, radius, radius, radius}, *look.tint);
    }
    // Both axes take their inset from the width: a 20 by 20 button leaves a 12 by 12 square for
    // the icon.
    const float inset = 0.2f * r.width;
    const ui_paint::Rect square{r.x + inset, r.y + inset, std::max(r.width - 2 * inset, 0.0f),
                                std::max(r.height - 2 * inset, 0.0f)};
    sink.icon(button.icon, square, r, look.icon);
}

std::optional<ui_paint::Rect> scrollbar_thumb_rect(const ScrollState& scroll, bool vertical, const ui_paint::Rect& track) {
    // Past this test the content is longer than the view, which keeps the division by `range`
    // below away from zero.
    if (scroll.view >= scroll.content) return std::nullopt;
    const float ratio = std::min(scroll.view / scroll.content, 1.0f);
    const float range = std::max(scroll.content - scroll.view, 0.0f);
    const float length = vertical ? track.height : track.width;
    // With view 100, content 400 and a track of 100 the thumb is 25 long, and offset 150 of 300
    // starts it at 37.5. A thumb raised to 18 also shortens the travel, so it still ends at the
    // track's end.
    const float thumb = std::max(ratio * length, 18.0f);
    const float start = (vertical ? track.y : track.x) + scroll.offset / range * (length - thumb);
    if (vertical) return ui_paint::Rect{track.x, start, track.width, thumb};
    return ui_paint::Rect{start, track.y, thumb, track.height};
}

std::optional<std::size_t> memory_entry_index(std::span<const agent::MemoryEntry> entries, std::string_view key) {
    for (std::size_t index = 0; index < entries.size(); ++index)
        if (agent::join_key_path(entries[index].key_path) == key) return index;
    return std::nullopt;
}

bool is_listed_agent(std::span<const agent::AgentListEntry> entries, std::string_view session_id) {
    return std::ranges::any_of(entries, [&](const agent::AgentListEntry& entry) { return entry.session_id == session_id; });
}

}  // namespace velmar::agents_pane
