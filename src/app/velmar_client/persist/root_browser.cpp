/*
 * Connects the dashboard browser to the client's windows: it records the browser's painting,
 * forwards input and reports what is on show. Recording and `hover` store the bounds they are
 * given in `host_`, and presses, cursor queries and the status line then measure against the
 * bounds stored last. A frame or a hover therefore has to come before them, or points are tested
 * against stale or empty bounds.
 */
#include "app/velmar_client/persist/root_browser.hpp"

#include <array>

#include <fmt/format.h>

#include "app/velmar_client/app/cursor_shape.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/shared/overlay_sheet.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "platform/fonts.hpp"

namespace velmar::velmar_client {

// `browser_` is built from the member `fonts_`, since the parameter has been moved from by then.
// That relies on `fonts_` being declared before `browser_`, and on `fonts` not being null.
RootBrowser::RootBrowser(std::shared_ptr<platform::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons)
    : fonts_(std::move(fonts)), icons_(std::move(icons)), browser_(dashboard_browser::BrowserStyle{}, *fonts_) {}

void RootBrowser::record_layer(ui_paint::PainterSink& sink, const ui_paint::Rect& window, float scale) {
    // Returning before `host_` is written matters too: while the browser has its own window, the
    // root window's bounds must not replace the ones `record_window` stored.
    if (!in_scene()) return;
    host_ = {window.x, window.y, window.width, window.height};
    browser_.record_layer(sink, palette(), window, scale);
}

// There is no visibility check here; `window_shown` is there for the caller to ask first.
void RootBrowser::record_window(ui_paint::PainterSink& sink, const ui_paint::Rect& host, float scale) {
    host_ = {host.x, host.y, host.width, host.height};
    browser_.record_layer(sink, palette(), host, scale);
}

dashboard_browser::BrowserStyle browser_style(const TextScale& scale) {
    // The look's scale lists nine text sizes (size, line) from the largest down, then the six
    // spacing steps; the browser reads the body pair, the small pair and the steps.
    dashboard_browser::BrowserStyle style;
    // Nine pairs fill indices 0 to 17, so the body pair is the eighth (14 and 15) and the small
    // pair the ninth (16 and 17).
    style.body_size = scale[14];
    style.body_line = scale[15];
    style.small_size = scale[16];
    style.small_line = scale[17];
    // The steps start at 18, so step 5 reads index 23. The style must not hold more steps than the
    // scale has entries from there on.
    for (std::size_t step = 0; step < style.spacing.size(); ++step) style.spacing[step] = scale[18 + step];
    return style;
}

void RootBrowser::set_text_scale(const TextScale& scale) { browser_.apply_style(browser_style(scale)); }

const ui_paint::Theme& RootBrowser::palette() const {
    // Static because a reference is returned: a plain local would be gone by the time the caller
    // paints with it.
    static const ui_paint::Theme light = ui_paint::Theme::light();
    return palette_ ? *palette_ : light;
}

std::string RootBrowser::shown_line() const {
    // While the sheet is still moving, or before any bounds are known, the centres would not match
    // where things come to rest, so nothing is reported.
    if (!browser_.is_open() || browser_.sheet_fraction() < 1.0f || host_.width <= 0.0f) return {};
    // Indexed by the action's enum value, so the order has to match the enum, and a new action
    // needs a name here or the lookup runs past the end.
    static constexpr std::array<std::string_view, 6> kNames = {"open", "copy", "rename", "describe", "share", "delete"};
    const auto centre = [](const dashboard_browser::Rect& rect) {
        // The casts drop the fraction: x 10 with width 25 has its centre at 22.5 and prints as 22.
        return fmt::format("{},{}", static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2));
    };
    const dashboard_browser::BrowserLayout placed = browser_.layout(host_);
    std::string listed;
    for (const auto& [mine, id] : browser_.listed_rows()) listed += fmt::format("{}{}", listed.empty() ? "" : ",", id);
    std::string actions;
    for (const auto& [action, rect] : browser_.action_buttons(placed))
        actions += fmt::format("{}{}@{}", actions.empty() ? "" : " ", kNames[static_cast<std::size_t>(action)], centre(rect));
    // The versions pane: its toggle, the versions in view and "Restore" while it answers; then
    // the selection's latest version and the panels of the preview it shows, as tabs a panel.
    std::string history;
    for (const auto& [number, rect] : browser_.version_rows())
        history += fmt::format("{}{}@{}", history.empty() ? "" : ",", number, centre(rect));
    const dashboard_browser::BrowserRow* row = browser_.selected_row();
    std::string preview;
    // A lambda cannot call itself by name, so it is handed itself as `self`. The first side of a
    // split is written before the second: a leaf with 2 tabs beside a split of leaves with 1 and 3
    // gives "2/1/3".
    const auto leaves = [&](const auto& self, const dashboard_browser::PreviewNode& node) -> void {
        if (const auto* split = node.split()) {
            self(self, *split->first);
            self(self, *split->second);
        } else {
            preview += fmt::format("{}{}", preview.empty() ? "" : "/", node.leaf()->tabs);
        }
    };
    // With no row selected the shape is null and the preview prints as "none".
    if (const dashboard_browser::PreviewNode* shape = row ? dashboard_browser::preview_shape(row->preview) : nullptr)
        leaves(leaves, *shape);
    const std::optional<std::uint32_t> picked = browser_.picked_version();
    // "restore" has no separator in the format because its value brings one: "restore@40,12" when
    // it is enabled and has a width, otherwise "restore=off".
    return fmt::format(
        "[ui] browser selected={} listed={} search@{} query='{}' actions={} versions@{} pane={} history={} "
        "picked={} restore{} latest={} preview={}",
        browser_.selected().value_or("none"), listed.empty() ? "none" : listed, centre(placed.search),
        browser_.search_text(), actions.empty() ? "none" : actions, centre(browser_.versions_toggle()),
        browser_.versions_open() ? "open" : "closed", history.empty() ? "none" : history,
        picked ? std::to_string(*picked) : std::string("none"),
        browser_.restore_enabled() && browser_.restore_rect().width > 0.0f ? "@" + centre(browser_.restore_rect())
                                                                            : std::string("=off"),
        row ? std::to_string(row->latest_version) : std::string("none"), preview.empty() ? "none" : preview);
}

