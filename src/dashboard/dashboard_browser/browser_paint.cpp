// The browser's two painting passes: the sheet with its controls, preview and action bar; then
// the dashboard list and the versions list. And the in-scene layer that fades both with the
// sheet and adds the selected dashboard's preview raster.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/ease.hpp"
#include "dashboard/dashboard_browser/browser.hpp"
#include "dashboard/dashboard_view/chrome/chrome_colours.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::dashboard_browser {

namespace {

using ui_paint::Rgba;

Rgba ink(std::uint32_t word) { return ui_paint::from_word(word); }
Rgba fill(const ui_paint::Linear& colour) { return ui_paint::from_linear(colour); }
ui_paint::Radii round(float radius) { return {radius, radius, radius, radius}; }

// A rectangle cut at `bottom`; a cut one loses its bottom corner radii.
std::optional<std::pair<Rect, ui_paint::Radii>> cut_at(const Rect& rect, float radius, float bottom) {
    // A rectangle that starts exactly at the cut has nothing above it, so it gives no result and
    // callers skip the draw. With bottom 100, a rectangle at y 90 and 30 high comes back 10 high
    // with square bottom corners; one at y 70 and 30 high ends on the cut and stays whole.
    if (rect.y >= bottom) return std::nullopt;
    if (rect.y + rect.height <= bottom) return std::pair{rect, round(radius)};
    return std::pair{Rect{rect.x, rect.y, rect.width, bottom - rect.y}, ui_paint::Radii{radius, radius, 0.0f, 0.0f}};
}

// A host without a usable scale lays out at one device pixel a logical one, not at an older scale.
float usable_scale(float scale) { return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f; }

// A light stage gets a white sheet; on dark looks a right-hand sheet takes the sheet colour and
// the centred and filling ones the alternative panel colour.
ui_paint::Linear sheet_face(ui_frames::Placement::Kind kind, const BrowserInks& inks) {
    if (dashboard_view::relative_luminance(inks.stage) >= 0.5f) return {1.0f, 1.0f, 1.0f, 1.0f};
    return kind == ui_frames::Placement::Kind::RightSheet ? inks.sheet : inks.panel_alt;
}

// Paints the tables into records of their own, then adds those to the caller's. The caller's sink
// keeps its own clip, density and fill snapping, since the table settings live on the temporary
// sink.
void record_tables(Browser& browser, ui_paint::PainterSink& sink, const ui_paint::Theme& theme, const Rect& host,
                   float scale, float opacity) {
    // The tables record through a sink of their own, as a table host's: cut to the stage, fills
    // on whole device pixels, and the look's border colour (layer_12) for placeholder outlines.
    const Rect stage{sink.offset.x + host.x * sink.scale, sink.offset.y + host.y * sink.scale, host.width * sink.scale,
                     host.height * sink.scale};
    ui_paint::Records collected;
    // The host is given in the sink's units, so it was scaled and offset into stage before being
    // intersected with the clip already in force. Tables can therefore not draw outside a clip the
    // caller set.
    ui_paint::PainterSink tables(sink.painter, collected, sink.icons, sink.offset, ui_paint::intersect(stage, sink.clip));
    // Device pixels per unit of the sink: its units are device pixels when its scale is the display's.
    const float density = scale / sink.scale;
    // With a display scale of 2, a sink scale of 2 gives density 1 and a sink scale of 1 gives
    // density 2. A zero sink scale or an unusable display scale fails these tests and leaves the
    // sink's default density.
    if (scale > 0.0f && std::isfinite(density) && density > 0.0f) tables.density = density;
    tables.snap_fills = true;
    tables.outline_colour = fill(theme.border);
    tables.scale = sink.scale;
    // The opacity set on the caller's sink is not read here, so the layer's value has to be passed
    // in for the tables to fade with the sheet.
    tables.set_opacity(opacity);
    browser.paint_tables(tables, theme, host, scale);
    // Appending keeps the tables' own order inside each kind of record and puts them after
    // whatever the sheet recorded before.
    const auto append = [](auto& to, auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    append(sink.records.labels, collected.labels);
    append(sink.records.text_runs, collected.text_runs);
    append(sink.records.shapes, collected.shapes);
}

}  // namespace

BrowserInks BrowserInks::from(const ui_paint::Theme& theme) {
    const dashboard_view::ChromeColours c = dashboard_view::chrome_colours(theme);
    BrowserInks inks;
    // Both picks are measured against the alternative panel colour, the sheet's face in the dark
    // looks, so a look whose clock colour or hairline would vanish there falls back.
    const std::uint32_t secondary = dashboard_view::clock_label_pick(c, c.panel_alt);
    // The same pick is kept in two forms: the converted ink for labels, and the word for the
    // placeholder and the collapse icon, which put it through gamma_linear instead.
    inks.secondary = ink(secondary);
    inks.secondary_word = secondary;
    inks.text = c.text;
    inks.control_fill = c.accent_fill;
    inks.control_hover = c.hover_fill;
    inks.hairline = dashboard_view::hairline_pick(c, c.panel_alt);
    inks.hairline_alt = c.hairline_alt;
    inks.panel = c.panel;
    inks.panel_alt = c.panel_alt;
    inks.stage = c.stage;
    inks.border = c.border;
    // The widget kit fills a sheet against the host's right edge with its base panel colour.
    inks.sheet = theme.panel;
    // This is the look's clock colour as it stands, without the fallback that secondary went
    // through. The close button's tones are worked out from it together with the luminance of the
    // sheet's face.
    inks.clock = c.text_clock;
    inks.well = c.well;
    inks.title = ink(c.text_highlight);
    inks.success = ink(c.success);
    return inks;
}

// Adds a freshly shaped label to labels_ and returns a reference to the stored one. Labels pile up
// there until the next paint() clears them, so use the reference at once and don't keep it across
// a paint.
const ui_paint::TextBuffer& Browser::shaped(std::string_view text, float size, float line, std::uint16_t weight) {
    labels_.emplace_back(size, line);
    ui_paint::TextAttrs attrs;
    attrs.weight = weight;
    labels_.back().set_text(text, attrs);
    labels_.back().shape(fonts_);
    return labels_.back();
}

// Draws a thin rule, put on the device pixel grid unless the host gave a zero or negative scale.
// The longer side decides the direction, and a square counts as horizontal.
void Browser::hairline(ui_paint::PaintSink& sink, const Rect& rect, const BrowserInks& inks) const {
    Rect line = rect;
    if (!hairlines_as_given_) {
        // Both ends along the line and its near edge land on device pixels; its thickness is a
        // whole number of them, at least one.
        const auto snap = [this](float value) { return std::round(value * scale_) / scale_; };
        // At scale 1.5 a thickness of 1 becomes round(1.5) = 2 device pixels, which is 2 / 1.5 =
        // 1.33 units. The lower bound of one pixel keeps a rule from vanishing at small scales.
        const auto thickness = [this](float value) { return std::max(std::round(value * scale_), 1.0f) / scale_; };
        if (line.width >= line.height) {
            // The ends are rounded separately and the length is their difference, so rules that
            // share an end still meet. At scale 2, a rule from 10.3 to 20.3 runs from 10.5 to
            // 20.5.
            const float left = snap(line.x), right = snap(line.x + line.width);
            line = {left, snap(line.y), right - left, thickness(line.height)};
        } else {
            const float top = snap(line.y), bottom = snap(line.y + line.height);
            line = {snap(line.x), top, thickness(line.width), bottom - top};
        }
    }
    sink.fill_rect(line, fill(inks.hairline));
}

// Draws a button from back to front: border ring, face, state overlay, label. It keeps no state,
// so the caller supplies the hover, press and enabled flags, which go through ButtonView to pick
// the look.
void Browser::paint_button(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& rect,
                           std::string_view label, ui_paint::ButtonStyle style, bool hovered, bool pressed,
                           bool enabled) {
    ui_paint::ButtonView view;
    view.rect = rect;
    view.hovered = hovered;
    view.pressed = pressed;
    view.enabled = enabled;
    const ui_paint::ButtonLook look = ui_paint::ButtonLook::for_style(theme, style, view.paint_state());
    const float radius = theme.corner_radius;
    // The outline rings the face from one pixel outside, so the face keeps the button's size.
    if (look.has_border)
        sink.fill_rounded_rect({rect.x - 1.0f, rect.y - 1.0f, rect.width + 2.0f, rect.height + 2.0f},
                               round(radius + 1.0f), fill(look.border));
    sink.fill_rounded_rect(rect, round(radius), fill(look.fill));
    // The overlay goes over the face but under the label, so it tints the button without dulling
    // its text. A disabled button gets none, even if its look has one.
    if (look.has_overlay && enabled) sink.fill_rounded_rect(rect, round(radius), fill(look.overlay));
    const ui_paint::TextBuffer& text = shaped(label, metrics_.body_size, metrics_.body_line, 400);
    Rgba ink_colour = ink(look.text);
    // Disabling multiplies the label's alpha instead of replacing it, so an ink that is already
    // translucent gets fainter still: 0.5 becomes 0.2.
    if (!enabled) ink_colour.a *= 0.4f;
    sink.text(text, rect.x + (rect.width - text.first_line_width()) * 0.5f,
              rect.y + (rect.height - metrics_.body_line) * 0.5f, rect, ink_colour);
}

// Paints everything except the tables, which paint_tables() draws. The scale and the hairline mode
// are set first because hairline() reads them, and refresh() runs before layout() so that the
// rectangles are placed from refreshed state.
void Browser::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& host, float scale) {
    if (!visible()) return;
    scale_ = usable_scale(scale);
    // This tests the host's raw scale, since scale_ has already been replaced by 1 when unusable.
    // A NaN scale fails the comparison, so its hairlines are still snapped, at scale 1.
    hairlines_as_given_ = scale <= 0.0f;
    // Drops the labels of the previous pass. References returned by shaped() before this point are
    // no longer valid.
    labels_.clear();
    refresh(host);
    const BrowserMetrics& m = metrics_;
    const BrowserLayout placed = layout(host);
    const BrowserInks inks = BrowserInks::from(theme);
    const Rgba secondary = inks.secondary;
    const float radius = theme.corner_radius;

    // 1. The sheet, its title and close button.
    paint_sheet(sink, theme, inks, placed);

    // 2. The search field; the caret blinks with the phase.
    paint_search(sink, theme, inks);

    // 3. "just show mine".
    const Rect& box = placed.check_box;
    // The cap keeps a small box from turning into a disc under a look with large corners. A theme
    // radius of 8 gives 4.2 here and 5.2 for the ring below; a radius of 2 gives 2 and 3.
    const float box_radius = std::min(radius, 4.2f);
    if (just_mine_.value) {
        sink.fill_rounded_rect(box, round(box_radius), fill(inks.control_fill));
        sink.icon("check", {box.x + 2.0f, box.y + 2.0f, 10.0f, 10.0f}, box, inks.success);
    } else {
        // An unticked box is a ring one unit larger with the panel colour laid over it, so what
        // shows is a one-unit outline. A ticked box has no ring, as its fill already sets it off.
        sink.fill_rounded_rect({box.x - 1.0f, box.y - 1.0f, box.width + 2.0f, box.height + 2.0f},
                               round(std::min(box_radius + 1.0f, 5.2f)), fill(inks.hairline_alt));
        sink.fill_rounded_rect(box, round(box_radius), fill(inks.panel));
    }
    // Painted after either state of the box, so the hover tint also covers the tick.
    if (just_mine_.button.hovered) sink.fill_rounded_rect(box, round(box_radius), fill(inks.control_hover));
    const ui_paint::TextBuffer& mine_label = shaped("just show mine", m.small_size, m.body_line, 400);
    sink.text(mine_label, box.x + kCheckSide + m.s[2], placed.check_row.y + (m.field_height - m.body_line) * 0.5f,
              placed.check_row, secondary);

    // 4. The hairline under the search row.
    hairline(sink, {placed.frame.x, placed.rule_y, placed.frame.width, scale_ > 0.0f ? 1.0f / scale_ : 1.0f}, inks);  // one device pixel

    // 5. The preview column.
    if (placed.divider && placed.preview) {
        // The rule takes the left edge of the divider's rectangle and is one unit wide, however
        // wide the divider itself is.
        const Rect bar = divider_.divider_rect();
        hairline(sink, {bar.x, bar.y, 1.0f, bar.height}, inks);
        paint_preview(sink, theme, inks, *placed.preview);
    }

    // 6. The versions pane's header, with the selected dashboard's count after its title.
    const Rect pane = versions_pane_.pane_rect();
    // A pane one unit or less in either direction is treated as absent, which also skips its
    // header, notes and Restore button.
    if (pane.width > 1.0f && pane.height > 1.0f) {
        // The rule above the pane needs a second part of visible size. It takes its height on the
        // page from the divider but its left edge and width from the list, so it runs the full
        // width of the list column.
        if (const Rect second = versions_pane_.split.second_rect(); second.width > 1.0f && second.height > 1.0f) {
            const Rect divider = versions_pane_.divider_rect();
            hairline(sink, {placed.list.x, divider.y, placed.list.width, 1.0f}, inks);
        }
        const Rect header = versions_pane_.header_rect();
        const float text_y = header.y + (header.height - m.small_line) * 0.5f;
        sink.text(shaped("Versions", m.small_size, m.small_line, 600), header.x + m.pad, text_y, header, inks.title);
        if (const BrowserRow* row = selected_row()) {
            // The number shown is the row's latest version. 1 gives "1 version", while 0 and 3
            // give "0 versions" and "3 versions".
            const std::string count = fmt::format("{} version{}", row->latest_version, row->latest_version == 1 ? "" : "s");
            const ui_paint::TextBuffer& text = shaped(count, m.small_size, m.small_line, 400);
            sink.text(text, header.x + m.pad + label_width(9) + m.gap, text_y, header, secondary);
        }
        if (versions_pane_.collapse_button) paint_versions_caret(sink, theme, inks, *versions_pane_.collapse_button);
        // 7. The versions list's empty states and "Restore".
        if (!versions_pane_.collapsed()) {
            // The note fills the area only while there are no rows. Loading is tested first, so it
            // wins over the empty note, and a finished load that has no rows but a latest version
            // above 0 shows no note.
            if (versions_.rows().empty() && versions_area_.width > 0.0f) {
                std::string_view note;
                if (versions_.loading()) note = "Loading versions\u2026";
                else if (versions_.loaded() && versions_.latest() == 0) note = "No saved versions yet";
                if (!note.empty())
                    sink.text(shaped(note, m.small_size, m.body_line, 400), versions_area_.x,
                              versions_area_.y + (versions_area_.height - m.body_line) * 0.5f, versions_area_, secondary);
            }
            // A zero width is how the layout says there is no Restore button at present.
            if (restore_button_.rect.width > 0.0f)
                paint_button(sink, theme, restore_button_.rect, "Restore", ui_paint::ButtonStyle::Plain,
                             restore_button_.hovered, restore_button_.pressed, restore_button_.enabled);
        }
    }

    // 8. The action bar.
    hairline(sink, {placed.actions.x, placed.actions.y, placed.actions.width, 1.0f}, inks);
    // Painting also stores each rectangle in the matching button's state, so that state follows
    // the layout just drawn. The action's numeric value indexes both action_buttons_ and
    // kActionLabels, so reordering the enum means reordering both of them.
    for (const auto& [action, rect] : action_buttons(placed)) {
        PressButton& button = action_buttons_[static_cast<std::size_t>(action)];
        button.rect = rect;
        const ui_paint::ButtonStyle style = action == RowAction::kOpen     ? ui_paint::ButtonStyle::Primary
                                            : action == RowAction::kDelete ? ui_paint::ButtonStyle::Danger
                                                                           : ui_paint::ButtonStyle::Plain;
        paint_button(sink, theme, rect, kActionLabels[static_cast<std::size_t>(action)], style, button.hovered,
                     button.pressed, true);
    }
}

