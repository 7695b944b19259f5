// Typing in the view editor's own window: a character, the blank included, comes as a key and then
// as its text, and goes into the document once.
#include <gtest/gtest.h>

#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/satellite/view_editor_window.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/windows/tool_frames.hpp"
#include "platform/event_loop.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

namespace editor_typing_test {

constexpr std::size_t kEditor = 4;
constexpr std::uint64_t kEditorWindow = 100 + kEditor;

TEST(EditorWindowTyping, EachCharacterAndBlankGoesInOnce) {
    WindowsFixture f;
    InputServices services;
    services.now_ms = [] { return std::uint64_t{1'700'000'000'000}; };
    auto content = std::make_unique<EditorWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons());
    EditorWindow* editor = content.get();
    content->set_windowed();
    f.app.tool_panes[kEditor] = std::move(content);
    SatelliteSlot record;
    auto window = std::make_shared<FakeWindow>(kEditorWindow);
    window->size = {900, 640};
    record.window = window;
    record.window_id = kEditorWindow;
    record.shown = true;
    f.app.satellites[kEditor] = std::move(record);
    editor->open_document({"notes/desk", "Desk notes", "", "desk\n", 1, asset_editor::DocumentKind::kPlainText});
    for (int frame = 0; frame < 60; ++frame) frame_tool_window(f.app, kEditor, 1.0f / 30.0f, {});

    // "X Y" as the windowing library reports it: each key, then its text.
    for (const char* typed_text : {"X", " ", "Y", " "}) {
        const std::string name = typed_text == std::string_view(" ") ? "Space" : typed_text;
        dispatch_input(f.app, kEditorWindow, key(name.c_str()), services);
        dispatch_input(f.app, kEditorWindow, typed(typed_text), services);
    }
    EXPECT_EQ(editor->editor().text(), "X Y desk\n");
    // A key with Ctrl has no text of its own: it still acts (Ctrl+A selects the document).
    f.app.root_driver->modifiers = platform::kModControl;
    dispatch_input(f.app, kEditorWindow, key("A"), services);
    EXPECT_EQ(editor->editor().body().copy(), "X Y desk\n");
}

}  // namespace editor_typing_test
