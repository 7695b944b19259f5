/*
 * Drives AssetEditor through its public calls: presses go to points worked out from its own layout
 * on a fixed host rectangle, and results are read back through accessors, a recording sink or the
 * pending outcome. Time moves through animate(), which makes fades, blinks and click timing
 * repeatable. A commit leaves through take_outcome() with a token, and the answers to it (close,
 * commit_refused, rebase) count when both asset and token match. Tests that depend on measured
 * previews or laid-out panes paint a few frames with settle() before asking for rectangles.
 */
#include <tuple>

#include <gtest/gtest.h>

#include "explorer/asset_editor/asset_editor.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::asset_editor {
namespace {

using ui_paint::testing_fonts::fonts;

// Literal points in the tests assume this size: (2, 2) is outside the modal window, and (997, 697)
// is three units in from the bottom-right corner.
const Rect kEditorHost{0, 0, 1000, 700};

// The default text has CRLF ends, so tests that read it back as "role: pricer\nsteps: 3\n" also
// cover normalisation on load. The base version is 3.
EditorDocument editor_document(std::string text = "role: pricer\r\nsteps: 3\r\n") {
    return EditorDocument{"role/pricer", "Pricer", "Based on v3 \xC2\xB7 commits as v4", std::move(text), 3,
                          DocumentKind::kYaml};
}

// Press and release at the centre of a rectangle.
void click_on(AssetEditor& editor, const Rect& rect) {
    // The press uses kEditorHost and default metrics, so the rectangle must come from a frame laid
    // out with the same two, or the click lands elsewhere.
    const ExplorerMetrics m;
    editor.press(kEditorHost, m, rect.x + rect.width / 2, rect.y + rect.height / 2, fonts());
    // Moving to the point already pressed covers zero distance, so the sequence stays a click and
    // not a drag.
    editor.pointer_move(kEditorHost, m, rect.x + rect.width / 2, rect.y + rect.height / 2, fonts());
    editor.pointer_up(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

TEST(AssetEditor, LineEndsAreNormalised) {
    // A CRLF pair collapses to one newline and a lone CR becomes one too, so three line ends go in
    // and three come out.
    EXPECT_EQ(normalise_line_ends("a\r\nb\rc\n"), "a\nb\nc\n");
    EXPECT_EQ(normalise_line_ends("plain\n"), "plain\n");
}

// Checks the layout without a document loaded: frame() depends on the host and the metrics.
TEST(AssetEditor, ModalGeometryKeepsItsBoundsAndThreeLinesOfBody) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    const EditorFrame large = editor.frame(Rect{0, 0, 2000, 1500}, m);
    // On a 2000 by 1500 host the window stops at 720 by 560 instead of growing with it.
    EXPECT_EQ(large.window.width, 720.0f);
    EXPECT_EQ(large.window.height, 560.0f);
    // The buttons are laid out from the right: cancel ends one padding inside the window, and
    // commit ends 8 units before cancel begins.
    EXPECT_EQ(large.cancel.x + large.cancel.width, large.window.x + large.window.width - m.padding);
    EXPECT_EQ(large.commit.x + large.commit.width, large.cancel.x - 8);
    const EditorFrame tiny = editor.frame(Rect{0, 0, 300, 200}, m);
    // A host only 200 high still gives the body room for three lines.
    EXPECT_GE(tiny.body.height, 3 * m.line_height);
}

TEST(AssetEditor, EditsUndoAndCommitOnlyChangedNonBlankText) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(editor_document(), m, fonts());
    EXPECT_EQ(editor.text(), "role: pricer\nsteps: 3\n");
    EXPECT_FALSE(editor.can_commit());  // unchanged
    // Loading is not an edit, so there is nothing to undo yet.
    EXPECT_FALSE(editor.undo(fonts()));

    // The caret starts at the beginning of the text. Indenting then puts two spaces at the start
    // of the line, ahead of the "# " just typed, and counts as a separate undo step: one undo
    // takes back the indent and leaves "# ".
    editor.insert_text("# ", fonts());
    editor.indent(fonts());
    EXPECT_EQ(editor.text(), "  # role: pricer\nsteps: 3\n");
    EXPECT_TRUE(editor.undo(fonts()));
    EXPECT_EQ(editor.text(), "# role: pricer\nsteps: 3\n");
    EXPECT_TRUE(editor.redo(fonts()));
    // Redo brought the indent back; undoing it again leaves "# role: pricer", the text the commit
    // below must carry.
    EXPECT_TRUE(editor.undo(fonts()));
    EXPECT_TRUE(editor.can_commit());

    // Typing over the full selection replaces the whole text. The result differs from the loaded
    // text but is all whitespace, so being changed is not enough for a commit. One undo restores
    // everything that was replaced.
    editor.select_all();
    editor.insert_text(" \n\t", fonts());
    EXPECT_FALSE(editor.can_commit());  // blank
    editor.undo(fonts());

    // The same frame serves the later clicks on commit and cancel; the refusal and the rebase must
    // leave the buttons where they are.
    const EditorFrame f = editor.frame(kEditorHost, m);
    click_on(editor, f.commit);
    EXPECT_TRUE(editor.committing());
    const EditorOutcome outcome = editor.take_outcome();
    ASSERT_TRUE(std::holds_alternative<CommitOutcome>(outcome));
    // A reference into outcome, which must therefore stay alive and unchanged while commit.text
    // and commit.token are still read below.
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
    // Both answers use the first commit's token. Afterwards the editor is free again with its text
    // kept, so the same click sends a second commit, now based on version 5.
    editor.rebase("role/pricer", commit.token, 5, "Based on v5");
    EXPECT_FALSE(editor.committing());
    EXPECT_EQ(editor.base_version(), 5u);
    click_on(editor, f.commit);
    const EditorOutcome again = editor.take_outcome();
    ASSERT_TRUE(std::holds_alternative<CommitOutcome>(again));
    EXPECT_EQ(std::get<CommitOutcome>(again).base_version, 5u);
    // The second commit has its own token, and closing needs that one.
    editor.close("role/pricer", std::get<CommitOutcome>(again).token);
    EXPECT_FALSE(editor.is_open());
}

TEST(AssetEditor, AnswersForAnotherDocumentOrCommitAreDropped) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(editor_document(), m, fonts());
    editor.insert_text("x", fonts());
    click_on(editor, editor.frame(kEditorHost, m).commit);
    // The token is copied out before the temporary outcome is destroyed at the end of this
    // statement.
    const std::uint64_t old_token = std::get<CommitOutcome>(editor.take_outcome()).token;