// Draws the search field from the back forwards: face, selection, then placeholder or text, then
// caret. Positions from the edit are relative to the text origin, so x and y are added to them.
void Browser::paint_search(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const BrowserInks& inks) {
    const BrowserMetrics& m = metrics_;
    const Rect& field = search_rect_;
    if (field.width <= 0.0f) return;
    // The edit is laid out for this field before its selection, rows, scroll and caret are read
    // below. Read earlier, they could belong to a previous width.
    search_.layout(field, fonts_);
    sink.fill_rounded_rect(field, round(theme.corner_radius), fill(inks.panel));
    const ui_edit::TextEdit& edit = search_.edit;
    const float x = field.x + kSearchInset;
    const float y = field.y + (field.height - m.body_line) * 0.5f;
    // The inset comes off both sides, and the width stops at zero so that a very narrow field
    // doesn't give a negative one.
    const Rect inner{x, field.y, std::max(field.width - 2.0f * kSearchInset, 0.0f), field.height};
    for (const render_core::RectF& piece : edit.selection_rects()) {
        // Cuts the selection at the right edge of the text area. In an area 100 wide, a piece at
        // 80 that is 40 wide is drawn 20 wide, and a piece starting at 120 is dropped because its
        // right end falls before its start.
        const float right = std::min(piece.x + piece.width, inner.width);
        if (right > piece.x) sink.fill_rect({x + piece.x, y + piece.y, right - piece.x, piece.height}, fill(theme.selection_fill));
    }
    // Only an empty field shows the placeholder: a typed space is text.
    if (edit.text().empty()) {
        sink.text(shaped("search\u2026", m.body_size, m.body_line, 400), x, y, inner, fill(dashboard_view::gamma_linear(inks.secondary_word)));
    } else {
        // The row in view is the one the edit's scroll keeps the caret on.
        for (const ui_edit::VisualLine& row : edit.editor().visual_lines()) {
            // Rows that end at or above the top of the view are skipped, and the first one left is
            // drawn before the loop stops. With rows 20 high and a scroll of 20, the first row
            // ends at 0 and is skipped, and the second is drawn at 0.
            const float top = row.top - edit.scroll();
            if (top + row.height <= 0.0f) continue;
            // The row's start and end count within its own logical line, not within the whole
            // text, so the line has to be picked first.
            const std::string_view shown = std::string_view(edit.editor().lines()[row.line]).substr(row.start, row.end - row.start);
            sink.text(shaped(shown, m.body_size, m.body_line, 400), x, y + top, inner, ink(inks.text));
            break;
        }
    }
    // The caret needs focus, the lit part of the blink phase and the edit's own consent. Its x is
    // rounded to a whole unit so that the one-unit bar doesn't shift between fractions as text is
    // typed.
    if (search_.focused && phase_ < kBlinkOn && edit.cursor_visible())
        sink.fill_rect({std::round(x + edit.cursor_x()), y + edit.cursor_y(), 1.0f, m.body_line}, fill(theme.caret));
}

