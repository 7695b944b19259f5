/*
 * Turns key names and typed text into the commands that the panes take, and answers small pointer
 * and panel questions for the input handlers. A key enters through `key_event_from_name` or
 * `typed_key`, and one translator per kind of pane then reads it together with the held Shift and
 * Control. The translators do not look at `pressed`, so a caller has to drop releases first.
 * Nothing is kept between calls here: the record of the last title press belongs to the caller,
 * and the browser and viewer are reached through their ports.
 */
#include "app/velmar_client/app/keys.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/velmar_client/app/ports.hpp"
#include "base/unicode.hpp"

namespace velmar::velmar_client {

namespace {

// A character below U+0020 or from U+007F to U+009F (the C1 range encodes as C2 80..C2 9F).
bool has_control_character(std::string_view text) {
    // Works on UTF-8 bytes. A byte from 80 to 9F is not refused by itself, because it is also the
    // tail of ordinary letters: C3 80 is a capital A with grave and passes.
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) return true;
        // Only the lead byte C2 can start a C1 character, and a C2 at the very end has no partner
        // to test. C2 85 is caught below, while C2 A0, the no-break space, passes.
        if (byte != 0xC2 || at + 1 == text.size()) continue;
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F) return true;
    }
    return false;
}

std::optional<EditorKey> editor_move(EditorKey::Kind kind, bool extend) { return EditorKey{kind, extend, {}}; }

PaneKey pane_move(MoveDirection direction, bool extend) {
    PaneKey key;
    key.kind = PaneKey::Kind::kMove;
    key.direction = direction;
    key.flag = extend;
    return key;
}

}  // namespace

// Only the event's character is lowered, so `lower` must be given in lower case: 'A' as the
// argument would match nothing. Named keys and text longer than one byte give false.
bool KeyEvent::is_char(char lower) const {
    return !named && characters.size() == 1 && unicode::ascii_lower(characters[0]) == lower;
}

KeyEvent key_event_from_name(std::string_view name, bool pressed, bool repeat) {
    // The library's own names first; the "Arrow" forms are what other layers call them.
    static constexpr std::pair<std::string_view, NamedKey> kNames[] = {
        {"Return", NamedKey::kEnter}, {"Enter", NamedKey::kEnter}, {"Keypad Enter", NamedKey::kEnter},
        {"Tab", NamedKey::kTab}, {"Space", NamedKey::kSpace}, {"Left", NamedKey::kArrowLeft},
        {"Right", NamedKey::kArrowRight}, {"Up", NamedKey::kArrowUp}, {"Down", NamedKey::kArrowDown},
        {"Home", NamedKey::kHome}, {"End", NamedKey::kEnd}, {"PageUp", NamedKey::kPageUp},
        {"PageDown", NamedKey::kPageDown}, {"Backspace", NamedKey::kBackspace}, {"Delete", NamedKey::kDelete},
        {"Escape", NamedKey::kEscape}, {"ArrowLeft", NamedKey::kArrowLeft}, {"ArrowRight", NamedKey::kArrowRight},
        {"ArrowUp", NamedKey::kArrowUp}, {"ArrowDown", NamedKey::kArrowDown},
    };
    KeyEvent key;
    key.pressed = pressed;
    key.repeat = repeat;
    // Names match exactly, case included. "Space" has to be in the table, or its five letters
    // would make it `kOther` below.
    for (const auto& [known, named] : kNames)
        if (name == known) {
            key.named = named;
            return key;
        }
    // The size counts bytes: "A" becomes "a", while "F1" or an empty name becomes `kOther` with no
    // characters. `text` stays absent in both cases, so the translators' text branches ignore such
    // an event.
    if (name.size() == 1) key.characters = std::string(1, unicode::ascii_lower(name[0]));
    else key.named = NamedKey::kOther;  // F1, Shift, CapsLock and the rest
    return key;
}

// Leaves `named` absent so that the translators reach their text branch. A typed "a" also
// satisfies `is_char('a')`, so passing it on with `control` true would read it as a shortcut.
KeyEvent typed_key(std::string_view text) {
    KeyEvent key;
    key.characters = std::string(text);
    key.text = std::string(text);
    return key;
}

