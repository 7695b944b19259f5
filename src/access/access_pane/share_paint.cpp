#include "access/access_pane/share_paint.hpp"

#include <algorithm>
#include <cmath>

#include "access/access_pane/share_items.hpp"
#include "base/ease.hpp"
#include "paint/ui_paint/fade_sink.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "ui/ui_splits/geometry.hpp"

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

// Contrast ratio of two linear colours: (lighter + 0.05) / (darker + 0.05).
float linear_contrast(const ui_paint::Linear& a, const ui_paint::Linear& b) {
    const float la = ui_paint::luminance(a), lb = ui_paint::luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The colours of a floating sheet, chosen for its fill: white on a light base, else the raised
// surface; the faint ink, the divider and the option divider each give way to a stronger one
// where they would not read against that fill.
struct SheetLook {
    Rgba fill, title, muted, faint, strong, accent, divider, option_divider, field_fill, field_border, raised,
        base, hover, selection;
    float radius = 0;  // the theme's corner radius
};

SheetLook sheet_look(const ui_paint::Theme& theme) {
    const ui_paint::Linear white{1.0f, 1.0f, 1.0f, 1.0f};
    // The fill `paint_pill` gives a sheet of a fixed size; the inks below are judged against it.
    const ui_paint::Linear fill = theme.is_light() ? white : theme.surface;
    SheetLook look;
    look.fill = ui_paint::from_linear(fill);
    look.title = ui_paint::from_word(theme.text_word);
    look.muted = ui_paint::from_word(theme.secondary_text_word);
    const Rgba faint = ui_paint::from_word(theme.muted_text_word);
    look.faint = contrast_ratio(faint, look.fill) >= 4.5f ? faint : look.muted;
    look.strong = ui_paint::from_word(theme.strong_ink);
    look.accent = ui_paint::from_linear(theme.accent);
    look.divider = ui_paint::from_linear(linear_contrast(theme.divider, fill) >= 1.15f ? theme.divider : theme.line_strong);
    look.option_divider =
        ui_paint::from_linear(linear_contrast(theme.divider, fill) >= 1.1f ? theme.divider : theme.button_fill);
    look.field_fill = ui_paint::from_linear(theme.button_fill);
    look.field_border = ui_paint::from_linear(theme.border);
    look.raised = ui_paint::from_linear(theme.surface_alt);
    look.base = ui_paint::from_linear(theme.background);
    look.hover = ui_paint::from_linear(theme.hover);
    look.selection = ui_paint::from_linear(theme.selection_fill);
    look.radius = theme.corner_radius;
    return look;
}

// A line one pixel high whose top sits on the pixel grid.
void snapped_line(ui_paint::PaintSink& sink, float x, float top, float width, Rgba colour) {
    sink.fill_rect({x, std::round(top), width, 1.0f}, colour);
}

// A sheet of `height` (never taller than the host less 48, nor that budget under 200) centred in
// the host, or where the user moved or sized it.
// The backdrop, then a sheet centred in the host (or where the user moved or sized it) with its
// shadow and title band; returns the content area. `sheet` and `close` receive where the sheet and
// its close button went.
Rect paint_sheet(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, AccessBadges& badges,
                 ui_paint::FontSystem& fonts, const ShareMetrics& m, Rect host, float height, std::string_view title,
                 Rect& sheet_out, Rect& close_out, const ui_frames::FloatWindow* placed = nullptr,
                 bool close_hovered = false, bool close_pressed = false, std::string_view kind_icon = {},
                 const Rect* laid_out = nullptr) {
    const SheetLook look = sheet_look(theme);
    sink.fill_rect(host, Rgba{0, 0, 0, 0.45f});
    const Rect sheet = laid_out != nullptr ? *laid_out : sheet_rect(m, host, height, placed);
    // A sheet of a fixed size: the layered shadow, the border outside it and the raised fill. The
    // fade, if any, is the sink's.
    ui_paint::paint_pill(sink, /*fixed_size=*/true, sheet, theme, 1.0f);
    sheet_out = sheet;
    close_out = {sheet.x + sheet.width - m.header, sheet.y, m.header, m.header};
    float title_x = sheet.x + m.padding;
    if (!kind_icon.empty()) {
        // The item's kind before its name; a name not in the icon set draws as a folder.
        const float icon = m.title_size - m.secondary_size + 14.0f;
        sink.icon(share_icon_name(kind_icon), {title_x, sheet.y + (m.header - icon) / 2.0f, icon, icon}, sheet, look.title);
        title_x += icon + m.gap;
    }
    // A long title ends before the close button.
    const Rect title_clip{title_x, sheet.y, std::max(close_out.x - m.gap - title_x, 0.0f), m.header};
    sink.text(badges.label(fonts, title, m.title_size + 2, m.title_line + 2, 600), title_x,
              sheet.y + (m.header - m.title_line - 2) / 2.0f, title_clip, look.title);
    // A sheet of a fixed size: its close reads its marks against the raised fill.
    const ui_paint::ButtonView close{.rect = close_out, .hovered = close_hovered || close_pressed, .pressed = close_pressed};
    ui_paint::paint_chip_close(sink, /*selected=*/true, sheet, close, 8.0f, theme, 1.0f);
    snapped_line(sink, sheet.x, sheet.y + m.header - 1.0f, sheet.width, look.divider);
    return {sheet.x + m.padding, sheet.y + m.header, sheet.width - 2 * m.padding, sheet.height - m.header - m.padding};
}

// A cell button's record applies to the row its part's records name; every other row rests.
ui_paint::LookState cell_look(const CellButtonState& record, bool named) {
    if (!named || (!record.hovered && !record.focused)) return ui_paint::LookState::Rest;
    return record.pressed || record.focused ? ui_paint::LookState::Down : ui_paint::LookState::Hover;
}

ui_paint::ButtonView cell_view(const CellButtonState& record, bool named, const Rect& rect) {
    ui_paint::ButtonView view{rect};
    view.hovered = named && (record.hovered || record.focused);
    view.pressed = view.hovered && (record.pressed || record.focused);
    view.enabled = record.enabled != 0;
    return view;
}

ui_paint::LookState look_of(const ShareHover& hover, SharePart part) {
    if (!hover.is(part)) return ui_paint::LookState::Rest;
    return hover.pressed ? ui_paint::LookState::Down : ui_paint::LookState::Hover;
}

// The radius of a bordered box: the theme's, never more than half the box's height.
float box_radius(const SheetLook& look, float height) { return std::max(std::min(look.radius, height / 2.0f), 0.0f); }

// A bordered box of a choice list's rows, their labels shaped already: icon, title over note, a
// check on the chosen one; the row's icon is its metric's size. An unchosen row's icon takes
// `icon_ink` (the dialog's strong ink, the picker's title ink). Returns each row's rectangle.
std::vector<Rect> paint_options(ui_paint::PaintSink& sink, const SheetLook& look, const ShareMetrics& m,
                                    Rect box, std::span<const ChoiceRow> rows, Rgba icon_ink) {
    std::vector<Rect> placed;
    const float radius = box_radius(look, box.height);
    const float inner = std::max(radius - 1.0f, 0.0f);
    sink.fill_framed_rect(box, 1.0f, ui_paint::Radii{radius, radius, radius, radius}, look.field_border, look.field_fill);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const ChoiceRow& choice = rows[index];
        const Rect row{box.x + 1, box.y + 1 + index * m.row_height, box.width - 2, m.row_height};
        placed.push_back(row);
        // The first row's top corners and the last row's bottom ones follow the box's inner radius.
        const float upper = index == 0 ? inner : 0.0f, lower = index + 1 == rows.size() ? inner : 0.0f;
        const ui_paint::Radii corners{upper, upper, lower, lower};
        if (choice.chosen) sink.fill_rounded_rect(row, corners, look.selection);
        else if (choice.hovered && choice.enabled) sink.fill_rounded_rect(row, corners, look.hover);
        if (index > 0) sink.fill_rect({row.x, row.y, row.width, 1.0f}, look.option_divider);
        const float alpha = choice.enabled ? 1.0f : 0.4f;
        auto faded = [alpha](Rgba colour) {
            colour.a *= alpha;
            return colour;
        };
        const Rgba title_ink = faded(choice.chosen ? look.accent : look.title);
        const Rgba note_ink = faded(choice.chosen ? look.accent : look.faint);
        const float icon = choice.icon_size;
        const std::string_view icon_name = choice.icon == "shield" ? std::string_view("shieldcheck") : choice.icon;
        sink.icon(icon_name, {row.x + m.inset, row.y + (row.height - icon) / 2.0f, icon, icon}, row,
                  choice.chosen ? title_ink : faded(icon_ink));
        const float text_x = row.x + m.inset + icon + m.gap;
        const float top = row.y + (row.height - m.title_line - m.secondary_line) / 2.0f;
        sink.text(choice.title.buffer(), text_x, top, row, title_ink);
        sink.text(choice.note.buffer(), text_x, top + m.title_line, row, note_ink);
        if (choice.chosen)
            sink.icon("check", {row.x + row.width - m.inset - icon, row.y + (row.height - icon) / 2.0f, icon, icon}, row,
                      look.accent);
    }
    return placed;
}