// Draws the button that folds the versions pane. The icon comes from the pane, so it follows the
// pane's state, and the overlay appears just in the states whose look has one.
void Browser::paint_versions_caret(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const BrowserInks& inks,
                                   const ui_core::Button& button) {
    const Rect& rect = button.rect;
    if (rect.width <= 0.0f || rect.height <= 0.0f) return;
    const ui_paint::ButtonLook look = ui_paint::ButtonLook::for_style(
        theme, ui_paint::ButtonStyle::Plain, static_cast<ui_paint::LookState>(button.paint_state()));
    if (look.has_overlay)
        sink.fill_rounded_rect(rect, round(std::min(theme.corner_radius, rect.width * 0.5f)), fill(look.overlay));
    const float side = button.inset[0];  // an icon button keeps its icon size there
    const Rect icon{rect.x + (rect.width - side) * 0.5f, rect.y + (rect.height - side) * 0.5f, side, side};
    ui_paint::Linear colour = dashboard_view::gamma_linear(inks.secondary_word);
    // Forces full opacity whatever alpha the converted colour has, so the icon stays solid.
    colour[3] = 1.0f;
    sink.icon(versions_pane_.collapse_icon(), icon, rect, fill(colour));
}

// Draws the sheet's background for its placement, before any content. Shadows come before the face
// in both placements that have one, because the face must cover the part that falls under it.
void paint_sheet_face(ui_paint::PaintSink& sink, ui_frames::Placement::Kind kind, const Rect& frame,
                      const BrowserInks& inks, float radius) {
    using Kind = ui_frames::Placement::Kind;
    const ui_paint::Linear face = sheet_face(kind, inks);
    switch (kind) {
        case Kind::Fill:
            sink.fill_rect(frame, fill(face));
            break;
        case Kind::RightSheet: {
            // Its shadow falls on the host to its left, darkest next to the sheet.
            struct Strip {
                float width, alpha;
            };
            float left = frame.x;
            // The strips step away from the sheet, so left moves before each is drawn. With the
            // sheet at x 400 they cover 397 to 400, 392 to 397 and 386 to 392, a shadow 14 units
            // wide.
            for (const Strip strip : {Strip{3.0f, 0.10f}, Strip{5.0f, 0.06f}, Strip{6.0f, 0.03f}}) {
                left -= strip.width;
                sink.fill_rect({left, frame.y, strip.width, frame.height}, Rgba{0, 0, 0, strip.alpha});
            }
            sink.fill_rect(frame, fill(face));
            // This edge lies inside the frame, so it has to follow the face or the face would hide
            // it.
            sink.fill_rect({frame.x, frame.y, 1.0f, frame.height}, fill(inks.border));
            break;
        }
        case Kind::Centered:
            dashboard_view::paint_soft_shadow(sink, frame, radius);
            // The border is a larger rounded rectangle under the face. Its radius grows by the
            // same one unit, which keeps the visible ring even around the corners.
            sink.fill_rounded_rect({frame.x - 1.0f, frame.y - 1.0f, frame.width + 2.0f, frame.height + 2.0f},
                                   round(radius + 1.0f), fill(inks.border));
            sink.fill_rounded_rect(frame, round(radius), fill(face));
            break;
    }
}

