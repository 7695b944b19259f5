// The explorer's painting: the panes, the graph header, the legend, the Issues pane's header,
// the status over a canvas that is not ready, the canvas content and the menu overlay.
#include <algorithm>

#include "explorer/explorer_view/explorer.hpp"
#include "explorer/explorer_view/view_helpers.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::explorer_view {

namespace {

// The alpha given replaces the colour's own. A caller that wants the theme's alpha has to pass it,
// as is done with theme.hover[3].
Rgba rgba_of(const ui_paint::Linear& colour, float alpha) {
    Rgba out = ui_paint::from_linear(colour);
    out.a = alpha;
    return out;
}

Rgba word_of(std::uint32_t word) { return ui_paint::from_word(word); }

// The contrast ratio used by web accessibility guidelines: 1 for equal luminance, and (1 + 0.05) /
// (0 + 0.05) = 21 for white against black. The argument order does not matter.
float contrast(const ui_paint::Linear& a, const ui_paint::Linear& b) {
    const float la = ui_paint::luminance(a), lb = ui_paint::luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}


void paint_icon_button(ui_paint::PaintSink& sink, const ui_paint::ButtonView& button, std::string_view icon, Rgba ink,
                       const ui_paint::Theme& theme) {
    // A press lights the button only while the pointer is over it, so sliding off shows that
    // letting go will do nothing. Lit uses the full hover alpha and plain hover 0.6 of it.
    const bool lit = (button.pressed && button.hovered) || button.active;
    if (button.hovered || button.active) {
        const float radius = std::min(theme.corner_radius, 0.3f * button.rect.height);
        sink.fill_rounded_rect(button.rect, ui_paint::Radii{radius, radius, radius, radius},
                               rgba_of(theme.hover, theme.hover[3] * (lit ? 1.0f : 0.6f)));
    }
    // A fifth of the width is left free on each side, so a button 20 wide holds an icon 12 wide.
    // The inset comes from the width alone, which suits square buttons.
    const float inset = 0.2f * button.rect.width;
    sink.icon(icon, Rect{button.rect.x + inset, button.rect.y + inset, button.rect.width - 2 * inset,
                         button.rect.height - 2 * inset},
              button.rect, scaled(ink, button.enabled ? 1.0f : 0.4f));
}

}  // namespace