// Relative luminance of an sRGB colour, its bytes decoded with the standard transfer.
float srgb_luminance(Rgba colour) {
    const auto linear = [](std::uint8_t byte) {
        const float c = static_cast<float>(byte) / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(colour.r) + 0.7152f * linear(colour.g) + 0.0722f * linear(colour.b);
}

// A result's "Add": the "plus" icon before its label, centred as one; a button too narrow for both
// (the dialog's is 36 wide) keeps the icon alone, which still reads as adding.
void paint_add_button(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::TextBuffer& label,
                      const ui_paint::ButtonView& button, float line_height) {
    constexpr float kIcon = 16, kGap = 4;
    ui_paint::paint_button_for_state(sink, button, ui_paint::ButtonStyle::Plain, nullptr, line_height, theme);
    const Rect& rect = button.rect;
    const float pair = kIcon + kGap + label.first_line_width();
    const bool both = pair + 2 * kGap <= rect.width;
    const Rgba ink = ui_paint::from_word(
        ui_paint::ButtonLook::for_style(theme, ui_paint::ButtonStyle::Plain, button.paint_state()).text);
    const float left = rect.x + (rect.width - (both ? pair : kIcon)) / 2.0f;
    sink.icon("plus", {left, rect.y + (rect.height - kIcon) / 2.0f, kIcon, kIcon}, rect, ink);
    if (both) sink.text(label, left + kIcon + kGap, rect.y + (rect.height - line_height) / 2.0f, rect, ink);
}

}  // namespace

