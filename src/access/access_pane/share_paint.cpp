#include "access/access_pane/share_paint.hpp"

#include <algorithm>

#include "paint/ui_paint/widgets.hpp"

namespace velmar::access_pane {
namespace {

using ui_paint::Rect;
using ui_paint::Rgba;

struct Inks {
    Rgba ink, secondary, muted, accent, line;
};

Inks inks_of(const ui_paint::Theme& theme) {
    return {ui_paint::from_word(theme.text_word), ui_paint::from_word(theme.secondary_text_word),
            ui_paint::from_word(theme.muted_text_word), ui_paint::from_linear(theme.accent),
            ui_paint::from_linear(theme.divider)};
}

// The backdrop, then a sheet centred in the host with its title band; returns the content area.
Rect paint_sheet(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, AccessBadges& badges,
                 ui_paint::FontSystem& fonts, const ShareMetrics& m, Rect host, float height, std::string_view title) {
    sink.fill_rect(host, Rgba{0, 0, 0, 0.45f});
    const float width = std::min(m.sheet_width, host.width - 16.0f);
    height = std::min(height, std::max(200.0f, host.height - 48.0f));
    const Rect sheet{host.x + (host.width - width) / 2.0f, host.y + (host.height - height) / 2.0f, width, height};
    sink.fill_framed_rect(sheet, 1.0f, ui_paint::Radii{10, 10, 10, 10}, ui_paint::from_linear(theme.border),
                          ui_paint::from_linear(theme.surface));
    const Inks inks = inks_of(theme);
    sink.text(badges.label(fonts, title, m.title_size + 2, m.title_line + 2, 600), sheet.x + m.padding,
              sheet.y + (m.header - m.title_line - 2) / 2.0f, sheet, inks.ink);
    const float close = 14.0f;
    sink.icon("x", {sheet.x + sheet.width - m.header / 2.0f - close / 2.0f, sheet.y + (m.header - close) / 2.0f, close, close},
              sheet, inks.secondary);
    sink.fill_rect({sheet.x, sheet.y + m.header, sheet.width, 1.0f}, inks.line);
    return {sheet.x + m.padding, sheet.y + m.header + 1.0f, sheet.width - 2 * m.padding,
            sheet.height - m.header - 1.0f - m.padding};
}

// A bordered box of option rows: icon, title over subtitle, a check on the selected one.
void paint_options(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, AccessBadges& badges,
                   ui_paint::FontSystem& fonts, const ShareMetrics& m, Rect box,
                   std::span<const std::tuple<std::string, std::string, std::string, bool, bool>> rows) {
    const Inks inks = inks_of(theme);
    sink.fill_framed_rect(box, 1.0f, ui_paint::Radii{6, 6, 6, 6}, ui_paint::from_linear(theme.border),
                          ui_paint::from_linear(theme.button_fill));
    const float icon = m.title_size - m.secondary_size + 14.0f;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto& [icon_name, title, subtitle, selected, enabled] = rows[index];
        const Rect row{box.x + 1, box.y + 1 + index * m.row_height, box.width - 2, m.row_height};
        if (selected) sink.fill_rect(row, ui_paint::from_linear(theme.accent_soft));
        if (index > 0) sink.fill_rect({row.x, row.y, row.width, 1.0f}, inks.line);
        const float alpha = enabled ? 1.0f : 0.4f;
        auto faded = [alpha](Rgba colour) {
            colour.a *= alpha;
            return colour;
        };
        const Rgba title_ink = faded(selected ? inks.accent : inks.ink);
        const Rgba sub_ink = faded(selected ? inks.accent : inks.muted);
        sink.icon(icon_name, {row.x + m.inset, row.y + (row.height - icon) / 2.0f, icon, icon}, row, title_ink);
        const float text_x = row.x + m.inset + icon + m.gap;
        const float top = row.y + (row.height - m.title_line - m.secondary_line) / 2.0f;
        sink.text(badges.label(fonts, title, m.title_size, m.title_line, 500), text_x, top, row, title_ink);
        sink.text(badges.label(fonts, subtitle, m.secondary_size, m.secondary_line), text_x, top + m.title_line, row,
                  sub_ink);
        if (selected)
            sink.icon("check", {row.x + row.width - m.inset - icon, row.y + (row.height - icon) / 2.0f, icon, icon}, row,
                      inks.accent);
    }
}

}  // namespace

