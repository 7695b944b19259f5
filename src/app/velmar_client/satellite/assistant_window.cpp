/*
 * Fills a satellite window with one assistant panel and turns the panel's state into answers the
 * window's owner polls for. Input handlers pass pointer and key events to the panel; `step`
 * restyles, places and animates it, and the paint methods draw the result. `keyboard_` is set by
 * opening, pressing or typing and reaches the pane as its focus at the next `step` or
 * `caret_owner`. `was_open_` holds the open state last reported, so show and hide requests each
 * fire once per change.
 */
#include "app/velmar_client/satellite/assistant_window.hpp"

#include <algorithm>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/app/edit_motion.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "hub/hub_pane/pane.hpp"
#include "paint/ui_paint/painter.hpp"

namespace velmar::velmar_client {
AssistantWindow::AssistantWindow(hub_slot::HubSlot hub, hub_slot::AssistantRole role,
                                 std::shared_ptr<ui_paint::FontSystem> fonts,
                                 std::shared_ptr<const ui_paint::IconSource> icons)
    : SatelliteContent(std::move(fonts), std::move(icons)), panel_(std::move(hub), role) {
    panel_.set_windowed();
}

// Requests no window itself: when this opens the panel, the next `take_show_request` reports it
// and sets `keyboard_`.
void AssistantWindow::review(std::string session_id, std::string name, std::uint64_t now_ms) {
    panel_.review(std::move(session_id), std::move(name), static_cast<std::int64_t>(now_ms));
}

void AssistantWindow::open_panel(std::uint64_t now_ms) {
    panel_.launch(static_cast<std::int64_t>(now_ms), false, true);
    // Set here too, since `take_show_request` sets it only for a panel not yet reported open.
    keyboard_ = true;
}

std::optional<std::uint64_t> AssistantWindow::caret_owner() {
    if (!panel_.is_open()) return std::nullopt;
    hub_pane::HubPane& pane = panel_.core().pane();
    // Every key the window takes goes to the composer: it holds the focus while the window does.
    pane.set_focus(keyboard_, true);
    // Asked after the focus is set, so a keyboard lost since the last `step` already counts.
    return pane.caret_owner();
}

bool AssistantWindow::step(FrameRect area, float dt, float scale) {
    // Clamped before the cast: 256 would narrow to 0, but becomes 2 here. Without a look source
    // the size is 1, which `styled_size_` starts with, so the size alone causes no restyle.
    const auto size = static_cast<std::uint8_t>(look_ ? std::min<std::uint64_t>(look_->ui_size, 2) : 1);
    bool restyle = size != styled_size_;
    if (palette_) {
        ui_paint::Palette palette = palette_();
        // Compares palettes as the source gave them, before `event_window_palette` replaces the
        // background; the adapted one could differ from its own source at every step and restyle
        // each time.
        if (!palette_seen_ || palette_seen_->slots != palette.slots || palette_seen_->factors != palette.factors) {
            theme_ = ui_paint::Theme::derive(event_window_palette(palette));
            palette_seen_ = std::move(palette);
            restyle = true;
        }
    }
    if (restyle) {
        styled_size_ = size;
        panel_.set_look(theme_, size);
    }
    panel_.place({area.x, area.y, area.width, area.height});
    panel_.update(fonts(), scale);
    hub_pane::HubPane& pane = panel_.core().pane();
    pane.set_focus(keyboard_, true);
    pane.show_caret(caret_lit_);
    const bool moving = panel_.animate(dt);
    // A dirty core reports true even when nothing animates; `paint_body` clears the mark once the
    // panel is drawn.
    return moving || panel_.core().dirty();
}

void AssistantWindow::paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect&) {
    panel_.paint(sink, theme_);
    panel_.core().clear_dirty();
}

void AssistantWindow::paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect&) {
    panel_.paint_overlay(sink);
}

bool AssistantWindow::pointer_moved(float x, float y) { return panel_.pointer_moved({x, y}); }

