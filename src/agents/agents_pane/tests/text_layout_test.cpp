// Overview sections and text blocks: section heights from their line counts, captions cut to
// the width with "…", and line breaks kept without stray carriage returns.
#include <gtest/gtest.h>

#include "agents/agents_pane/text_layout.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::agents_pane {
namespace {

using ui_paint::testing_fonts::fonts;

constexpr FontMetrics kCaptionFont{11, 16}, kBodyFont{13, 18};

TEST(OverviewSections, HeightIsTheValueLinesPlusTheCaptionLine) {
    const std::vector<agent::SectionSource> sources = {
        {"Delivery", "", false},              // empty one-line value: one body line
        {"Prompt", "", true},                 // empty block: still one line
        {"Prompt", "one\ntwo\nthree", true},  // three lines
        {"Tools", "searchRecords", false},
    };
    const std::vector<LaidOutSection> sections = layout_sections(sources, kCaptionFont, kBodyFont, 400, fonts());
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_FLOAT_EQ(sections[0].height, 34.0f);
    EXPECT_FLOAT_EQ(sections[1].height, 34.0f);
    EXPECT_FLOAT_EQ(sections[2].height, 70.0f);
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
    EXPECT_FLOAT_EQ(sections[0].height, 34.0f);
}

TEST(TextBlock, WrapsAtTheWidthAndDropsCarriageReturns) {
    const TextBlock block = plain_text_block("first line\r\nsecond line that is long enough to wrap at this width",
                                             kBodyFont, 120, fonts());
    ASSERT_GE(block.lines.size(), 3u);
    EXPECT_EQ(block.lines[0].text(), "first line");
    for (const ui_paint::TextBuffer& line : block.lines) {
        EXPECT_EQ(line.text().find('\r'), std::string::npos);
        EXPECT_LE(line.first_line_width(), 120.0f + 0.5f) << line.text();
    }
    EXPECT_FLOAT_EQ(block.height(), 18.0f * static_cast<float>(block.lines.size()));
}

}  // namespace
}  // namespace velmar::agents_pane
