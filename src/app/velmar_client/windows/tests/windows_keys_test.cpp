// The key translators of the tool windows and the input helpers of the dashboard windows.
#include <gtest/gtest.h>

#include "app/velmar_client/tests/window_port_fakes.hpp"
#include "app/velmar_client/app/keys.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;
using namespace std::chrono_literals;

namespace {

// Leaves `characters` empty and `text` unset, so a translator can only go by `named`. The editor's
// "space" row therefore shows that its blank comes from the key's name and not from typed text.
KeyEvent named_key(NamedKey key) {
    KeyEvent event;
    event.named = key;
    return event;
}
// A character key that produced `text` (the same characters unless given).
KeyEvent char_key(std::string characters, std::optional<std::string> text = std::nullopt) {
    KeyEvent event;
    event.characters = characters;
    // An engaged optional counts as given even when its string is empty: char_key("", "") keeps an
    // empty `text` instead of falling back to `characters`, which is what the form table's "empty
    // text" row needs.
    event.text = text ? text : std::optional<std::string>(characters);
    return event;
}
// A character key that typed nothing, as the shortcut rows need it: with `text` unset, a row that
// still gets an inserted string must have it from elsewhere, such as the clipboard.
KeyEvent silent_char(std::string characters) {
    KeyEvent event;
    event.characters = std::move(characters);
    return event;
}

using EK = EditorKey::Kind;
using PK = PaneKey::Kind;
using FK = FormKey::Kind;

}  // namespace

TEST(WindowsKeys, LibraryNamesBecomeNamedOrCharacterKeys) {
    // An empty second place means the key has to come out as a character key, with the third place
    // as its characters. Letters arrive in lower case ("A" gives "a"), and names such as "F5" or
    // "Left Shift" become kOther with no characters, so a key's name is never taken for text.
    const std::tuple<const char*, std::optional<NamedKey>, const char*> kCases[] = {
        {"Return", NamedKey::kEnter, ""},       {"Left", NamedKey::kArrowLeft, ""},
        {"PageDown", NamedKey::kPageDown, ""},  {"Escape", NamedKey::kEscape, ""},
        {"A", std::nullopt, "a"},               {"7", std::nullopt, "7"},
        {"F5", NamedKey::kOther, ""},           {"Left Shift", NamedKey::kOther, ""},
    };
    for (const auto& [name, named, characters] : kCases) {
        SCOPED_TRACE(name);
        const KeyEvent key = key_event_from_name(name, true, false);
        EXPECT_EQ(key.named, named);
        EXPECT_EQ(key.characters, characters);
        EXPECT_FALSE(key.text);  // typed text comes as its own event
    }
    // The counterpart of the events above: here both fields carry the whole UTF-8 string, two
    // bytes for this one letter, so typed text must not be cut to a single byte.
    const KeyEvent typed = typed_key("é");
    EXPECT_EQ(typed.characters, "é");
    EXPECT_EQ(typed.text, "é");
}