// Draws the sheet's face, title and close button. It has to run before the other parts of the
// sheet, since the face covers the whole frame.
void Browser::paint_sheet(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const BrowserInks& inks,
                          const BrowserLayout& placed) {
    const Rect& frame = placed.frame;
    const float radius = theme.corner_radius;
    paint_sheet_face(sink, sheet_.placement.kind, frame, inks, radius);
    // The same choice that paint_sheet_face() made, needed again here because the close button's
    // tones depend on how light the face is.
    const ui_paint::Linear face = sheet_face(sheet_.placement.kind, inks);
    const ui_paint::TextBuffer& title = shaped(sheet_.title, metrics_.body_size + 2.0f, metrics_.body_line + 2.0f, 600);
    // The title's strip ends where the close button begins, so a long title has no claim on the
    // button's space. It shrinks to zero width instead of going negative on a very narrow sheet.
    const Rect strip{frame.x + sheet_.content_inset, frame.y,
                     std::max(placed.close.x - frame.x - sheet_.content_inset, 0.0f), sheet_.title_height};
    sink.text(title, strip.x, strip.y + (strip.height - title.line_height()) * 0.5f, strip, inks.title);
    if (!sheet_.has_close) return;
    const float face_luminance = dashboard_view::relative_luminance(face);
    const dashboard_view::ButtonTones tones = dashboard_view::button_tones(face_luminance, inks.clock);
    const ui_core::Button& button = sheet_.close_button;
    // A held press shows as pressed only while the pointer is over the button; once it leaves, the
    // button's own state decides. The result indexes both tone tables, and state 0 draws no
    // background.
    const std::size_t state = close_pressed_ && button.hovered ? 2 : button.paint_state();
    const Rect& close = placed.close;
    if (state != 0)
        sink.fill_rounded_rect({close.x + 4.0f, close.y + 4.0f, std::max(close.width - 8.0f, 0.0f),
                                std::max(close.height - 8.0f, 0.0f)},
                               round(std::min(radius, 6.0f)), tones.fill[state]);
    const float side = 14.0f;
    const Rect icon{close.x + (close.width - side) * 0.5f, close.y + (close.height - side) * 0.5f, side, side};
    sink.icon("x", icon, close, tones.icon[state]);
}