ShareRowStyle share_row_style(const ui_paint::Theme& theme, const PhotoLookup& photos, ui_paint::FontSystem& fonts) {
    const SheetLook look = sheet_look(theme);
    ShareRowStyle style;
    style.body_ink = table::table_palette_for_theme(theme).text;
    style.secondary_ink = look.faint;
    style.chip_fill = ui_paint::from_linear(theme.accent_soft);
    style.chip_ink = look.accent;
    style.custom_width = ui_paint::text_width("Custom", style.title_size, style.title_line, fonts) + 16.0f;
    style.avatars.team_colour = look.accent;
    style.avatars.initials_ink = ui_paint::from_word(theme.word_44);
    style.avatars.tints.assign(theme.copy_45_50.begin(), theme.copy_45_50.end());
    style.avatars.photos = photos;
    return style;
}

float contrast_ratio(Rgba a, Rgba b) {
    const float la = srgb_luminance(a), lb = srgb_luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Rgba result_hint_ink(Rgba faint, Rgba muted, Rgba field_fill) {
    return contrast_ratio(faint, field_fill) >= 4.5f ? faint : muted;
}

void ShareDialogPainter::layout(ShareView& view, Rect host, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                                const PhotoLookup& photos, const SharePointer* input) {
    view.apply_look(fonts);
    if (!view.sheet_visible() || !view.item()) {
        rows_.first = 0;  // the next item opens at its top
        return;
    }
    if (input != nullptr) view.follow_cell_buttons(input->hover(), input->held());
    view.layout(host, fonts, input != nullptr ? &input->sheet() : nullptr, rows_);
    view.layout_rows(theme, scale_, view.placed().list, rows_.first, photos, fonts);
    refresh_option_rows(*view.item(), view.placed().general_access.width, fonts);
    shape_labels(view, fonts);
}

void ShareDialogPainter::shape_labels(const ShareView& view, ui_paint::FontSystem& fonts) {
    if (std::exchange(shaped_look_, view.look()) != view.look()) {
        badges_.clear();
        shaped_options_.clear();
    }
    badges_.bound(AccessBadges::kMostLabels);
    const ShareMetrics& m = metrics_;
    const auto title = [&](std::string_view text, std::uint16_t weight = 400) {
        badges_.label(fonts, text, m.title_size, m.title_line, weight);
    };
    const auto secondary = [&](std::string_view text) { badges_.label(fonts, text, m.secondary_size, m.secondary_line); };
    badges_.label(fonts, "Share " + view.item()->name, m.title_size + 2, m.title_line + 2, 600);
    for (std::string_view heading : {"WHO HAS ACCESS", "GENERAL ACCESS"})
        badges_.label(fonts, heading, m.heading_size, m.heading_line, m.heading_weight);
    for (const ShareRow& row : view.rows())
        if (row.level_cell) title(row.level_text);
    for (const std::string& line : view.empty_lines()) secondary(line);
    for (const std::string& line : view.notice_lines()) secondary(line);
    for (const std::string& line : view.description_lines()) secondary(line);
    if (view.admins_hint()) secondary(*view.admins_hint());
    if (view.footer()) secondary(*view.footer());
    for (std::string_view fixed : {"Open team", "Done", "Add"}) title(fixed);
    for (std::string_view fixed : {"No matches", "Keep typing to narrow down\u2026"}) secondary(fixed);
    for (const ShareResult& result : view.results()) {
        title(result.name, 500);
        secondary(result.secondary);
        if (const auto* person = std::get_if<AvatarSubject::Person>(&result.avatar.who))
            badges_.initials(fonts, person->display, m.avatar);
    }
}

void ShareDialogPainter::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                               const ShareView& view, Rect host, const PhotoLookup& photos,
                               const SharePointer* input) {
    hits_ = {};
    if (!view.sheet_visible() || !view.item()) return;
    const float eased = smoothstep(view.sheet_progress());
    if (eased >= 1.0f) return paint_body(sink, sink, theme, fonts, view, host, input);
    ui_paint::FadeSink faded(sink, eased);
    paint_body(faded, sink, theme, fonts, view, host, input);
}

