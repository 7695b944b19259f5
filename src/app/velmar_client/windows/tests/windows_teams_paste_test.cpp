// Ctrl+V in the "Teams & people" window: the clipboard's text reaches the window as one typed line.
#include <gtest/gtest.h>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/app/keys.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

namespace {

// The event carries only the letter and the repeat flag. Whether Control is held reaches form_key
// separately, as its third argument.
KeyEvent control_key(char letter, bool repeat = false) {
    KeyEvent event = key_event_from_name(std::string(1, letter), true, repeat);
    return event;
}

}  // namespace

TEST(WindowsTeamsPaste, CtrlVGivesTheClipboardAsOneTypedLine) {
    struct Case {
        const char* what;
        std::optional<std::string> clipboard;
        std::optional<std::string> typed;
    };
    // The third case splits its literal because a hex escape takes in all hex digits after it:
    // unsplit, \x01 followed by c would read as \x1c. The bytes c2 85 are U+0085 in UTF-8, a
    // control character two bytes long, while É and ü, also two bytes each, must survive.
    const Case kCases[] = {
        {"plain text", "Night desk", "Night desk"},
        {"line breaks go, the line stays", "Night\r\ndesk\n", "Nightdesk"},
        {"other control characters go too", "a\tb\x01" "c\xc2\x85" "d\x7f", "abcd"},
        {"letters beyond ASCII stay", "Équipe ü", "Équipe ü"},
        {"nothing left of it", "\n\r\n", std::nullopt},
        {"an empty clipboard", "", std::nullopt},
        {"an unreadable clipboard", std::nullopt, std::nullopt},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.what);
        const ClipboardRead read = [&] { return test.clipboard; };
        const std::optional<FormKey> got = form_key(control_key('V'), false, true, read);
        // Text that filters down to nothing must give no key at all, not a kText key with an empty
        // string.
        if (!test.typed) {
            EXPECT_EQ(got, std::nullopt);
            continue;
        }
        EXPECT_EQ(got, (FormKey{FormKey::Kind::kText, *test.typed}));
    }
    // This reader always has text, so an empty result below comes from the key, the repeat or the
    // modifier, not from the clipboard.
    const ClipboardRead read = [] { return std::optional<std::string>("text"); };
    EXPECT_EQ(form_key(control_key('V', true), false, true, read), std::nullopt) << "a held Ctrl+V pastes once";
    EXPECT_EQ(form_key(control_key('V'), false, true, {}), std::nullopt) << "no clipboard";
    EXPECT_EQ(form_key(control_key('B'), false, true, read), std::nullopt) << "other Control keys stay unmapped";
    EXPECT_EQ(form_key(control_key('A'), false, true, read), FormKey{FormKey::Kind::kSelectAll});
    EXPECT_EQ(form_key(control_key('V'), false, false, read), std::nullopt) << "a plain v types through its text event";
}

TEST(WindowsTeamsPaste, TheWindowsKeyReadsTheSystemClipboardOnce) {
    WindowsFixture f;
    InputServices services;
    int reads = 0;
    services.read_clipboard = [&reads] {
        ++reads;
        return std::optional<std::string>("quant\n");
    };
    // Slot 5 has window id 105, the id the events below are sent to.
    FakePane* teams = f.add_tool(5);
    f.app.root_driver->modifiers = 0x20;
    dispatch_input(f.app, 105, key("V"), services);
    // A text event that comes along with the key is not a second paste.
    dispatch_input(f.app, 105, typed("v"), services);
    EXPECT_EQ(reads, 1);
    // The list is compared whole, so a stray "v" from the text event would fail here even with one
    // read.
    EXPECT_EQ(teams->form_keys, (std::vector<FormKey>{{FormKey::Kind::kText, "quant"}}));
}
