#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <algorithm>

#include "ui/markdown/body.hpp"
#include "ui/markdown/tests/fakes.hpp"
#include "ui/markdown/tests/styles.hpp"

namespace velmar::markdown {
namespace {

using testing::MonospaceFonts;
using testing::RecordingSink;
using ::testing::ElementsAre;

constexpr Rect kEverything{-1e6f, -1e6f, 2e6f, 2e6f};

using testing_styles::light;

std::vector<std::string> paint(const MarkdownBody& body, float x = 0, float y = 0, Rect clip = kEverything) {
    RecordingSink sink;
    body.paint(x, y, clip, sink);
    return sink.calls();
}

// Fonts here: every cluster is 10 wide, so x positions count characters.
struct PaintFixture {
    MonospaceFonts fonts{10.0f};
    MarkdownBody body{light()};
    explicit PaintFixture(std::string_view text, float width = 400) {
        body.set_text(text);
        body.layout(width, fonts);
    }
};

TEST(MarkdownPaint, DocumentOrderFillsBeforeText) {
    PaintFixture fixture("# T\n\n> q `c`\n\n- i\n\n---\n");
    const std::string clip = RecordingSink::rect_text(kEverything);
    EXPECT_THAT(paint(fixture.body, 100, 1000),
                ElementsAre("text \"T\" at 110,1020 size 22 clip " + clip + " #1c2024ff",
                            "fill (110,1062 3x30) #60646cff",
                            "fill (143,1062 14x22) #ececeeff",
                            "text \"q \" at 125,1062 size 14 clip " + clip + " #1c2024ff",
                            "text \"c\" at 145,1062 size 13 clip " + clip + " #1c2024ff",
                            "text \"\u2022\" at 110,1098 size 14 clip " + clip + " #60646cff",
                            "text \"i\" at 132,1098 size 14 clip " + clip + " #1c2024ff",
                            "fill (110,1142 380x1) #d5d8dcff"));
}

TEST(MarkdownPaint, TaskBoxesAreDrawnAndStruckTextGetsItsLine) {
    // The fonts have no ballot-box glyphs, so boxes are shapes: an open one, then one with a
    // check mark; a struck run gets a bar across its own width in its own colour (a link's too).
    PaintFixture fixture("- [ ] a ~~bc~~ d\n- [x] [~~e f~~](u)\n");
    const std::string clip = RecordingSink::rect_text(kEverything);
    // The box: one outline in the muted colour.
    const auto outline = ::testing::AllOf(::testing::StartsWith("line "), ::testing::EndsWith(" w1 #60646cff"));
    EXPECT_THAT(paint(fixture.body),
                ElementsAre(outline,
                            "text \"a \" at 32,10 size 14 clip " + clip + " #1c2024ff",
                            "text \"bc\" at 52,10 size 14 clip " + clip + " #1c2024ff",
                            "fill (52,21 20x1) #1c2024ff",
                            "text \" d\" at 72,10 size 14 clip " + clip + " #1c2024ff",
                            outline, ::testing::StartsWith("line "),
                            "text \"e f\" at 32,42 size 14 clip " + clip + " #005fccff",
                            "fill (32,53 30x1) #005fccff"));
}

TEST(MarkdownPaint, PiecesCarryTheirSpansColourAndSizeAndImagesGoToTheSinkByAddress) {
    PaintFixture fixture("a [b](u) ![i](p.png)\n");
    const std::string clip = RecordingSink::rect_text(kEverything);
    // "a " in ink, "b" in the link colour at its own x; the image by its address in its reserved
    // box (size unknown: 120 high, as wide as the 380 content allows), at the block's left edge.
    EXPECT_THAT(paint(fixture.body),
                ElementsAre("text \"a \" at 10,10 size 14 clip " + clip + " #1c2024ff",
                            "text \"b\" at 30,10 size 14 clip " + clip + " #005fccff",
                            "image p.png (10,32 380x120) clip " + clip));
    // The client's painter has no pictures: the box shows as an empty grey frame, not in the
    // outline colour that marks a missing glyph.
    test_support::RecordingSink plain;
    fixture.body.paint(0, 0, kEverything, plain);
    EXPECT_TRUE(plain.of(test_support::PaintOp::Kind::kOutline).empty());
    const auto frames = plain.of(test_support::PaintOp::Kind::kStrokeRect);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(testing::edges(frames[0]->rect), (std::array<float, 4>{10, 32, 380, 120}));
}


TEST(MarkdownPaint, FencedCodeInsetWithItsLabel) {
    PaintFixture fixture("```py\nx = 1\n```\n");
    const std::string clip = RecordingSink::rect_text(kEverything);
    EXPECT_THAT(paint(fixture.body),
                ElementsAre("fill (10,10 380x36) #f4f4f4ff",
                            "text \"x = 1\" at 18,18 size 13 clip " + clip + " #1c2024ff",
                            "text \"py\" at 362,14 size 12 clip " + clip + " #60646cff"));
    // Hit testing lines up with the inset text: "x = 1" starts at 18.
    EXPECT_EQ(fixture.body.index_at(18 + 21, 20), 2u);
}

TEST(MarkdownPaint, OverflowingTableCellsClipInsideTheOutline) {
    const std::string wide(60, 'x');
    PaintFixture fixture(wide + "|" + wide + "|" + wide + "|" + wide + "|" + wide + "|" + wide + "|" + wide +
                         "\n---|---|---|---|---|---|---\n", 200);
    const auto calls = paint(fixture.body);
    ASSERT_FALSE(calls.empty());
    // Each cell wraps at its 40 floor: 60 clusters make 15 lines of 22.
    EXPECT_EQ(calls[0], "stroke (10,10 180x338) w1 #60646cff");
    const std::string inside = "clip (11,11 178x336)";
    std::size_t cells = 0;
    for (const std::string& call : calls)
        if (call.starts_with("text")) {
            ++cells;
            EXPECT_NE(call.find(inside), std::string::npos) << call;
        }
    EXPECT_EQ(cells, 7u * 15u) << "one text a cell line";
    // Column floors push the last cell beyond the block.
    const auto rows = fixture.body.tree().table_rows(1);
    EXPECT_GT(fixture.body.slot(rows[0][6]).x, 190.0f);
}

TEST(MarkdownPaint, BlocksOutsideTheClipAreSkipped) {
    PaintFixture fixture("one\n\ntwo\n\nthree\n");
    const auto calls = paint(fixture.body, 0, 0, Rect{0, 45, 400, 10});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].starts_with("text \"two\"")) << calls[0];
}