bool types_text(const KeyEvent& key, Modifiers modifiers) noexcept {
    // Control counts here even when Alt is held with it, unlike in `control_only`.
    if (!key.pressed || (modifiers & kControlBit) != 0) return false;
    return key.named ? *key.named == NamedKey::kSpace : key.characters.size() == 1;
}

bool shift_held(Modifiers modifiers) noexcept { return (modifiers & kShiftBit) != 0; }

// Masking both bits and comparing with one makes Control with Alt fail, while Shift and Super lie
// outside the mask and may be held.
bool control_only(Modifiers modifiers) noexcept { return (modifiers & (kControlBit | kAltBit)) == kControlBit; }

bool no_ctrl_super(Modifiers modifiers) noexcept { return (modifiers & (kControlBit | kSuperBit)) == 0; }

std::optional<EditorKey> editor_key(const KeyEvent& key, bool shift, bool control, const ClipboardRead& clipboard) {
    using Kind = EditorKey::Kind;
    // This block returns for every key. An unlisted chord such as Ctrl+Left therefore does nothing
    // instead of falling through to the plain move.
    if (control) {
        if (key.is_char('a')) return EditorKey{Kind::kSelectAll};
        if (key.is_char('c')) return EditorKey{Kind::kCopy};
        if (key.is_char('x')) return EditorKey{Kind::kCut};
        if (key.is_char('z')) return EditorKey{shift ? Kind::kRedo : Kind::kUndo};
        if (key.is_char('y')) return EditorKey{Kind::kRedo};
        if (key.is_char('v')) {
            // No reader and no clipboard text both give no command. An empty string that was read
            // still gives an insert, with empty text.
            auto text = clipboard ? clipboard() : std::nullopt;
            if (!text) return std::nullopt;
            return EditorKey{Kind::kInsert, false, std::move(*text)};
        }
        return std::nullopt;
    }
    if (key.named) {
        switch (*key.named) {
        case NamedKey::kEnter: return EditorKey{Kind::kNewline};
        case NamedKey::kTab: return EditorKey{Kind::kIndent, shift};
        // The blank is supplied here because a key event made from a name carries no text of its
        // own.
        case NamedKey::kSpace: return EditorKey{Kind::kInsert, false, " "};
        case NamedKey::kArrowLeft: return editor_move(Kind::kMoveLeft, shift);
        case NamedKey::kArrowRight: return editor_move(Kind::kMoveRight, shift);
        case NamedKey::kArrowUp: return editor_move(Kind::kMoveUp, shift);
        case NamedKey::kArrowDown: return editor_move(Kind::kMoveDown, shift);
        case NamedKey::kHome: return editor_move(Kind::kHome, shift);
        case NamedKey::kEnd: return editor_move(Kind::kEnd, shift);
        case NamedKey::kPageUp: return editor_move(Kind::kPageUp, shift);
        case NamedKey::kPageDown: return editor_move(Kind::kPageDown, shift);
        case NamedKey::kBackspace: return EditorKey{Kind::kBackspace};
        case NamedKey::kDelete: return EditorKey{Kind::kDelete};
        case NamedKey::kEscape: return EditorKey{Kind::kEscape};
        case NamedKey::kOther: break;
        }
    }
    // Reached by typed text and by `kOther` keys. F1 has no text and so ends as no command.
    if (key.text) return EditorKey{Kind::kInsert, false, *key.text};
    return std::nullopt;
}