// Paints back to front: the base, the panes, the dividers and last the cover for a canvas that is
// not ready. It changes no state and draws only labels that are already shaped. The graph and the
// menu have their own methods, paint_canvas() and paint_overlay().
void Explorer::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    const ExplorerMetrics& m = metrics_;
    const Rgba base = rgba_of(theme.background, 1.0f);
    const Rgba text = word_of(theme.text_word), secondary = word_of(theme.secondary_text_word),
               muted = word_of(theme.muted_text_word);
    sink.fill_rect(bounds_, base);

    const Rect nav = navigator_.bounds();
    sink.fill_rect(nav, rgba_of(theme.panel, 1.0f));
    // The values are matched to the struct's fields by position, so a reordered field would
    // silently swap colours.
    const NavPaintStyle style{rgba_of(theme.surface, 1.0f), rgba_of(theme.border, 1.0f), text, muted,
                              rgba_of(theme.accent, 1.0f), text, rgba_of(theme.hover, theme.hover[3]),
                              Rgba{255, 255, 255, 1.0f}, theme.corner_radius,
                              rgba_of(theme.accent_soft, 1.0f)};
    navigator_.paint(sink, style, m);
    if (spine_label_) {
        const Rect footer = navigator_.footer_rect();
        // The text starts 0.65 of a row height plus 6 into the footer, which is 21.6 for rows of
        // 24.
        sink.text(spine_label_->buffer(), footer.x + 0.65f * m.row_height + 6,
                  footer.y + (footer.height - m.small_line_height) / 2, footer, secondary);
    }

    // Graph header: the selection's title, kind line and subtitle right of the history arrows.
    const float tx = header_rect_.x + m.padding + 2 * m.row_height + 18;
    // The lines are stacked by offsets from the header's top. With a title row of 24 and small
    // lines of 16 they start at 4, 28 and 46.
    const std::array<std::pair<float, Rgba>, 3> lines{std::pair{header_rect_.y + 4, text},
                                                      std::pair{header_rect_.y + m.title_row_height + 4, secondary},
                                                      std::pair{header_rect_.y + m.title_row_height + m.small_line_height + 6, muted}};
    // Stops at the shorter of the two lists, so a missing label leaves its line blank.
    for (std::size_t line = 0; line < header_labels_.size() && line < lines.size(); ++line)
        sink.text(header_labels_[line].buffer(), tx, lines[line].first, header_rect_, lines[line].second);
    for (const HeaderButton& button : header_buttons_) paint_icon_button(sink, button.view, button.icon, secondary, theme);

    // Legend chips.
    for (std::size_t kind = 0; kind < legend_.places.size() && kind < config_.kinds.size(); ++kind) {
        const explorer::KindSpec& kind_spec = config_.kinds[kind];
        const explorer::InkTriple& ink = dark_ ? kind_spec.ink.dark : kind_spec.ink.light;
        const float s = m.legend_chip_size;
        const Rect chip{legend_.rect.x + m.padding + legend_.places[kind].x, legend_.rect.y + 6 + legend_.places[kind].y, s, s};
        const float radius = std::min(theme.corner_radius, 0.3f * s);
        sink.fill_rounded_rect(chip, ui_paint::Radii{radius, radius, radius, radius},
                               Rgba{ink.fill.r, ink.fill.g, ink.fill.b, ink.fill.a});
        if (kind_spec.icon) {
            // The icon keeps 0.18 of the chip free on each side, so a chip of 20 holds an icon of
            // 12.8.
            const float inset = 0.18f * s;
            sink.icon(*kind_spec.icon, Rect{chip.x + inset, chip.y + inset, s - 2 * inset, s - 2 * inset}, chip,
                      Rgba{ink.ink.r, ink.ink.g, ink.ink.b, 1.0f});
        }
        if (kind < legend_.labels.size())
            sink.text(legend_.labels[kind].buffer(), chip.x + s + 6, chip.y + (s - m.small_line_height) / 2, legend_.rect,
                      secondary);
    }

    // The Issues pane: its header strip with the title and the collapse caret, then the list.
    const Rect header = issues_pane_.header_rect();
    sink.fill_rect(header, rgba_of(theme.panel, 1.0f));
    if (const std::optional<ui_paint::Label>& title = issues_pane_.title_label())
        sink.text(title->buffer(), issues_pane_.title_rect().x, issues_pane_.title_rect().y, header, secondary);
    if (issues_pane_.collapse_button) {
        const ui_core::Button& toggle = *issues_pane_.collapse_button;
        // The pane's button is of another type, so its state is copied field by field into the
        // view that the shared painter takes.
        paint_icon_button(sink, ui_paint::ButtonView{toggle.rect, toggle.hovered, toggle.pressed, toggle.active, toggle.enabled},
                          issues_pane_.collapsed() ? "caret-right" : "caret-down", secondary, theme);
    }
    // While the pane opens or closes the list slides with it.
    if (issues_rect_.height > 0) issue_list_.paint(sink, m, IssueColours{text, kErrorInk, kWarningInk}, theme);

    // The last two values are the veil's strength and colour. The inspector lays this base colour
    // over its content while a preview fades.
    const InspectorColours colours{secondary, text, kErrorInk, rgba_of(theme.divider, 1.0f), 1.0f, base};
    inspector_.paint(sink, m, colours, theme);

    // Dividers, in a fallback colour when the theme's would vanish against the base.
    const ui_paint::Linear divider = contrast(theme.divider, theme.background) < 1.15f ? theme.border : theme.divider;
    sink.fill_rect(inner_split_.divider_rect(), rgba_of(divider, 1.0f));
    sink.fill_rect(outer_split_.divider_rect(), rgba_of(divider, 1.0f));
    sink.fill_rect(issues_pane_.divider_rect(), rgba_of(divider, 1.0f));

    // Covers the whole canvas area with the base colour before the status. The text starts 120
    // left of the centre, so in an area 600 wide it begins at 180.
    if (!std::holds_alternative<GraphReady>(graph_)) {
        const Rect area = canvas_area_;
        sink.fill_rect(area, base);
        if (status_label_)
            sink.text(status_label_->buffer(), area.x + area.width / 2 - 120, area.y + 0.4f * area.height, area, muted);
    }
}

// The counterpart of the status in paint(): exactly one of the two fills the canvas area,
// depending on whether the graph is ready.
void Explorer::paint_canvas(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    if (!std::holds_alternative<GraphReady>(graph_)) return;
    canvas_.paint(sink, config_.kinds, metrics_, explorer_canvas::CanvasStyle::from_theme(theme, metrics_), dark_);
}

// The menu is painted apart from the panes so that it can go on top of them and the canvas. The
// label pointers refer into menu_labels_ and are used only within this call.
void Explorer::paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    if (!menu_.open) return;
    std::vector<const ui_paint::TextBuffer*> labels;
    for (const ui_paint::Label& label : menu_labels_) labels.push_back(&label.buffer());
    if (labels.size() != menu_.items.size()) return;  // shaped at the next prepare_frame
    ui_paint::paint_menu_plain(sink, theme, menu_.view(menu_metrics(), bounds_), labels, 16, 4, 1);
}

}  // namespace velmar::explorer_view