TEST(WindowsKeys, EditorKeyTable) {
    // The translator gets the clipboard as a callable. Its fixed answer appears in no row's key,
    // so an insert of "pasted" can only have come from reading it.
    const ClipboardRead clipboard = [] { return std::optional<std::string>("pasted"); };
    // `control` is the answer to "Control without Alt", already worked out by the caller, which is
    // why the ctrl+alt row passes false. An empty `want` means that the press gives the editor no
    // key at all.
    struct Case {
        const char* what;
        KeyEvent key;
        bool shift, control;
        std::optional<EditorKey> want;
    };
    // The second field of EditorKey carries Shift for moves and for Tab, and the third the text to
    // insert. Under Control the letter is matched without regard to case ("C" copies), and Shift
    // matters there too: it turns the undo of "z" into a redo. Named keys give nothing under
    // Control, even those that move the caret without it.
    const Case kCases[] = {
        {"ctrl+a", silent_char("a"), false, true, EditorKey{EK::kSelectAll}},
        {"ctrl+C", silent_char("C"), false, true, EditorKey{EK::kCopy}},
        {"ctrl+x", silent_char("x"), false, true, EditorKey{EK::kCut}},
        {"ctrl+z", silent_char("z"), false, true, EditorKey{EK::kUndo}},
        {"ctrl+shift+z", silent_char("z"), true, true, EditorKey{EK::kRedo}},
        {"ctrl+y", silent_char("y"), false, true, EditorKey{EK::kRedo}},
        {"ctrl+v", silent_char("v"), false, true, EditorKey{EK::kInsert, false, "pasted"}},
        {"ctrl+q", silent_char("q"), false, true, std::nullopt},
        {"ctrl+enter", named_key(NamedKey::kEnter), false, true, std::nullopt},
        // Control with Alt is not control-only: the ordinary table inserts the text.
        {"ctrl+alt+z", char_key("z"), false, false, EditorKey{EK::kInsert, false, "z"}},
        {"enter", named_key(NamedKey::kEnter), false, false, EditorKey{EK::kNewline}},
        {"tab", named_key(NamedKey::kTab), false, false, EditorKey{EK::kIndent, false}},
        {"shift+tab", named_key(NamedKey::kTab), true, false, EditorKey{EK::kIndent, true}},
        {"space", named_key(NamedKey::kSpace), false, false, EditorKey{EK::kInsert, false, " "}},
        {"shift+left", named_key(NamedKey::kArrowLeft), true, false, EditorKey{EK::kMoveLeft, true}},
        {"down", named_key(NamedKey::kArrowDown), false, false, EditorKey{EK::kMoveDown, false}},
        {"shift+pagedown", named_key(NamedKey::kPageDown), true, false, EditorKey{EK::kPageDown, true}},
        {"home", named_key(NamedKey::kHome), false, false, EditorKey{EK::kHome, false}},
        {"ctrl+up: only characters act with Control", named_key(NamedKey::kArrowUp), false, true, std::nullopt},
        {"ctrl+shift+down", named_key(NamedKey::kArrowDown), true, true, std::nullopt},
        {"ctrl+left", named_key(NamedKey::kArrowLeft), false, true, std::nullopt},
        {"backspace", named_key(NamedKey::kBackspace), false, false, EditorKey{EK::kBackspace}},
        {"delete", named_key(NamedKey::kDelete), false, false, EditorKey{EK::kDelete}},
        {"escape", named_key(NamedKey::kEscape), false, false, EditorKey{EK::kEscape}},
        {"text", char_key("q", "Q"), true, false, EditorKey{EK::kInsert, false, "Q"}},
        {"no text", named_key(NamedKey::kOther), false, false, std::nullopt},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.what);
        // Both sides are optionals, so a row passes when both are empty or both hold equal keys. A
        // row that wants nothing fails on any key, even one with an empty text.
        EXPECT_EQ(editor_key(test.key, test.shift, test.control, clipboard), test.want);
    }
    // An unreadable clipboard makes the paste do nothing.
    EXPECT_EQ(editor_key(silent_char("v"), false, true, [] { return std::optional<std::string>(); }), std::nullopt);
}

TEST(WindowsKeys, PaneKeyTable) {
    const auto text = [](std::string value) {
        PaneKey key;
        key.kind = PK::kText;
        key.text = std::move(value);
        return key;
    };
    // For a move the flag says whether the selection is extended, and it follows Shift: shift+end
    // wants (kEnd, true), a plain up wants (kUp, false).
    const auto move = [](MoveDirection direction, bool extend) {
        PaneKey key;
        key.kind = PK::kMove;
        key.direction = direction;
        key.flag = extend;
        return key;
    };
    struct Case {
        const char* what;
        KeyEvent key;
        bool shift, control;
        std::optional<PaneKey> want;
    };
    // This differs from the editor's table in ways that matter when the two are changed together:
    // Enter submits instead of breaking the line, ctrl+enter has a meaning of its own, and
    // PageDown and ctrl+v give no key. pane_key takes no clipboard, so it has nothing to paste
    // from.
    const Case kCases[] = {
        {"ctrl+enter", named_key(NamedKey::kEnter), false, true, PaneKey{PK::kSubmitAlt}},
        {"ctrl+a", silent_char("A"), false, true, PaneKey{PK::kSelectAll}},
        {"ctrl+c", silent_char("c"), false, true, PaneKey{PK::kCopy}},
        {"ctrl+x", silent_char("x"), false, true, PaneKey{PK::kCut}},
        {"ctrl+v", silent_char("v"), false, true, std::nullopt},
        {"enter", named_key(NamedKey::kEnter), false, false, PaneKey{PK::kSubmit, false}},
        {"shift+enter", named_key(NamedKey::kEnter), true, false, PaneKey{PK::kSubmit, true}},
        {"shift+end", named_key(NamedKey::kEnd), true, false, move(MoveDirection::kEnd, true)},
        {"up", named_key(NamedKey::kArrowUp), false, false, move(MoveDirection::kUp, false)},
        {"escape", named_key(NamedKey::kEscape), false, false, PaneKey{PK::kEscape}},
        {"pagedown", named_key(NamedKey::kPageDown), false, false, std::nullopt},
        {"text", char_key("h"), false, false, text("h")},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(pane_key(test.key, test.shift, test.control), test.want);
    }
}

