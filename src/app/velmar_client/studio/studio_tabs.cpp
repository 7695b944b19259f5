/*
 * Shapes label text ahead of painting, for the section tabs and for the picker's rows. Both
 * functions append to the caller's vector and never clear it, so a caller that rebuilds has to
 * empty it first.
 */
#include "app/velmar_client/studio/studio_tabs.hpp"

namespace velmar::velmar_client {

void studio_tabs(std::span<const StudioSectionSpec> sections, std::size_t active, float font_size, float line_height,
                 ui_paint::FontSystem& fonts, std::vector<StudioTab>& out) {
    for (std::size_t index = 0; index < sections.size(); ++index) {
        ui_paint::Label label(sections[index].name, font_size, line_height, fonts);
        label.fit(fonts);  // unbounded: nothing is cut
        // Measured before the label is moved into the tab below.
        const float width = label.natural_width(fonts);
        TabButton button;
        button.icon = sections[index].icon;
        button.active = index == active;
        out.push_back(StudioTab{std::move(label), button, width});
    }
}

void picker_labels(std::span<const ui_core::MenuItem> panels, std::span<const ui_core::MenuItem> tail,
                   const ui_core::MenuMetrics& geometry, ui_paint::FontSystem& fonts, std::vector<ui_paint::Label>& out) {
    const auto add = [&](const ui_core::MenuItem& item) {
        ui_paint::Label label(item.label, 13.0f, geometry.row_height, fonts);
        // Set before the fit, which cuts to it: a content width of 200 leaves 180 for the text.
        label.max_width = geometry.content_width - 20.0f;
        label.fit(fonts);
        out.push_back(std::move(label));
    };
    for (const ui_core::MenuItem& item : panels) add(item);
    for (const ui_core::MenuItem& item : tail) add(item);
}

}  // namespace velmar::velmar_client