    // The user opens another asset before the answer comes.
    EditorDocument other = editor_document("name: desk\n");
    other.asset = "agent/desk";
    editor.load(other, m, fonts());
    // The first answer names the asset that is no longer open. The next three name the open one
    // but carry the old token, so matching the asset alone must not be enough.
    editor.close("role/pricer", old_token);
    editor.close("agent/desk", old_token);
    editor.commit_refused("agent/desk", old_token, "late");
    editor.rebase("agent/desk", old_token, 9, "late");
    EXPECT_TRUE(editor.is_open());
    // An accepted refusal would have left "late" as the message, and an accepted rebase would have
    // moved the base from 3 to 9.
    EXPECT_EQ(editor.message(), std::nullopt);
    EXPECT_EQ(editor.base_version(), 3u);
}

TEST(AssetEditor, DiscardingChangedTextAsksFirst) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(editor_document(), m, fonts());
    editor.dismiss();  // nothing changed: closes at once
    EXPECT_FALSE(editor.is_open());
    // Closing reports the asset through the same outcome slot that commits use.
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
    // The loaded text has no 'y' and the edit before added an 'x', so finding none proves that the
    // insertion was dropped.
    EXPECT_EQ(editor.text().find('y'), std::string::npos);
    editor.keep_editing();
    EXPECT_TRUE(editor.is_open());
    // Keeping the edit leaves the text changed, so this second dismiss asks again, and confirming
    // then closes the editor and reports it.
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
    // A view has no version to commit against: it reports 0 although the document carries 3.
    EXPECT_EQ(editor.base_version(), 0u);
    editor.insert_text("x", fonts());
    // Line ends are normalised in a view as well, and the typed 'x' has no effect.
    EXPECT_EQ(editor.text(), "role: pricer\nsteps: 3\n");
    editor.select_all();
    EXPECT_EQ(editor.copy(), "role: pricer\nsteps: 3\n");
    EXPECT_FALSE(editor.can_commit());
    // Nothing can have changed in a view, so it closes without the question.
    editor.dismiss();
    EXPECT_FALSE(editor.is_open());
}

