#include <gtest/gtest.h>

#include "explorer/asset_editor/asset_editor.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::asset_editor {
namespace {

using ui_paint::testing_fonts::fonts;

const Rect kEditorHost{0, 0, 1000, 700};

EditorDocument editor_document(std::string text = "role: pricer\r\nsteps: 3\r\n") {
    return EditorDocument{"role/pricer", "Pricer", "Based on v3 \xC2\xB7 commits as v4", std::move(text), 3,
                          DocumentKind::kYaml};
}

// Press and release at the centre of a rectangle.
void click_on(AssetEditor& editor, const Rect& rect) {
    const ExplorerMetrics m;
    editor.press(kEditorHost, m, rect.x + rect.width / 2, rect.y + rect.height / 2, fonts());
    editor.pointer_move(kEditorHost, m, rect.x + rect.width / 2, rect.y + rect.height / 2, fonts());
    editor.pointer_up(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

TEST(AssetEditor, LineEndsAreNormalised) {
    EXPECT_EQ(normalise_line_ends("a\r\nb\rc\n"), "a\nb\nc\n");
    EXPECT_EQ(normalise_line_ends("plain\n"), "plain\n");
}

TEST(AssetEditor, ModalGeometryKeepsItsBoundsAndThreeLinesOfBody) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    const EditorFrame large = editor.frame(Rect{0, 0, 2000, 1500}, m);
    EXPECT_EQ(large.window.width, 720.0f);
    EXPECT_EQ(large.window.height, 560.0f);
    EXPECT_EQ(large.cancel.x + large.cancel.width, large.window.x + large.window.width - m.padding);
    EXPECT_EQ(large.commit.x + large.commit.width, large.cancel.x - 8);
    const EditorFrame tiny = editor.frame(Rect{0, 0, 300, 200}, m);
    EXPECT_GE(tiny.body.height, 3 * m.line_height);
}

TEST(AssetEditor, EditsUndoAndCommitOnlyChangedNonBlankText) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(editor_document(), m, fonts());
    EXPECT_EQ(editor.text(), "role: pricer\nsteps: 3\n");
    EXPECT_FALSE(editor.can_commit());  // unchanged
    EXPECT_FALSE(editor.undo(fonts()));

    editor.insert_text("# ", fonts());
    editor.indent(fonts());
    EXPECT_EQ(editor.text(), "  # role: pricer\nsteps: 3\n");
    EXPECT_TRUE(editor.undo(fonts()));
    EXPECT_EQ(editor.text(), "# role: pricer\nsteps: 3\n");
    EXPECT_TRUE(editor.redo(fonts()));
    EXPECT_TRUE(editor.undo(fonts()));
    EXPECT_TRUE(editor.can_commit());

    editor.select_all();
    editor.insert_text(" \n\t", fonts());
    EXPECT_FALSE(editor.can_commit());  // blank
    editor.undo(fonts());

    const EditorFrame f = editor.frame(kEditorHost, m);
    click_on(editor, f.commit);
    EXPECT_TRUE(editor.committing());
    const EditorOutcome outcome = editor.take_outcome();
    ASSERT_TRUE(std::holds_alternative<CommitOutcome>(outcome));
    const CommitOutcome& commit = std::get<CommitOutcome>(outcome);
    EXPECT_EQ(commit.asset, "role/pricer");
    EXPECT_EQ(commit.text, "# role: pricer\nsteps: 3\n");
    EXPECT_EQ(commit.base_version, 3u);
    editor.insert_text("x", fonts());
    EXPECT_EQ(editor.text(), commit.text);  // no edits while the commit is out
    click_on(editor, f.cancel);
    EXPECT_TRUE(editor.is_open());          // nor a cancel

    // A conflict: refused, then rebased; the next commit is based on the newer version.
    editor.commit_refused("role/pricer", commit.token, "The store couldn't answer: Conflict { latest: 5 }");
    editor.rebase("role/pricer", commit.token, 5, "Based on v5");
    EXPECT_FALSE(editor.committing());
    EXPECT_EQ(editor.base_version(), 5u);
    click_on(editor, f.commit);
    const EditorOutcome again = editor.take_outcome();
    ASSERT_TRUE(std::holds_alternative<CommitOutcome>(again));
    EXPECT_EQ(std::get<CommitOutcome>(again).base_version, 5u);
    editor.close("role/pricer", std::get<CommitOutcome>(again).token);
    EXPECT_FALSE(editor.is_open());
}

TEST(AssetEditor, AnswersForAnotherDocumentOrCommitAreDropped) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(editor_document(), m, fonts());
    editor.insert_text("x", fonts());
    click_on(editor, editor.frame(kEditorHost, m).commit);
    const std::uint64_t old_token = std::get<CommitOutcome>(editor.take_outcome()).token;