void ShareDialogPainter::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                               const ShareView& view, Rect host, const PhotoLookup& photos) {
    if (!view.is_open() || !view.item()) return;
    const ShareMetrics& m = metrics_;
    const Inks inks = inks_of(theme);
    const ShareItem& item = *view.item();
    const float options_height = item.options.size() * m.row_height + 2;
    const float list_height = std::max<std::size_t>(view.rows().size(), 1) * m.row_height;
    const float height = m.header + m.padding + (view.search_shown() ? 28 + m.gap : 0) + m.title_line + m.gap +
                         list_height + m.gap + m.secondary_line + m.gap + m.title_line + m.gap + options_height +
                         m.gap + 28 + 2 * m.padding;
    const Rect content = paint_sheet(sink, theme, badges_, fonts, m, host, height, "Share “" + item.name + "”");
    float y = content.y + m.padding;

    if (view.search_shown()) {
        const Rect field{content.x, y, content.width, 28};
        sink.fill_framed_rect(field, 1.0f, ui_paint::Radii{4, 4, 4, 4},
                              ui_paint::from_linear(view.search_focus() ? theme.accent : theme.border),
                              ui_paint::from_linear(theme.button_fill));
        const bool blank = view.search_text().empty();
        sink.text(badges_.label(fonts, blank ? "Add people or teams" : view.search_text(), m.title_size, m.title_line),
                  field.x + 8, field.y + (field.height - m.title_line) / 2.0f, field, blank ? inks.muted : inks.ink);
        y += 28 + m.gap;
    }
    sink.text(badges_.label(fonts, "WHO HAS ACCESS", m.secondary_size, m.secondary_line, 600), content.x, y, content,
              inks.secondary);
    y += m.title_line + m.gap;
    if (view.rows().empty() && !view.empty_text().empty())
        sink.text(badges_.label(fonts, view.empty_text(), m.secondary_size, m.secondary_line), content.x, y, content,
                  inks.secondary);
    for (const ShareRow& row : view.rows()) {
        const Rect rect{content.x, y, content.width, m.row_height};
        const float indent = row.member ? 24.0f : 0.0f;
        const Rect face{rect.x + indent, rect.y + (rect.height - 28) / 2.0f, 28, 28};
        const float alpha = row.pending ? 0.5f : 1.0f;
        if (const auto team = row.principal.team_id()) badges_.team_badge(sink, theme, false, face);
        else badges_.avatar(sink, theme, fonts, *row.principal.user_id(), row.name, face, photos, alpha);
        const float text_x = face.x + face.width + m.gap;
        const float top = rect.y + (rect.height - m.title_line - m.secondary_line) / 2.0f;
        Rgba ink = inks.ink, secondary = inks.secondary;
        ink.a *= alpha, secondary.a *= alpha;
        sink.text(badges_.label(fonts, row.is_me ? row.name + " (you)" : row.name, m.title_size, m.title_line, 500),
                  text_x, top, rect, ink);
        sink.text(badges_.label(fonts, row.secondary, m.secondary_size, m.secondary_line), text_x, top + m.title_line,
                  rect, secondary);
        std::string right = row.custom ? "Custom" : row.level_text;
        if (row.via) right = *row.via + " · " + right;
        const ui_paint::TextBuffer& level = badges_.label(fonts, right, m.title_size, m.title_line);
        const float chevron = row.level_cell ? 14.0f + 4.0f : 0.0f;
        const float level_x = rect.x + rect.width - level.first_line_width() - chevron;
        sink.text(level, level_x, rect.y + (rect.height - m.title_line) / 2.0f, rect, row.level_cell ? ink : secondary);
        if (row.level_cell)
            sink.icon("caret-down", {rect.x + rect.width - 14.0f, rect.y + (rect.height - 14.0f) / 2.0f, 14.0f, 14.0f},
                      rect, secondary);
        if (row.toggle)
            sink.icon(row.expanded ? "caret-up" : "caret-down",
                      {text_x + badges_.label(fonts, row.name, m.title_size, m.title_line, 500).first_line_width() + 6,
                       top + 2, 12, 12},
                      rect, secondary);
        y += m.row_height;
    }
    if (view.rows().empty()) y += m.row_height;
    y += m.gap;
    if (view.admins_hint())
        sink.text(badges_.label(fonts, *view.admins_hint(), m.secondary_size, m.secondary_line), content.x, y, content,
                  inks.muted);
    y += m.secondary_line + m.gap;
    sink.text(badges_.label(fonts, "General access", m.title_size, m.title_line, 600), content.x, y, content, inks.ink);
    y += m.title_line + m.gap;
    std::vector<std::tuple<std::string, std::string, std::string, bool, bool>> options;
    for (const GeneralOption& option : item.options)
        options.emplace_back(option.icon, option.title, option.subtitle, option.selected, option.enabled);
    paint_options(sink, theme, badges_, fonts, m, {content.x, y, content.width, options_height}, options);
    y += options_height + m.gap;
    if (view.footer())
        sink.text(badges_.label(fonts, *view.footer(), m.secondary_size, m.secondary_line), content.x, y + 7, content,
                  ui_paint::from_linear(theme.linear_51));
    const ui_paint::TextBuffer& done = badges_.label(fonts, "Done", m.title_size, m.title_line);
    const float done_width = done.first_line_width() + 28;
    ui_paint::paint_button(sink, {content.x + content.width - done_width, y, done_width, 28},
                           ui_paint::ButtonStyle::Primary, ui_paint::LookState::Rest, 1.0f, 1.0f, &done, m.title_line,
                           theme);
}