TEST(AssetEditor, TheTitleRowMovesTheWindowAndItsEdgesResizeIt) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(editor_document(), m, fonts());
    // Advances time in the condition until the caret phase reaches 0.5 or nothing is left to
    // animate, before the window is measured.
    while (editor.animate(0.05f) && editor.caret_phase() < 0.5f) {
    }
    const Rect before = editor.frame(kEditorHost, m).window;
    // Two units inside the left border, halfway down, is within the resize zone but away from both
    // corners.
    EXPECT_EQ(editor.cursor_at(kEditorHost, m, before.x + 2, before.y + before.height / 2),
              ui_frames::CursorKind::ResizeHorizontal);
    // The press lands 100 right and 12 down from the window's corner, in the title row. Dragging
    // to 60 and 42 moves the pointer by -40 and +30, and the window must follow by exactly that.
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
    // Each pane gets at most half of the body; the extra unit allows for rounding.
    EXPECT_LT(split->width, editor.frame(kEditorHost, m).body.width / 2 + 1);  // editor and preview side by side

    // The preview-only button: no editor pane, so typing does nothing.
    const Rect eye = editor.switcher()->preview_button.rect;
    editor.press(kEditorHost, m, eye.x + eye.width / 2, eye.y + eye.height / 2, fonts());
    editor.pointer_up(eye.x + eye.width / 2, eye.y + eye.height / 2);
    EXPECT_EQ(editor.switcher()->mode(), ui_frames::EditPreviewMode::Preview);
    // With the preview alone there is no editor pane, which is what makes the insertion below a
    // no-op.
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
    // The first paint has shaped what it needed, so the count is taken after it and must not move
    // during an identical second paint.
    const std::uint64_t shaped = ui_paint::label_shaping_count();
    editor.paint(sink, kEditorHost, m, theme, fonts());
    EXPECT_EQ(ui_paint::label_shaping_count(), shaped);  // a still frame reshapes no label
    const Rect text_area = *editor.editor_area(kEditorHost, m);
    // A wheel distance far beyond the end checks the clamp: the offset must stop below the height
    // of the 200 lines.
    editor.scroll(kEditorHost, m, text_area.x + 20, text_area.y + 20, 1e6f);
    editor.paint(sink, kEditorHost, m, theme, fonts());
    const float bottom = editor.scroll_offset();
    EXPECT_GT(bottom, 0.0f);
    EXPECT_LT(bottom, 200 * m.line_height);  // kept within the text
    // Moving the caret to the start must also bring the view back, from the bottom to offset 0 by
    // the next paint.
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
    // The parse result is read after a paint each time, because painting is what brings it up to
    // date with the text.
    editor.paint(sink, kEditorHost, m, theme, fonts());
    EXPECT_EQ(editor.parse_error(), std::nullopt);
    editor.move_cursor(text::Motion::kDocumentEnd, false, fonts());
    // The text ends in a newline, so this becomes a line of its own, level with "type". The
    // bracket opens a YAML flow sequence that is never closed, which makes the whole document
    // unparsable.
    editor.insert_text("  children: [", fonts());
    // Drops the first paint's operations, so the texts searched below come from the paint with the
    // error.
    sink.clear();
    editor.paint(sink, kEditorHost, m, theme, fonts());
    ASSERT_TRUE(editor.parse_error());
    const std::vector<std::string> texts = sink.texts();
    // Whole strings are compared, so the error must be painted as one unbroken text.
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
    // A point just inside the text padding, over the first word of the first line.
    const float x = area.x + m.padding + 2, y = area.y + m.padding + 4;
    // Lets time pass first and then clicks, so wait is the gap since the previous press and dx its
    // sideways offset from the base point.
    const auto press_at = [&](float dx, float wait) {
        editor.animate(wait);
        editor.press(kEditorHost, m, x + dx, y, fonts());
        editor.pointer_up(x + dx, y);
    };
    press_at(0, 0);
    EXPECT_EQ(editor.copy(), std::nullopt);
    // Three units away after 0.4 s still counts as the same place and time. The later presses step
    // just past each limit, with a gap of 0.41 s and then a distance of 4.5 units.
    press_at(3, 0.4f);
    EXPECT_EQ(editor.copy(), "alpha");  // a double click takes the word
    press_at(0, 0.1f);
    // Comparing ten characters lets the copied line end in a newline or not. A missing copy
    // becomes an empty string, which fails the comparison instead of throwing.
    EXPECT_EQ(editor.copy().value_or("").substr(0, 10), "alpha beta");  // a triple click the line
    press_at(0, 0.1f);
    EXPECT_EQ(editor.copy(), std::nullopt);  // and round again to a single click
    press_at(0, 0.41f);
    press_at(4.5f, 0.1f);
    EXPECT_EQ(editor.copy(), std::nullopt);  // too late, then too far: single clicks
}