void ShareDialogPainter::paint_body(ui_paint::PaintSink& sink, ui_paint::PaintSink& unfaded,
                                    const ui_paint::Theme& theme, ui_paint::FontSystem& fonts, const ShareView& view,
                                    Rect host, const SharePointer* input) {
    const ShareHover hover = input != nullptr ? input->hover() : ShareHover{};
    const ShareMetrics& m = metrics_;
    const Inks inks = inks_of(theme);
    const SheetLook look = sheet_look(theme);
    const ShareItem& item = *view.item();
    const ShareLayout& at = view.placed();
    paint_sheet(sink, theme, badges_, fonts, m, host, at.sheet.height, "Share " + item.name, hits_.sheet, hits_.close,
                nullptr, hover.part == SharePart::kClose, hover.part == SharePart::kClose && hover.pressed, item.icon,
                &at.sheet);
    if (const ShareSearch* search = view.search_shown() ? view.search() : nullptr) {
        hits_.search = at.search;
        field_paint_.paint_field(sink, theme, search->field, view.search_focus(), fonts, caret_visible_);
    }
    // A section's heading, centred in its row by the heading line, in the muted ink.
    const auto heading = [&](std::string_view text, const Rect& row) {
        sink.text(badges_.label(fonts, text, m.heading_size, m.heading_line, m.heading_weight), row.x,
                  row.y + (row.height - m.heading_line) / 2.0f, hits_.sheet, look.muted);
    };
    heading("WHO HAS ACCESS", at.first_heading);
    hits_.list = at.list;
    snapped_line(sink, hits_.list.x, hits_.list.y - 1.0f, hits_.list.width, look.divider);
    if (view.rows().empty() && !view.empty_lines().empty()) {
        // The empty wording, each line one secondary line below the last.
        float line_y = hits_.list.y + m.gap;
        for (const std::string& line : view.empty_lines()) {
            sink.text(badges_.label(fonts, line, m.secondary_size, m.secondary_line), at.first_heading.x, line_y,
                      hits_.list, look.faint);
            line_y += m.secondary_line;
        }
    }
    // The rows come from the list's table, recorded as it is laid out, and replay in their
    // recorded colours; the parts the pointer presses are drawn over them, in their states, fading.
    view.list().table().paint_overlay(unfaded);
    for (const VisibleCell& cell : view.list().visible_cells()) {
        const ShareRow& row = view.rows()[cell.row];
        const std::size_t index = cell.row;
        const float alpha = row.pending ? 0.5f : 1.0f;
        if (row.level_cell) {
            // The cell is a button in its state: idle, hovered, or held down while pressed on it.
            const Rect& level_rect = cell.level_cell;
            const float centre_y = level_rect.y + level_rect.height / 2.0f;
            const ui_paint::LookState state = cell_look(view.cell_button(RowPart::kLevelCell),
                                                        hover.is_row(SharePart::kLevelCell, row.key));
            ui_paint::paint_button(sink, level_rect, ui_paint::ButtonStyle::Plain, state, alpha, 1.0f, nullptr, m.title_line,
                                   theme);
            // The label from the cell's left, the caret at its right, both in the cell's ink.
            const float pad = m.row_padding;
            const ui_paint::TextBuffer& level = badges_.label(fonts, row.level_text, m.title_size, m.title_line);
            const Rect label_clip{level_rect.x + pad, level_rect.y,
                                  std::max(level_rect.width - 2 * pad - m.check_size - m.caret_gap, 0.0f), level_rect.height};
            // Label and caret in the ink of the cell's state, at the row's alpha.
            Rgba cell_ink = ui_paint::from_word(ui_paint::ButtonLook::for_style(theme, ui_paint::ButtonStyle::Plain, state).text);
            cell_ink.a *= alpha;
            sink.text(level, label_clip.x, centre_y - m.title_line / 2.0f, label_clip, cell_ink);
            sink.icon(view.cell_button(RowPart::kLevelCell).icon,
                      {level_rect.x + level_rect.width - pad - m.check_size, centre_y - m.check_size / 2.0f,
                       m.check_size, m.check_size},
                      level_rect, cell_ink);
            hits_.level_cells.emplace_back(level_rect, index);
        }
        // The cell buttons are icon buttons in their records' states; "x" is drawn at the caret's size.
        if (row.remove_button) {
            const CellButtonState& record = view.cell_button(RowPart::kRemoveButton);
            const ui_paint::ButtonView state = cell_view(record, hover.is_row(SharePart::kRemove, row.key), cell.remove_button);
            ui_paint::paint_icon_button(sink, state, record.icon, cell.remove_button, m.check_size, look.fill,
                                        inks.secondary, theme, alpha);
            hits_.removes.emplace_back(cell.remove_button, index);
        }
        if (row.toggle) {
            const CellButtonState& record = view.cell_button(RowPart::kToggle);
            const ui_paint::ButtonView state = cell_view(record, hover.is_row(SharePart::kToggle, row.key), cell.toggle);
            ui_paint::paint_icon_button(sink, state, row.expanded ? std::string("caret-down") : record.icon, cell.toggle,
                                        record.icon_size, look.fill, inks.secondary, theme, alpha);
            hits_.toggles.emplace_back(cell.toggle, index);
        }
    }
    if (view.notice()) {
        const Rect& box = at.notice;
        hits_.notice = box;
        // The base surface with a bar of the notice colour down its left edge.
        sink.fill_rect(box, look.base);
        sink.fill_rect({box.x, box.y, 3.0f, box.height}, ui_paint::from_linear(theme.notice_fill));
        float line_y = box.y + m.row_padding;
        for (const std::string& line : view.notice_lines()) {
            sink.text(badges_.label(fonts, line, m.secondary_size, m.secondary_line), box.x + m.inset, line_y, box,
                      look.strong);
            line_y += m.secondary_line;
        }
        const ui_paint::TextBuffer& open = badges_.label(fonts, "Open team", m.title_size, m.title_line);
        hits_.open_team = at.notice_button;
        // The button is its label's own size under the lines: it reads as a link.
        const ui_paint::ButtonView button{.rect = at.notice_button,
                                          .hovered = hover.is(SharePart::kOpenTeam),
                                          .pressed = hover.is(SharePart::kOpenTeam) && hover.pressed};
        ui_paint::paint_link_button(sink, button, open, theme, 1.0f, box);
    }
    // The hint is left out where its line would reach below the sheet.
    if (view.admins_hint() && at.hint.y + at.hint.height <= hits_.sheet.y + hits_.sheet.height)
        sink.text(badges_.label(fonts, *view.admins_hint(), m.secondary_size, m.secondary_line), at.hint.x, at.hint.y,
                  at.content, look.faint);
    heading("GENERAL ACCESS", at.second_heading);
    for (std::size_t index = 0; index < option_rows_.size(); ++index) {
        ChoiceRow& row = option_rows_[index];
        const GeneralAccessChoice& option = item.options[index];
        row.chosen = option.selected;
        row.enabled = option.enabled;
        row.hovered = hover.is(SharePart::kOption, index);
        row.pressed = row.hovered && hover.pressed;
    }
    const std::vector<Rect> option_rects =
        paint_options(sink, look, m, at.general_access, option_rows_, look.strong);
    for (std::size_t index = 0; index < option_rects.size(); ++index)
        if (item.options[index].enabled) hits_.options.emplace_back(option_rects[index], index);
    for (std::size_t line = 0; line < view.description_lines().size(); ++line)
        sink.text(badges_.label(fonts, view.description_lines()[line], m.secondary_size, m.secondary_line), at.description.x,
                  at.description.y + line * m.secondary_line, hits_.sheet, look.faint);
    if (view.footer())
        sink.text(badges_.label(fonts, *view.footer(), m.secondary_size, m.secondary_line), at.footer.x, at.footer.y,
                  at.content, ui_paint::from_linear(theme.linear_51));
    const ui_paint::TextBuffer& done = badges_.label(fonts, "Done", m.title_size, m.title_line);
    hits_.done = at.done;
    // "Done" stays at full strength while the sheet fades.
    ui_paint::paint_button(unfaded, hits_.done, ui_paint::ButtonStyle::Primary, look_of(hover, SharePart::kDone), 1.0f, 1.0f,
                           &done, m.title_line, theme);

}

