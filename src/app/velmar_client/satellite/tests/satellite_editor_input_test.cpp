// The data view editor in its own window, driven through the App's input routing: it fills the
// window, its title row and edges move and resize the OS window, a press still held when the
// pointer leaves fires nothing, and the wheel scrolls 40 pixels a line.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/velmar_client/satellite/view_editor_window.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/windows/tool_frames.hpp"
#include "platform/event_loop.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;
using velmar::ui_shell_gfx::RunnerEvent;
using velmar::ui_shell_gfx::RunnerKind;

namespace {

constexpr std::size_t kEditor = 4;
constexpr std::uint64_t kEditorWindow = 100 + kEditor;
constexpr float kWidth = 900, kHeight = 640;

struct EditorWindowFixture : WindowsFixture {
    InputServices services;
    EditorWindow* editor = nullptr;
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>(kEditorWindow);
    int drained = 0;

    explicit EditorWindowFixture(bool windowed = true) {
        services.now_ms = [] { return std::uint64_t{1'700'000'000'000}; };
        services.drain_asset_editor_asks = [this] { ++drained; };
        auto content = std::make_unique<EditorWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons());
        editor = content.get();
        // What the App does as the editor's OS window arrives.
        if (windowed) content->set_windowed();
        app.tool_panes[kEditor] = std::move(content);
        SatelliteSlot record;
        window->size = {static_cast<std::uint32_t>(kWidth), static_cast<std::uint32_t>(kHeight)};
        record.window = window;
        record.window_id = kEditorWindow;
        record.shown = true;
        app.satellites[kEditor] = std::move(record);

        std::string text;
        for (int line = 0; line < 300; ++line) text += "  \"key_" + std::to_string(line) + "\": 1," + std::string(line == 5 ? 200 : 0, ' ') + "\n";
        editor->open_document({"spec/long", "Long view", "Based on v1", "{\n" + text + "}\n", 1,
                               asset_editor::DocumentKind::kJson});
        // The window's frames until the opening motion has finished and the text is laid out.
        for (int frame = 0; frame < 60; ++frame) frame_tool_window(app, kEditor, 1.0f / 30.0f, {});
    }
    void send(const RunnerEvent& event) { dispatch_input(app, kEditorWindow, event, services); }
    void click_at(float x, float y) {
        send(moved(x, y));
        send(button(true));
    }
    asset_editor::EditorFrame frame() const {
        return editor->editor().frame({0, 0, kWidth, kHeight}, editor->metrics());
    }
};

}  // namespace

TEST(EditorWindowInput, ItFillsItsWindowAndItsChromeMovesAndResizesTheWindow) {
    EditorWindowFixture f;
    const ui_paint::Rect window = f.frame().window;
    EXPECT_EQ((std::array{window.x, window.y, window.width, window.height}), (std::array{0.0f, 0.0f, kWidth, kHeight}));

    struct Case {
        const char* where;
        float x, y;
        std::optional<WindowDrag> drag;
    };
    const Case cases[] = {
        {"title row", kWidth / 2, 12, WindowDrag{}},
        {"left edge", 2, kHeight / 2, WindowDrag{true, -1, 0}},
        {"bottom-right corner", kWidth - 2, kHeight - 2, WindowDrag{true, 1, 1}},
        {"top edge over the title", kWidth / 2, 1, WindowDrag{true, 0, -1}},
        {"the text", kWidth / 2, kHeight / 2, std::nullopt},
    };
    for (const Case& c : cases) {
        f.window->drags.clear();
        f.click_at(c.x, c.y);
        f.send(button(false));
        EXPECT_EQ(f.window->drags, c.drag ? std::vector<WindowDrag>{*c.drag} : std::vector<WindowDrag>{}) << c.where;
        EXPECT_TRUE(f.editor->editor().is_open()) << c.where;
    }
}

