/*
 * Checks the places, sizes and amount of reshaping that MarkdownBody layout produces, using fonts
 * of fixed advances so that each expected number can be worked out by hand. Text reaches a body
 * whole or in pieces, layout fills one slot per tree node, and the tests read those slots back.
 * Where text was streamed, the pending last line shows in a separate tail slot or inside the open
 * paragraph. The final test swaps in real fonts to check measuring and shaping together.
 */
#include <gtest/gtest.h>

#include "ui/markdown/body.hpp"
#include "ui/markdown/tests/fakes.hpp"
#include "ui/markdown/tests/styles.hpp"

namespace velmar::markdown {
namespace {

using testing::MonospaceFonts;

using testing_styles::light;

// Throws when the slot has no such item or the item is not text, so a wrong layout fails the test
// instead of reading garbage.
const TextItem& text_item(const BlockSlot& slot, std::size_t at = 0) { return std::get<TextItem>(slot.items.at(at)); }

// Node 0 is the root, so child(body, 0, n) is the nth top-level block.
NodeId child(const MarkdownBody& body, NodeId parent, std::size_t at) {
    return body.tree().node(parent).children.at(at);
}

TEST(MarkdownLayout, EmptyBodyIsTwoMargins) {
    MarkdownBody body(light());
    // With no blocks the height is the top and bottom margin of 10 each.
    EXPECT_FLOAT_EQ(body.layout(300, MonospaceFonts()), 20.0f);
}

TEST(MarkdownLayout, PendingTextShowsAsTailUntilItsLineEnds) {
    MonospaceFonts fonts;
    MarkdownBody body(light());
    for (const char* piece : {"ab", "cd", "ef"}) {
        const auto before = body.shaped_count();
        // No piece ends the line, so the text so far is shaped again as a whole, once per layout.
        body.push_text(piece);
        body.layout(300, fonts);
        EXPECT_EQ(body.shaped_count(), before + 1) << "each piece reshapes the tail";
    }
    // A line without its line feed has no block in the tree yet, because what follows could still
    // change its kind.
    EXPECT_TRUE(body.tree().node(0).children.empty());
    EXPECT_EQ(body.tail_text(), "abcdef");
    const BlockSlot& tail = body.tail_slot();
    // The tail starts at the margin and is 300 - 2 * 10 = 280 wide and one line of 22 high.
    EXPECT_EQ(testing::edges((Rect{tail.x, tail.y, tail.width, tail.height})), testing::edges((Rect{10, 10, 280, 22}))) << "no block gap above";
    EXPECT_EQ(text_item(tail).shaped->text(), "abcdef");

    MarkdownBody open_paragraph(light());
    open_paragraph.push_text("first\n");
    open_paragraph.push_text("second");
    EXPECT_TRUE(open_paragraph.tail_text().empty()) << "the pending line belongs to the open paragraph";
    // Top margin, one line, the space after a paragraph and the bottom margin: 50 in all.
    EXPECT_FLOAT_EQ(open_paragraph.layout(300, fonts), 10 + 22 + 8 + 10);
    const BlockSlot& paragraph = open_paragraph.slot(1);
    EXPECT_EQ(text_item(paragraph).shaped->text(), "first second") << "the line feed is a soft break";
    open_paragraph.finish();
    // finish() moves the pending line into the tree, where the line feed is kept; it turned into a
    // blank in the shaped text alone.
    EXPECT_EQ(open_paragraph.tree().node(1).text, "first\nsecond");
    EXPECT_TRUE(open_paragraph.tail_text().empty());
}

TEST(MarkdownLayout, PendingLineLeavesTheBlockThatShowedIt) {
    MonospaceFonts fonts;
    MarkdownBody body(light());
    // Until its line feed arrives, the heading line counts as a continuation of the paragraph.
    body.push_text("para\n# hea");
    body.layout(300, fonts);
    EXPECT_EQ(text_item(body.slot(1)).shaped->text(), "para # hea") << "shown at once inside the paragraph";
    body.push_text("d\n");
    body.layout(300, fonts);
    // The completed line became a heading, so the paragraph has to be reshaped without the text it
    // had borrowed.
    EXPECT_EQ(text_item(body.slot(1)).shaped->text(), "para");
    EXPECT_EQ(body.tree().node(2).kind, MarkdownBlockKind::kHeading);

    // While a table is the open block the next row shows below it as the tail.
    MarkdownBody table(light());
    table.push_text("a|b\n---|---\n1|");
    const float height = table.layout(300, fonts);
    EXPECT_EQ(table.tail_text(), "1|");
    const BlockSlot& table_slot = table.slot(1);
    // The 6 is the block gap; unlike a pending paragraph line, the row is not shown inside the
    // open block.
    EXPECT_FLOAT_EQ(table.tail_slot().y, table_slot.y + table_slot.height + 6);
    EXPECT_FLOAT_EQ(height, table.tail_slot().y + 22 + 10);
}

TEST(MarkdownLayout, StacksBlocksWithTheStyleGaps) {
    MonospaceFonts fonts;
    // One block of each kind with no blank lines between them, so the gaps come from the style and
    // not from the source.
    MarkdownBody body(light(), "para\n## Head\n### Minor\n```\ncode\n```\n---\n> quoted\n");
    body.finish();
    body.layout(400, fonts);
    const MarkdownTree& tree = body.tree();
    // Looks up a top-level block's slot by its position among the root's children.
    const auto rect = [&](std::size_t at) {
        const BlockSlot& slot = body.slot(child(body, 0, at));
        return Rect{slot.x, slot.y, slot.width, slot.height};
    };
    EXPECT_EQ(testing::edges(rect(0)), testing::edges((Rect{10, 10, 380, 22})));
    // paragraph bottom + paragraph_after + block_gap + heading_before_major
    EXPECT_EQ(testing::edges(rect(1)), testing::edges((Rect{10, 32 + 8 + 6 + 10, 380, 29}))) << "a level 2 heading at 20: 25 + 4 high";
    // The heading above ends at 85; then come heading_after 4, block_gap 6 and
    // heading_before_minor 6, giving 101. Level 3 uses the minor space where level 2 used the
    // major one.
    EXPECT_FLOAT_EQ(rect(2).y, 56 + 29 + 4 + 6 + 6);
    // The level 3 heading is 18 in size: 22.5 rounds to 23, plus 4 is 27 high, so the code starts
    // at 101 + 27 + 4 + 6 = 138.
    const float code_top = rect(2).y + rect(2).height + 4 + 6;
    EXPECT_EQ(testing::edges(rect(3)), testing::edges((Rect{10, code_top, 380, 20 + 16}))) << "code at 13 is 16 + 4 high, padded by 8";
    // The rule's own margin of 8 is added to the block gap, and its slot is just the 1 high line.
    EXPECT_EQ(testing::edges(rect(4)), testing::edges((Rect{10, code_top + 36 + 6 + 8, 380, 1})));
    const float quote_top = rect(4).y + 1 + 8 + 6;
    // The quote's height includes the 8 after its inner paragraph.
    EXPECT_EQ(testing::edges(rect(5)), testing::edges((Rect{10, quote_top, 380, 22 + 8})));
    const BlockSlot& inner = body.slot(tree.node(child(body, 0, 5)).children[0]);
    // The bar of 3 and its gap of 12 move the content from 10 to 25 and take the same 15 from its
    // width.
    EXPECT_EQ(testing::edges((Rect{inner.x, inner.y, inner.width, inner.height})), testing::edges((Rect{25, quote_top, 365, 22})));
}

TEST(MarkdownLayout, ListMarkersAndNumbers) {
    MonospaceFonts fonts;
    // Returns the marker texts of the items in the first top-level list, after a layout that
    // creates them.
    const auto markers = [&](const char* text) {
        MarkdownBody body(light(), text);
        body.finish();
        body.layout(400, fonts);
        std::vector<std::string> out;
        for (NodeId item : body.tree().node(child(body, 0, 0)).children) out.push_back(body.slot(item).marker->text());
        return out;
    };
    // Unchecked box, checked box and bullet: the task state picks the marker, and a plain item
    // gets the bullet.
    EXPECT_EQ(markers("- [ ] a\n- [x] b\n- c\n"), (std::vector<std::string>{"\u2610", "\u2611", "\u2022"}));
    // The first item's number starts the count and the later numbers in the source are ignored;
    // the closing parenthesis is kept.
    EXPECT_EQ(markers("3) a\n1) b\n9) c\n"), (std::vector<std::string>{"3)", "4)", "5)"}));

    MarkdownBody body(light(), "- a\n- b\n");
    body.finish();
    body.layout(400, fonts);
    const BlockSlot& second = body.slot(body.tree().node(child(body, 0, 0)).children[1]);
    // Margin, the first item's line, its paragraph's space after and the item gap of 2.
    EXPECT_FLOAT_EQ(second.y, 10 + 22 + 8 + 2);
    // The text sits two levels below the list: list, item, then the item's paragraph.
    const BlockSlot& text = body.slot(body.tree().node(body.tree().node(child(body, 0, 0)).children[1]).children[0]);
    // The list indent of 22 moves the item's text and leaves that room for the marker.
    EXPECT_FLOAT_EQ(text.x, 10 + 22);
    EXPECT_EQ(second.marker->colour(), ui_paint::to_word(body.style().muted));
}

TEST(MarkdownLayout, ImageBoxesFollowKnownSizes) {
    MonospaceFonts fonts;
    MarkdownBody body(light(), "![pic](u.png)\n");
    // Lays out at the given width and returns the box of the paragraph's single image.
    const auto box = [&](float width) {
        body.layout(width, fonts);
        const auto& image = std::get<ImageItem>(body.slot(1).items.at(0));
        return std::pair{image.width, image.height};
    };
    // Before a size is known, a content width of 1000 gives the placeholder box of 600 by 120.
    EXPECT_EQ(box(1020), (std::pair{600.0f, 120.0f}));
    EXPECT_TRUE(body.set_image_size("u.png", 300, 200));
    // Setting the size does no layout itself; it marks the block that shows the image, and the
    // next layout picks it up.
    EXPECT_TRUE(body.slot(1).dirty);
    EXPECT_EQ(box(1020), (std::pair{300.0f, 200.0f}));
    EXPECT_TRUE(body.set_image_size("u.png", 1200, 600));
    // A width of 1200 is limited to 600 and the height follows in proportion. A narrower body
    // limits it further, to its content width of 400 below.
    EXPECT_EQ(box(1020), (std::pair{600.0f, 300.0f}));
    EXPECT_EQ(box(420), (std::pair{400.0f, 200.0f}));
    // A height of 0 is refused, and the earlier size stays in force.
    EXPECT_FALSE(body.set_image_size("u.png", 100, 0));
    EXPECT_EQ(box(420), (std::pair{400.0f, 200.0f}));
    EXPECT_FALSE(body.set_image_size("other.png", 10, 10)) << "stored but shown by no block";
}

TEST(MarkdownLayout, ReshapesOnlyWhatChanged) {
    MonospaceFonts fonts;
    MarkdownBody body(light(), "one\n\ntwo\n\nthree");
    body.layout(300, fonts);
    // The baseline for the counts below, which are all relative to this first layout of three
    // texts.
    const auto shaped = body.shaped_count();
    body.layout(300, fonts);
    EXPECT_EQ(body.shaped_count(), shaped) << "same width: nothing to shape";
    body.push_text(" more");
    body.layout(300, fonts);
    EXPECT_EQ(body.shaped_count(), shaped + 1) << "only the open paragraph";
    body.drop_shaped_runs();
    // Dropping empties the shaped text but not the blocks, so the next layout shapes all three
    // again even at the same width: 1 + 3 = 4.
    EXPECT_FALSE(text_item(body.slot(1)).shaped);
    body.layout(300, fonts);
    EXPECT_EQ(body.shaped_count(), shaped + 4);
    // A new width changes the wrapping, so the three texts are shaped once more: 4 + 3 = 7.
    body.layout(200, fonts);
    EXPECT_EQ(body.shaped_count(), shaped + 7);
}

// Layout after each streamed piece resumes at the first changed top-level block; the places it
// leaves must be those of one layout of the whole text.
TEST(MarkdownLayout, StreamedLayoutMatchesOneLayoutOfTheWholeText) {
    const std::string text =
        "# Title\n\nA paragraph with ![pic](p.png) and `code`.\n\n- one\n- two\n  - nested\n\n"
        "> quoted\n> more\n\n| a | b |\n|---|--:|\n| 1 | 2 |\n| 3 | 4 |\n\n```sh\nls\n\npwd\n```\n\n---\n\nlast words";
    MonospaceFonts fonts;
    // Pieces of 1, 5 and 64 bytes cut the markup at different points, in the middle of markers,
    // table rows and fences.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
        SCOPED_TRACE(::testing::Message() << "piece=" << piece);
        MarkdownBody whole(light(), text);
        whole.finish();
        MarkdownBody streamed(light());
        for (std::size_t at = 0; at < text.size(); at += piece) {
            streamed.push_text(std::string_view(text).substr(at, piece));
            // Laying out after each piece is what exercises the resumed path; a single layout at
            // the end would prove nothing about it.
            streamed.layout(320, fonts);
        }
        streamed.finish();
        // Compared exactly, without a float tolerance, so shifting blocks must give the same sums
        // as placing them afresh.
        EXPECT_EQ(streamed.layout(320, fonts), whole.layout(320, fonts));
        // A late image size grows an early block: everything below it moves.
        EXPECT_TRUE(streamed.set_image_size("p.png", 100, 300));
        EXPECT_TRUE(whole.set_image_size("p.png", 100, 300));
        EXPECT_EQ(streamed.layout(320, fonts), whole.layout(320, fonts));
        // Asserted, since the loop uses the same ids in both bodies.
        ASSERT_EQ(streamed.tree().node_count(), whole.tree().node_count());
        // Starts at 1 because node 0 is the root, not a block of the text.
        for (NodeId id = 1; id < whole.tree().node_count(); ++id) {
            SCOPED_TRACE(::testing::Message() << "node " << id);
            EXPECT_EQ(testing::edges(Rect{streamed.slot(id).x, streamed.slot(id).y, streamed.slot(id).width,
                                          streamed.slot(id).height}),
                      testing::edges(Rect{whole.slot(id).x, whole.slot(id).y, whole.slot(id).width, whole.slot(id).height}));
        }
    }
}

TEST(MarkdownLayout, WrapsAtTheContentWidth) {
    MonospaceFonts fonts;
    MarkdownBody body(light(), "aaaa bbbb cccc\n");
    // Content is 70 wide and a cluster at size 14 is 7, so ten fit: both words of four and their
    // two blanks.
    body.layout(20 + 7 * 10, fonts);  // ten clusters a line
    const ShapedText& text = *text_item(body.slot(1)).shaped;
    ASSERT_EQ(text.lines().size(), 2u);
    EXPECT_EQ(text.lines()[0].end, 10u) << "the break comes after the blank";
    EXPECT_FLOAT_EQ(text.lines()[0].width, 63.0f) << "the hanging blank is not counted";
    EXPECT_FLOAT_EQ(body.slot(1).height, 44.0f);
    MarkdownBody word(light(), "abcdefghijkl\n");
    // Content of 35 holds five clusters, so the twelve letters break as 5, 5 and 2.
    word.layout(20 + 7 * 5, fonts);
    EXPECT_EQ(text_item(word.slot(1)).shaped->lines().size(), 3u) << "a long word breaks anywhere";
}

TEST(MarkdownLayout, InlineCodeBackgrounds) {
    MonospaceFonts fonts;
    // The double tick does not close the span opened by a single tick, so the first code run is
    // the five characters bc, two ticks and d.
    MarkdownBody body(light(), "a `bc``d` e `f`\n");
    body.layout(400, fonts);
    const TextItem& item = text_item(body.slot(1));
    ASSERT_EQ(item.backgrounds.size(), 2u);
    // "a " is 14 wide; code glyphs are 6.5 wide at 13.
    EXPECT_FLOAT_EQ(item.backgrounds[0].x, 14 - 2);
    EXPECT_FLOAT_EQ(item.backgrounds[0].width, 6.5f * 5 + 4) << "adjacent spans share one rectangle";
    EXPECT_FLOAT_EQ(item.backgrounds[0].height, 22);
}

// A body whose clusters are all 10 wide, so that column widths can be counted in characters and
// neither the bold header nor the font size affects them.
struct TableFixture {
    MonospaceFonts fonts{10.0f};
    MarkdownBody body{light()};