// The '#' of the heading lets a test tell text copied from the source from text copied from the
// rendered preview.
EditorDocument markdown_document() {
    return EditorDocument{"role/pricer", "Pricer", "Based on v2", "# Pricer\n\nPrices options for the desk.\n", 2,
                          DocumentKind::kMarkdown};
}

// Paints a few frames, as the window does, so the preview has measured its blocks.
void settle(AssetEditor& editor, const ExplorerMetrics& m = {}) {
    // The recorded operations are thrown away; what matters is the state the paints leave in the
    // editor. Callers with their own metrics must pass them, so that the layout agrees with their
    // later calls.
    test_support::RecordingSink sink;
    for (int frame = 0; frame < 3; ++frame) {
        editor.animate(0.016f);
        editor.paint(sink, kEditorHost, m, ui_paint::Theme::light(), fonts());
    }
}

TEST(AssetEditor, TheSwitchSitsAtTheRightOfTheTitleRowSizedByTheTextSize) {
    struct Case {
        float text_size, width;
    };
    // The strip holds three equal buttons whose width goes in steps: 26 at text size 12, 30 at 13
    // and 14, and 36 at 15, giving strips of 78, 90 and 108.
    for (const Case c : {Case{12, 3 * 26.0f}, Case{13, 3 * 30.0f}, Case{14, 3 * 30.0f}, Case{15, 3 * 36.0f}}) {
        ExplorerMetrics m;
        m.text_size = c.text_size;
        AssetEditor editor(m);
        editor.load(markdown_document(), m, fonts());
        settle(editor, m);
        const std::optional<Rect> strip = editor.switch_rect(kEditorHost, m);
        ASSERT_TRUE(strip) << c.text_size;
        const EditorFrame f = editor.frame(kEditorHost, m);
        EXPECT_FLOAT_EQ(strip->width, c.width) << c.text_size;
        // The strip ends flush with the right end of the title row.
        EXPECT_FLOAT_EQ(strip->x + strip->width, f.title.x + f.title.width);
        // Over the strip the editor asks for no cursor of its own, neither for moving nor for
        // resizing.
        EXPECT_EQ(editor.cursor_at(kEditorHost, m, strip->x + 2, strip->y + 2), std::nullopt);
        // Every button lies in the strip, and a press there switches the mode.
        const Rect eye = editor.switcher()->preview_button.rect;
        EXPECT_GE(eye.x, strip->x);
        EXPECT_LE(eye.x + eye.width, strip->x + strip->width);
        editor.press(kEditorHost, m, eye.x + eye.width / 2, eye.y + eye.height / 2, fonts());
        editor.pointer_up(eye.x + eye.width / 2, eye.y + eye.height / 2);
        EXPECT_EQ(editor.switcher()->mode(), ui_frames::EditPreviewMode::Preview) << c.text_size;
    }
    // Plain bodies, read-only views and running commits have no switch.
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(editor_document(), m, fonts());
    EXPECT_EQ(editor.switch_rect(kEditorHost, m), std::nullopt);
    editor.open_view(markdown_document(), m, fonts());
    // The running commit is covered in ACommitVeilsThePreviewAndFadesTheText.
    EXPECT_EQ(editor.switch_rect(kEditorHost, m), std::nullopt);
}

