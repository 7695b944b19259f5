// The asset slot's edit asks wired to the data view editor window and its answers back to the
// slot: an edit opens the window on the loaded body, a commit reaches the store, a conflict
// rebases the editor on the newer version and keeps the text, a committed answer closes the
// editor and its window, a view opens read-only.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/view_editor_window.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "base/clock.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

namespace {

constexpr std::uint64_t kEditAsksDay = 1704412800000;  // 2024-01-05 00:00 UTC
const std::string kEditAsksAsset = "system/role/dataview-headless";

struct EditorAsksFixture : WindowsFixture {
    EditorAsksFixture() {
        auto owned = std::make_unique<explorer::ExplorerStore>("demo", clock);
        store = owned.get();
        store->seed_asset(kEditAsksAsset, "system", kEditAsksDay, "role body v1");
        app.asset = std::make_unique<AssetSlot>(
            AssetSlot::mock(std::move(owned), [this](std::string_view line) { lines.emplace_back(line); }));
        auto content = std::make_unique<EditorWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons());
        editor = content.get();
        app.tool_panes[kEditorSlot] = std::move(content);
        SatelliteSlot record;
        auto window = std::make_shared<FakeWindow>(104);
        window->size = {720, 560};
        record.window = window;
        record.window_id = 104;
        app.satellites[kEditorSlot] = std::move(record);
    }
    void pump() { app.asset->pump(now += 1000); }
    FakeWindow& window() { return static_cast<FakeWindow&>(*app.satellites[kEditorSlot]->window); }
    bool shown() const { return app.satellites[kEditorSlot]->shown; }
    // A release over the footer's Commit, after a move has laid the editor out.
    void press_commit() {
        editor->pointer_moved(1.0f, 1.0f);
        const ui_paint::Rect rect = editor->editor().commit_button().rect;
        const float x = rect.x + rect.width / 2, y = rect.y + rect.height / 2;
        editor->pointer_moved(x, y);
        editor->press(x, y, false);
        editor->release(x, y, 0);
    }
    std::ptrdiff_t said(const std::string& line) const { return std::ranges::count(lines, line); }
    // Focus asks queued for the editor's window.
    std::ptrdiff_t focus_asks() const {
        return std::ranges::count_if(app.window_requests, [](const WindowRequest& request) {
            return request.op == WindowOp::kFocus && request.window == 104;
        });
    }

    ManualClock clock;
    explorer::ExplorerStore* store = nullptr;
    EditorWindow* editor = nullptr;
    std::uint64_t now = kEditAsksDay;
};

}  // namespace

TEST(EditorAsksWiring, AnEditOpensTheWindowAndItsCommitsGoBackToTheStore) {
    EditorAsksFixture f;
    f.app.asset->open_editor(kEditAsksAsset);
    f.pump();
    ASSERT_TRUE(drain_asset_editor_asks(f.app));
    const asset_editor::AssetEditor& editor = f.editor->editor();
    ASSERT_TRUE(editor.is_open());
    EXPECT_FALSE(editor.read_only());
    EXPECT_EQ(editor.text(), "role body v1");
    EXPECT_EQ(editor.subtitle(), "Based on v1 · commits as v2");
    step_satellite_windows(f.app);
    EXPECT_TRUE(f.shown());
    // The OS window is named for the document and shows with the focus.
    ASSERT_FALSE(f.window().titles.empty());
    EXPECT_EQ(f.window().titles.back(), editor.title());
    EXPECT_FALSE(editor.title().empty());
    EXPECT_EQ(f.focus_asks(), 1);

    // Someone commits v2 while we edit: our commit conflicts, the editor rebases and keeps our text.
    f.editor->editor_key(EditorKey{EditorKey::Kind::kInsert, false, "mine "});
    f.store->seed_version(kEditAsksAsset, "ann", kEditAsksDay, "role body v2");
    f.press_commit();
    ASSERT_TRUE(editor.committing());
    EXPECT_TRUE(drain_asset_editor_asks(f.app));  // the commit reaches the slot
    f.pump();
    EXPECT_TRUE(drain_asset_editor_asks(f.app));
    EXPECT_EQ(f.focus_asks(), 2) << "the commit's answer brings the shown window forward";
    EXPECT_FALSE(editor.committing());
    EXPECT_EQ(editor.message(), "Someone committed v2 while you edited — Commit again to save over it.");
    EXPECT_EQ(editor.subtitle(), "Based on v2 · commits as v3");
    EXPECT_EQ(editor.base_version(), 2u);
    EXPECT_EQ(editor.text(), "mine role body v1");

    // Commit again: it saves over v2, the editor closes and its window hides.
    f.press_commit();
    drain_asset_editor_asks(f.app);
    f.pump();
    drain_asset_editor_asks(f.app);
    EXPECT_EQ(f.said("[asset] commit " + kEditAsksAsset + " → v3 by demo"), 1);
    EXPECT_FALSE(editor.is_open());
    step_satellite_windows(f.app);
    EXPECT_FALSE(f.shown());

    // A view opens read-only; closing it frees the slot for the next edit.
    f.app.asset->open_viewer(kEditAsksAsset, 1, false);
    f.pump();
    drain_asset_editor_asks(f.app);
    EXPECT_TRUE(editor.read_only());
    EXPECT_EQ(editor.text(), "role body v1");
    f.editor->editor_key(EditorKey{EditorKey::Kind::kEscape});
    drain_asset_editor_asks(f.app);
    f.app.asset->open_editor(kEditAsksAsset);
    f.pump();
    drain_asset_editor_asks(f.app);
    EXPECT_TRUE(editor.is_open());
    EXPECT_FALSE(editor.read_only());
    EXPECT_EQ(editor.text(), "mine role body v1");
}

TEST(EditorAsksWiring, WithoutAnEditorTheAsksAreDroppedWithOneLine) {
    EditorAsksFixture f;
    f.app.tool_panes[kEditorSlot].reset();
    f.app.asset->open_editor(kEditAsksAsset);
    f.pump();
    EXPECT_FALSE(drain_asset_editor_asks(f.app));
    EXPECT_FALSE(drain_asset_editor_asks(f.app));  // taken once
    EXPECT_EQ(f.said("[asset] 1 editor ask(s) with no editor window this session; dropped"), 1);
    EXPECT_FALSE(f.app.asset->handle()->read("test")->under_edit) << "nothing holds the asset any more";
}