    // Row 0 is the header; a row or column that does not exist throws.
    Rect cell(std::size_t row, std::size_t column) const {
        const auto rows = body.tree().table_rows(table());
        const BlockSlot& slot = body.slot(rows.at(row).at(column));
        return Rect{slot.x, slot.y, slot.width, slot.height};
    }
    // Returns the first table, or 0, the root, when there is none.
    NodeId table() const {
        for (NodeId id = 0; id < body.tree().node_count(); ++id)
            if (body.tree().node(id).kind == MarkdownBlockKind::kTable) return id;
        return 0;
    }
};

TEST(MarkdownTable, NarrowTablesKeepNaturalWidths) {
    TableFixture fixture;
    fixture.body.set_text("aaaaa|bbbbb\n---|---\nx|y\n");
    const float height = fixture.body.layout(520, fixture.fonts);
    // The margin of 10 and the table padding of 4 put the first cell at 14.
    EXPECT_EQ(testing::edges(fixture.cell(0, 0)), testing::edges((Rect{14, 14, 50, 22})));
    EXPECT_EQ(testing::edges(fixture.cell(0, 1)), testing::edges((Rect{14 + 50 + 12, 14, 50, 22})));
    // The cell holds one character but is as wide as its column, which the header sets at 50.
    EXPECT_EQ(testing::edges(fixture.cell(1, 0)), testing::edges((Rect{14, 14 + 22 + 2, 50, 22})));
    // Padding above and below, two lines of 22 and one row gap of 2.
    EXPECT_FLOAT_EQ(fixture.body.slot(fixture.table()).height, 8 + 44 + 2);
    EXPECT_FLOAT_EQ(height, 10 + 54 + 10);

    TableFixture header_only;
    header_only.body.set_text("a|b\n---|---\n");
    header_only.body.layout(520, header_only.fonts);
    // A single row has no row gap.
    EXPECT_FLOAT_EQ(header_only.body.slot(header_only.table()).height, 8 + 22);
}

TEST(MarkdownTable, WideTablesScaleDownWithAFloor) {
    TableFixture fixture;
    const std::string wide(40, 'x');
    fixture.body.set_text(wide + "|" + wide + "|yy\n---|---|---\n");
    fixture.body.layout(520, fixture.fonts);
    // 520 less two margins and the table padding is 492; the two column gaps take 24, and the
    // natural widths are 400 + 400 + 20.
    const float scale = (492.0f - 24.0f) / 820.0f;
    EXPECT_FLOAT_EQ(fixture.cell(0, 0).width, 400 * scale);
    EXPECT_FLOAT_EQ(fixture.cell(0, 1).x, 14 + 400 * scale + 12);
    EXPECT_FLOAT_EQ(fixture.cell(0, 2).width, 40.0f) << "raised to the minimum";
    // The column is about 228 wide and holds 22 characters, so the 40 take two lines.
    EXPECT_FLOAT_EQ(fixture.cell(0, 0).height, 22 * 2) << "wrapped in its column";
}

TEST(MarkdownTable, HeaderFaceAndColumnAlignment) {
    TableFixture fixture;
    fixture.body.set_text("right|mid|left\n---:|:---:|---\n1|2|3\n");
    fixture.body.layout(520, fixture.fonts);
    const auto rows = fixture.body.tree().table_rows(fixture.table());
    const auto& header = std::get<TextRun>(fixture.body.slot(rows[0][0]).runs.at(0));
    const auto& body_cell = std::get<TextRun>(fixture.body.slot(rows[1][0]).runs.at(0));
    EXPECT_EQ(header.face, RunFace::kBold);
    EXPECT_EQ(body_cell.face, RunFace::kRegular);
    const auto first_x = [&](std::size_t column) {
        // Glyph positions are relative to the cell, so they show the alignment without the
        // column's own place.
        return text_item(fixture.body.slot(rows[1][column])).shaped->lines()[0].glyphs[0].x;
    };
    EXPECT_FLOAT_EQ(first_x(0), 40.0f) << "right in a 50 wide column";
    // A 10 wide digit in the 30 wide column leaves 20, half of it on each side.
    EXPECT_FLOAT_EQ(first_x(1), 10.0f) << "centred in a 30 wide column";
    EXPECT_FLOAT_EQ(first_x(2), 0.0f);
}

TEST(MarkdownTable, StreamingRowsRemeasureAndMovesOnlyShift) {
    TableFixture fixture;
    fixture.body.push_text("![i](p.png)\n\na|b\n---|---\n1|2\n");
    fixture.body.layout(520, fixture.fonts);
    auto shaped = fixture.body.shaped_count();
    fixture.body.push_text("333|4\n");
    fixture.body.layout(520, fixture.fonts);
    // Three rows of two cells, including the four that were already measured.
    EXPECT_EQ(fixture.body.shaped_count(), shaped + 6) << "a new row measures every cell again";
    EXPECT_FLOAT_EQ(fixture.cell(0, 0).width, 30.0f) << "the new cell widened its column";

    shaped = fixture.body.shaped_count();
    const float before = fixture.cell(2, 1).y;
    // The placeholder of 120 grows to 220, so everything below moves down by 100 while the table
    // itself stays clean.
    EXPECT_TRUE(fixture.body.set_image_size("p.png", 100, 220));
    fixture.body.layout(520, fixture.fonts);
    EXPECT_EQ(fixture.body.shaped_count(), shaped) << "the image paragraph has no text; table cells only shift";
    EXPECT_FLOAT_EQ(fixture.cell(2, 1).y, before + 100);
    // An empty cell is one line high.
    TableFixture empty;
    empty.body.set_text("a||c\n---|---|---\n");
    // The empty middle cell still gets a text of one line, so its height never drops to 0.
    empty.body.layout(520, empty.fonts);
    EXPECT_FLOAT_EQ(empty.cell(0, 1).height, 22);
}

TEST(MarkdownStyleTest, ConstructorsAndFamilies) {
    const MarkdownStyle dark = MarkdownStyle::dark();
    EXPECT_EQ(dark.canvas, (Rgba{252, 252, 253}));
    EXPECT_EQ(dark.text, (Rgba{230, 232, 235}));
    // Spacing is the same in both looks.
    EXPECT_FLOAT_EQ(dark.list_indent, MarkdownStyle::light().list_indent);
    ui_paint::Palette palette = ui_paint::Theme::light_palette();
    palette.slots[25] = ui_paint::Rgba{1, 2, 3, 1.0f};  // accent
    palette.slots[38] = ui_paint::Rgba{9, 9, 9, 1.0f};  // ink
    palette.factors[1] = 0.25f;                          // the selection's share of the accent
    const ui_paint::Theme theme = ui_paint::Theme::derive(palette);
    const MarkdownStyle themed = MarkdownStyle::from_theme(theme, false);
    // The colour is the accent's and the alpha is its 1.0 times the factor 0.25.
    EXPECT_EQ(themed.selection, (Rgba{1, 2, 3, 0.25f}));
    EXPECT_EQ(themed.link, (Rgba{1, 2, 3, 1.0f}));
    EXPECT_EQ(themed.text, (Rgba{9, 9, 9, 1.0f}));
    // The dark flag does change the hover alpha, unlike the selection below.
    EXPECT_FLOAT_EQ(MarkdownStyle::from_theme(theme, true).hover.a, 0.05f);
    EXPECT_FLOAT_EQ(MarkdownStyle::from_theme(theme, true).selection.a, 0.25f) << "the theme's share, dark or light";
    palette.factors[1] = -0.5f;
    // A negative share stops at 0 instead of giving a negative alpha.
    EXPECT_FLOAT_EQ(MarkdownStyle::from_theme(ui_paint::Theme::derive(palette), false).selection.a, 0.0f);
    EXPECT_FLOAT_EQ(themed.hover_radius, theme.corner_radius);
    MarkdownStyle style = MarkdownStyle::light();
    style.set_families("Body", "Mono");
    // Expected weights by face index; renaming the families must leave weights and slants as they
    // were.
    const std::uint16_t weights[] = {400, 400, 600, 600, 400};
    const bool italics[] = {false, true, false, true, false};
    for (std::size_t face = 0; face < 5; ++face) {
        EXPECT_EQ(style.faces[face].family, face < 4 ? "Body" : "Mono");
        EXPECT_EQ(style.faces[face].weight, weights[face]);
        EXPECT_EQ(style.faces[face].italic, italics[face]);
    }
    EXPECT_FLOAT_EQ(style.line_height(22), 32);
    // 13 * 1.25 is 16.25, which rounds down to 16, while 22 gives 27.5 and rounds up to 28; both
    // then add 4.
    EXPECT_FLOAT_EQ(style.line_height(13), 20);
    EXPECT_FLOAT_EQ(style.line_height(14), 22);
}

}  // namespace
}  // namespace velmar::markdown

