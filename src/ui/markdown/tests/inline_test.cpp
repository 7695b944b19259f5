/*
 * Checks how inline markup folds into styled runs, mostly by turning the runs into a short
 * notation and comparing strings. A table covers the markup rules, and further tests vary the
 * block's base style and feed deeply nested or unclosed input that must neither fail nor take too
 * long. The last test follows the runs one step further, into the text spans used for shaping.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ui/markdown/inline.hpp"

namespace velmar::markdown {
namespace {

// The code scale of 0.5 makes a code span 7 at base size 14, an exact float, which is why code
// shows as @7 in the expected strings.
constexpr InlineBase kRegular{14.0f, 0.5f, RunFace::kRegular};

// Runs as text: face letter (R I B X=bold italic C=code), then ~ for strike, `` ` `` for a code
// span, ->target for a link and @size when the size is not the base size.
std::string dump(const std::vector<InlineRun>& runs, float base_size = 14.0f) {
    std::string out;
    for (const InlineRun& run : runs) {
        if (!out.empty()) out += ' ';
        if (const auto* image = std::get_if<ImageRun>(&run)) {
            out += fmt::format("img({})\"{}\"", *image->url, image->alt);
            continue;
        }
        const TextRun& text = std::get<TextRun>(run);
        // Indexes the letters by the enum's value, so the order of RunFace matters here: regular,
        // italic, bold, bold italic, code.
        out += "RIBXC"[static_cast<int>(text.face)];
        if (text.strike) out += '~';
        if (text.code) out += '`';
        if (text.link) out += "->" + *text.link;
        // The callers pass their block's base size, so an unscaled run in a heading of 20 prints
        // no size.
        if (text.size != base_size) out += fmt::format("@{}", text.size);
        out += '"' + text.text + '"';
    }
    return out;
}

// Markup and the dump expected for it at the regular base.
struct Case {
    const char* text;
    const char* runs;
};

// Some rules are easy to miss. Neighbours with equal attributes merge, so two links to x become
// one run, while links to x and y stay apart. Links do not nest: the inner one wins and the outer
// brackets stay as text. A code span takes the code face even inside emphasis. An unmatched marker
// stays literal, as in the case where two stars open and one closes. A line feed becomes a blank
// unless two blanks or a backslash precede it, which keeps it as a hard break.
constexpr Case kCases[] = {
    {"", ""},
    {"plain text", R"~(R"plain text")~"},
    {"a *b* c", R"~(R"a " I"b" R" c")~"},
    {"a _b_ c", R"~(R"a " I"b" R" c")~"},
    {"***both***", R"~(X"both")~"},
    {"**strong** and *em*", R"~(B"strong" R" and " I"em")~"},
    {"*a **b** c*", R"~(I"a " X"b" I" c")~"},
    {"**a *b* c**", R"~(B"a " X"b" B" c")~"},
    {"snake_case_word", R"~(R"snake_case_word")~"},
    {"2 * 3 * 4", R"~(R"2 * 3 * 4")~"},
    {"*unclosed", R"~(R"*unclosed")~"},
    {"**a*", R"~(R"*" I"a")~"},
    {"*foo**bar**baz*", R"~(I"foo" X"bar" I"baz")~"},
    {"~~gone~~ kept", R"~(R~"gone" R" kept")~"},
    {"~one~", R"~(R~"one")~"},
    {"~~~three~~~", R"~(R"~~~three~~~")~"},
    {"`code *x*`", R"~(C`@7"code *x*")~"},
    {"`` a`b ``", R"~(C`@7"a`b")~"},
    {"`unclosed *em*", R"~(R"`unclosed " I"em")~"},
    {"*a `b` c*", R"~(I"a " C`@7"b" I" c")~"},
    {"[link](http://x.io) after", R"~(R->http://x.io"link" R" after")~"},
    {"[a](x)[b](y)", R"~(R->x"a" R->y"b")~"},
    {"[a](x)[b](x)", R"~(R->x"ab")~"},
    {"[*em* link](<u v> \"title\")", R"~(I->u v"em" R->u v" link")~"},
    {"[no link]", R"~(R"[no link]")~"},
    {"[a [b](y) c](x)", R"~(R"[a " R->y"b" R" c](x)")~"},
    {"![an *em* image](img.png)", R"~(img(img.png)"an em image")~"},
    {"see ![i](a.png) here", R"~(R"see " img(a.png)"i" R" here")~"},
    {"<https://a.b/c?d>", R"~(R->https://a.b/c?d"https://a.b/c?d")~"},
    {"<me@example.com>", R"~(R->mailto:me@example.com"me@example.com")~"},
    {"<b>*bold*</b>", R"~(R"<b>" I"bold" R"</b>")~"},
    {"<a href=\"*x*\">", R"~(R"<a href="*x*">")~"},
    {"a < b", R"~(R"a < b")~"},
    {"\\*not em\\*", R"~(R"*not em*")~"},
    {"a\\b", R"~(R"a\b")~"},
    {"&amp; &copy; &#65; &#x42; &bogus;", R"~(R"& © A B &bogus;")~"},
    {"one\ntwo", R"~(R"one two")~"},
    {"one  \ntwo", "R\"one\ntwo\""},
    {"one\\\ntwo", "R\"one\ntwo\""},
    {"   lead\n   next   ", R"~(R"lead next")~"},
};

TEST(InlineRuns, FoldMarkupIntoStyledRuns) {
    for (const Case& test : kCases) {
        // Names the markup of a failing case, since all cases share one assertion.
        SCOPED_TRACE(test.text);
        EXPECT_EQ(dump(render_inline(test.text, kRegular)), test.runs);
    }
}

TEST(InlineRuns, StartFromTheBlockBase) {
    const InlineBase heading{20.0f, 0.5f, RunFace::kBold};
    // Strong text in a bold block changes nothing, so c merges with the blanks around it, while
    // emphasis adds italic to the bold. Code is 20 * 0.5 = 10.
    EXPECT_EQ(dump(render_inline("a *b* **c** `d`", heading), 20.0f), R"~(B"a " X"b" B" c " C`@10"d")~");
    const InlineBase code{13.0f, 0.5f, RunFace::kCode};
    // In a code block base the markers are still consumed, but the face stays code, so everything
    // merges into one run.
    EXPECT_EQ(dump(render_inline("*x* **y**", code), 13.0f), R"~(C"x y")~");
}

TEST(InlineRuns, SurvivePathologicalNesting) {
    std::string deep;
    // Openers for emphasis and links alternate 4000 levels deep and are then closed in reverse;
    // what counts is that the call returns with some output.
    for (int level = 0; level < 4000; ++level) deep += "*[a";
    for (int level = 0; level < 4000; ++level) deep += "](x)*";
    const auto runs = render_inline(deep, kRegular);
    EXPECT_FALSE(runs.empty());
    std::string ticks;
    // Tick runs cycle through lengths 1 to 30, so the next run of equal length is 30 pieces away.
    for (int level = 0; level < 5000; ++level) ticks += std::string(static_cast<std::size_t>(level % 30 + 1), '`') + "x";
    EXPECT_FALSE(render_inline(ticks, kRegular).empty());
}

// Unbalanced link openings once rescanned the rest of the text for each "](": these sizes took
// minutes that way and must now finish like any other paragraph of their length.
TEST(InlineRuns, UnbalancedLinkDestinationsStayLinear) {
    auto repeat = [](std::string_view piece, int times) {
        std::string out;
        for (int time = 0; time < times; ++time) out += piece;
        return out;
    };
    for (const std::string_view piece : {"[a](", "[a](b (", "[a](b \"", "[a](b '", "[a](()"}) {
        SCOPED_TRACE(piece);
        // The longest piece has 7 characters, which makes 560,000 characters of text. No link ever
        // closes, so the result must be one plain run equal to the source.
        const std::string text = repeat(piece, 80000);
        const auto runs = render_inline(text, kRegular);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(std::get<TextRun>(runs[0]).text, text);
    }
    // Parentheses nest in a destination up to the limit, and a later title still closes.
    EXPECT_EQ(dump(render_inline("[a](" + repeat("(", 32) + repeat(")", 32) + ")", kRegular)),
              "R->" + repeat("(", 32) + repeat(")", 32) + "\"a\"");
    // The first title never finds its closing quote, so that link stays text. The second one
    // closes with (y) as its title, which the dump does not show.
    EXPECT_EQ(dump(render_inline("[a](b \"x [c](d (y))", kRegular)), R"~(R"[a](b "x " R->d"c")~");
}

TEST(InlineRuns, SpanAttributesFollowRuns) {
    MarkdownStyle style = MarkdownStyle::light();
    const auto runs = render_inline("a [b](u) `c`", InlineBase{14.0f, style.code_scale, RunFace::kRegular});
    std::vector<IndexedRun> indexed;
    // The indexed runs point into runs, which must therefore outlive them. The get would throw on
    // an image, and this text has none.
    for (std::size_t index = 0; index < runs.size(); ++index)
        indexed.push_back(IndexedRun{index, &std::get<TextRun>(runs[index])});
    std::size_t offset = 0;
    // The offset is advanced by the bytes added: the runs "a ", "b", " " and "c" take it from 0 to
    // 5.
    const SpanText spans = run_span_attrs(indexed, style, style.text, 14.0f, offset);
    EXPECT_EQ(spans.text, "a b c");
    ASSERT_EQ(spans.spans.size(), 4u);
    EXPECT_EQ(offset, 5u);
    EXPECT_EQ(spans.spans[1].colour, ui_paint::to_word(style.link));
    EXPECT_EQ(spans.spans[0].colour, ui_paint::to_word(style.text));
    EXPECT_FALSE(spans.spans[0].metrics) << "a run at the base size carries no metrics";
    ASSERT_TRUE(spans.spans[3].metrics);
    // 14 * 13 / 14 is 13; a line height computed from 13 would be 20, but the span carries the 22
    // of the surrounding size 14.
    EXPECT_FLOAT_EQ(spans.spans[3].metrics->font_size, 13.0f);
    EXPECT_FLOAT_EQ(spans.spans[3].metrics->line_height, 22.0f) << "a code span keeps its line's height";
    EXPECT_EQ(spans.spans[3].face, style.faces[4]);
    EXPECT_EQ(spans.spans[3].begin, 4u);
    EXPECT_EQ(spans.spans[3].run, 3u);
}

}  // namespace
}  // namespace velmar::markdown
