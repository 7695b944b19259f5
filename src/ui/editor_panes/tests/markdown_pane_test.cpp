/*
 * Checks the block splitter alone, then the pane through its public methods with a real editor.
 * Most pane tests set the text, call sync_preview and tick until the preview is at rest, then
 * compare keys, items or offsets. Widths come from simple fixed rules, so the expected positions
 * can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "platform/fonts.hpp"
#include "ui/editor_panes/markdown_pane.hpp"
#include "ui/markdown/shaped_text.hpp"

namespace velmar::editor_panes {
namespace {

using ui_frames::EditPreviewMode;

// Every cluster half its size wide: 7 px at the body size.
class PaneFonts final : public markdown::FontSystem {
public:
    float advance(std::string_view, const markdown::FontFace&, float size) const override { return size / 2.0f; }
};

std::vector<std::string> block_texts(const std::vector<PreviewBlock>& blocks) {
    std::vector<std::string> texts;
    for (const PreviewBlock& block : blocks) texts.push_back(block.text);
    return texts;
}

TEST(PreviewBlocks, CutAtBlankLinesOutsideFences) {
    struct Case {
        const char* source;
        std::vector<std::string> blocks;
    };
    const Case cases[] = {
        {"a\nb\n\nc", {"a\nb", "c"}},
        {"a\n   \n\n  c\n", {"a", "  c"}},  // a line of spaces is blank
        {"```\nx\n\ny\n```\n\nz", {"```\nx\n\ny\n```", "z"}},
        {"```\nx\n~~~\n\ny\n```\n\nz", {"```\nx\n~~~\n\ny\n```", "z"}},  // tildes do not close backticks
        {"  ~~~~\nx\n\n ~~~\n\ny", {"  ~~~~\nx\n\n ~~~", "y"}},           // indented fences count
        {"```\nnever closed\n\nstill inside", {"```\nnever closed\n\nstill inside"}},
        {"", {}},
    };
    // The trace prints the source, so a failure tells which case it came from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(block_texts(split_blocks(c.source)), c.blocks);
    }
    const std::vector<PreviewBlock> lines = split_blocks("a\nb\n\n\nc\nd");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ((std::pair{lines[0].first_line, lines[0].line_count}), (std::pair<std::size_t, std::size_t>{0, 2}));
    EXPECT_EQ((std::pair{lines[1].first_line, lines[1].line_count}), (std::pair<std::size_t, std::size_t>{4, 2}))
        << "the last block runs to the end of the text";
}

class MarkdownPaneTest : public ::testing::Test {
protected:
    platform::FontSystem fonts;  // the editor's: no faces, 6 px a letter at size 10
    PaneFonts preview_fonts;
    MarkdownPane pane{std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::light()),
                      text::EditorStyle{.family = "sans-serif", .font_size = 10.0f, .line_height = 20.0f}};

    std::vector<std::uint64_t> keys() const {
        std::vector<std::uint64_t> out;
        for (const PreviewBlock& block : pane.blocks()) out.push_back(block.key);
        return out;
    }
    // One host frame with its animation run out: sync first, so that the ticks lay out the new
    // items. It stops at rest or after 50 steps.
    void frame() {
        pane.sync_preview();
        for (int step = 0; step < 50 && pane.tick(0.016f, preview_fonts); ++step) {
        }
    }
};

TEST_F(MarkdownPaneTest, RebuildsOnlyTheBlocksThatChanged) {
    pane.layout({0, 0, 800, 400});
    pane.editor().set_text("a\n\nb\n\nc");
    frame();
    ASSERT_EQ(keys(), (std::vector<std::uint64_t>{1, 2, 3}));
    // Kept only to compare addresses: a rebuilt item would get another body.
    const markdown::TranscriptBody* first_body = pane.view().items()[0].body.get();
    const float first_height = pane.view().items()[0].height;

    // goto_line counts from 1, so 3 is the line holding b.
    pane.editor().goto_line(3);
    pane.editor().move_cursor(text::Motion::kLineEnd, false, fonts);
    pane.editor().insert_text("x");
    // Only a sync and no tick, so the height compared below is the one the first item already had.
    pane.sync_preview();
    EXPECT_EQ(keys(), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(pane.view().items()[1].text, "bx");
    EXPECT_EQ(pane.view().items()[0].body.get(), first_body) << "an unchanged block keeps its body";
    EXPECT_EQ(pane.view().items()[0].height, first_height);

    // The caret goes between b and x, and two newlines leave a blank line there. The item with key
    // 2 is remade as b, while x takes the next free key, 4.
    pane.editor().move_cursor(text::Motion::kLeft, false, fonts);
    pane.editor().newline();
    pane.editor().newline();
    frame();
    EXPECT_EQ(block_texts(pane.blocks()), (std::vector<std::string>{"a", "b", "x", "c"}));
    EXPECT_EQ(keys(), (std::vector<std::uint64_t>{1, 2, 4, 3})) << "the split's second half is a new item";

    // Empty text has no blocks, so all four items go. The key counter stays at 5, which the next
    // block receives.
    pane.editor().select_all();
    pane.editor().backspace();
    pane.sync_preview();
    EXPECT_TRUE(pane.view().items().empty());
    pane.editor().insert_text("new");
    pane.sync_preview();
    EXPECT_EQ(keys(), (std::vector<std::uint64_t>{5})) << "keys are never reused";
}

TEST_F(MarkdownPaneTest, PreviewFollowsTheEditorOnlySideBySide) {
    // The switch's header takes 30 of the 130.
    pane.layout({0, 0, 800, 130});  // a preview 100 high
    std::string source = "p0\n\n";
    for (int line = 0; line < 10; ++line) source += "line " + std::to_string(line) + "\n";
    for (int block = 0; block < 6; ++block) source += "\nmore " + std::to_string(block) + "\n";
    pane.editor().set_text(source);  // blocks: line 0, lines 2..11, line 13
    frame();
    text::TextEditor& editor = pane.editor();
    editor.measure(fonts);
    editor.set_size(40.0f, 400.0f, fonts);
    editor.vscroll().offset = 7 * 20.0f;  // first visible line: 7, the middle of the long block
    // The second set_size brings the visible lines up to date with the new offset; following reads
    // those lines as well as the offset.
    editor.set_size(40.0f, 400.0f, fonts);

    pane.set_mode(EditPreviewMode::Edit);
    // The editor's offset has changed since the last sync, so only the mode keeps the preview at
    // 0.
    pane.sync_preview();
    EXPECT_EQ(pane.view().scroll().offset, 0.0f) << "edit mode: the preview stays";

    MarkdownPane split(std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::light()),
                       text::EditorStyle{.family = "sans-serif", .font_size = 10.0f, .line_height = 20.0f});
    split.layout({0, 0, 800, 130});
    split.editor().set_text(source);
    split.sync_preview();
    for (int step = 0; step < 50 && split.tick(0.016f, preview_fonts); ++step) {
    }
    split.editor().measure(fonts);
    split.editor().set_size(40.0f, 400.0f, fonts);
    split.editor().vscroll().offset = 7 * 20.0f + 1.0f;  // line 6 just out of view
    split.editor().set_size(40.0f, 400.0f, fonts);
    split.sync_preview();
    const std::vector<float>& tops = split.view().tops();
    EXPECT_FLOAT_EQ(split.view().scroll().offset, tops[1] + (tops[2] - tops[1]) * 0.5f);

    // Far more than the content's height, so the preview ends up at its bottom.
    split.scroll_by(10000.0f);
    split.tick(0.016f, preview_fonts);
    EXPECT_FALSE(split.view().follow()) << "even at the very bottom the preview does not follow its end";
}

TEST_F(MarkdownPaneTest, SwitchPressesAndHeaderButtons) {
    // Buttons are 22 wide with gaps of 8, set from the right: 801 - 8 - 22 = 771 for preview, then
    // 741 for split and 711 for edit. In a header 30 high they start at y 4.
    pane.layout({0, 0, 801, 400});
    EXPECT_EQ(pane.press(711 + 5, 4 + 5), 0) << "the edit button";
    EXPECT_FALSE(pane.pane_rects().second);
    // In edit mode there is no divider, and the point lies below the buttons.
    EXPECT_EQ(pane.press(300, 300), MarkdownPane::kPressedNothing);
    pane.set_header_hidden(true);
    pane.place_header_buttons(100, 0, 200, 40);
    EXPECT_EQ(pane.mode_switch().preview_button.rect.x, 100 + 200 - 8 - 22);
    // Centred in the host's bar: (40 - 22) / 2 = 9.
    EXPECT_EQ(pane.mode_switch().edit_button.rect.y, 9.0f);
    // The preview button spans 270 to 292 across and 9 to 31 down, so it becomes hovered. The next
    // point is still inside it and changes nothing.
    EXPECT_TRUE(pane.hover_header_buttons(275, 20));
    EXPECT_FALSE(pane.hover_header_buttons(276, 21));
    // The pointer is over no button now, and clearing the old hover counts as a change.
    EXPECT_TRUE(pane.hover_header_buttons(10, 10));
}

}  // namespace
}  // namespace velmar::editor_panes