// Draws the preview column for the selected row, or a prompt when there is none. preview_parts()
// decides which parts appear and where, and this method just paints them.
void Browser::paint_preview(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const BrowserInks& inks,
                            const Rect& panel) {
    const BrowserMetrics& m = metrics_;
    const Rgba secondary = inks.secondary;
    const BrowserRow* row = selected_row();
    if (!row) {
        sink.text(shaped("Select a dashboard", m.body_size, m.body_line, 400), panel.x + m.pad,
                  panel.y + (panel.height - m.body_line) * 0.5f, panel, secondary);
        return;
    }
    const float radius = theme.corner_radius;
    const float bottom = panel.y + panel.height;
    for (const BrowserPart& part : preview_parts(*row, panel)) {
        const Rect& r = part.rect;
        switch (part.kind) {
            case BrowserPart::Kind::kTitle: {
                // The prepared texts may still belong to another row, so they are used only when
                // their id matches. Otherwise the row's own name is shown, and the detail line
                // below follows the same rule.
                const std::string& text = preview_texts_.id == row->id ? preview_texts_.title : row->name;
                sink.text(shaped(text, m.body_size + 2.0f, m.body_line + 2.0f, 400), r.x, r.y, r, inks.title);
                break;
            }
            case BrowserPart::Kind::kDetail: {
                const std::string& text = preview_texts_.id == row->id ? preview_texts_.detail : row->detail;
                sink.text(shaped(text, m.small_size, m.small_line, 400), r.x, r.y, r, secondary);
                break;
            }
            case BrowserPart::Kind::kLoadData:
                paint_button(sink, theme, r, "Load data", ui_paint::ButtonStyle::Plain, load_button_.hovered,
                             load_button_.pressed, true);
                break;
            case BrowserPart::Kind::kArea: {
                const Rect outline{r.x - 1.0f, r.y - 1.0f, r.width + 2.0f, r.height + 2.0f};
                // The outline and the well are both cut at the panel's bottom, since the area may
                // reach past it. The outline is drawn first and shows as a one-unit ring around
                // the well.
                if (auto cut = cut_at(outline, radius + 1.0f, bottom)) sink.fill_rounded_rect(cut->first, cut->second, fill(inks.hairline_alt));
                if (auto cut = cut_at(r, radius, bottom)) sink.fill_rounded_rect(cut->first, cut->second, fill(inks.well));
                std::string_view note;
                if (std::holds_alternative<Loading>(row->preview)) note = "Loading preview\u2026";
                else if (std::holds_alternative<Unavailable>(row->preview)) note = "Preview unavailable";
                if (!note.empty()) {
                    sink.text(shaped(note, m.small_size, m.body_line, 400), r.x + m.gap,
                              r.y + (r.height - m.body_line) * 0.5f, r, secondary);
                } else if (const PreviewNode* shape = preview_shape(row->preview)) {
                    const Rect inner{r.x + m.gap, r.y + m.gap, std::max(r.width - 2 * m.gap, 0.0f),
                                     std::max(r.height - 2 * m.gap, 0.0f)};
                    paint_layout_schematic(sink, theme, inks, *shape, inner, bottom);
                }
                break;
            }
            default: break;
        }
    }
}