void ShareDialogPainter::paint_popups(ui_paint::PaintSink& sink, const ui_paint::Theme& theme,
                                      ui_paint::FontSystem& fonts, const ShareView& view, Rect host,
                                      const PhotoLookup& photos, const SharePointer* input) {
    // The results stay while the sheet fades out, as the rows do; they go at the next item.
    if (!view.sheet_visible() || !view.item()) return;
    const ShareHover hover = input != nullptr ? input->hover() : ShareHover{};
    // A query that found no one still answers, with "No matches".
    if (view.search_shown() && view.search() && view.search()->results())
        paint_results(sink, theme, fonts, view, photos, hover);
    if (view.level_menu()) paint_menu(sink, theme, fonts, view);
}

bool ShareDialogPainter::scroll(ShareView& view, ui_paint::Point at, float delta) {
    if (!view.is_open() || delta == 0.0f) return false;
    if (view.level_menu()) return view.scroll_menu(delta);
    const Rect& list = hits_.list;
    const bool over = at.x >= list.x && at.x < list.x + list.width && at.y >= list.y && at.y < list.y + list.height;
    return over && rows_.scroll_lines(delta);
}

void ShareDialogPainter::paint_results(ui_paint::PaintSink& sink, const ui_paint::Theme& theme,
                                       ui_paint::FontSystem& fonts, const ShareView& view, const PhotoLookup& photos,
                                       const ShareHover& hover) {
    const ShareMetrics& m = metrics_;
    const Inks inks = inks_of(theme);
    // The search field's own geometry: its drop-down, rows, "Add" buttons and the band under cut results.
    const ShareSearch& search = *view.search();
    const std::size_t first = search.first_shown();
    const std::size_t shown = std::min(search.shown(), view.results().size() - std::min(first, view.results().size()));
    const render_core::RectF area = search.drop_area();
    const Rect box{area.x, area.y, area.width, area.height};
    const SheetLook look = sheet_look(theme);
    const Rgba fill = look.field_fill;
    const float radius = box_radius(look, box.height);
    const float inner = std::max(radius - 1.0f, 0.0f);
    sink.fill_framed_rect(box, 1.0f, ui_paint::Radii{radius, radius, radius, radius}, look.raised, fill);
    // The faintest ink that still reads on the dropdown.
    const Rgba hint_ink = result_hint_ink(inks.muted, inks.secondary, fill);
    const auto hint = [&](std::string_view text, float band_top, float band_height) {
        const float y = band_top + (band_height - m.secondary_line) / 2.0f;
        sink.text(badges_.label(fonts, text, m.secondary_size, m.secondary_line), box.x + m.inset, y, box, hint_ink);
    };
    const float pad = kShareSearchMetrics.padding;
    if (shown == 0) return hint("No matches", box.y + pad, box.height - 2 * pad);
    if (search.is_cut())
        hint("Keep typing to narrow down\u2026", box.y + box.height - pad - kShareSearchMetrics.footer_height,
             kShareSearchMetrics.footer_height);
    for (std::size_t index = first; index < first + shown; ++index) {
        const ShareResult& result = view.results()[index];
        const render_core::RectF place = *search.row_rect(index);
        const Rect row{place.x, place.y, place.width, place.height};
        hits_.results.emplace_back(row, index);
        const float row_radius = std::min(row.height / 2.0f, inner);
        if (view.selected_result() == index) sink.fill_rounded_rect_uniform(row, row_radius, look.selection);
        else if (hover.is(SharePart::kResult, index)) sink.fill_rounded_rect_uniform(row, row_radius, look.hover);
        const Rect face{row.x + m.inset, row.y + (row.height - m.avatar) / 2.0f, m.avatar, m.avatar};
        const AvatarSubject& subject = result.avatar;
        badges_.paint_avatar(sink, theme, fonts, subject, face, photos, 1.0f);
        const float text_x = face.x + face.width + m.gap;
        const float top = row.y + (row.height - m.title_line - m.secondary_line) / 2.0f;
        sink.text(badges_.label(fonts, result.name, m.title_size, m.title_line, 500), text_x, top, row, inks.ink);
        sink.text(badges_.label(fonts, result.secondary, m.secondary_size, m.secondary_line), text_x, top + m.title_line,
                  row, hint_ink);
        // "Add" at the row's right end; it shows hovered and pressed only while it is under the pointer.
        ui_paint::ButtonView add;
        const render_core::RectF button = search.button_rect_of(place);
        add.rect = {button.x, button.y, button.width, button.height};
        add.hovered = hover.is(SharePart::kAddButton, index);
        add.pressed = add.hovered && hover.pressed;
        hits_.add_buttons.emplace_back(add.rect, index);
        paint_add_button(sink, theme, badges_.label(fonts, "Add", m.title_size, m.title_line), add, m.title_line);
    }
}

