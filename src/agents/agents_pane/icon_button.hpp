#pragma once
// The square icon buttons of the agents pane (the chart toggles and the notice "x") and the small
// geometry and look-ups its paint and input share.
#include <optional>
#include <span>
#include <string_view>

#include "agents/agent/list_entries.hpp"
#include "agents/agent/memory.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::agents_pane {

struct IconButton {
    ui_paint::Rect rect{};
    std::string_view icon;
    bool hovered = false, pressed = false, active = false, enabled = true;
};

// The tint under the icon (absent: none) and the icon's colour, over a background of `behind`.
struct IconButtonLook {
    std::optional<ui_paint::Rgba> tint;
    ui_paint::Rgba icon{};
};
IconButtonLook icon_button_look(const IconButton& button, ui_paint::Rgba behind, const ui_paint::Theme& theme);
void paint_icon_button(ui_paint::PaintSink& sink, const IconButton& button, ui_paint::Rgba behind,
                       const ui_paint::Theme& theme);

struct ScrollState {
    float offset = 0.0f, view = 0.0f, content = 0.0f;
};
// The thumb along the track; nothing when the whole content is in view.
std::optional<ui_paint::Rect> scrollbar_thumb_rect(const ScrollState& scroll, bool vertical, const ui_paint::Rect& track);

std::optional<std::size_t> memory_entry_index(std::span<const agent::MemoryEntry> entries, std::string_view key);
bool is_listed_agent(std::span<const agent::AgentListEntry> entries, std::string_view session_id);

}  // namespace velmar::agents_pane