// Draws the layout tree as small tiles, with a row of marks for the tabs of each panel. Splits
// draw nothing themselves and just divide their area, so the gaps between tiles show whatever was
// painted before.
void paint_layout_schematic(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const BrowserInks& inks,
                            const PreviewNode& shape, const Rect& rect, float bottom) {
    constexpr float kGap = 3.0f;
    // A lambda cannot name itself, so it is handed to itself as the first argument to allow
    // recursion.
    const auto walk = [&](const auto& self, const PreviewNode& node, const Rect& area) -> void {
        if (const PreviewNode::Split* split = node.split()) {
            // Keeps either child from shrinking to nothing: a stored fraction of 0.02 is drawn as
            // 0.1.
            const float fraction = std::clamp(split->fraction, 0.1f, 0.9f);
            const bool side_by_side = split->axis != 0;
            const float extent = side_by_side ? area.width : area.height;
            // The gap comes off before the share is taken. For an extent of 203 and a fraction of
            // 0.25, the first child gets 0.25 * 200 = 50 and the second 203 - 50 - 3 = 150. Both
            // stop at zero when the area is smaller than the gap.
            const float first = fraction * std::max(extent - kGap, 0.0f);
            const float second = std::max(extent - first - kGap, 0.0f);
            if (side_by_side) {
                self(self, *split->first, {area.x, area.y, first, area.height});
                self(self, *split->second, {area.x + first + kGap, area.y, second, area.height});
            } else {
                self(self, *split->first, {area.x, area.y, area.width, first});
                self(self, *split->second, {area.x, area.y + first + kGap, area.width, second});
            }
            return;
        }
        if (area.width <= 0.0f || area.height <= 0.0f) return;
        // Half the shorter side is the largest radius a tile can hold, so thin tiles get smaller
        // corners than the theme asks for.
        const float radius = std::max(std::min(theme.corner_radius, 0.5f * std::min(area.width, area.height)), 0.0f);
        const auto tile = cut_at(area, radius, bottom);
        if (!tile) return;
        sink.fill_rounded_rect(tile->first, tile->second, fill(theme.accent_soft));
        // A mark starts 4 units down and is 3 high, so a tile under 7 has no room for it.
        if (area.height < 7.0f) return;
        // Marks are 10 wide and 13 apart, with 4 units free at both ends, so n of them need 13n +
        // 5 units. A tile 60 wide fits floor(55 / 13) = 4, and a panel with 2 tabs still shows 2.
        // The leaf can't be null here, as a node that isn't a split is a leaf.
        const auto marks = std::min<std::uint32_t>(
            static_cast<std::uint32_t>(std::max(std::floor((area.width - 5.0f) / 13.0f), 0.0f)), node.leaf()->tabs);
        for (std::uint32_t k = 0; k < marks; ++k) {
            const float x = area.x + 4.0f + 13.0f * static_cast<float>(k);
            // The count above already fits the width, so this stops a last mark that rounding
            // might push over the margin.
            if (x + 10.0f > area.x + area.width - 4.0f) break;
            if (auto mark = cut_at({x, area.y + 4.0f, 10.0f, 3.0f}, 1.5f, bottom))
                sink.fill_rounded_rect(mark->first, mark->second, fill(inks.panel));
        }
    };
    walk(walk, shape, rect);
}

