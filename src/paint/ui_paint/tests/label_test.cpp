/*
 * Covers the way text gets from a string to glyph records: measuring, fitting a Label into
 * max_width, wrapping, and the two routes that emit glyphs, TextPainter and Records. A Label keeps
 * its full text beside the shown one, so changes to its public fields take effect at the next fit
 * and can be undone. Shaping is the costly step, and several tests watch a counter, a generation
 * or a buffer address to prove that it is not repeated without need. All tests share one font
 * system, so expected widths are measured, not written as numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/panic.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/painter.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

using namespace velmar::ui_paint;
using velmar::ui_paint::testing_fonts::fonts;

TEST(Measure, FirstLineOnlyAndWeightsDiffer) {
    const float two = text_width("ab", 14, 18, fonts());
    ASSERT_GT(two, 0.0f);
    // Text after the line break must not count, or a longer second line would widen the result.
    EXPECT_FLOAT_EQ(text_width("ab\ncdef", 14, 18, fonts()), two);
    EXPECT_GT(text_width("abc", 14, 18, fonts()), two);
    EXPECT_EQ(text_width("", 14, 18, fonts()), 0.0f);
    EXPECT_NE(text_width_semibold("Revenue by region", 14, 18, fonts()), text_width("Revenue by region", 14, 18, fonts()));
}

TEST(Label, NeverCutWhenItFits) {
    Label label("Quarterly revenue", 14, 18, fonts());
    EXPECT_EQ(label.fitted_width(fonts()), label.natural_width(fonts()));
    EXPECT_FALSE(label.is_cut());
    // The comparison has to include equality: a label laid out at just its own width would
    // otherwise lose its end.
    label.max_width = label.natural_width(fonts());  // exactly the natural width
    label.fit(fonts());
    EXPECT_FALSE(label.is_cut());
    EXPECT_EQ(label.shown_text(), "Quarterly revenue");
}

TEST(Label, ElidesWithEllipsisAndRestoresWhenWidened) {
    Label label("Quarterly revenue", 14, 18, fonts());
    const float natural = label.natural_width(fonts());
    label.max_width = natural * 0.6f;
    label.fit(fonts());
    ASSERT_TRUE(label.is_cut());
    EXPECT_TRUE(label.shown_text().ends_with(kEllipsis));
    EXPECT_LE(label.shown_width(), label.max_width);
    // The shaped buffer has to follow the elided text, since the glyphs are drawn from it.
    EXPECT_EQ(label.buffer().text(), label.shown_text());

    // Widening must bring back the full text, so the cut may not overwrite the original string.
    label.max_width = std::numeric_limits<float>::infinity();
    label.fit(fonts());
    EXPECT_FALSE(label.is_cut());
    EXPECT_EQ(label.buffer().text(), "Quarterly revenue");
    EXPECT_EQ(label.shown_width(), natural);

    label.max_width = 0;
    label.fit(fonts());
    EXPECT_EQ(label.shown_text(), kEllipsis);  // not even one glyph fits
    // The ellipsis is the least a cut label shows, even though it is then wider than max_width.
    EXPECT_FLOAT_EQ(label.shown_width(), label.ellipsis_width());

    // Empty text has nothing to cut, so it gets no ellipsis even at width 0.
    Label empty("", 14, 18, fonts());
    empty.max_width = 0;
    empty.fit(fonts());
    EXPECT_FALSE(empty.is_cut());

    Label whole("Quarterly revenue", 14, 18, fonts());
    whole.elide = false;
    whole.max_width = 10;
    whole.fit(fonts());
    EXPECT_FALSE(whole.is_cut());
}

TEST(Label, CutAfterASpaceDropsTheSpace) {
    Label label("Alpha beta", 14, 18, fonts());
    const float prefix = text_width("Alpha ", 14, 18, fonts());
    // Leaves room for the prefix with its space and the ellipsis, plus half a pixel that is too
    // little for the next letter. The cut thus falls right after the space.
    label.max_width = prefix + label.ellipsis_width() + 0.5f;
    label.fit(fonts());
    ASSERT_TRUE(label.is_cut());
    EXPECT_EQ(label.shown_text(), std::string("Alpha") + std::string(kEllipsis));
}

TEST(Label, FitsAndShapesOnlyWhenSomethingChanged) {
    Label label("Revenue", 14, 18, fonts());
    const std::uint64_t generation = label.generation();
    label.set_text("Revenue");
    // Setting the same text again is no change, so whoever compares generations sees nothing new.
    EXPECT_EQ(label.generation(), generation);
    label.set_text("Cost");
    EXPECT_EQ(label.generation(), generation + 1);
    label.fit(fonts());
    // The counter is read as a baseline after the first fit and compared by difference, as shaping
    // done earlier is in it too.
    const std::uint64_t shaped = label_shaping_count();
    label.fit(fonts());
    EXPECT_EQ(label_shaping_count(), shaped);
    label.max_width = 1;  // a new width refits without reshaping the whole text
    label.fit(fonts());
    EXPECT_EQ(label_shaping_count(), shaped);
    label.set_metrics(16, 20, fonts());
    label.fit(fonts());
    // Changing the metrics and fitting afterwards shape the whole text once between them, not once
    // each.
    EXPECT_EQ(label_shaping_count(), shaped + 1);
}

TEST(Label, ASizeOfZeroIsRefused) {
    Label label("Revenue", 14, 18, fonts());
    for (const auto& [size, line, rule] : {std::tuple{0.0f, 18.0f, "font size cannot be 0"},
                                            std::tuple{14.0f, 0.0f, "line height cannot be 0"}}) {
        // A try block rather than EXPECT_THROW, because the message is checked too; the failure
        // line is reached only when nothing was thrown.
        try {
            label.set_metrics(size, line, fonts());
            ADD_FAILURE() << size << "/" << line << " was stored";
        } catch (const velmar::Panic& panic) {
            EXPECT_STREQ(panic.what(), rule);
        }
    }
}

TEST(Label, BaselineAndCapHeight) {
    Label label("Hx", 20, 30, fonts());
    label.fit(fonts());
    const float baseline = label.buffer().first_line()->baseline;
    EXPECT_FLOAT_EQ(label.top_for_baseline(40, 0), 40 - baseline);
    // With a density of 2, baseline and target are rounded to device pixels before subtracting,
    // and a quarter pixel is added. A baseline of 22.3 would give 80 - 45 = 35, then 35.25 / 2 =
    // 17.625; density 0 skips the rounding.
    const float d = std::round(40.0f * 2) - std::round(baseline * 2);
    EXPECT_FLOAT_EQ(label.top_for_baseline(40, 2), (d + 0.25f) / 2);
    const auto cap = label.cap_height(fonts());
    ASSERT_TRUE(cap);
    EXPECT_GT(*cap, 20 * 0.5f);
    EXPECT_LT(*cap, 20 * 0.9f);
}

TEST(WrapText, BreaksBetweenWordsOnly) {
    EXPECT_TRUE(wrap_text("   ", 14, 18, 100, fonts()).empty());
    EXPECT_EQ(wrap_text("a\n\nb", 14, 18, 100, fonts()), (std::vector<std::string>{"a", "", "b"}));
    // A word wider than the limit stays whole on its own line and overflows.
    EXPECT_EQ(wrap_text("Supercalifragilistic", 14, 18, 10, fonts()), (std::vector<std::string>{"Supercalifragilistic"}));
    const float two_words = text_width("alpha beta", 14, 18, fonts());
    // The tab comes out as a single space, and a line exactly as wide as the limit still fits.
    EXPECT_EQ(wrap_text("alpha\tbeta gamma", 14, 18, two_words, fonts()),
              (std::vector<std::string>{"alpha beta", "gamma"}));
}

TEST(TextPainter, ShapesOncePerChangeAndFadesColours) {
    TextPainter text;
    std::vector<GlyphRecord> glyphs;
    // Slots are matched by the order of the calls within a frame, not by their text, so the same
    // calls in the same order find their buffers again. Only the first text takes the size.
    const auto frame = [&](std::string_view first, std::string_view second, float size) {
        text.begin_frame();
        text.text(first, size, 18, false, 0, 0, 0xFFFFFFFF, {0, 0, 200, 100});
        text.text(second, 14, 18, false, 0, 20, 0xFFFFFFFF, {0, 0, 200, 100});
    };
    frame("one", "two", 14);
    text.shape_texts(fonts());
    const TextBuffer* first_buffer = text.slots[0].buffer.get();
    frame("one", "two", 14);
    text.shape_texts(fonts());
    EXPECT_EQ(text.slots[0].buffer.get(), first_buffer);
    frame("two", "one", 14);  // swapped: both slots take new texts
    EXPECT_NE(text.slots[0].shaped, text.slots[0].text);
    EXPECT_NE(text.slots[1].shaped, text.slots[1].text);
    text.shape_texts(fonts());
    frame("two", "one", 16);  // a new size drops the buffer
    // The buffer goes as soon as the text is queued with another size, before shape_texts makes a
    // new one.
    EXPECT_EQ(text.slots[0].buffer, nullptr);
    text.shape_texts(fonts());
    EXPECT_NE(text.slots[0].buffer, nullptr);

    text.begin_frame();
    text.set_opacity(0.5f);
    text.text("faded", 14, 18, false, 0, 0, 0x80FFFFFF, {0, 0, 100, 100});
    text.text("hidden", 14, 18, false, 0, 0, 0xFFFFFFFF, {0, 0, 0, 100});
    // Alpha is the top byte: 0x80 at opacity 0.5 becomes 0x40, and the other bytes stay.
    EXPECT_EQ(text.items[0].colour, 0x40FFFFFFu);
    glyphs.push_back(GlyphRecord{});
    text.flush(fonts(), glyphs);
    EXPECT_NE(text.slots[1].buffer, nullptr);  // shaped, yet drawn nowhere
    // The record pushed beforehand survives, and the five letters of the first text follow it: 1 +
    // 5 = 6.
    EXPECT_EQ(glyphs.size(), 1 + std::string_view("faded").size());  // flush appends
}

TEST(TextPainter, AnItemPastTheSlotsStopsInEveryBuild) {
    TextPainter text;
    std::vector<GlyphRecord> glyphs;
    text.begin_frame();
    text.text("one", 14, 18, false, 0, 0, 0xFFFFFFFF, {0, 0, 200, 100});
    // The item names slot 5 while one slot exists; flush has to panic instead of reading past the
    // end.
    text.items.push_back({{0, 0, 200, 100}, 5, 0, 0, 0xFFFFFFFF});
    EXPECT_THROW(text.flush(fonts(), glyphs), velmar::Panic);
}

TEST(Records, EmitGlyphsCentresLabelsAndReplacesTheList) {
    Label label("Hi", 20, 20, fonts());
    label.x = 10;
    label.y = 100;
    label.height = 30;
    Records records;
    records.labels.push_back({&label, {0, 0, 1000, 1000}});
    std::vector<GlyphRecord> glyphs(3);
    Records::emit_glyphs(records, fonts(), glyphs);
    // The three records already in the list are replaced, unlike with TextPainter::flush, which
    // appends.
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].origin_y, 105.0f);  // (30 - 20) / 2 below the top
    EXPECT_EQ(glyphs[0].origin_x, 10.0f);
    EXPECT_EQ(glyphs[0].colour, 0xFFD8DCE2u);

    TextBuffer buffer(12, 16);
    buffer.set_text("abc", TextAttrs{});
    buffer.shape(fonts());
    // Runs hold the buffer's address, so it must outlive emit_glyphs.
    records.text_runs.push_back({&buffer, 5, 5, {0, 0, 0, 10}, 0xFF000000, 1});  // empty clip
    records.text_runs.push_back({&buffer, 5, 500, {0, 0, 100, 10}, 0xFF000000, 1});  // line below the clip
    Records::emit_glyphs(records, fonts(), glyphs);
    // Neither run adds glyphs, and the label's two are written anew rather than doubled to four.
    EXPECT_EQ(glyphs.size(), 2u);
}