TEST(WindowsKeys, FormKeyTable) {
    // There is no Shift here because form_key does not take it; Control is the one modifier that
    // can change the outcome.
    struct Case {
        const char* what;
        KeyEvent key;
        bool control;
        std::optional<FormKey> want;
    };
    // The Control rows use keys that did produce text, so their empty result must come from the
    // modifier and not from a lack of text. Without Control the text itself decides. One control
    // character refuses the whole string, as "a\x7f" shows. The bytes C2 85 are U+0085 in UTF-8,
    // so looking for bytes below 0x20 is not enough, while "ü" (C3 BC) also lies above ASCII and
    // has to pass.
    const Case kCases[] = {
        {"ctrl+enter", named_key(NamedKey::kEnter), true, std::nullopt},
        {"ctrl+text", char_key("b"), true, std::nullopt},
        {"ctrl+a", char_key("a"), true, std::nullopt},
        {"ctrl+v", char_key("v"), true, std::nullopt},
        {"ctrl+space", KeyEvent{NamedKey::kSpace, "", " "}, true, std::nullopt},
        {"enter", named_key(NamedKey::kEnter), false, FormKey{FK::kSubmit}},
        {"tab", named_key(NamedKey::kTab), false, FormKey{FK::kTab}},
        {"down", named_key(NamedKey::kArrowDown), false, FormKey{FK::kDown}},
        {"home", named_key(NamedKey::kHome), false, FormKey{FK::kHome}},
        {"end", named_key(NamedKey::kEnd), false, FormKey{FK::kEnd}},
        {"left is no field key", named_key(NamedKey::kArrowLeft), false, std::nullopt},
        {"nor is right", named_key(NamedKey::kArrowRight), false, std::nullopt},
        {"space", KeyEvent{NamedKey::kSpace, "", " "}, false, FormKey{FK::kText, " "}},
        {"text", char_key("ü"), false, FormKey{FK::kText, "ü"}},
        {"control character", char_key("\x01"), false, std::nullopt},
        {"delete character", char_key("a\x7f"), false, std::nullopt},
        {"C1 control", char_key("\xc2\x85"), false, std::nullopt},
        {"empty text", char_key("", ""), false, std::nullopt},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(form_key(test.key, test.control), test.want);
    }
}

TEST(WindowsKeys, BrowserKeyActsOnTheBrowser) {
    // `calls` is what the fake browser should have written down, in order; an empty list means
    // that the key must not touch it. The wanted "type  " ends in two blanks: one after the word
    // and the typed one.
    struct Case {
        const char* what;
        KeyEvent key;
        bool shift, control;
        std::vector<std::string> calls;
    };
    const Case kCases[] = {
        {"enter", named_key(NamedKey::kEnter), false, false, {"open row"}},
        {"space", named_key(NamedKey::kSpace), false, false, {"type  "}},
        {"up", named_key(NamedKey::kArrowUp), false, false, {"highlight -1"}},
        {"shift+home", named_key(NamedKey::kHome), true, false, {"cursor 4 extend"}},
        {"backspace", named_key(NamedKey::kBackspace), false, false, {"backspace"}},
        {"character", silent_char("k"), false, false, {"type k"}},
        {"ctrl+a", silent_char("a"), false, true, {"select all"}},
        {"ctrl+k", silent_char("k"), false, true, {}},
        {"F-key", named_key(NamedKey::kOther), false, false, {}},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.what);
        // A new fake for each row, since its calls pile up and would otherwise carry over into the
        // next comparison.
        FakeBrowser browser;
        // The result tells whether the browser should close, not whether the key was used: it is
        // false for rows that act and for rows that do nothing.
        EXPECT_FALSE(browser_key(browser, test.key, test.shift, test.control));
        EXPECT_EQ(browser.calls, test.calls);
    }
    // Escape closes the browser only once it has nothing left to dismiss.
    FakeBrowser browser;
    // With one thing to dismiss, the first Escape uses it up and returns false; the second finds
    // nothing left and returns true. The two calls have to run on the same browser in this order.
    browser.dismissable = 1;
    EXPECT_FALSE(browser_key(browser, named_key(NamedKey::kEscape), false, false));
    EXPECT_TRUE(browser_key(browser, named_key(NamedKey::kEscape), false, false));
}