void ShareDialogPainter::paint_menu(ui_paint::PaintSink& sink, const ui_paint::Theme& theme,
                                    ui_paint::FontSystem& fonts, const ShareView& view) {
    const ShareMetrics& m = metrics_;
    const Inks inks = inks_of(theme);
    const LevelCombo& box = view.level_combo();
    const ui_lists::ComboList* list = box.list();
    if (!list || !view.level_menu()) return;
    const auto& entries = *view.level_menu();
    const render_core::RectF& frame = list->frame;
    hits_.menu = {frame.x, frame.y, frame.width, frame.height};
    const float menu_radius = std::max(theme.corner_radius, 0.0f);
    sink.fill_framed_rect(hits_.menu, 1.0f, ui_paint::Radii{menu_radius, menu_radius, menu_radius, menu_radius},
                          ui_paint::from_linear(theme.border), ui_paint::from_linear(theme.surface_alt));
    const ui_lists::RowList& rows = list->rows;
    const float row_height = rows.row_height();
    const Rect clip{rows.rect().x, rows.rect().y, rows.rect().width, rows.rect().height};
    const std::optional<std::size_t> lit = box.highlighted();
    for (const std::size_t position : rows.visible_range()) {
        const auto index = static_cast<std::size_t>(rows.rows()[position]);
        if (index >= entries.size()) continue;
        const auto& [label, level] = entries[index];
        const Rect entry{clip.x, clip.y + position * row_height - rows.offset(), clip.width, row_height};
        hits_.menu_entries.emplace_back(entry, index);
        const bool removal = level == access::AccessLevel::kNoLevel;
        // The lit entry (hovered, or reached with Up and Down) gets the hover fill; the current level its check.
        const float entry_radius = std::max(std::min(theme.corner_radius, row_height / 2.0f), 0.0f);
        if (lit == position) sink.fill_rounded_rect_uniform(entry, entry_radius, ui_paint::from_linear(theme.hover));
        if (box.current == index)
            sink.icon(view.check_button().icon,
                      {frame.x + frame.width - m.inset - m.check_size, entry.y + (row_height - m.check_size) / 2.0f,
                       m.check_size, m.check_size},
                      clip, inks.accent);
        if (removal) sink.fill_rect({entry.x, entry.y, entry.width, 1.0f}, inks.line);
        const ui_paint::TextBuffer& shaped = index < view.menu_labels().size()
                                                 ? view.menu_labels()[index]
                                                 : badges_.label(fonts, label, m.title_size, m.title_line);
        sink.text(shaped, frame.x + m.inset, entry.y + (row_height - m.title_line) / 2.0f, clip,
                  removal ? ui_paint::from_word(theme.words[7]) : inks.ink);
    }
}

