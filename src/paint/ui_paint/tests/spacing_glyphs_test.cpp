// Spacing accents stand where their pen is. IBM Plex Sans (2.0) covers ` ´ ¨ ˆ in its
// mark-to-base lookups, which would hang each of them over the letter before it while keeping its
// advance: "`pnl`" drew its closing backtick on the "l" and left a gap after it. Combining marks
// are still placed over their base.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "paint/ui_paint/tests/fonts.hpp"

using namespace velmar::ui_paint;
using velmar::ui_paint::testing_fonts::fonts;

namespace {

TextBuffer shaped_in(std::string_view family, std::uint16_t weight, std::string_view text) {
    TextBuffer buffer(13.0f, 18.0f);
    TextAttrs attrs;
    attrs.family.assign(family);
    attrs.weight = weight;
    buffer.set_text(text, attrs);
    buffer.shape(fonts());
    return buffer;
}

}  // namespace

TEST(SpacingGlyphs, AccentsAndBackticksSitAtTheirPen) {
    struct Case {
        std::string_view family;
        std::uint16_t weight;
        std::string_view text;
    };
    const Case cases[] = {
        {"IBM Plex Sans", 400, "- `pnl` by desk"},  // the editor's markdown line
        {"IBM Plex Sans", 600, "`pnl`"},
        {"IBM Plex Sans", 400, "l\xc2\xb4 l\xc2\xa8 l\xcb\x86 l^ l~"},
        {"IBM Plex Sans", 400, "`pnl` \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},  // with right-to-left text: run by run
        {"Geist", 400, "- `pnl` by desk"},
        {kSansSerif, 400, "- `pnl` by desk"},
    };
    for (const Case& test : cases) {
        const TextBuffer buffer = shaped_in(test.family, test.weight, test.text);
        const LayoutLine* line = buffer.first_line();
        ASSERT_NE(line, nullptr);
        SCOPED_TRACE(std::string(test.family) + " " + std::to_string(test.weight) + ": " + std::string(test.text));
        // No character here is a combining mark: every glyph stands at the sum of the advances
        // before it, on the baseline.
        float pen = 0.0f;
        for (const LayoutGlyph& glyph : line->glyphs) {
            EXPECT_NEAR(glyph.x, pen, 0.01f) << "glyph of byte " << glyph.start;
            EXPECT_NEAR(glyph.y, 0.0f, 0.01f) << "glyph of byte " << glyph.start;
            pen += glyph.advance;
        }
    }
}

TEST(SpacingGlyphs, CombiningMarksStillSitOnTheirBase) {
    // No precomposed q with acute: the font's mark positioning puts the combining acute over the
    // q, drawn back from the pen and raised.
    for (const std::string_view family : {std::string_view("IBM Plex Sans"), std::string_view("Geist")}) {
        SCOPED_TRACE(family);
        const TextBuffer buffer = shaped_in(family, 400, "q\xcc\x81");
        const LayoutLine* line = buffer.first_line();
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->glyphs.size(), 2u);
        const LayoutGlyph& base = line->glyphs[0];
        const LayoutGlyph& mark = line->glyphs[1];
        EXPECT_LT(mark.x, base.right() - 0.5f);
        EXPECT_EQ(mark.start, base.start);  // one cluster
    }
}
