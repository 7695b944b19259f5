// Control keys in the "Teams & people" window: its fields take none of them, Ctrl+V included.
#include <gtest/gtest.h>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/app/keys.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

TEST(WindowsTeamsControlKeys, CtrlVTypesNothingAndLeavesTheClipboardUnread) {
    WindowsFixture f;
    InputServices services;
    int reads = 0;
    services.read_clipboard = [&reads] {
        ++reads;
        return std::optional<std::string>("quant\n");
    };
    FakePane* teams = f.add_tool(5);
    f.app.root_driver->modifiers = 0x20;
    for (const char* name : {"V", "A", "Return", "Backspace"}) dispatch_input(f.app, 105, key(name), services);
    dispatch_input(f.app, 105, typed("v"), services);
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(teams->form_keys.empty());
    // Control with Alt is not a Control shortcut: the key's text is typed as usual.
    f.app.root_driver->modifiers = 0x20 | 0x100;
    dispatch_input(f.app, 105, typed("v"), services);
    EXPECT_EQ(teams->form_keys, (std::vector<FormKey>{{FormKey::Kind::kText, "v"}}));
}