TEST(MarkdownPaint, LinkUnderThePoint) {
    PaintFixture fixture("aa [bb](http://u) cc\nsecond line\n");
    // Glyphs: "aa " 10..40, "bb" 40..60, " cc" 60..90 on the line 10..32.
    EXPECT_EQ(fixture.body.link_at(45, 20), "http://u");
    EXPECT_EQ(fixture.body.link_at(15, 20), std::nullopt);
    EXPECT_EQ(fixture.body.link_at(75, 20), std::nullopt);
    EXPECT_EQ(fixture.body.link_at(5, 20), std::nullopt) << "margin";
    EXPECT_EQ(fixture.body.link_at(45, 200), std::nullopt) << "below every block";
}

TEST(MarkdownSelection, PlainTextAndPositions) {
    PaintFixture fixture("ab\n\n---\n\ncd\n");
    EXPECT_EQ(fixture.body.text(), "ab\ncd");
    const BlockSlot& first = fixture.body.slot(1);
    const BlockSlot& last = fixture.body.slot(3);
    EXPECT_EQ(fixture.body.index_at(20, 0), 0u) << "above everything";
    EXPECT_EQ(fixture.body.index_at(21, first.y + 5), 1u) << "just after the first letter";
    EXPECT_EQ(fixture.body.index_at(15, (first.y + first.height + last.y) / 2), 3u) << "between the paragraphs";
    EXPECT_EQ(fixture.body.index_at(20, 1000), 5u) << "below everything";

    PaintFixture empty("");
    EXPECT_EQ(empty.body.index_at(10, 10), std::nullopt);
    EXPECT_EQ(empty.body.text(), "");
}