void AudiencePickerPainter::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                                  const AudiencePicker& picker, Rect host) {
    if (!picker.is_open()) return;
    const ShareMetrics& m = metrics_;
    const float choices_height = 3 * m.row_height + 2;
    const float teams_height =
        picker.teams_shown() ? m.row_height * std::max<std::size_t>(picker.teams().size(), 1) + 2 + m.gap : 0;
    const float height = m.header + m.inset + m.title_line + m.gap + choices_height + teams_height + m.inset + m.padding;
    const Rect content = paint_sheet(sink, theme, badges_, fonts, m, host, height, picker.title());
    if (!picker.item_line().empty())
        sink.text(badges_.label(fonts, picker.item_line(), m.title_size, m.title_line, 500), content.x,
                  content.y + m.inset, content, inks_of(theme).ink);
    const float box_y = content.y + m.inset + m.title_line + m.gap;
    std::vector<std::tuple<std::string, std::string, std::string, bool, bool>> rows;
    for (const AudienceChoice& choice : picker.choices())
        rows.emplace_back(choice.icon, choice.title, choice.subtitle, choice.selected, choice.enabled);
    paint_options(sink, theme, badges_, fonts, m, {content.x, box_y, content.width, choices_height}, rows);
    if (!picker.teams_shown() || picker.teams().empty()) return;
    rows.clear();
    for (const AudienceTeam& team : picker.teams()) rows.emplace_back("users", team.name, team.members, false, true);
    paint_options(sink, theme, badges_, fonts, m,
                  {content.x, box_y + choices_height + m.gap, content.width, picker.teams().size() * m.row_height + 2},
                  rows);
}

}  // namespace velmar::access_pane