// `extend` is passed through unchanged. The last argument is the modifier that `select_all` sets
// together with the A key, so it stays false for plain cursor moves.
void RootBrowser::move_cursor(MoveDirection direction, bool extend) {
    using Key = dashboard_browser::BrowserKey;
    switch (direction) {
        case MoveDirection::kLeft: browser_.key(Key::kLeft, extend, false); break;
        case MoveDirection::kRight: browser_.key(Key::kRight, extend, false); break;
        case MoveDirection::kHome: browser_.key(Key::kHome, extend, false); break;
        case MoveDirection::kEnd: browser_.key(Key::kEnd, extend, false); break;
        case MoveDirection::kUp:
        case MoveDirection::kDown: break;  // a one-line search field
    }
}

bool RootBrowser::hover(float x, float y, FrameRect bounds) {
    // Stored before the move is handed on, so a press that follows is measured in the same bounds
    // as this hover.
    host_ = {bounds.x, bounds.y, bounds.width, bounds.height};
    return browser_.pointer_move(host_, x, y);
}

CursorShape browser_cursor_shape(BrowserCursorFlags flags) {
    if (flags.divider) return CursorShape::kRowResize;
    if (flags.resizer) return CursorShape::kColResize;
    if (flags.link) return CursorShape::kPointer;
    return CursorShape::kDefault;
}

std::optional<CursorShape> RootBrowser::edge_cursor(float x, float y) {
    // The edge is looked up in the stored bounds, as no bounds come with the point.
    if (const auto edge = browser_.cursor_at(host_, x, y)) return cursor_shape_of(*edge);
    return std::nullopt;
}

CursorShape RootBrowser::cursor(float x, float y) {
    if (const std::optional<CursorShape> edge = edge_cursor(x, y)) return *edge;
    // The browser's own window has no sheet gate (it is the window).
    return browser_.window_hosted ? browser_cursor_shape(cursor_flags(x, y)) : CursorShape::kDefault;
}

BrowserCursorFlags RootBrowser::cursor_flags(float x, float y) {
    // Designated initializers must follow the order in which the fields are declared, which need
    // not be the order `browser_cursor_shape` tests them in.
    return {.resizer = browser_.over_resizer(host_, x, y),
            .divider = browser_.over_divider(x, y),
            .link = browser_.over_link(host_, x, y)};
}

std::optional<WindowDrag> RootBrowser::take_drag() {
    const std::optional<dashboard_browser::NativeDrag> drag = browser_.take_native_drag();
    if (!drag) return std::nullopt;
    // The first field is true for a resize and false for any other kind. Both directions are
    // narrowed to a signed byte, so they have to fit in -128 to 127.
    return WindowDrag{drag->kind == dashboard_browser::NativeDrag::Kind::kResize, static_cast<std::int8_t>(drag->horizontal),
                      static_cast<std::int8_t>(drag->vertical)};
}

}  // namespace velmar::velmar_client
