#pragma once
// Ready-shaped widgets of the hosts: the Studio's section tabs (a label and an icon button each)
// and the labels of the dashboard picker's rows, cut with "…" to the menu's content width.
//
//   std::vector<StudioTab> tabs;  studio_tabs(kStudioSections, 0, 13.0f, 18.0f, fonts, tabs);
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_core/menu.hpp"

namespace velmar::velmar_client {

struct StudioSectionSpec {
    std::string_view name;
    std::string_view icon;
};
// In tab order; a section's index is its number.
inline constexpr std::array<StudioSectionSpec, 4> kStudioSections{{
    {"Define", "brackets-curly"},
    {"Wire", "plugs"},
    {"Run", "robot"},
    {"Data", "database"},
}};

// The icon button half of a tab; the Studio lays out its rectangle.
struct TabButton {
    ui_paint::Rect rect{};
    std::string_view icon;
    float icon_size = 16.0f, inset = 6.0f;
    bool hovered = false, pressed = false, active = false, enabled = true;
};

struct StudioTab {
    ui_paint::Label label;
    TabButton button;
    float width = 0.0f;  // the label's natural width
};

void studio_tabs(std::span<const StudioSectionSpec> sections, std::size_t active, float font_size, float line_height,
                 ui_paint::FontSystem& fonts, std::vector<StudioTab>& out);

// One label a picker row, the first section's items first.
void picker_labels(std::span<const ui_core::MenuItem> panels, std::span<const ui_core::MenuItem> tail,
                   const ui_core::MenuMetrics& geometry, ui_paint::FontSystem& fonts, std::vector<ui_paint::Label>& out);

}  // namespace velmar::velmar_client