TEST(WindowsKeys, ModifierFlags) {
    // The values are bit masks that combine: 0x24 is Shift (0x4) with Control (0x20), and 0x120 is
    // Control with Alt (0x100). control_only asks for Control to be there and Alt not to be,
    // whereas no_ctrl_super only asks for absences, so it also accepts 0x104.
    EXPECT_TRUE(shift_held(0x4));
    EXPECT_FALSE(shift_held(0x20));
    EXPECT_TRUE(control_only(0x20));
    EXPECT_TRUE(control_only(0x24));   // Shift does not matter
    EXPECT_FALSE(control_only(0x120));  // Control with Alt
    EXPECT_FALSE(control_only(0x0));
    EXPECT_TRUE(no_ctrl_super(0x104));   // Shift and Alt may be held
    EXPECT_FALSE(no_ctrl_super(0x20));
    EXPECT_FALSE(no_ctrl_super(0x800));  // Super
}

TEST(WindowsKeys, DoubleClickNeedsUnder400MsAndUnder4Px) {
    // Starting ten seconds in keeps the row that goes back 50 ms after the clock's zero.
    const auto start = std::chrono::steady_clock::time_point{} + 10s;
    const Click previous{start, 100.0f, 50.0f};
    // The offsets are in microseconds so that a row can stand 1 us short of the limit; the
    // millisecond literals convert without loss. The limit of 4 px holds for each axis by itself:
    // 103.9 and 46.1 are each 3.9 px off, about 5.5 px along the diagonal, and still count as a
    // double click.
    const std::tuple<std::chrono::microseconds, float, float, bool> kCases[] = {
        {0ms, 100.0f, 50.0f, true},
        {399ms, 103.9f, 46.1f, true},
        {399ms + 999us, 100.0f, 50.0f, true},  // the clock is finer than a millisecond
        {400ms, 100.0f, 50.0f, false},
        {100ms, 104.0f, 50.0f, false},  // strict: 4 px apart is not close
        {100ms, 100.0f, 54.0f, false},
        {-50ms, 100.0f, 50.0f, true},   // a clock that went back counts as no time
    };
    for (const auto& [after, x, y, want] : kCases) {
        SCOPED_TRACE(testing::Message() << after.count() << " us at " << x << "," << y);
        EXPECT_EQ(is_double_click(previous, start + after, x, y), want);
    }
}

TEST(WindowsKeys, ASecondQuickTitlePressFlipsAndUsesTheRecordUp) {
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    // title_press reads and rewrites this record, so the presses below depend on each other and
    // their order is part of the test. The press at 950 ms is 8 px from the one before, so it only
    // moves the window, but it replaces the record. That is why the press at 1000 ms toggles: it
    // is 1 px from x = 110, though 9 px from the older 102.
    std::optional<Click> record;
    // press time offset (ms), x, y -> outcome
    constexpr std::tuple<int, float, float, TitlePress> kPresses[] = {
        {0, 100, 10, TitlePress::kMove},              // remembered
        {150, 102, 11, TitlePress::kToggleMaximised},  // the double press
        {250, 102, 11, TitlePress::kMove},              // a third starts over
        {900, 102, 11, TitlePress::kMove},              // too late: a new first press
        {950, 110, 11, TitlePress::kMove},              // too far
        {1000, 111, 12, TitlePress::kToggleMaximised},
    };
    for (auto [at, x, y, want] : kPresses) {
        SCOPED_TRACE(testing::Message() << "at " << at << " ms");
        EXPECT_EQ(title_press(record, start + std::chrono::milliseconds(at), x, y), want);
        // A move leaves the press remembered and a toggle empties the record. Without the
        // emptying, the press at 250 ms, only 100 ms after the toggle, would toggle again.
        EXPECT_EQ(record.has_value(), want == TitlePress::kMove);
    }
}