TEST(MarkdownSelection, ImagesCountAsOneObjectCharacter) {
    PaintFixture fixture("a ![i](p.png) b\n");
    EXPECT_EQ(fixture.body.text(), "a \xEF\xBF\xBC b");
    std::vector<Rect> rects;
    fixture.body.selection_rects(0, 7, rects);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(testing::edges(rects[1]), testing::edges((Rect{10, 32, 380, 120}))) << "the image's whole box";
}

TEST(MarkdownSelection, RectanglesPerWrappedLine) {
    // 10 clusters a line: "aaaa bbbb " / "cccc dddd".
    PaintFixture fixture("aaaa bbbb cccc dddd\n", 120);
    std::vector<Rect> rects;
    fixture.body.selection_rects(2, 12, rects);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(testing::edges(rects[0]), testing::edges((Rect{30, 10, 80, 22})));
    EXPECT_EQ(testing::edges(rects[1]), testing::edges((Rect{10, 32, 20, 22})));

    PaintFixture breaks("ab  \n\ncd\n");  // a hard line break at the paragraph's end is stripped
    rects.clear();
    breaks.body.selection_rects(2, 3, rects);
    EXPECT_TRUE(rects.empty()) << "a range covering only the separator";

    MonospaceFonts thin(1.0f);
    MarkdownBody narrow(light(), "abc\n");
    narrow.layout(400, thin);
    rects.clear();
    narrow.selection_rects(1, 2, rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].width, 2.0f) << "narrow segments are widened to 2";
}

TEST(MarkdownSelection, ReleasedCachesPaintOnlyBackgrounds) {
    PaintFixture fixture("x `code` [l](u)\n");
    fixture.body.drop_shaped_runs();
    const auto calls = paint(fixture.body);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].starts_with("fill")) << calls[0];
    EXPECT_EQ(fixture.body.link_at(85, 20), std::nullopt);
    EXPECT_EQ(fixture.body.index_at(60, 20), 0u) << "the start of the item";
    std::vector<Rect> rects;
    fixture.body.selection_rects(0, 5, rects);
    EXPECT_TRUE(rects.empty());
    fixture.body.layout(400, fixture.fonts);
    EXPECT_EQ(fixture.body.link_at(85, 20), "u");
}

}  // namespace
}  // namespace velmar::markdown

namespace velmar::markdown {
namespace {

constexpr std::string_view kRichDocument =
    "# Report\n"
    "Intro with *emphasis*, **strong**, ~~struck~~ and a [link](https://x.invalid/a).\n"
    "Second line of the intro.\n"
    "\n"
    "Summary\n"
    "-------\n"
    "\n"
    "| Book | DV01 | Move |\n"
    "|:---|---:|:---:|\n"
    "| Rates | 1,204 | `+3%` |\n"
    "| Credit | 88 | -1% |\n"
    "\n"
    "- [x] done\n"
    "- [ ] open with `code`\n"
    "  - nested\n"
    "3) three\n"
    "4) four\n"
    "\n"
    "> quoted ![chart](c.png) text\n"
    "> more quote\n"
    "\n"
    "```sql\n"
    "SELECT 1;\n"
    "\n"
    "SELECT 2;\n"
    "```\n"
    "***\n"
    "tail line without feed";

// Laying out after every piece (as a streaming transcript does each frame) must end in exactly
// the picture of the whole text laid out once: no slot may keep stale provisional text.
TEST(MarkdownStreaming, PiecewiseLayoutEndsLikeWholeText) {
    const MonospaceFonts fonts;
    MarkdownBody whole(light(), kRichDocument);
    whole.finish();
    whole.layout(360, fonts);
    const auto expected = paint(whole);
    const std::string expected_text = whole.text();
    for (const std::size_t piece : {1u, 2u, 3u, 5u, 7u, 13u, 64u}) {
        SCOPED_TRACE(::testing::Message() << "piece=" << piece);
        MarkdownBody body(light());
        for (std::size_t at = 0; at < kRichDocument.size(); at += piece) {
            body.push_text(kRichDocument.substr(at, piece));
            body.layout(360, fonts);
        }
        body.finish();
        body.layout(360, fonts);
        EXPECT_EQ(paint(body), expected);
        EXPECT_EQ(body.text(), expected_text);
    }
}

}  // namespace
}  // namespace velmar::markdown