    // The user opens another asset before the answer comes.
    EditorDocument other = editor_document("name: desk\n");
    other.asset = "agent/desk";
    editor.load(other, m, fonts());
    editor.close("role/pricer", old_token);
    editor.close("agent/desk", old_token);
    editor.commit_refused("agent/desk", old_token, "late");
    editor.rebase("agent/desk", old_token, 9, "late");
    EXPECT_TRUE(editor.is_open());
    EXPECT_EQ(editor.message(), std::nullopt);
    EXPECT_EQ(editor.base_version(), 3u);
}

TEST(AssetEditor, DiscardingChangedTextAsksFirst) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(editor_document(), m, fonts());
    editor.dismiss();  // nothing changed: closes at once
    EXPECT_FALSE(editor.is_open());
    EXPECT_EQ(editor.take_outcome(), EditorOutcome(ClosedOutcome{"role/pricer"}));

    editor.load(editor_document(), m, fonts());
    editor.insert_text("x", fonts());
    editor.press(kEditorHost, m, 2, 2, fonts());  // outside, with unsaved text: ignored
    editor.pointer_up(2, 2);
    EXPECT_TRUE(editor.is_open());
    EXPECT_FALSE(editor.asking_to_discard());

    click_on(editor, editor.frame(kEditorHost, m).cancel);
    EXPECT_TRUE(editor.asking_to_discard());
    editor.insert_text("y", fonts());  // the question holds the text still
    EXPECT_EQ(editor.text().find('y'), std::string::npos);
    editor.keep_editing();
    EXPECT_TRUE(editor.is_open());
    editor.dismiss();
    editor.confirm_discard();
    EXPECT_FALSE(editor.is_open());
    EXPECT_EQ(editor.take_outcome(), EditorOutcome(ClosedOutcome{"role/pricer"}));
}

TEST(AssetEditor, ReadOnlyViewsCopyButNeverEditOrCommit) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.open_view(editor_document(), m, fonts());
    EXPECT_TRUE(editor.read_only());
    EXPECT_EQ(editor.base_version(), 0u);
    editor.insert_text("x", fonts());
    EXPECT_EQ(editor.text(), "role: pricer\nsteps: 3\n");
    editor.select_all();
    EXPECT_EQ(editor.copy(), "role: pricer\nsteps: 3\n");
    EXPECT_FALSE(editor.can_commit());
    editor.dismiss();
    EXPECT_FALSE(editor.is_open());
}

TEST(AssetEditor, TheTitleRowMovesTheWindowAndItsEdgesResizeIt) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(editor_document(), m, fonts());
    while (editor.animate(0.05f) && editor.caret_phase() < 0.5f) {
    }
    const Rect before = editor.frame(kEditorHost, m).window;
    EXPECT_EQ(editor.cursor_at(kEditorHost, m, before.x + 2, before.y + before.height / 2),
              ui_frames::CursorKind::ResizeHorizontal);
    editor.press(kEditorHost, m, before.x + 100, before.y + 12, fonts());
    editor.pointer_move(kEditorHost, m, before.x + 60, before.y + 42, fonts());
    editor.pointer_up(before.x + 60, before.y + 42);
    const Rect after = editor.frame(kEditorHost, m).window;
    EXPECT_FLOAT_EQ(after.x, before.x - 40);
    EXPECT_FLOAT_EQ(after.y, before.y + 30);
    EXPECT_TRUE(editor.is_open());  // a move is not a press outside
}

