#pragma once
// The keyboard vocabulary of a dashboard window (`stage_key`): a pressed key goes to the first
// layer that applies, in this order: the window's prompt, the main window's docked browser, a
// paste or a key for the selected panel's content, and finally the stage's shortcut table (view
// toggles, theme, vsync, the browser and the gallery, the tour, the deck's motion and the
// persistence actions). Frame thread only.
//
//   StageKeyContext context{app, index, stage, ...};
//   stage_key(context, key_event_from_name(event.text, event.flag, event.repeat), event.modifiers);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

class App;

// A dashboard window's stage as its shortcuts reach it. The root window's is `RootStage`.
class StageControls {
public:
    virtual ~StageControls() = default;
    virtual std::size_t panel_count() const = 0;
    virtual ViewerPanel panel(std::size_t index) const = 0;
    // The selected panel, raised or on its way; none on the bare ring.
    virtual std::optional<std::size_t> selected() const = 0;
    virtual void select(std::size_t index) = 0;
    // The selected panel lies flat and takes input.
    virtual bool flat() const = 0;
    // Steps out of the selected panel; false when none was selected.
    virtual bool escape_selected() = 0;
    virtual void step_flat(int step) = 0;
    virtual void step_ring(std::size_t to) = 0;
    virtual void step_vertical(int step) = 0;
    virtual void go_home() = 0;
    // Spotlights on the panels' leaves: Tab moves the selected panel's, Escape puts them out.
    virtual void cycle_focus(int step) = 0;
    virtual bool escape_target() const = 0;
    virtual void dismiss_all() = 0;
    // The panel Escape last stepped out of, while it stands on the ring.
    virtual std::optional<std::size_t> escape_target_index() const = 0;
    // Ends a panel drag, or the selected dashboard's own drag, in progress; false when none was.
    virtual bool finish_input() = 0;
    // A key (or pasted text) for the overlays and the selected panel's content; true when taken.
    virtual bool route_key(const KeyEvent& key) { (void)key; return false; }
    virtual bool route_paste(const std::string& text) { (void)text; return false; }

    struct Toggles {
        bool auto_rotate = false, curve = true, grid = false, labels = true, pane_overlay_on = false, deep_zoom = false;
        friend bool operator==(const Toggles&, const Toggles&) = default;
    };
    virtual Toggles toggles() const = 0;
    virtual void set_auto_rotate(bool on) = 0;
    virtual void set_curve(bool on) = 0;
    virtual void set_grid(bool on) = 0;
    virtual void set_labels(bool on) = 0;
    virtual void set_pane_overlay_on(bool on) = 0;
    virtual void set_deep_zoom(bool on) = 0;
};

// What the shortcuts keep between keys. Every window remembers its own Escape; the vsync and the
// deck flags are the App's and the main window's, kept in the main window's state.
struct StageKeyState {
    bool vsync = true;
    bool deck_shown = true;  // F12
};

// The window's prompt as keys reach it (the kit's prompt with the App's fonts).
class PromptKeys {
public:
    virtual ~PromptKeys() = default;
    virtual bool open() const = 0;
    virtual bool has_field() const = 0;
    virtual void confirm() = 0;
    virtual void cancel() = 0;
    virtual void paste(std::string_view text) = 0;
    virtual void move(MoveDirection direction, bool extend) = 0;
    virtual void move_word(bool forward, bool extend) = 0;
    virtual void backspace() = 0;
    virtual void delete_forward() = 0;
    virtual void select_all() = 0;
    // The selection's text (cut also takes it out of the field); none when nothing is selected.
    virtual std::optional<std::string> copy() = 0;
    virtual std::optional<std::string> cut() = 0;
};

// A pressed key for an open prompt: Enter, Escape and the usual editing keys of its one-line field
// (the arrows, Ctrl with them by words, Home, End, Shift to select, Backspace, Delete, Ctrl+A, C, X
// and V). Typed characters and the blank arrive as text events and are pasted from there.
struct PromptClipboard {
    std::function<std::optional<std::string>()> read;
    std::function<void(const std::string&)> write;
};
void prompt_key(PromptKeys& prompt, const KeyEvent& key, bool shift, bool control, const PromptClipboard& clipboard);

// Everything one key of dashboard window `window` may reach; absent parts are skipped. In another
// window than the main one the docked browser, the gallery, the browser drawer, Ctrl+B and the
// deck's motion do nothing; F12 still flips the main window's deck.
struct StageKeyContext {
    App& app;
    std::size_t window = 0;
    StageControls& stage;
    StageKeyState& state;
    StageKeyState* main_state = nullptr;    // the main window's, when `window` is another one
    PromptKeys* prompt = nullptr;          // the window's prompt, open or not
    BrowserPort* docked_browser = nullptr;  // the main window's browser layer, drawn inside the window
    std::function<std::optional<std::string>()> read_clipboard;
    std::function<void(const std::string&)> write_clipboard;
    std::function<void(bool on)> set_vsync;  // every render target
    std::function<void(std::size_t window)> toggle_gallery, toggle_browser;
    std::function<void()> start_tour;
    std::function<void(bool shown)> show_deck;  // F12: the main window's deck drawn or left out
    // ArrowUp/ArrowDown: the window a carried pane hovers steps in its place (and repaints);
    // none: this window's stage steps.
    std::function<void(int step)> step_vertical;
    bool gallery_on = false;  // Y then leaves it from under its own dialog and drawer
};

// One key event of a dashboard window (a key pressed or released, or typed text), with the App's
// modifier bits (Shift 0x4, Control 0x20, Alt 0x100).
void stage_key(StageKeyContext& context, const ui_shell_gfx::RunnerEvent& event, Modifiers modifiers);

// A completed click on the home chip of dashboard window `window` files the way home into the
// App's one pending persistence slot; with the slot taken it says so and the click is spent.
void home_chip_clicked(App& app, std::size_t window);

}  // namespace velmar::velmar_client
