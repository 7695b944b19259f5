// Overview sections and text blocks: section heights from their line counts, captions cut to
// the width with "…", and line breaks kept without stray carriage returns.
#include <gtest/gtest.h>

#include "agents/agents_pane/text_layout.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::agents_pane {
namespace {

using ui_paint::testing_fonts::fonts;

// Turns section sources and memory texts into laid-out rows and checks heights, cuts, wraps and
// colours. Each font here gives a size and then a line height, so expected heights are sums of 16
// for a caption and 18 for each body row. Memory text goes through two stages: a paragraph is made
// from the text, then wrapped at a width, either whole or for a window of rows. Colour runs sit
// beside the rows under the same index, and plain text has none.
constexpr FontMetrics kCaptionFont{11, 16}, kBodyFont{13, 18};

TEST(OverviewSections, HeightIsTheValueLinesPlusTheCaptionLine) {
    const std::vector<agent::SectionSource> sources = {
        {"Delivery", "", false},              // empty one-line value: one body line
        {"Prompt", "", true},                 // empty block: still one line
        {"Prompt", "one\ntwo\nthree", true},  // three lines
        {"Tools", "searchRecords", false},
        // A one-line value with line breaks takes its lines' room, not one line under the next section.
        {"Flow control", "conflation:\n  maxCacheCount: 10\n  strategy: LATEST", false},
    };
    const std::vector<LaidOutSection> sections = layout_sections(sources, kCaptionFont, kBodyFont, 400, fonts());
    ASSERT_EQ(sections.size(), 5u);
    // Three value lines under one caption line: 16 + 3 * 18 = 70, the same as the three-line block
    // in sections[2].
    EXPECT_FLOAT_EQ(sections[4].height, 70.0f);
    // An empty value still keeps one body row, so 16 + 18 = 34 rather than the caption's 16 alone.
    EXPECT_FLOAT_EQ(sections[0].height, 34.0f);
    EXPECT_FLOAT_EQ(sections[1].height, 34.0f);
    EXPECT_FLOAT_EQ(sections[2].height, 70.0f);
    // The source's flag picks the form: false fills value and leaves block unset, so readers must
    // test which one is present.
    EXPECT_TRUE(sections[3].value.has_value());
    EXPECT_FALSE(sections[3].block.has_value());
}

TEST(OverviewSections, LongCaptionIsCutWithAnEllipsisAndDoesNotWrap) {
    const std::vector<agent::SectionSource> sources = {
        {"Input events · ops/inbox/with/a/very/long/channel/name/indeed", "x", false}};
    const std::vector<LaidOutSection> sections = layout_sections(sources, kCaptionFont, kBodyFont, 80, fonts());
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_TRUE(sections[0].caption.is_cut());
    EXPECT_TRUE(sections[0].caption.shown_text().ends_with("…"));
    EXPECT_LE(sections[0].caption.shown_width(), 80.0f);
    // One caption row plus one value row; a caption that wrapped would add another 16.
    EXPECT_FLOAT_EQ(sections[0].height, 34.0f);
}

TEST(TextBlock, WrapsAtTheWidthAndDropsCarriageReturns) {
    const TextBlock block = plain_text_block("first line\r\nsecond line that is long enough to wrap at this width",
                                             kBodyFont, 120, fonts());
    // The line break gives two rows, and the second line must wrap at 120 to make at least a
    // third.
    ASSERT_GE(block.lines.size(), 3u);
    EXPECT_EQ(block.lines[0].text(), "first line");
    for (const ui_paint::TextBuffer& line : block.lines) {
        EXPECT_EQ(line.text().find('\r'), std::string::npos);
        // The half pixel allows for rounding in the measured width.
        EXPECT_LE(line.first_line_width(), 120.0f + 0.5f) << line.text();
    }
    EXPECT_FLOAT_EQ(block.height(), 18.0f * static_cast<float>(block.lines.size()));
}

// Colours of each line's runs, absent for plain gaps.
std::vector<std::vector<std::optional<std::uint32_t>>> run_colours(const TextBlock& block) {
    std::vector<std::vector<std::optional<std::uint32_t>>> colours;
    for (const std::vector<ColouredRun>& line : block.runs) {
        auto& out = colours.emplace_back();
        for (const ColouredRun& run : line) out.push_back(run.text.attrs().colour);
    }
    return colours;
}

TEST(MemoryText, JsonIsColouredLineByLineAndOtherTextIsPlain) {
    const MemoryPalette palette{1, 2, 3, 4, 5, 6, 7, 8};
    // Leading blanks and line breaks are skipped before the text is judged to be JSON; a brace
    // later in the line, as in the next check, does not count.
    EXPECT_FALSE(rich_text_block("  \n {\"a\": 1}", kBodyFont, 400, palette, fonts()).runs.empty());
    EXPECT_TRUE(rich_text_block("note: {\"a\": 1}", kBodyFont, 400, palette, fonts()).runs.empty());

    const TextBlock crlf = rich_text_block("{\r\n  \"a\": true\r\n}", kBodyFont, 400, palette, fonts());
    ASSERT_EQ(crlf.lines.size(), 3u);
    for (std::size_t line = 0; line < crlf.runs.size(); ++line) {
        EXPECT_EQ(crlf.lines[line].text().find('\r'), std::string::npos);
        for (const ColouredRun& run : crlf.runs[line]) EXPECT_EQ(run.text.text().find('\r'), std::string::npos);
    }
    // The runs of a line follow one another without gaps.
    const std::vector<ColouredRun>& middle = crlf.runs[1];
    ASSERT_GE(middle.size(), 2u);
    for (std::size_t run = 1; run < middle.size(); ++run) EXPECT_GT(middle[run].x, middle[run - 1].x);

    // A string left open ends with its line: the next line reads as if it stood alone.
    const TextBlock open = rich_text_block("[\"open\n\"b\": 2]", kBodyFont, 400, palette, fonts());
    // Only the first line differs from the open case. If the open string carried over, the quote
    // before b would close it and the second line's colours would change.
    const TextBlock fresh = rich_text_block("[\n\"b\": 2]", kBodyFont, 400, palette, fonts());
    ASSERT_EQ(open.runs.size(), 2u);
    ASSERT_EQ(fresh.runs.size(), 2u);
    EXPECT_EQ(run_colours(open)[1], run_colours(fresh)[1]);
}

TEST(MemoryText, AWindowShapesOnlyItsRowsAndKeepsEveryRowsPlace) {
    const MemoryPalette palette{1, 2, 3, 4, 5, 6, 7, 8};
    std::string json = "{\n", plain;
    for (int item = 0; item < 30; ++item) {
        json += "  \"key" + std::to_string(item) + "\": \"a value long enough to wrap at the narrow width\",\n";
        plain += "line " + std::to_string(item) + " of a plain text that wraps at the narrow width\n";
    }
    json += "}";
    for (const std::string& text : {json, plain}) {
        const TextParagraph paragraph = rich_text_paragraph(text, kBodyFont, fonts());
        const TextBlock full = wrap_paragraph(paragraph, 160, palette, fonts());
        // The window is half open: rows 10 to 24 are shaped and row 25 is not. Both texts have at
        // least 30 source lines, so the window lies inside them.
        const RowWindow window{10, 25};
        const TextBlock part = wrap_paragraph(paragraph, 160, palette, fonts(), window);
        // Rows outside the window stay as empty entries, so a row's index, and with it its
        // vertical place, is the same as in the full wrap.
        ASSERT_EQ(part.lines.size(), full.lines.size());
        ASSERT_EQ(part.runs.size(), full.runs.size());
        for (std::size_t row = 0; row < full.lines.size(); ++row) {
            SCOPED_TRACE(testing::Message() << "row " << row);
            const bool inside = row >= window.first && row < window.end;
            EXPECT_EQ(part.lines[row].text(), inside ? full.lines[row].text() : std::string());
            // The plain text has no runs at all, so the row index is checked against the runs
            // before use.
            if (row < full.runs.size()) EXPECT_EQ(part.runs[row].size(), inside ? full.runs[row].size() : 0u);
        }
    }
}

TEST(MemoryText, PaletteHashFoldsTheColoursInOrder) {
    EXPECT_EQ(palette_hash({0, 0, 0, 0, 0, 0, 0, 1}), 1u);
    // Each step multiplies by 31 and adds the next colour, so the first of eight is multiplied
    // seven times. The result does not fit in 32 bits.
    EXPECT_EQ(palette_hash({1, 0, 0, 0, 0, 0, 0, 0}), 27'512'614'111u);  // 31^7
    // The order counts: 1 then 2 gives 33 * 31^6, while 2 then 1 gives 63 * 31^6.
    EXPECT_NE(palette_hash({1, 2, 0, 0, 0, 0, 0, 0}), palette_hash({2, 1, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace velmar::agents_pane