TEST(EditorWindowInput, APressHeldWhenThePointerLeavesFiresNothing) {
    EditorWindowFixture f;
    const ui_paint::Rect cancel = f.frame().cancel;
    const float x = cancel.x + cancel.width / 2, y = cancel.y + cancel.height / 2;

    // Pressed on Cancel, out of the window and back: the release over Cancel cancels nothing.
    f.click_at(x, y);
    f.send({.kind = RunnerKind::kPointerLeft});
    f.send(moved(x, y));
    f.send(button(false));
    EXPECT_TRUE(f.editor->editor().is_open());

    // Pressed and released over Cancel without leaving: the unchanged editor closes.
    f.click_at(x, y);
    f.send(button(false));
    EXPECT_FALSE(f.editor->editor().is_open());
    EXPECT_EQ(f.drained, 2) << "every release drains the asset slot's asks";
}

TEST(EditorWindowInput, TheWheelScrollsFortyPixelsALine) {
    EditorWindowFixture f;
    const asset_editor::EditorFrame frame = f.frame();
    f.send(moved(frame.body.x + 40, frame.body.y + 40));
    f.send(wheel(-2, true));
    EXPECT_FLOAT_EQ(f.editor->editor().scroll_offset(), 80.0f);
    f.send(wheel(1, true));
    EXPECT_FLOAT_EQ(f.editor->editor().scroll_offset(), 40.0f);
    // Pixel deltas count 48 to a line at scale 1; the runner hands them negated, so 48 is a line
    // down the text, as the line count -1 is.
    f.send(wheel(48, false));
    EXPECT_FLOAT_EQ(f.editor->editor().scroll_offset(), 80.0f);
    // Shift: the long lines sideways, wherever the pointer is.
    f.app.root_driver->modifiers = 0x4;
    f.send(moved(2, 2));
    f.send(wheel(-1, true));
    EXPECT_FLOAT_EQ(f.editor->editor().horizontal_offset(), 40.0f);
    EXPECT_FLOAT_EQ(f.editor->editor().scroll_offset(), 80.0f);
}

TEST(EditorWindowInput, NotWindowedTheEditorStandsCentredAndTakesEveryPress) {
    EditorWindowFixture f(false);
    const ui_paint::Rect window = f.frame().window;
    EXPECT_LT(window.width, kWidth);
    f.click_at(window.x + window.width / 2, window.y + 12);
    f.send(button(false));
    EXPECT_TRUE(f.window->drags.empty()) << "a sheet inside its window moves itself, never the OS window";
}

TEST(EditorWindowInput, TheCloseSquareClosesAsEscapeDoesAndOnlyOnAReleaseOverIt) {
    EditorWindowFixture f;
    const std::optional<ui_paint::Rect> square = f.editor->editor().close_rect({0, 0, kWidth, kHeight}, f.editor->metrics());
    ASSERT_TRUE(square);
    EXPECT_LE(f.frame().title.x + f.frame().title.width, square->x) << "the title row ends before the square";
    const float x = square->x + square->width / 2, y = square->y + square->height / 2;

    // Pressed on it and released elsewhere: nothing closes, and the OS window is not moved.
    f.click_at(x, y);
    f.send(moved(kWidth / 2, kHeight / 2));
    f.send(button(false));
    EXPECT_TRUE(f.editor->editor().is_open());
    EXPECT_TRUE(f.window->drags.empty());

    // With changed text the editor asks first; with nothing to lose it closes at once.
    f.editor->editor_key({.kind = EditorKey::Kind::kInsert, .text = "x"});
    f.click_at(x, y);
    f.send(button(false));
    EXPECT_TRUE(f.editor->editor().asking_to_discard());
    f.editor->editor_key({.kind = EditorKey::Kind::kNewline});  // Enter: Discard
    EXPECT_FALSE(f.editor->editor().is_open());
}