TEST(AssetEditor, ThePreviewTakesItsOwnSelectionAndWheel) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(markdown_document(), m, fonts());
    settle(editor);
    // A Markdown document opens split, so both optionals hold a value. The rectangles are used
    // again after the longer document is loaded, since host, metrics and mode stay the same.
    const Rect preview = *editor.preview_area(kEditorHost, m);
    const Rect text = *editor.editor_area(kEditorHost, m);
    // Drag across the preview's first lines: the copy is the preview's text, not the source's.
    editor.press(kEditorHost, m, preview.x + 12, preview.y + 12, fonts());
    // The drag runs right and down far enough to take in the heading, whose rendered form has no
    // '#'.
    editor.pointer_move(kEditorHost, m, preview.x + preview.width - 20, preview.y + 60, fonts());
    editor.pointer_up(preview.x + preview.width - 20, preview.y + 60);
    const std::optional<std::string> copied = editor.copy();
    ASSERT_TRUE(copied);
    EXPECT_NE(copied->find("Pricer"), std::string::npos);
    EXPECT_EQ(copied->find('#'), std::string::npos);
    // A click in the text drops it.
    editor.press(kEditorHost, m, text.x + 20, text.y + 14, fonts());
    editor.pointer_up(text.x + 20, text.y + 14);
    // The click leaves an empty selection in the text as well, so there is nothing to copy from
    // either pane.
    EXPECT_EQ(editor.copy(), std::nullopt);

    // The wheel over the text scrolls the text only.
    std::string long_text;
    // The blank line after each entry makes 300 separate paragraphs, far taller than either pane.
    for (int line = 0; line < 300; ++line) long_text += "Paragraph " + std::to_string(line) + "\n\n";
    EditorDocument doc = markdown_document();
    doc.text = long_text;
    editor.load(doc, m, fonts());
    settle(editor);
    editor.scroll(kEditorHost, m, text.x + 20, text.y + 20, 200);
    EXPECT_GT(editor.scroll_offset(), 0.0f);
    EXPECT_EQ(editor.markdown()->view().scroll().offset, 0.0f);
    // A huge upward scroll: had it reached the text, its offset would have gone back to 0.
    editor.scroll(kEditorHost, m, preview.x + 20, preview.y + 20, -1e6f);
    EXPECT_GT(editor.scroll_offset(), 0.0f);  // the preview's turn left the text where it was
}