void AudiencePickerPainter::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                                  const AudiencePicker& picker, Rect host, const PickerPointer* input) {
    hits_ = {};
    badges_.bound(AccessBadges::kMostLabels);
    if (!picker.sheet_visible() || placed_.sheet.width <= 0.0f) return;
    const float eased = smoothstep(picker.sheet_progress());
    if (eased >= 1.0f) return paint_body(sink, theme, fonts, picker, host, input);
    ui_paint::FadeSink faded(sink, eased);
    paint_body(faded, theme, fonts, picker, host, input);
}

void AudiencePickerPainter::layout(const AudiencePicker& picker, Rect host, ui_paint::FontSystem& fonts,
                                   const PickerPointer* input) {
    placed_ = {};
    if (!picker.sheet_visible()) return;
    const ShareMetrics& m = metrics_;
    shape_rows(picker, fonts);
    const float choices_height = 3 * m.row_height + 2;
    const bool teams = picker.teams_shown() && !team_rows_.empty();
    const float teams_height =
        picker.teams_shown() ? m.row_height * std::max<std::size_t>(picker.teams().size(), 1) + 2 + m.gap : 0;
    const float height = m.header + m.inset + m.title_line + m.gap + choices_height + teams_height + m.inset + m.padding;
    placed_.sheet = sheet_rect(m, host, height, input != nullptr ? &input->sheet() : nullptr);
    const Rect& sheet = placed_.sheet;
    const Rect content{sheet.x + m.padding, sheet.y + m.header, sheet.width - 2 * m.padding,
                       sheet.height - m.header - m.padding};
    // The boxes sit one inset inside the content; the item line starts where they do.
    const float box_x = content.x + m.inset, box_width = std::max(content.width - 2 * m.inset, 0.0f);
    placed_.item_line = {box_x, content.y + m.inset};
    const float box_y = content.y + m.inset + m.title_line + m.gap;
    placed_.choices = {box_x, box_y, box_width, choices_height};
    if (teams)
        placed_.teams = {box_x, box_y + choices_height + m.gap, box_width,
                         static_cast<float>(team_rows_.size()) * m.row_height + 2};
}