// Paints the dashboard list and, if it has something to show, the versions list. It sets scale_
// and refreshes by itself, so it doesn't depend on paint() having run first.
void Browser::paint_tables(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& host, float scale) {
    if (!visible()) return;
    scale_ = usable_scale(scale);
    refresh(host);
    const table::TablePalette palette =
        table::TablePalette::from_style(table::table_palette_for_theme(theme), theme);
    // Rectangle and pixel scale are set before painting because the list takes its geometry from
    // them. The overlay follows the list's own paint.
    list_.rect = list_rect_;
    list_.settings.pixel_scale = scale_;
    list_.paint(fonts_, palette, scale_);
    list_.paint_overlay(sink);
    // Without rows the list gives way only to the loading and empty notes; otherwise its header
    // still shows (nothing selected yet, say).
    const bool note_shown = versions_.loading() || (versions_.loaded() && versions_.latest() == 0);
    if (versions_pane_.collapsed() || versions_area_.width <= 0.0f || (versions_.rows().empty() && note_shown)) return;
    sync_versions_list();
    versions_list_.rect = versions_area_;
    versions_list_.settings.pixel_scale = scale_;
    // Row height, header height and text size come from the versions state, while the line height
    // comes from the browser's metrics. A change to one source doesn't reach the other.
    versions_list_.settings.row_height = versions_.row_pitch;
    versions_list_.settings.header_row_height = versions_.header_pitch;
    versions_list_.settings.text_size = versions_.text_size;
    versions_list_.settings.line_height = metrics_.body_line;
    versions_list_.paint(fonts_, palette, scale_);
    versions_list_.paint_overlay(sink);
}