TEST(AssetEditor, ScrollbarsFadeInOverTheTextAndDragTheirOffsets) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    std::string text;
    // Lines of over 160 characters overflow the pane sideways and 200 of them overflow it
    // downwards, so both scrollbars have a range to cover.
    for (int line = 0; line < 200; ++line) text += "key_" + std::to_string(line) + ": " + std::string(160, 'x') + "\n";
    editor.load(editor_document(text), m, fonts());
    settle(editor);
    const Rect area = *editor.editor_area(kEditorHost, m);

    // Shift and the wheel: the long lines sideways, kept within them; the text stays put.
    editor.scroll_horizontal(120);
    EXPECT_FLOAT_EQ(editor.horizontal_offset(), 120.0f);
    EXPECT_EQ(editor.scroll_offset(), 0.0f);
    // Overshooting both ways checks the clamp: the offset stops short of the distance asked for,
    // and then at exactly 0.
    editor.scroll_horizontal(1e6f);
    EXPECT_LT(editor.horizontal_offset(), 1e6f);
    editor.scroll_horizontal(-1e6f);
    EXPECT_EQ(editor.horizontal_offset(), 0.0f);

    // Over the text the bars come in within 0.24 s and leave within 0.6 s.
    EXPECT_TRUE(editor.pointer_move(kEditorHost, m, area.x + 40, area.y + 40, fonts()));
    // Five steps of 0.05 s make 0.25 s, just past the 0.24 s of the fade-in.
    for (int step = 0; step < 5; ++step) editor.animate(0.05f);
    EXPECT_EQ(editor.hover_fade(), 1.0f);
    EXPECT_TRUE(editor.pointer_move(kEditorHost, m, 2, 2, fonts()));
    // After 0.3 s of the 0.6 s fade the bars are still partly visible; another 0.31 s makes 0.61 s
    // and must take them to exactly 0.
    editor.animate(0.3f);
    EXPECT_GT(editor.hover_fade(), 0.0f);
    editor.animate(0.31f);
    EXPECT_EQ(editor.hover_fade(), 0.0f);

    // A press on the vertical track grabs the bar; dragging to the track's end scrolls to the end.
    const float bar_x = area.x + area.width - 6;
    editor.press(kEditorHost, m, bar_x, area.y + 6, fonts());
    editor.pointer_move(kEditorHost, m, bar_x, area.y + area.height, fonts());
    editor.pointer_up(bar_x, area.y + area.height);
    const ui_lists::Scroll& down = editor.body().vscroll();
    // The drag covers nearly the whole height of the pane, and the offset must reach the very end,
    // not just come near it.
    EXPECT_FLOAT_EQ(down.offset, down.max_offset());
    EXPECT_EQ(editor.body().cursor_line_column().first, 1u);  // the bar is not the text
    // And the horizontal one.
    editor.press(kEditorHost, m, area.x + 6, area.y + area.height - 6, fonts());
    editor.pointer_move(kEditorHost, m, area.x + area.width, area.y + area.height - 6, fonts());
    editor.pointer_up(area.x + area.width, area.y + area.height - 6);
    EXPECT_GT(editor.horizontal_offset(), 0.0f);
}

TEST(AssetEditor, ACommitVeilsThePreviewAndFadesTheText) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(markdown_document(), m, fonts());
    editor.insert_text("x", fonts());
    // Half a second in ten steps, so that motion started by loading is over before the veil is
    // measured.
    for (int step = 0; step < 10; ++step) editor.animate(0.05f);
    settle(editor);
    const Rect preview = *editor.preview_area(kEditorHost, m);
    // Paints just the overlay and returns the strongest alpha among the rounded rectangles with
    // the preview's left edge and width, or 0 when there are none. Other fills are ignored because
    // their extents differ.
    const auto veils = [&] {
        test_support::RecordingSink sink;
        editor.paint_overlay(sink, kEditorHost, m, ui_paint::Theme::light(), fonts());
        float alpha = 0;
        for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRoundedRect))
            if (op->rect.x == preview.x && op->rect.width == preview.width) alpha = std::max(alpha, op->colour.a);
        return alpha;
    };
    EXPECT_EQ(veils(), 0.0f);
    const EditorFrame f = editor.frame(kEditorHost, m);
    editor.press(kEditorHost, m, f.commit.x + 4, f.commit.y + 4, fonts());
    editor.pointer_up(f.commit.x + 4, f.commit.y + 4);
    ASSERT_TRUE(editor.committing());
    // No time has passed since the click, so the veil must be at least 0.6 from the first frame of
    // the commit.
    EXPECT_GE(veils(), 0.6f);
    EXPECT_EQ(editor.switch_rect(kEditorHost, m), std::nullopt);
    // While committing, presses on the text and the preview change nothing.
    editor.press(kEditorHost, m, preview.x + 12, preview.y + 12, fonts());
    editor.pointer_move(kEditorHost, m, preview.x + 200, preview.y + 60, fonts());
    editor.pointer_up(preview.x + 200, preview.y + 60);
    // The same drag would select preview text in an idle editor; here it must leave nothing to
    // copy.
    EXPECT_EQ(editor.copy(), std::nullopt);
}