TEST(AssetEditor, MarkdownBodiesSwitchBetweenEditorAndPreview) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    EditorDocument doc = editor_document("# Pricer\n\nPrices options.\n");
    doc.kind = DocumentKind::kMarkdown;
    editor.load(doc, m, fonts());
    ASSERT_TRUE(editor.switcher());
    const auto split = editor.editor_area(kEditorHost, m);
    ASSERT_TRUE(split);
    EXPECT_LT(split->width, editor.frame(kEditorHost, m).body.width / 2 + 1);  // editor and preview side by side

    // The preview-only button: no editor pane, so typing does nothing.
    const Rect eye = editor.switcher()->preview_button.rect;
    editor.press(kEditorHost, m, eye.x + eye.width / 2, eye.y + eye.height / 2, fonts());
    editor.pointer_up(eye.x + eye.width / 2, eye.y + eye.height / 2);
    EXPECT_EQ(editor.switcher()->mode(), ui_frames::EditPreviewMode::Preview);
    EXPECT_FALSE(editor.editor_area(kEditorHost, m));
    editor.insert_text("x", fonts());
    EXPECT_EQ(editor.text(), "# Pricer\n\nPrices options.\n");

    // A read-only view opens on the preview alone, with the switch hidden and locked.
    editor.open_view(doc, m, fonts());
    EXPECT_EQ(editor.switcher()->mode(), ui_frames::EditPreviewMode::Preview);
    EXPECT_FALSE(editor.switcher()->switch_shown());
}

TEST(AssetEditor, LongTextsScrollAndEditsBringTheCaretIntoView) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    std::string text;
    for (int line = 0; line < 200; ++line) text += "line " + std::to_string(line) + "\n";
    editor.load(editor_document(text), m, fonts());
    const ui_paint::Theme theme = ui_paint::Theme::light();
    test_support::RecordingSink sink;
    editor.paint(sink, kEditorHost, m, theme, fonts());
    const std::uint64_t shaped = ui_paint::label_shaping_count();
    editor.paint(sink, kEditorHost, m, theme, fonts());
    EXPECT_EQ(ui_paint::label_shaping_count(), shaped);  // a still frame reshapes no label
    editor.scroll(1e6f);
    editor.paint(sink, kEditorHost, m, theme, fonts());
    const float bottom = editor.scroll_offset();
    EXPECT_GT(bottom, 0.0f);
    EXPECT_LT(bottom, 200 * m.line_height);  // kept within the text
    editor.move_cursor(text::Motion::kDocumentStart, false, fonts());
    editor.paint(sink, kEditorHost, m, theme, fonts());
    EXPECT_EQ(editor.scroll_offset(), 0.0f);
}

TEST(AssetEditor, ATemplateThatDoesNotParseShowsItsErrorUntilItParses) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    EditorDocument doc = editor_document("name: loop\ntree:\n  type: Sequence\n");
    doc.kind = DocumentKind::kTreeData;
    editor.load(doc, m, fonts());
    test_support::RecordingSink sink;
    const ui_paint::Theme theme = ui_paint::Theme::light();
    editor.paint(sink, kEditorHost, m, theme, fonts());
    EXPECT_EQ(editor.parse_error(), std::nullopt);
    editor.move_cursor(text::Motion::kDocumentEnd, false, fonts());
    editor.insert_text("  children: [", fonts());
    sink.clear();
    editor.paint(sink, kEditorHost, m, theme, fonts());
    ASSERT_TRUE(editor.parse_error());
    const std::vector<std::string> texts = sink.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), *editor.parse_error()), texts.end());  // in the status line
    editor.undo(fonts());
    editor.paint(sink, kEditorHost, m, theme, fonts());
    EXPECT_EQ(editor.parse_error(), std::nullopt);
}

TEST(AssetEditor, PressesCloseInTimeAndPlaceCountUpToATripleClick) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(editor_document("alpha beta\ngamma\n"), m, fonts());
    const Rect area = *editor.editor_area(kEditorHost, m);
    const float x = area.x + m.padding + 2, y = area.y + m.padding + 4;
    const auto press_at = [&](float dx, float wait) {
        editor.animate(wait);
        editor.press(kEditorHost, m, x + dx, y, fonts());
        editor.pointer_up(x + dx, y);
    };
    press_at(0, 0);
    EXPECT_EQ(editor.copy(), std::nullopt);
    press_at(3, 0.4f);
    EXPECT_EQ(editor.copy(), "alpha");  // a double click takes the word
    press_at(0, 0.1f);
    EXPECT_EQ(editor.copy().value_or("").substr(0, 10), "alpha beta");  // a triple click the line
    press_at(0, 0.1f);
    EXPECT_EQ(editor.copy(), std::nullopt);  // and round again to a single click
    press_at(0, 0.41f);
    press_at(4.5f, 0.1f);
    EXPECT_EQ(editor.copy(), std::nullopt);  // too late, then too far: single clicks
}

}  // namespace
}  // namespace velmar::asset_editor
