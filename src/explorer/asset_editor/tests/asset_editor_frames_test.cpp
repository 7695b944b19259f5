#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "explorer/asset_editor/asset_editor.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::asset_editor {
namespace {

const Rect kFramesHost{0, 0, 1000, 700};

// A YAML body longer than one frame's highlighting, so colours are still owed after a paint.
EditorDocument long_yaml_document() {
    std::string text;
    for (int line = 0; line < 3 * static_cast<int>(AssetEditor::kHighlightLinesPerFrame); ++line)
        text += "step_" + std::to_string(line) + ": 1\n";
    return EditorDocument{"role/pricer", "Pricer", "Based on v3", std::move(text), 3, DocumentKind::kYaml};
}

// Once its document ends, an editor stops asking for frames when its closing motion is over.
TEST(AssetEditorFrames, AnEndedDocumentStopsAskingForFrames) {
    struct Case {
        const char* name;
        bool by_commit;  // closed by the host's answer to a commit, else cancelled by the user
    };
    for (const Case& c : {Case{"cancel", false}, Case{"close after commit", true}}) {
        SCOPED_TRACE(c.name);
        const ExplorerMetrics m;
        AssetEditor editor(m);
        editor.load(long_yaml_document(), m, ui_paint::testing_fonts::fonts());
        std::optional<std::uint64_t> token;
        if (c.by_commit) {
            editor.insert_text("x", ui_paint::testing_fonts::fonts());
            const Rect commit = editor.frame(kFramesHost, m).commit;
            const float x = commit.x + commit.width / 2, y = commit.y + commit.height / 2;
            editor.press(kFramesHost, m, x, y, ui_paint::testing_fonts::fonts());
            editor.pointer_move(kFramesHost, m, x, y, ui_paint::testing_fonts::fonts());
            editor.pointer_up(x, y);
            const EditorOutcome outcome = editor.take_outcome();
            ASSERT_TRUE(std::holds_alternative<CommitOutcome>(outcome));
            token = std::get<CommitOutcome>(outcome).token;
        }
        test_support::RecordingSink sink;
        editor.animate(0.016f);
        editor.paint(sink, kFramesHost, m, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts());
        ASSERT_TRUE(editor.animate(0.016f));

        if (token) editor.close("role/pricer", *token);
        else editor.dismiss();
        ASSERT_FALSE(editor.is_open());

        bool asking = true;
        for (int frame = 0; frame < 120 && asking; ++frame) asking = editor.animate(0.016f);
        EXPECT_FALSE(asking);
    }
}

}  // namespace
}  // namespace velmar::asset_editor