std::optional<PaneKey> pane_key(const KeyEvent& key, bool shift, bool control) {
    using Kind = PaneKey::Kind;
    if (control) {
        // Has to stand inside the Control block, which returns for everything else. The Enter case
        // further down would otherwise never see the chord, and Shift makes no difference to it.
        if (key.is(NamedKey::kEnter)) return PaneKey{Kind::kSubmitAlt};
        if (key.is_char('a')) return PaneKey{Kind::kSelectAll};
        if (key.is_char('c')) return PaneKey{Kind::kCopy};
        if (key.is_char('x')) return PaneKey{Kind::kCut};
        // Ctrl+V ends here too: unlike `editor_key`, this translator has no clipboard to read, so
        // a paste must be handled by the caller.
        return std::nullopt;
    }
    if (key.named) {
        switch (*key.named) {
        case NamedKey::kEnter: return PaneKey{Kind::kSubmit, shift};
        case NamedKey::kArrowLeft: return pane_move(MoveDirection::kLeft, shift);
        case NamedKey::kArrowRight: return pane_move(MoveDirection::kRight, shift);
        case NamedKey::kArrowUp: return pane_move(MoveDirection::kUp, shift);
        case NamedKey::kArrowDown: return pane_move(MoveDirection::kDown, shift);
        case NamedKey::kHome: return pane_move(MoveDirection::kHome, shift);
        case NamedKey::kEnd: return pane_move(MoveDirection::kEnd, shift);
        case NamedKey::kBackspace: return PaneKey{Kind::kBackspace};
        case NamedKey::kDelete: return PaneKey{Kind::kDelete};
        case NamedKey::kEscape: return PaneKey{Kind::kEscape};
        // Tab, the blank and the page keys leave the switch and give nothing unless they carry
        // text. A blank reaches the pane through its `typed_key` event.
        default: break;
        }
    }
    if (key.text) {
        PaneKey text;
        text.kind = Kind::kText;
        text.text = *key.text;
        return text;
    }
    return std::nullopt;
}

std::optional<FormKey> form_key(const KeyEvent& key, bool control) {
    using Kind = FormKey::Kind;
    if (control) return std::nullopt;
    if (key.named) {
        switch (*key.named) {
        case NamedKey::kEnter: return FormKey{Kind::kSubmit};
        case NamedKey::kTab: return FormKey{Kind::kTab};
        case NamedKey::kArrowDown: return FormKey{Kind::kDown};
        case NamedKey::kArrowUp: return FormKey{Kind::kUp};
        case NamedKey::kEnd: return FormKey{Kind::kEnd};
        case NamedKey::kHome: return FormKey{Kind::kHome};
        case NamedKey::kBackspace: return FormKey{Kind::kBackspace};
        case NamedKey::kDelete: return FormKey{Kind::kDelete};
        case NamedKey::kEscape: return FormKey{Kind::kEscape};
        default: break;
        }
    }
    // One control character refuses the whole text, not just itself: "ab" with a newline after it
    // enters nothing.
    if (key.text && !key.text->empty() && !has_control_character(*key.text)) return FormKey{Kind::kText, *key.text};
    return std::nullopt;
}

bool browser_key(BrowserPort& browser, const KeyEvent& key, bool shift, bool control) {
    // Named keys come before the Control test, so Ctrl+Enter opens the highlighted entry just as
    // Enter does.
    if (key.named) {
        switch (*key.named) {
        case NamedKey::kEnter: browser.open_highlighted(); return false;
        case NamedKey::kSpace: browser.type_text(" "); return false;
        case NamedKey::kArrowDown: browser.move_highlight(1); return false;
        case NamedKey::kArrowUp: browser.move_highlight(-1); return false;
        case NamedKey::kArrowLeft: browser.move_cursor(MoveDirection::kLeft, shift); return false;
        case NamedKey::kArrowRight: browser.move_cursor(MoveDirection::kRight, shift); return false;
        case NamedKey::kHome: browser.move_cursor(MoveDirection::kHome, shift); return false;
        case NamedKey::kEnd: browser.move_cursor(MoveDirection::kEnd, shift); return false;
        case NamedKey::kBackspace: browser.delete_backward(); return false;
        case NamedKey::kDelete: browser.delete_forward(); return false;
        // The result is turned round: when `escape()` returns false, the caller is told to close
        // the browser.
        case NamedKey::kEscape: return !browser.escape();
        default: return false;
        }
    }
    if (!control) {
        // Types `characters`, not `text`. A letter event from `key_event_from_name` therefore
        // types as well, and feeding both it and the `typed_key` of the same press would enter the
        // letter twice.
        browser.type_text(key.characters);
    } else if (key.is_char('a')) {
        browser.select_all();
    }
    return false;
}

