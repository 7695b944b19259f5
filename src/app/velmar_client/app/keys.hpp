#pragma once
// Keys of the tool windows as their panes take them: a pressed key becomes one small command
// (`editor_key` for the editor, `pane_key` for the inspector and the assistants, `form_key` for
// the teams window, `browser_key` straight into the dashboard browser). Beside them the small
// pure helpers that the dashboard windows' input handler shares (double click, room hit test,
// navigation keys, the selected panel, the grid switch). All run on the frame thread.
//
//   const KeyEvent key = key_event_from_name("Left", true, false);
//   if (auto command = pane_key(key, shift, control_only)) pane.key(*command);
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/velmar_client/app/window_types.hpp"

namespace velmar::velmar_client {

class BrowserPort;
class ViewerPort;

enum class NamedKey : std::uint8_t {
    kEnter, kTab, kSpace, kArrowLeft, kArrowRight, kArrowUp, kArrowDown, kHome, kEnd, kPageUp, kPageDown,
    kBackspace, kDelete, kEscape, kOther,
};

// A key as the translators read it: a named key, or the characters of its logical key, and the
// text it produced.
struct KeyEvent {
    std::optional<NamedKey> named;  // absent for a character key
    std::string characters;         // the logical key's characters when it is not named
    std::optional<std::string> text;
    bool pressed = true;
    bool repeat = false;

    bool is(NamedKey key) const { return named == key; }
    // The logical key is exactly one character equal to `lower` or its ASCII upper case.
    bool is_char(char lower) const;
};

// The windowing library names keys ("Return", "Left", "A"); letters become the unshifted
// character. Its key events carry no text: typed text arrives as its own event (`typed_key`).
KeyEvent key_event_from_name(std::string_view name, bool pressed, bool repeat);
// A text event as a key whose logical key and produced text are the typed text.
KeyEvent typed_key(std::string_view text);
// A pressed key whose text comes as its own text event: a character key or the blank, with no
// Ctrl held (modifier bits as `shift_held` reads them). A field that has the keyboard takes these
// whole, so the key event itself must not reach a shortcut as well.
bool types_text(const KeyEvent& key, Modifiers modifiers) noexcept;

struct EditorKey {
    enum class Kind : std::uint8_t {
        kMoveLeft, kMoveRight, kMoveUp, kMoveDown, kHome, kEnd, kPageUp, kPageDown, kInsert, kNewline, kBackspace,
        kDelete, kIndent, kSelectAll, kUndo, kRedo, kCopy, kCut, kEscape,
    };
    Kind kind = Kind::kEscape;
    bool flag = false;  // extend selection for moves, outdent for Indent
    std::string text;   // Insert
    friend bool operator==(const EditorKey&, const EditorKey&) = default;
};

enum class MoveDirection : std::uint8_t { kLeft, kRight, kUp, kDown, kHome, kEnd };
struct PaneKey {
    enum class Kind : std::uint8_t { kText, kSubmit, kEscape, kBackspace, kDelete, kMove, kSelectAll, kCopy, kCut, kSubmitAlt };
    Kind kind = Kind::kEscape;
    bool flag = false;  // shift for Submit, extend for Move
    MoveDirection direction = MoveDirection::kLeft;
    std::string text;
    friend bool operator==(const PaneKey&, const PaneKey&) = default;
};

struct FormKey {
    enum class Kind : std::uint8_t { kBackspace, kDelete, kSubmit, kEscape, kUp, kDown, kTab, kHome, kEnd, kText };
    Kind kind = Kind::kEscape;
    std::string text;  // Text
    friend bool operator==(const FormKey&, const FormKey&) = default;
};

using ClipboardRead = std::function<std::optional<std::string>()>;

std::optional<EditorKey> editor_key(const KeyEvent& key, bool shift, bool control_only, const ClipboardRead& clipboard);
std::optional<PaneKey> pane_key(const KeyEvent& key, bool shift, bool control_only);
// The teams window's fields only type, delete, jump to their ends and submit: no Control key
// acts there, and the arrows across the text are not theirs.
std::optional<FormKey> form_key(const KeyEvent& key, bool control_only);
// Feeds a key to the dashboard browser; true when the browser asks to be closed.
bool browser_key(BrowserPort& browser, const KeyEvent& key, bool shift, bool control_only);

// The modifier flags of the held set: Shift; Control without Alt (Control with Alt is the AltGr
// chord); neither Control nor Super (Shift and Alt may be held), which the letter shortcuts want.
bool shift_held(Modifiers modifiers) noexcept;
bool control_only(Modifiers modifiers) noexcept;
bool no_ctrl_super(Modifiers modifiers) noexcept;

struct Click {
    std::chrono::steady_clock::time_point at;
    float x = 0.0f, y = 0.0f;
};

// Less than 400 ms after the previous click (a clock that went back counts as 0) and under 4
// logical pixels away on both axes.
bool is_double_click(const Click& previous, std::chrono::steady_clock::time_point now, float x, float y) noexcept;
// A press on a dashboard window's title strip. The second of a double press flips the window's
// maximised state and uses the record up, so a third quick press moves the window again; any
// other press is remembered and moves the window.
enum class TitlePress : std::uint8_t { kMove, kToggleMaximised };
TitlePress title_press(std::optional<Click>& record, std::chrono::steady_clock::time_point now, float x, float y) noexcept;
// The window edge or corner a pointer at (x, y) of a window `width` x `height` (logical) lies on:
// within 8 pixels of a side; none inside. The resize direction of a drag from there.
std::optional<WindowDrag> window_edge_at(float x, float y, float width, float height) noexcept;
// The resize cursor of an edge or corner.
CursorShape edge_cursor(const WindowDrag& edge) noexcept;
bool room_contains(const ViewerPort& viewer, float x, float y);
bool is_viewer_nav_key(const KeyEvent& key);
std::optional<std::size_t> selected_panel_index(const ViewerPort& viewer);
// Switches the viewer between the grid and the cylinder; the same value changes nothing.
void set_grid_layout(ViewerPort& viewer, bool on);

}  // namespace velmar::velmar_client