TEST(EditorWindowInput, RevisionCountsWhatReachedTheEditorAndDirtyWhatChangedOnScreen) {
    EditorWindowFixture f;
    EXPECT_EQ(f.editor->revision(), 1u) << "the document opened";
    EXPECT_FALSE(f.editor->dirty()) << "the last frame painted what it shows";
    f.editor->editor_key({.kind = EditorKey::Kind::kEnd});
    EXPECT_TRUE(f.editor->dirty());
    EXPECT_EQ(f.editor->revision(), 2u);
    frame_tool_window(f.app, kEditor, 1.0f / 30.0f, {});
    EXPECT_FALSE(f.editor->dirty());
    const asset_editor::EditorFrame frame = f.frame();
    f.click_at(frame.body.x + 40, frame.body.y + 40);
    f.send(button(false));
    EXPECT_EQ(f.editor->revision(), 3u) << "a press that reached the editor";
    f.click_at(kWidth / 2, 12);  // the title row moves the OS window: the editor gets nothing
    f.send(button(false));
    EXPECT_EQ(f.editor->revision(), 3u);
    f.editor->editor_key({.kind = EditorKey::Kind::kMoveDown});
    EXPECT_EQ(f.editor->revision(), 4u);
    f.editor->editor_key({.kind = EditorKey::Kind::kEscape});
    EXPECT_EQ(f.editor->revision(), 4u) << "Escape's dismissal does not count";
    EXPECT_FALSE(f.editor->editor().is_open());

    // Closed and its closing motion over: a frame paints nothing new and keys do nothing.
    for (int step = 0; step < 60; ++step) frame_tool_window(f.app, kEditor, 1.0f / 30.0f, {});
    EXPECT_FALSE(f.editor->dirty());
    f.editor->editor_key({.kind = EditorKey::Kind::kInsert, .text = "y"});
    EXPECT_EQ(f.editor->revision(), 4u);
    EXPECT_FALSE(f.editor->dirty());
}

// End alone stops at the edge of the wrapped row the caret is on. Control with Up or Down is no
// editing key: the caret stays where it was and nothing is selected.
TEST(EditorWindowInput, EndStopsAtTheWrappedRowAndControlWithTheArrowsDoesNothing) {
    EditorWindowFixture f;
    std::string line;
    for (int word = 0; word < 80; ++word) line += "word" + std::to_string(word) + " ";
    line += "end";
    f.editor->open_document({"notes/long", "Long line", "", line + "\nnext\n", 1, asset_editor::DocumentKind::kPlainText});
    for (int frame = 0; frame < 60; ++frame) frame_tool_window(f.app, kEditor, 1.0f / 30.0f, {});
    const auto column = [&] { return f.editor->editor().body().cursor_line_column(); };
    const std::uint64_t whole = line.size() + 1;
    ASSERT_EQ(column(), (std::pair<std::uint64_t, std::uint64_t>{1, 1}));

    f.send(key("End"));
    EXPECT_LT(column().second, whole) << "the line wraps: End stays on the first row";
    f.send(key("Home"));
    for (const auto modifiers : {platform::kModControl, platform::kModControl | platform::kModShift}) {
        f.app.root_driver->modifiers = modifiers;
        for (const char* arrow : {"Down", "Up"}) {
            SCOPED_TRACE(arrow);
            f.send(key(arrow));
            EXPECT_EQ(column(), (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
            EXPECT_EQ(f.editor->editor().body().copy(), std::nullopt);
        }
    }
}

// A drag of the editor's own frame that the pointer carried out of the window (its release landed
// elsewhere) ends when the pointer comes back: the next motion moves the frame no more.
TEST(EditorWindowInput, ThePointerComingBackEndsAFrameDragItLostOutside) {
    for (const bool entered : {false, true}) {
        SCOPED_TRACE(entered ? "with the pointer entering" : "without");
        EditorWindowFixture f(false);
        const ui_paint::Rect before = f.frame().window;
        f.click_at(before.x + before.width / 2, before.y + 12);
        if (entered) f.send({.kind = RunnerKind::kPointerEntered});
        f.send(moved(before.x + before.width / 2 + 60, before.y + 52));
        const ui_paint::Rect after = f.frame().window;
        EXPECT_EQ(after.x == before.x && after.y == before.y, entered);
        EXPECT_TRUE(f.editor->editor().is_open());
    }
}
