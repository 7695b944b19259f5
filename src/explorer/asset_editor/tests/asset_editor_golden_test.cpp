// The asset editor over its host, painted on SDL's offscreen driver: a YAML document being
// edited with a selection and the host's conflict message in the status line; and the question
// asked before changed text is discarded.
#include <gtest/gtest.h>

#include "explorer/asset_editor/asset_editor.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/glyph_scene.hpp"

namespace velmar::asset_editor {
namespace {

using ui_paint::testing_fonts::fonts;

// Sizes of the offscreen scene and, in both kinds of golden here, of the host rectangle the editor
// lays itself out in.
constexpr int kGoldenWidth = 900, kGoldenHeight = 620;

// Drives one editor to the state after a refused and rebased commit, then paints its body and its
// overlay as two layers for a single comparison. A failed ASSERT_TRUE returns from this helper
// alone, so a test calling it should have nothing after the call that relies on the scene.
void paint_editor_golden(bool ask, const char* png) {
    auto scene = gl_test::GlyphScene::create("asset editor", kGoldenWidth, kGoldenHeight, fonts());
    ASSERT_TRUE(scene) << scene.error();
    const ExplorerMetrics m;
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const Rect host{0, 0, kGoldenWidth, kGoldenHeight};
    AssetEditor editor(m);
    // Splits 0xRRGGBB by shifting and letting the narrowing casts keep the low eight bits:
    // 0x1565C0 becomes 0x15, 0x65 and 0xC0 behind a leading 1.0f.
    const auto colour = [](std::uint32_t rgb) {
        return treechart::ChartColour{1.0f, static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                      static_cast<std::uint8_t>(rgb)};
    };
    // The first string of each entry matches a type named in the document loaded below, so each
    // node in that tree has a kind here.
    editor.set_node_kinds({{"Sequence", "Sequence", "rows", colour(0xE3F2FD), colour(0x1565C0), colour(0x1B2A3D), colour(0x90CAF9)},
                           {"Condition", "Condition", "check", colour(0xE8F5E9), colour(0x2E7D32), colour(0x1D3320), colour(0xA5D6A7)},
                           {"LLM", "LLM", "robot", colour(0xFCE4EC), colour(0xAD1457), colour(0x3B1F2B), colour(0xF48FB1)}});
    // Keyword, string, number, literal, comment, punctuation, special, invalid.
    editor.set_syntax_palette({0xFF7C3AED, 0xFF047857, 0xFFB45309, 0xFF2563EB, 0xFF6B7280, 0xFF4B5563, 0xFFDB2777,
                               0xFFDC2626});
    // The bytes C2 B7 are a middle dot in UTF-8. A hex escape swallows any hex digits that follow
    // it, so the space after \xB7 also ends the escape.
    editor.load(EditorDocument{"template/desk-loop", "Desk loop", "Based on v3 \xC2\xB7 commits as v4",
                               "name: desk-loop\ntree:\n  type: Sequence\n  children:\n    - type: Condition\n"
                               "      when: market_open\n    - type: LLM\n      prompt: summarise the book\n",
                               3, DocumentKind::kTreeData},
                m, fonts());
    editor.move_cursor(text::Motion::kDown, false, fonts());
    editor.move_cursor(text::Motion::kLineEnd, false, fonts());
    editor.insert_text(" # the main loop", fonts());
    editor.move_cursor(text::Motion::kDown, true, fonts());
    editor.move_cursor(text::Motion::kDown, true, fonts());
    // Taken once and used for the click here and for the pointer position before the final paint.
    const EditorFrame f = editor.frame(host, m);
    editor.press(host, m, f.commit.x + 4, f.commit.y + 4, fonts());
    editor.pointer_up(f.commit.x + 4, f.commit.y + 4);
    // std::get throws if the outcome is not a commit, so a click that missed the button fails the
    // test here instead of painting the wrong state.
    const auto commit = std::get<CommitOutcome>(editor.take_outcome());
    // Both answers carry the asset and token of the commit just taken; with any other pair the
    // editor would drop them. The refusal supplies the message and the rebase moves the base
    // version to 4.
    editor.commit_refused(commit.asset, commit.token, "The store couldn't answer: Conflict { latest: 4 }");
    editor.rebase(commit.asset, commit.token, 4, "Based on v4 \xC2\xB7 commits as v5");
    // The edited text is still uncommitted, so dismissing raises the question instead of closing
    // the editor.
    if (ask) editor.dismiss();
    // Built on the first call and shared by later calls of this helper.
    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    {
        // A first frame parses the template; the chart's nodes then fade in.
        ui_paint::Painter scratch_painter;
        ui_paint::Records scratch_records;
        ui_paint::PainterSink scratch(scratch_painter, scratch_records, icons, {0, 0}, host);
        editor.paint(scratch, host, m, theme, fonts());
    }
    // Twenty steps of 0.05 s make one second, so the picture is not taken in the middle of the
    // fade.
    for (int step = 0; step < 20; ++step) editor.animate(0.05f);
    // No time passes between this move and the paint, so the button is drawn just as the move
    // leaves it.
    editor.pointer_move(host, m, f.commit.x + 4, f.commit.y + 4, fonts());

    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, host);
    editor.paint(sink, host, m, theme, fonts());
    // The overlay gets its own painter and records, and follows the body in the layer list.
    ui_paint::Painter overlay_painter;
    ui_paint::Records overlay_records;
    ui_paint::PainterSink overlay(overlay_painter, overlay_records, icons, {0, 0}, host);
    editor.paint_overlay(overlay, host, m, theme, fonts());
    const gl_test::GlyphScene::Layer layers[] = {{&painter, &records}, {&overlay_painter, &overlay_records}};
    (*scene)->expect_matches_golden(layers, theme.clear, png);
}

// A role's Markdown prompt, its editor beside the live preview.
TEST(AssetEditorGolden, MarkdownSplitMatchesTheGolden) {
    auto scene = gl_test::GlyphScene::create("asset editor markdown", kGoldenWidth, kGoldenHeight, fonts());
    ASSERT_TRUE(scene) << scene.error();
    const ExplorerMetrics m;
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const Rect host{0, 0, kGoldenWidth, kGoldenHeight};
    AssetEditor editor(m);
    editor.set_markdown_theme(
        std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)));
    editor.load(EditorDocument{"role/pricer", "Pricer", "Based on v2 \xC2\xB7 commits as v3",
                               "# Pricer\n\nPrices **vanilla** options and swaps for the desk.\n\n"
                               "## Rules\n\n- quote mid, never a side\n- draw on *Curve building*\n",
                               2, DocumentKind::kMarkdown},
                m, fonts());
    // The document ends in a newline, so the caret lands on an empty line and the insertion
    // becomes a third bullet after the two under Rules.
    editor.move_cursor(text::Motion::kDocumentEnd, false, fonts());
    editor.insert_text("- ask the risk officer above the limit\n", fonts());
    // The condition does the work: it advances time by 0.05 s until the caret phase reaches 0.4 or
    // nothing is left to animate. This fixes the point in the blink at which the caret is painted.
    while (editor.animate(0.05f) && editor.caret_phase() < 0.4f) {
    }
    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    for (int frame = 0; frame < 3; ++frame) {
        // The preview measures its blocks over the first frames.
        ui_paint::Painter scratch_painter;
        ui_paint::Records scratch_records;
        ui_paint::PainterSink scratch(scratch_painter, scratch_records, icons, {0, 0}, host);
        editor.paint(scratch, host, m, theme, fonts());
    }
    // A fresh painter and records, so the comparison sees this last frame and none of the scratch
    // ones.
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, host);
    editor.paint(sink, host, m, theme, fonts());
    (*scene)->expect_matches_golden(painter, records, theme.clear, "asset_editor_markdown.png");
}

TEST(AssetEditorGolden, ConflictMatchesTheGolden) { paint_editor_golden(false, "asset_editor_conflict.png"); }

// Starts from the same state as the conflict golden, so the two pictures differ by what dismissing
// adds.
TEST(AssetEditorGolden, DiscardQuestionMatchesTheGolden) { paint_editor_golden(true, "asset_editor_discard.png"); }

}  // namespace
}  // namespace velmar::asset_editor