TEST(AssetEditor, ClickingAChartNodePutsTheCaretOnItsLine) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    EditorDocument doc = editor_document("name: loop\ntree:\n  type: Sequence\n  children:\n    - type: Condition\n");
    doc.kind = DocumentKind::kTreeData;
    editor.load(doc, m, fonts());
    // Each round passes 3 × 0.016 + 0.05 s, so forty rounds give nearly four seconds for the chart
    // to be parsed, laid out and faded in.
    for (int step = 0; step < 40; ++step) {
        settle(editor);
        editor.animate(0.05f);
    }
    const Rect preview = *editor.preview_area(kEditorHost, m);
    std::optional<std::uint32_t> line;
    // Node positions are not known here, so the test clicks its way across the preview on a grid
    // of 6 units. Both loops stop as soon as line is set.
    for (float y = preview.y + 4; y < preview.y + preview.height && !line; y += 6) {
        for (float x = preview.x + 4; x < preview.x + preview.width && !line; x += 6) {
            editor.press(kEditorHost, m, x, y, fonts());
            editor.pointer_up(x, y);
            const std::uint64_t now = editor.body().cursor_line_column().first;
            if (now != 1) line = static_cast<std::uint32_t>(now);
        }
    }
    ASSERT_TRUE(line);
    EXPECT_TRUE(*line == 3 || *line == 5) << *line;  // the Sequence or the Condition
}

TEST(AssetEditor, InItsOwnWindowTheFrameFillsItAndItsTitleAndEdgesStillAnswerHits) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.set_windowed(true);
    EditorDocument doc = editor_document();
    doc.kind = DocumentKind::kPlainText;  // no mode buttons in the title row
    editor.load(doc, m, fonts());
    settle(editor);
    // Unlike the modal window, capped at 720 by 560, a windowed editor takes the full width and
    // height of its host.
    const Rect window = editor.frame(kEditorHost, m).window;
    EXPECT_EQ(window.x, kEditorHost.x);
    EXPECT_EQ(window.width, kEditorHost.width);
    EXPECT_EQ(window.height, kEditorHost.height);
    using Kind = ui_frames::WindowHit::Kind;
    // The two integers give the direction of a resize per axis: -1 for the left border, 1 for the
    // right or bottom one, and 0 for an axis that stays put. The edge points lie three units
    // inside the 1000 by 700 host.
    constexpr std::tuple<float, float, Kind, int, int> kCases[] = {
        // x      y      hit           horizontal vertical
        {500.0f, 12.0f, Kind::Title, 0, 0},    // the title row moves the window
        {990.0f, 12.0f, Kind::Title, 0, 0},    // no close square of its own in the corner
        {3.0f, 350.0f, Kind::Edge, -1, 0},     // the left border resizes
        {997.0f, 697.0f, Kind::Edge, 1, 1},    // the bottom-right corner resizes both ways
        {500.0f, 400.0f, Kind::Body, 0, 0},
    };
    for (auto [x, y, kind, horizontal, vertical] : kCases) {
        SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
        const ui_frames::WindowHit hit = editor.hit_test(kEditorHost, m, x, y);
        EXPECT_EQ(hit.kind, kind);
        EXPECT_EQ(hit.horizontal, horizontal);
        EXPECT_EQ(hit.vertical, vertical);
    }
}

