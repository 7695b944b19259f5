#include "app/velmar_client/viewer/stage_keys.hpp"

#include <algorithm>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/app/satellites.hpp"

namespace velmar::velmar_client {

namespace {

using ui_shell_gfx::RunnerEvent;
using ui_shell_gfx::RunnerKind;

// The vsync and deck flags live with the main window, whichever window the key came from.
StageKeyState& app_flags(StageKeyContext& context) { return context.main_state ? *context.main_state : context.state; }

void repaint(App& app, std::size_t window) {
    if (window < windows_of(app).size()) windows_of(app)[window].redraw.emplace_back("input");
}

// A section of the deck covers the dashboards, or a switch is on its way: one still waiting for
// its snapshot counts too, so a key pressed right after a rail click never reaches the ring.
bool deck_covers_stage(App& app) {
    const Deck* deck = root_deck(app);
    return deck && (deck->current() != 0 || deck->switching() || deck->pending().has_value());
}

// Files `request` into the App's one pending slot; false when it is taken already.
bool file_request(App& app, PersistRequest request) {
    if (pending_persist_request_of(app)) return false;
    pending_persist_request_of(app) = std::move(request);
    return true;
}

// Files `kind` for `panel` when a persistence host can take one.
bool file_request_for(StageKeyContext& context, PersistRequest::Kind kind, const ViewerPanel& panel) {
    if (!persist_host_of(context.app) || pending_persist_request_of(context.app)) return false;
    PersistRequest request;
    request.kind = kind;
    request.panel_id = panel.id;
    request.title = panel.caption;
    file_request(context.app, std::move(request));
    repaint(context.app, 0);
    return true;
}

// Ctrl+S: the selected panel's action, raised or on its way.
bool file_panel_request(StageKeyContext& context, PersistRequest::Kind kind) {
    const auto selected = context.stage.selected();
    return selected && file_request_for(context, kind, context.stage.panel(*selected));
}

// A: adopting the dividers acts on the panel the window shows docked; on the ring, or while a
// panel is still on its way in, there is nothing to adopt from.
void adopt_dividers(StageKeyContext& context) {
    App& app = context.app;
    const ViewerPort* viewer = context.window < windows_of(app).size() ? windows_of(app)[context.window].viewer.get() : nullptr;
    if (!viewer) return;
    const std::optional<std::size_t> index = selected_panel_index(*viewer);
    if (!index) return;
    file_request_for(context, PersistRequest::Kind::kAdoptDividers,
                     ViewerPanel{viewer->panel_id(*index), viewer->panel_caption(*index)});
}

void escape_chain(StageKeyContext& context) {
    StageControls& stage = context.stage;
    if (stage.escape_target()) {
        stage.dismiss_all();
        return;
    }
    if (stage.finish_input()) return;
    if (stage.selected()) {
        stage.escape_selected();
        return;
    }
    if (const std::optional<std::size_t> target = stage.escape_target_index()) stage.select(*target);
}

void named_shortcut(StageKeyContext& context, const KeyEvent& key, std::string_view name, bool shift,
                    Modifiers modifiers) {
    StageControls& stage = context.stage;
    App& app = context.app;
    const StageControls::Toggles toggles = stage.toggles();
    const bool control = control_only(modifiers);
    if (name == "F12") {
        if (root_deck(app)) {
            StageKeyState& flags = app_flags(context);
            flags.deck_shown = !flags.deck_shown;
            if (context.show_deck) context.show_deck(flags.deck_shown);
        }
        repaint(app, 0);
        return;
    }
    if (!key.named) return;
    switch (*key.named) {
    case NamedKey::kTab:
        if (modifiers & kControlBit) stage.cycle_focus(shift ? -1 : 1);
        return;
    case NamedKey::kSpace:
        if (!toggles.grid) stage.set_auto_rotate(!toggles.auto_rotate);
        return;
    case NamedKey::kArrowDown:
    case NamedKey::kArrowUp: {
        const int step = key.is(NamedKey::kArrowDown) ? -1 : 1;
        if (context.step_vertical) context.step_vertical(step);
        else stage.step_vertical(step);
        return;
    }
    case NamedKey::kArrowLeft:
    case NamedKey::kArrowRight: {
        const int step = key.is(NamedKey::kArrowLeft) ? -1 : 1;
        if (stage.flat()) {
            stage.step_flat(step);
        } else if (const auto selected = stage.selected(); selected && control) {
            stage.step_ring(step < 0 ? (*selected == 0 ? 0 : *selected - 1) : *selected + 1);
        }
        return;
    }
    case NamedKey::kHome: stage.go_home(); return;
    case NamedKey::kEscape: escape_chain(context); return;
    default: return;
    }
}

void character_shortcut(StageKeyContext& context, const KeyEvent& key, Modifiers modifiers) {
    if (key.named || key.characters.size() != 1) return;
    App& app = context.app;
    StageControls& stage = context.stage;
    const StageControls::Toggles toggles = stage.toggles();
    const bool plain = no_ctrl_super(modifiers), control = control_only(modifiers);
    const bool main = context.window == 0;
    switch (key.characters[0]) {
    case 'a':
        if (plain) adopt_dividers(context);
        return;
    case 'b':
        // Ctrl+B puts the docked browser on the main window's ring.
        if (control) {
            if (main && persist_host_of(app) && persist_host_of(app)->docked_browser_panel()) repaint(app, 0);
            return;
        }
        if (plain && main && context.toggle_browser) context.toggle_browser(0);
        return;
    case 'c':
        if (plain) stage.set_curve(!toggles.curve);
        return;
    case 'g':
        if (!plain) return;
        stage.set_grid(!toggles.grid);
        say_line(app, std::string("[viewer] arrangement: ") +
                          (toggles.grid ? "cylinder" : "2D grid (camera locked; G returns to the cylinder)"));
        return;
    case 'i':
        if (plain) stage.set_pane_overlay_on(!toggles.pane_overlay_on);
        return;
    case 'l':
        if (!plain) return;
        stage.set_labels(!toggles.labels);
        say_line(app, std::string("[viewer] preview labels ") +
                          (toggles.labels ? "off (hover close cell still available)" : "ON"));
        return;
    case 'm':
        if (main && is_deck_motion_key(key.characters, modifiers))
            if (Deck* deck = root_deck(app)) say_line(app, deck->toggle_motion());
        return;
    case 'p':
        if (plain && persist_host_of(app) && context.start_tour) {
            context.start_tour();
            repaint(app, 0);
        }
        return;
    case 's':
        if (control && !file_panel_request(context, PersistRequest::Kind::kSave))
            say_line(app, "[persist] nothing selected to save");
        return;
    case 't':
        if ((plain || control) && !windows_of(app).empty() && windows_of(app).front().viewer)
            set_app_theme(app, (windows_of(app).front().viewer->theme() + 1) % 3, "input");
        return;
    case 'u':
        if (plain && persist_host_of(app) && !pending_persist_request_of(app)) {
            file_request(app, PersistRequest{PersistRequest::Kind::kSwitchUser});
            repaint(app, 0);
        }
        return;
    case 'v': {
        if (!plain) return;
        StageKeyState& flags = app_flags(context);
        flags.vsync = !flags.vsync;
        if (context.set_vsync) context.set_vsync(flags.vsync);
        return;
    }
    case 'y':
        if (plain && main && context.toggle_gallery) context.toggle_gallery(0);
        return;
    case 'z':
        if (!plain) return;
        stage.set_deep_zoom(!toggles.deep_zoom);
        say_line(app, toggles.deep_zoom ? "[viewer] deep zoom off"
                                        : "[viewer] deep zoom ON (closer clamp; nearest panel re-rasters denser on settle)");
        return;
    case '`':
        if (modifiers & kControlBit) stage.set_pane_overlay_on(true);
        return;
    default: return;
    }
}

void typed_text(StageKeyContext& context, const std::string& text, Modifiers modifiers) {
    if (text.empty() || control_only(modifiers)) return;
    if (context.prompt && context.prompt->open()) {
        context.prompt->paste(text);
        repaint(context.app, context.window);
        return;
    }
    if (context.window == 0 && context.docked_browser && context.docked_browser->is_open()) {
        context.docked_browser->type_text(text);
        repaint(context.app, 0);
    }
}

}  // namespace

void prompt_key(PromptKeys& prompt, const KeyEvent& key, bool shift, bool control, const PromptClipboard& clipboard) {
    if (key.named) {
        switch (*key.named) {
        case NamedKey::kEnter: prompt.confirm(); return;
        case NamedKey::kEscape: prompt.cancel(); return;
        default: break;
        }
        if (!prompt.has_field()) return;
        switch (*key.named) {
        case NamedKey::kArrowLeft:
        case NamedKey::kArrowRight: {
            const bool forward = key.is(NamedKey::kArrowRight);
            if (control) prompt.move_word(forward, shift);
            else prompt.move(forward ? MoveDirection::kRight : MoveDirection::kLeft, shift);
            return;
        }
        case NamedKey::kHome: prompt.move(MoveDirection::kHome, shift); return;
        case NamedKey::kEnd: prompt.move(MoveDirection::kEnd, shift); return;
        case NamedKey::kBackspace: prompt.backspace(); return;
        case NamedKey::kDelete: prompt.delete_forward(); return;
        default: return;  // the blank comes as text, like every character
        }
    }
    if (!control || !prompt.has_field()) return;
    if (key.is_char('a')) {
        prompt.select_all();
    } else if (key.is_char('c') || key.is_char('x')) {
        const std::optional<std::string> taken = key.is_char('c') ? prompt.copy() : prompt.cut();
        if (taken && !taken->empty() && clipboard.write) clipboard.write(*taken);
    } else if (key.is_char('v') && !key.repeat && clipboard.read) {
        if (const std::optional<std::string> text = clipboard.read()) prompt.paste(*text);
    }
}

void home_chip_clicked(App& app, std::size_t window) {
    if (!root_driver_of(app) || window >= windows_of(app).size()) return;
    if (!file_request(app, PersistRequest{PersistRequest::Kind::kHome}))
        say_line(app, "[persist] an action is already pending -- the way home waits for it (click again)");
    repaint(app, window);
    repaint(app, 0);
}

void stage_key(StageKeyContext& context, const RunnerEvent& event, Modifiers modifiers) {
    App& app = context.app;
    // Nothing a dashboard window hears means anything before init.
    if (!root_driver_of(app) || context.window >= windows_of(app).size()) return;
    if (event.kind == RunnerKind::kText) {
        typed_text(context, event.text, modifiers);
        return;
    }
    if (event.kind != RunnerKind::kKey) return;
    if (!event.flag) {
        // Releasing the grave accent ends the pane overlay Ctrl held it for.
        if (event.text == "`" && context.stage.toggles().pane_overlay_on) {
            context.stage.set_pane_overlay_on(false);
            repaint(app, context.window);
        }
        return;
    }
    const KeyEvent key = key_event_from_name(event.text, true, event.repeat);
    const bool shift = shift_held(modifiers), control = control_only(modifiers);
    repaint(app, context.window);

    // The gallery names Y as its way out, so Y passes its drawer; its dialog's field takes Y as a
    // letter like any other.
    const bool prompt_open = context.prompt && context.prompt->open();
    if (context.gallery_on && context.window == 0 && key.is_char('y') && no_ctrl_super(modifiers) &&
        !(prompt_open && context.prompt->has_field())) {
        if (context.toggle_gallery) context.toggle_gallery(0);
        return;
    }
    if (prompt_open) {
        prompt_key(*context.prompt, key, shift, control, {context.read_clipboard, context.write_clipboard});
        return;
    }
    if (context.window == 0 && context.docked_browser && context.docked_browser->is_open()) {
        BrowserPort& browser = *context.docked_browser;
        // Characters and the blank arrive as text events; the key event would type them twice.
        const bool typed = !key.named || key.is(NamedKey::kSpace);
        if ((!typed || control) && browser_key(browser, key, shift, control)) {
            browser.set_open(false);
            if (persist_host_of(app)) persist_host_of(app)->set_browser_open(false);
        }
        return;
    }
    // The gallery's dialog is answered and its drawer stands in a window of its own: Escape
    // leaves the gallery, T recolours it, and nothing under it hears the rest.
    if (context.gallery_on && context.window == 0) {
        if (key.is(NamedKey::kEscape)) {
            if (context.toggle_gallery) context.toggle_gallery(0);
        } else if (key.is_char('t')) {
            character_shortcut(context, key, modifiers);
        }
        return;
    }
    bool offer_surface = true;
    if (control && !key.repeat && key.is_char('v')) {
        const auto text = context.read_clipboard ? context.read_clipboard() : std::nullopt;
        if (text && context.stage.route_paste(*text)) return;
        offer_surface = false;  // a paste nobody took never reaches the panel as a plain key
    }
    if (offer_surface && context.stage.route_key(key)) return;
    // Under a section of the deck the ring's keys (the arrows, Escape, Home, Tab, Space, C, G, I,
    // L, Z) would move what the page hides; the other letters still act.
    if (context.window == 0 && deck_covers_stage(app) && is_viewer_nav_key(key)) return;
    if (key.named || event.text == "F12") named_shortcut(context, key, event.text, shift, modifiers);
    else character_shortcut(context, key, modifiers);
}

}  // namespace velmar::velmar_client