TEST(WindowsKeys, ViewerNavigationKeys) {
    for (NamedKey key : {NamedKey::kTab, NamedKey::kSpace, NamedKey::kArrowDown, NamedKey::kArrowLeft,
                         NamedKey::kArrowRight, NamedKey::kArrowUp, NamedKey::kHome, NamedKey::kEscape})
        EXPECT_TRUE(is_viewer_nav_key(named_key(key))) << static_cast<int>(key);
    for (NamedKey key : {NamedKey::kEnd, NamedKey::kPageUp, NamedKey::kPageDown, NamedKey::kEnter})
        EXPECT_FALSE(is_viewer_nav_key(named_key(key))) << static_cast<int>(key);
    // Letters count in either case, hence the mix of small and capital ones.
    for (const char* letter : {"c", "G", "i", "L", "z"}) EXPECT_TRUE(is_viewer_nav_key(silent_char(letter))) << letter;
    // "zz" has to fail although it starts with a navigation letter: the whole string is compared,
    // not its first character.
    for (const char* letter : {"a", "zz", "x"}) EXPECT_FALSE(is_viewer_nav_key(silent_char(letter))) << letter;
}

TEST(WindowsKeys, RoomSelectionAndGrid) {
    FakeViewer viewer;
    viewer.hold({7, 8, 9});
    EXPECT_FALSE(room_contains(viewer, 10, 10));
    // The frame is position and size, so its far corner is 10 + 100 = 110 and 20 + 50 = 70. That
    // corner is still inside, and half a pixel further right is not. Before a frame is set, no
    // point is in the room.
    viewer.room_frame = FrameRect{10, 20, 100, 50};
    EXPECT_TRUE(room_contains(viewer, 10, 20));    // edges count
    EXPECT_TRUE(room_contains(viewer, 110, 70));
    EXPECT_FALSE(room_contains(viewer, 110.5f, 70));

    // `selected` holds a panel's id, and the result is its place among the held ones: 8 is second
    // in 7, 8, 9 and gives 1. It counts only while docked, and an id that no panel has, such as
    // 42, gives nothing rather than a wrong index.
    viewer.selected = 8;
    EXPECT_EQ(selected_panel_index(viewer), std::nullopt);  // the overview: nothing is focused
    viewer.is_docked = true;
    EXPECT_EQ(selected_panel_index(viewer), 1u);
    viewer.selected = 42;
    EXPECT_EQ(selected_panel_index(viewer), std::nullopt);

    // Only a change reaches the viewer. Of the four calls here, the first and the third ask for
    // the layout already in use, so two entries are left at the end.
    set_grid_layout(viewer, false);  // already the cylinder
    EXPECT_TRUE(viewer.calls.empty());
    set_grid_layout(viewer, true);
    set_grid_layout(viewer, true);
    set_grid_layout(viewer, false);
    EXPECT_EQ(viewer.calls, (std::vector<std::string>{"layout grid", "layout cylinder 10 19"}));
}

TEST(WindowsKeys, WindowEdgesResizeWithTheirCursors) {
    using Edge = std::optional<WindowDrag>;
    constexpr float kW = 800.0f, kH = 500.0f;
    // The border is 8 px wide on each side, so on this 800 px wide window the right one begins
    // past 792. The two numbers in WindowDrag are directions: -1 for left or top, 1 for right or
    // bottom, 0 for an axis that stays. Corners set both; equal signs take the NW-SE cursor and
    // opposite signs the NE-SW one.
    const std::tuple<float, float, Edge, CursorShape> cases[] = {
        // x      y      edge                      cursor (ignored without an edge)
        {400.0f, 250.0f, std::nullopt, CursorShape::kDefault},
        {8.0f, 8.0f, std::nullopt, CursorShape::kDefault},  // 8 px in is inside
        {7.9f, 250.0f, WindowDrag{true, -1, 0}, CursorShape::kEwResize},
        {792.1f, 250.0f, WindowDrag{true, 1, 0}, CursorShape::kEwResize},
        {400.0f, 0.0f, WindowDrag{true, 0, -1}, CursorShape::kNsResize},
        {400.0f, 499.0f, WindowDrag{true, 0, 1}, CursorShape::kNsResize},
        {1.0f, 1.0f, WindowDrag{true, -1, -1}, CursorShape::kNwseResize},
        {799.0f, 499.0f, WindowDrag{true, 1, 1}, CursorShape::kNwseResize},
        {799.0f, 1.0f, WindowDrag{true, 1, -1}, CursorShape::kNeswResize},
        {1.0f, 499.0f, WindowDrag{true, -1, 1}, CursorShape::kNeswResize},
    };
    for (const auto& [x, y, edge, cursor] : cases) {
        SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
        const Edge got = window_edge_at(x, y, kW, kH);
        EXPECT_EQ(got, edge);
        // The cursor is asked for only when an edge was found, because an empty optional must not
        // be dereferenced; a missing edge has already been reported by the line above.
        if (got) EXPECT_EQ(edge_cursor(*got), cursor);
    }
}