TEST(AssetEditor, ATemplatesChartPansUnderADragAndZoomsUnderTheWheel) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.set_windowed(true);
    EditorDocument doc = editor_document("name: loop\ntree:\n  type: Sequence\n  children:\n    - type: Condition\n");
    doc.kind = DocumentKind::kTreeData;
    editor.load(doc, m, fonts());
    settle(editor);
    // Points into the editor, so the later reads of pan and scale see live values. It belongs to
    // the loaded document, and nothing is loaded again while it is in use.
    const editor_panes::AgentDocView* view = editor.template_view();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->preview_chart.nodes().empty());
    // In its own window the mode buttons in the title row are pressed, not a move of the window.
    const Rect pencil = view->mode_switch.edit_button.rect;
    EXPECT_EQ(editor.hit_test(kEditorHost, m, pencil.x + 2, pencil.y + 2).kind, ui_frames::WindowHit::Kind::Body);

    // The fitted chart leaves a margin of empty ground; a press there pans with the pointer.
    const Rect preview = *editor.preview_area(kEditorHost, m);
    // A copy taken before the drag, to measure the movement against. The pointer goes from (16,
    // 16) to (36, 26) in the preview, so the pan must grow by exactly 20 and 10.
    const diagram::Point pan = view->preview_chart.pan();
    editor.press(kEditorHost, m, preview.x + 16, preview.y + 16, fonts());
    editor.pointer_move(kEditorHost, m, preview.x + 36, preview.y + 26, fonts());
    EXPECT_FLOAT_EQ(view->preview_chart.pan().x, pan.x + 20);
    EXPECT_FLOAT_EQ(view->preview_chart.pan().y, pan.y + 10);
    editor.pointer_up(preview.x + 36, preview.y + 26);
    editor.pointer_move(kEditorHost, m, preview.x + 60, preview.y + 60, fonts());
    EXPECT_FLOAT_EQ(view->preview_chart.pan().x, pan.x + 20) << "the pan ends with the release";

    // Down the wheel over the chart zooms it out; over the text it leaves the chart alone.
    const float scale = view->preview_chart.scale();
    editor.scroll(kEditorHost, m, preview.x + 40, preview.y + 40, 40);
    EXPECT_LT(view->preview_chart.scale(), scale);
    // Read again after the zoom, so that the scroll over the text is compared with the scale as it
    // now stands. Equality is exact because that scroll must not touch the chart at all.
    const float zoomed = view->preview_chart.scale();
    const Rect text = *editor.editor_area(kEditorHost, m);
    editor.scroll(kEditorHost, m, text.x + 20, text.y + 20, 40);
    EXPECT_EQ(view->preview_chart.scale(), zoomed);
}

TEST(AssetEditor, RestyleShapesTheLabelsAgain) {
    const ExplorerMetrics m;
    AssetEditor editor(m);
    editor.load(editor_document(), m, fonts());
    settle(editor);
    test_support::RecordingSink sink;
    // One more paint after settling, so that every label is shaped before the count is read.
    editor.paint(sink, kEditorHost, m, ui_paint::Theme::light(), fonts());
    const std::uint64_t shaped = ui_paint::label_shaping_count();
    // The count was read before this call, so labels shaped here or in the paint that follows both
    // show up as growth.
    editor.restyle(fonts());
    editor.paint(sink, kEditorHost, m, ui_paint::Theme::light(), fonts());
    EXPECT_GT(ui_paint::label_shaping_count(), shaped);
}

}  // namespace
}  // namespace velmar::asset_editor
