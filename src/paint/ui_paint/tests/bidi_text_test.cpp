// Lines in mixed directions and scripts: visual order, fallback faces, and the unchanged plain path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::ui_paint {
namespace {

using testing_fonts::fonts;
using testing_fonts::shaped;

// Byte starts of the glyphs' clusters left to right, one entry per cluster.
std::vector<std::uint32_t> bidi_visual_starts(const LayoutLine& line) {
    std::vector<std::uint32_t> starts;
    for (const LayoutGlyph& glyph : line.glyphs)
        if (starts.empty() || starts.back() != glyph.start) starts.push_back(glyph.start);
    return starts;
}

TEST(BidiText, RunsStandInVisualOrder) {
    struct Case {
        const char* text;
        std::vector<std::uint32_t> starts;  // visual order of the characters' byte offsets
    };
    const Case cases[] = {
        // Hebrew letters are two bytes each: "abc " 0-3, alef 4, bet 6, gimel 8, " de" 10-12.
        {"abc \xD7\x90\xD7\x91\xD7\x92 de", {0, 1, 2, 3, 8, 6, 4, 10, 11, 12}},
        // A line that starts right to left keeps its digits left to right inside the run.
        {"\xD7\x90\xD7\x91 12", {5, 6, 4, 2, 0}},
        // Pure right-to-left text reads from the end.
        {"\xD7\x90\xD7\x91\xD7\x92", {4, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextBuffer buffer = shaped(c.text);
        ASSERT_NE(buffer.first_line(), nullptr);
        EXPECT_TRUE(buffer.first_line()->mixed);
        EXPECT_EQ(bidi_visual_starts(*buffer.first_line()), c.starts);
        float pen = 0.0f;
        for (const LayoutGlyph& glyph : buffer.first_line()->glyphs) pen += glyph.advance;
        EXPECT_FLOAT_EQ(buffer.first_line_width(), pen);
    }
}

TEST(BidiText, PlainLatinKeepsTheSingleFacePath) {
    const TextBuffer buffer = shaped("Revenue \xE2\x80\x94 caf\xC3\xA9 2024");
    ASSERT_NE(buffer.first_line(), nullptr);
    EXPECT_FALSE(buffer.first_line()->mixed);
    for (const LayoutGlyph& glyph : buffer.first_line()->glyphs) EXPECT_EQ(glyph.level, 0);
}

TEST(BidiText, CharactersTheFaceLacksComeFromAFallbackFace) {
    struct Case {
        const char* name;
        const char* text;
        char32_t probe;
    };
    const Case cases[] = {
        {"Devanagari", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", U'\u0928'},
        {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", U'\u4E2D'},
        {"emoji", "\xF0\x9F\x98\x80", U'\U0001F600'},
    };
    const platform::FontFace* primary = fonts().query(platform::Generic::kSansSerif, 400, false);
    ASSERT_NE(primary, nullptr);
    const std::size_t primary_index = static_cast<std::size_t>(primary - fonts().faces().data());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::FontFace* fallback = fonts().fallback_for(c.probe, 0);
        // The set-up installs a face for each of these scripts: a missing one is its fault.
        if (!fallback) {
            ADD_FAILURE() << "no installed font has " << c.name << " (scripts/setup installs one)";
            continue;
        }
        const TextBuffer buffer = shaped(std::string("ab ") + c.text);
        const LayoutLine& line = *buffer.first_line();
        EXPECT_TRUE(line.mixed);
        bool from_fallback = false;
        for (const LayoutGlyph& glyph : line.glyphs) {
            EXPECT_NE(glyph.glyph, 0) << "a missing glyph at byte " << glyph.start;
            if (glyph.start >= 3) from_fallback = from_fallback || glyph.font[0] != primary_index;
            else EXPECT_EQ(glyph.font[0], primary_index);
        }
        EXPECT_TRUE(from_fallback);
        EXPECT_GT(line.width, 0.0f);
    }
}

TEST(BidiText, OneFallbackLookupPerScript) {
    const platform::FontFace* first = fonts().fallback_for(U'\u4E2D', 0x48616E69);  // 'Hani'
    ASSERT_NE(first, nullptr) << "no installed font has Chinese characters (scripts/setup installs one)";
    const std::size_t faces = fonts().faces().size();
    EXPECT_EQ(fonts().fallback_for(U'\u6587', 0x48616E69), first);
    EXPECT_EQ(fonts().faces().size(), faces);
    EXPECT_EQ(fonts().sources()->size(), faces);
}

}  // namespace
}  // namespace velmar::ui_paint

namespace velmar::ui_paint {
namespace {

// An elided label keeps the start of its text in reading order, whatever the screen order is.
TEST(BidiText, ElidedLabelsKeepALogicalPrefix) {
    const std::string text = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D and more words";
    Label label(text, 13.0f, 18.0f, testing_fonts::fonts());
    const float natural = label.natural_width(testing_fonts::fonts());
    for (const float fraction : {0.3f, 0.6f, 0.9f}) {
        SCOPED_TRACE(fraction);
        label.max_width = natural * fraction;
        label.fit(testing_fonts::fonts());
        const std::string& shown = label.shown_text();
        ASSERT_TRUE(shown.ends_with(kEllipsis));
        const std::string kept = shown.substr(0, shown.size() - std::string_view(kEllipsis).size());
        EXPECT_TRUE(text.starts_with(kept)) << shown;
        EXPECT_GT(kept.size(), 0u);
        EXPECT_LE(label.fitted_width(testing_fonts::fonts()), label.max_width);
        // And it keeps as much as fits: one more character (past any spaces) would not.
        std::size_t longer = kept.size();
        while (longer < text.size() && text[longer] == ' ') ++longer;
        do ++longer;
        while (longer < text.size() && (static_cast<unsigned char>(text[longer]) & 0xC0) == 0x80);
        const std::string more = text.substr(0, longer) + std::string(kEllipsis);
        EXPECT_GT(measure_text(testing_fonts::fonts(), 13.0f, 18.0f, kSansSerif, 400, more), label.max_width) << more;
    }
}

}  // namespace
}  // namespace velmar::ui_paint