#include "paint/ui_paint/text.hpp"
#include "platform/fonts.hpp"
#include "ui/markdown/shaping_fonts.hpp"

namespace velmar::markdown {
namespace {

// Real advances: a cluster measures as the shaping system measures it, and the faces differ.
TEST(ShapingFontsTest, AdvancesComeFromTheShapedFace) {
    static platform::FontSystem system;
    platform::install_embedded_fonts(system);
    // Keeps a reference to the font system, which therefore has to outlive it.
    const ShapingFonts fonts(system);
    const MarkdownStyle style = MarkdownStyle::light();
    const float regular = fonts.advance("W", style.faces[0], 14);
    EXPECT_GT(regular, 0.0f);
    EXPECT_FLOAT_EQ(fonts.advance("W", style.faces[0], 14), regular) << "cached";
    // The line height of 17.5 is 14 * 1.25, the same one advance() gives its buffer.
    EXPECT_FLOAT_EQ(regular, ui_paint::measure_text(system, 14, 17.5f, style.faces[0].family, 400, "W"));
    // Another size is another cache entry and is shaped anew, so doubling is checked with a
    // tolerance.
    EXPECT_NEAR(fonts.advance("W", style.faces[0], 28), 2 * regular, 0.05f) << "scales with the size";
    EXPECT_NE(fonts.advance("i", style.faces[4], 14), fonts.advance("i", style.faces[0], 14)) << "mono face";

    // The line feed ends the paragraph's line, so layout finds it in slot 1 without a call to
    // finish().
    MarkdownBody body(std::make_shared<const MarkdownStyle>(style), "Hello **bold**\n");
    body.layout(400, fonts);
    const ShapedText& text = *std::get<TextItem>(body.slot(1).items.at(0)).shaped;
    // The face changes at the bold word, which splits the line into two pieces; asserted because
    // the second is read next.
    ASSERT_EQ(text.pieces().size(), 2u);
    EXPECT_FALSE(text.pieces()[1].buffer.lines().empty()) << "pieces are shaped at layout";
    EXPECT_EQ(text.pieces()[1].buffer.attrs().weight, 600);
}

}  // namespace
}  // namespace velmar::markdown