// Records the whole browser in order: sheet, preview image, tables. All three take the same eased
// value of the sheet's progress, so they fade together.
void Browser::record_layer(ui_paint::PainterSink& sink, const ui_paint::Theme& theme, const Rect& host, float scale) {
    const float s = smoothstep(sheet_.progress);
    sink.set_opacity(s);
    sink.painter.set_opacity(s);
    paint(sink, theme, host, scale);
    if (open_ && preview_area_ && selected_ && !rows_.empty()) {
        // The selected id may no longer be among the rows, and its preview may not be ready. Both
        // cases leave a null pointer and no image.
        const auto found = std::ranges::find(rows_, *selected_, &BrowserRow::id);
        const auto* ready = found == rows_.end() ? nullptr : std::get_if<PreviewReady>(&found->preview);
        if (ready) {
            const Rect& p = *preview_area_;
            const Rect c = preview_panel_ ? *preview_panel_ : p;
            // The order of the arguments matters: std::max and std::min return the first one when
            // a comparison with NaN fails, so p has to come first here and below.
            const float x = std::max(p.x, c.x), y = std::max(p.y, c.y);
            // A NaN edge takes P's; a NaN or negative extent is no extent.
            const auto extent = [](float d) { return d > 0.0f ? d : 0.0f; };
            const float width = extent(std::min(p.x + p.width, c.x + c.width) - x);
            // The image keeps its full rectangle and the overlap with the panel is passed beside
            // it, so it is cut and not squeezed. An area from 100 to 300 in a panel ending at 250
            // leaves 150 units of height.
            const float height = extent(std::min(p.y + p.height, c.y + c.height) - y);
            if (width > 0.0f && height > 0.0f)
                // The sink already carries the layer's opacity.
                sink.image(ready->key, p, {x, y, width, height}, theme.corner_radius, 1.0f);
        }
    }
    record_tables(*this, sink, theme, host, scale, s);
}

}  // namespace velmar::dashboard_browser