void AudiencePickerPainter::paint_body(ui_paint::PaintSink& sink, const ui_paint::Theme& theme,
                                       ui_paint::FontSystem& fonts, const AudiencePicker& picker, Rect host,
                                       const PickerPointer* input) {
    using Part = PickerHover::Part;
    const ShareMetrics& m = metrics_;
    const PickerHover hover = input != nullptr ? input->hover() : PickerHover{};
    const auto hovered = [&hover](Part part) -> std::optional<std::size_t> {
        if (hover.part != part) return std::nullopt;
        return hover.index;
    };
    paint_sheet(sink, theme, badges_, fonts, m, host, placed_.sheet.height, picker.title(), hits_.sheet, hits_.close,
                nullptr, hover.is(Part::kClose), hover.is(Part::kClose) && input->close_held(), {}, &placed_.sheet);
    const SheetLook look = sheet_look(theme);
    if (!picker.item_line().empty())
        sink.text(badges_.label(fonts, picker.item_line(), m.title_size, m.title_line, 500), placed_.item_line.x,
                  placed_.item_line.y, hits_.sheet, look.title);
    for (std::size_t index = 0; index < choice_rows_.size() && index < picker.choices().size(); ++index) {
        ChoiceRow& row = choice_rows_[index];
        row.chosen = picker.choices()[index].selected;
        row.enabled = picker.choices()[index].enabled;
        row.hovered = hovered(Part::kChoice) == index;
    }
    hits_.choices = paint_options(sink, look, m, placed_.choices, choice_rows_, look.title);
    if (placed_.teams.width <= 0.0f) return;
    for (std::size_t index = 0; index < team_rows_.size(); ++index) team_rows_[index].hovered = hovered(Part::kTeam) == index;
    hits_.teams = paint_options(sink, look, m, placed_.teams, team_rows_, look.title);
}

void ShareDialogPainter::refresh_option_rows(const ShareItem& item, float content_width, ui_paint::FontSystem& fonts) {
    // Each option's own icon, title and subtitle, fitted beside the icon and the check.
    std::vector<std::pair<std::string, access::GeneralAccess>> texts;
    std::vector<std::pair<ChoiceTriple, access::GeneralAccess>> options;
    for (const GeneralAccessChoice& option : item.options) {
        texts.emplace_back(option.icon + '\n' + option.title + '\n' + option.subtitle, option.code);
        options.push_back({{option.title, option.subtitle, option.icon}, option.code});
    }
    const ShareMetrics& m = metrics_;
    const float text_width = std::max(content_width - 2 * (m.inset + kChoiceIconSize + m.gap) - 2, 40.0f);
    if (texts == shaped_options_ && text_width == shaped_note_width_ && option_rows_.size() == texts.size()) return;
    const ChoiceStyles styles{m.title_size, m.title_line, m.secondary_size, m.secondary_line};
    option_rows_ = visibility_rows(options, styles, text_width, fonts);
    shaped_options_ = std::move(texts);
    shaped_note_width_ = text_width;
}

void AudiencePickerPainter::shape_rows(const AudiencePicker& picker, ui_paint::FontSystem& fonts) {
    // New labels come with a new look: nothing shaped before it is kept.
    if (std::exchange(shaped_labels_, picker.labels()) != picker.labels()) {
        shaped_choices_.clear();
        shaped_teams_.clear();
        badges_.clear();
    }
    const ShareMetrics& m = metrics_;
    badges_.bound(AccessBadges::kMostLabels);
    badges_.label(fonts, picker.title(), m.title_size + 2, m.title_line + 2, 600);
    if (!picker.item_line().empty()) badges_.label(fonts, picker.item_line(), m.title_size, m.title_line, 500);
    const ChoiceStyles styles{m.title_size, m.title_line, m.secondary_size, m.secondary_line};
    std::vector<std::string> texts;
    std::vector<ChoiceTriple> triples;
    for (const AudienceChoice& choice : picker.choices()) {
        texts.push_back(choice.title + '\n' + choice.subtitle + '\n' + choice.icon);
        triples.push_back({choice.title, choice.subtitle, choice.icon});
    }
    if (texts != shaped_choices_) {
        choice_rows_ = choice_rows(triples, styles, fonts);
        shaped_choices_ = std::move(texts);
    }
    std::vector<std::pair<access::TeamId, std::string>> teams;
    for (const access::Team& team : picker.team_records())
        teams.emplace_back(team.id, team.name + '\n' + std::to_string(team.members.size()));
    if (teams != shaped_teams_) {
        team_rows_ = team_rows(picker.team_records(), styles, fonts);
        shaped_teams_ = std::move(teams);
    }
}

}  // namespace velmar::access_pane