std::optional<std::uint8_t> AssistantWindow::cursor_kind(float x, float y) {
    const auto kind = panel_.cursor_at({x, y});
    if (!kind) return std::nullopt;
    return static_cast<std::uint8_t>(*kind);
}

void AssistantWindow::press(float x, float y, bool) {
    keyboard_ = true;
    panel_.pointer_pressed({x, y});
}

void AssistantWindow::release(float x, float y, std::uint64_t now_ms) {
    panel_.pointer_released({x, y}, static_cast<std::int64_t>(now_ms));
}

bool AssistantWindow::wheel(float x, float y, float delta, bool, bool) { return panel_.scroll({x, y}, delta); }

void AssistantWindow::pane_key(const PaneKey& key) {
    using Kind = PaneKey::Kind;
    keyboard_ = true;
    // Escape goes to the panel, not through `edit`; if the panel closes on it, the next
    // `take_hide_request` reports that.
    if (key.kind == Kind::kEscape) {
        panel_.key_escape();
        return;
    }
    panel_.edit([&](hub_pane::HubPane& pane) {
        switch (key.kind) {
        case Kind::kText: pane.insert_text(key.text); break;
        case Kind::kSubmit: pane.key_enter(key.flag); break;
        case Kind::kSubmitAlt: pane.key_enter(false); break;
        case Kind::kBackspace: pane.backspace(); break;
        case Kind::kDelete: pane.delete_forward(); break;
        case Kind::kMove: pane.move_cursor(edit_motion(key.direction), key.flag); break;
        case Kind::kSelectAll: pane.select_all(); break;
        case Kind::kCopy: clipboard_ = pane.copy(); break;
        case Kind::kCut: clipboard_ = pane.cut(); break;
        case Kind::kEscape: break;
        }
    });
}

std::optional<WindowDrag> AssistantWindow::take_drag() {
    // The panel's title bar and edges move and resize the system window.
    const auto grab = panel_.take_grab();
    if (!grab) return std::nullopt;
    return WindowDrag{grab->resize, grab->horizontal, grab->vertical};
}

// Compares with the last reported state: a panel opened and closed again between two polls is
// reported neither here nor by `take_hide_request`.
bool AssistantWindow::take_show_request() {
    // Opened from elsewhere (the AI entry, a review): the window follows the panel.
    if (!panel_.is_open() || was_open_) return false;
    was_open_ = true;
    keyboard_ = true;  // a shown window is raised with the keyboard
    return true;
}

bool AssistantWindow::take_hide_request() {
    // Its close button, an Escape or the AI entry closed the panel.
    panel_.closed_notice();
    if (panel_.is_open() || !was_open_) return false;
    was_open_ = false;
    return true;
}

bool AssistantWindow::close_window() {
    // The system close button: the conversation stays for the next opening.
    panel_.close();
    // Cleared so that `take_hide_request` does not report this closing again; `close_panel` leaves
    // it set, and the hide request follows.
    was_open_ = false;
    return true;
}

void install_assistant_windows(App& app, std::shared_ptr<ui_paint::FontSystem> fonts,
                               std::shared_ptr<const ui_paint::IconSource> icons) {
    // Without a hub, fonts or icons the tool-pane slots stay as they were.
    if (!hub_of(app) || !fonts || !icons) return;
    // Copies the shared fonts and icons; the second window takes them by move, so it must be built
    // last.
    auto orchestrator = std::make_unique<AssistantWindow>(*hub_of(app), hub_slot::AssistantRole::kOrchestrator, fonts, icons);
    auto creator = std::make_unique<AssistantWindow>(*hub_of(app), hub_slot::AssistantRole::kAgentCreator, std::move(fonts),
                                                     std::move(icons));
    const auto app_palette = app_palette_source(app);
    orchestrator->set_look_source(look_of(app));
    creator->set_look_source(look_of(app));
    orchestrator->set_palette_source(app_palette);
    creator->set_palette_source(app_palette);
    tool_panes_of(app)[1] = std::move(orchestrator);
    tool_panes_of(app)[2] = std::move(creator);
}

}  // namespace velmar::velmar_client