bool is_double_click(const Click& previous, std::chrono::steady_clock::time_point now, float x, float y) noexcept {
    const auto elapsed = std::max(now - previous.at, std::chrono::steady_clock::duration::zero());
    // All limits are strict: 399 ms counts and 400 ms does not. Each axis is tested by itself, so
    // a press 3.5 pixels off on both still counts, though it lies almost 5 away in a straight
    // line.
    return elapsed < std::chrono::milliseconds(400) && std::fabs(x - previous.x) < 4.0f &&
           std::fabs(y - previous.y) < 4.0f;
}

TitlePress title_press(std::optional<Click>& record, std::chrono::steady_clock::time_point now, float x, float y) noexcept {
    if (record && is_double_click(*record, now, x, y)) {
        // Presses at 0, 200 and 350 ms in one place give move, toggle, move. Without the reset,
        // the third would be compared with the first and toggle back.
        record.reset();
        return TitlePress::kToggleMaximised;
    }
    // Also replaces a record that was too old or too far away, so the next press is measured from
    // this one.
    record = Click{now, x, y};
    return TitlePress::kMove;
}

std::optional<WindowDrag> window_edge_at(float x, float y, float width, float height) noexcept {
    constexpr float kEdge = 8.0f;
    // In a window 800 wide, x = 7 gives -1, 792 gives 0 and 793 gives 1. The left side is tested
    // first and wins where a window is narrower than both bands, and a pointer outside the window
    // counts as on the nearer edge.
    const std::int8_t horizontal = x < kEdge ? -1 : x > width - kEdge ? 1 : 0;
    const std::int8_t vertical = y < kEdge ? -1 : y > height - kEdge ? 1 : 0;
    if (horizontal == 0 && vertical == 0) return std::nullopt;
    return WindowDrag{true, horizontal, vertical};
}

CursorShape edge_cursor(const WindowDrag& edge) noexcept {
    // An edge with both directions 0 would also get this cursor, but `window_edge_at` returns none
    // in that case.
    if (edge.vertical == 0) return CursorShape::kEwResize;
    if (edge.horizontal == 0) return CursorShape::kNsResize;
    // North-east and south-west share a diagonal, as do north-west and south-east.
    return edge.horizontal == edge.vertical ? CursorShape::kNwseResize : CursorShape::kNeswResize;
}

// A viewer that has no room at the moment contains no point.
bool room_contains(const ViewerPort& viewer, float x, float y) {
    const auto room = viewer.room();
    return room && room->contains(x, y);
}

// Modifiers are not looked at, so Ctrl+C also counts as 'c' here. A caller that wants bare letters
// tests `no_ctrl_super` as well.
bool is_viewer_nav_key(const KeyEvent& key) {
    if (key.named) {
        switch (*key.named) {
        case NamedKey::kTab:
        case NamedKey::kSpace:
        case NamedKey::kArrowDown:
        case NamedKey::kArrowLeft:
        case NamedKey::kArrowRight:
        case NamedKey::kArrowUp:
        case NamedKey::kHome:
        case NamedKey::kEscape: return true;
        default: return false;
        }
    }
    return key.is_char('c') || key.is_char('g') || key.is_char('i') || key.is_char('l') || key.is_char('z');
}

std::optional<std::size_t> selected_panel_index(const ViewerPort& viewer) {
    const auto selected = viewer.selected_panel();
    if (!selected || !viewer.docked()) return std::nullopt;
    // The selection is held as an id, so its position is searched for on each call. An id that is
    // no longer among the panels gives none.
    for (std::size_t index = 0; index < viewer.panel_count(); ++index)
        if (viewer.panel_id(index) == *selected) return index;
    return std::nullopt;
}

void set_grid_layout(ViewerPort& viewer, bool on) {
    if (viewer.grid() == on) return;
    viewer.set_layout_mode(on, 10, 19);
}

}  // namespace velmar::velmar_client
