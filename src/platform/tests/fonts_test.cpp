/*
 * Loads the fonts built into the program and checks the faces that come out: their families, the
 * unwrapping of WOFF files, the sharing of bytes between font systems and the choice of a face for
 * a generic family. The embedded-font tests work on one FontSystem filled once per suite, while
 * tests of loading itself use fresh ones. Tests that install another font pair finish by
 * installing Plex again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "platform/fonts.hpp"

using namespace velmar::platform;

namespace {

// The shared FontSystem is mutable, so a test that changes its generic families affects the tests
// that run after it.
class EmbeddedFonts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        fonts_ = new FontSystem();
        install_embedded_fonts(*fonts_);
    }
    static void TearDownTestSuite() { delete fonts_; }
    static FontSystem* fonts_;
};
FontSystem* EmbeddedFonts::fonts_ = nullptr;

}  // namespace

TEST_F(EmbeddedFonts, TwelveFilesGroupedByTypographicFamily) {
    ASSERT_EQ(embedded_fonts().size(), 12u);
    for (const EmbeddedFont& font : embedded_fonts()) EXPECT_FALSE(font.bytes.empty()) << font.name;
    for (const char* family : {"IBM Plex Sans", "JetBrains Mono", "Geist", "Geist Mono"})
        EXPECT_TRUE(fonts_->has_family(family)) << family;
}

// A WOFF file's faces hold the plain font it wraps, so that no later open inflates the file
// again; that font reads as the file did and loads again to the same faces.
TEST_F(EmbeddedFonts, WoffFilesOpenAsThePlainFontTheyWrap) {
    int woff_files = 0;
    for (const EmbeddedFont& font : embedded_fonts()) {
        // The size is checked first so that memcmp never reads past the end of a file shorter than
        // the four-byte signature.
        if (font.bytes.size() < 4 || std::memcmp(font.bytes.data(), "wOFF", 4) != 0) continue;
        ++woff_files;
        SCOPED_TRACE(font.name);
        // A fresh system holds this file's faces alone, so front() cannot return a face of another
        // embedded file.
        FontSystem alone;
        ASSERT_TRUE(alone.load_font_data({font.bytes.begin(), font.bytes.end()}));
        const FontFace& face = alone.faces().front();
        ASSERT_TRUE(face.bytes && face.bytes->size() > 4);
        EXPECT_NE(std::memcmp(face.bytes->data(), "wOFF", 4), 0);
        EXPECT_TRUE(fonts_->has_family(face.family)) << face.family;
        EXPECT_TRUE(alone.covers(face, U'A'));
        FontSystem again;
        // The unwrapped bytes go through the loader a second time; matching names, weight and
        // slant show that unwrapping kept the font's description.
        ASSERT_TRUE(again.load_font_data(*face.bytes));
        const FontFace& reloaded = again.faces().front();
        EXPECT_EQ(reloaded.family, face.family);
        EXPECT_EQ(reloaded.style, face.style);
        EXPECT_EQ(reloaded.weight, face.weight);
        EXPECT_EQ(reloaded.italic, face.italic);
    }
    // Without this check the test would pass with nothing tested if the loop skipped every file.
    EXPECT_GT(woff_files, 0) << "some embedded files are WOFF";
}

// The embedded files are inflated once for the process: another font system gets the same faces
// over the same bytes, each face's file where its renderer looks, and opens them on its own.
TEST_F(EmbeddedFonts, EveryFontSystemSharesTheFilesReadOnce) {
    FontSystem other;
    install_embedded_fonts(other);
    ASSERT_EQ(other.faces().size(), fonts_->faces().size());
    // There is one source per face, in the same order, so a face's position in faces() also finds
    // its bytes in sources().
    ASSERT_EQ(other.sources()->size(), other.faces().size());
    for (std::size_t face = 0; face < other.faces().size(); ++face) {
        const FontFace& mine = other.faces()[face];
        const FontFace& first = fonts_->faces()[face];
        SCOPED_TRACE(mine.family + " " + mine.style);
        // This compares addresses, not contents: equal pointers prove that both systems use one
        // buffer and not two equal copies.
        EXPECT_EQ(mine.bytes.get(), first.bytes.get());
        EXPECT_EQ(other.sources()->at(face).get(), mine.bytes.get());
        EXPECT_EQ(std::tie(mine.family, mine.style, mine.weight, mine.italic, mine.monospace, mine.index),
                  std::tie(first.family, first.style, first.weight, first.italic, first.monospace, first.index));
        EXPECT_TRUE(other.covers(mine, U'A'));
    }
}

TEST_F(EmbeddedFonts, GenericFamiliesFollowTheInstalledPair) {
    // Each case gives the weight and slant asked for and a text the style name must contain.
    // "SemiBold" also occurs in "SemiBold Italic", so it is the separate italic check that tells
    // the two 600 cases apart.
    constexpr std::tuple<std::uint16_t, bool, const char*> kCases[] = {
        {400, false, "Regular"}, {500, false, "Medium"}, {600, false, "SemiBold"}, {600, true, "SemiBold Italic"}};
    for (const auto& pair : {FontPair::plex(), FontPair::geist()}) {
        pair.install(*fonts_);
        for (auto [weight, italic, style] : kCases) {
            SCOPED_TRACE(testing::Message() << pair.text << " " << weight << (italic ? " italic" : ""));
            const FontFace* face = fonts_->query(Generic::kSansSerif, weight, italic);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->family, pair.text);
            EXPECT_EQ(face->weight, weight);
            EXPECT_EQ(face->italic, italic);
            EXPECT_NE(face->style.find(style), std::string::npos) << face->style;
        }
        const FontFace* code = fonts_->query(Generic::kMonospace, 400, false);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->family, pair.code);
    }
    // The loop ends with Geist installed, so Plex is put back for the other tests.
    FontPair::plex().install(*fonts_);
}

TEST_F(EmbeddedFonts, MissingSystemPairFallsBackToSomeFace) {
    FontPair::system().install(*fonts_);
    // The generic family keeps the name it was given, while a query need only find some face; for
    // code that face must also be monospaced.
    EXPECT_EQ(fonts_->generic_family(Generic::kSansSerif), "Arial");
    EXPECT_NE(fonts_->query(Generic::kSansSerif, 400, false), nullptr);
    const FontFace* code = fonts_->query(Generic::kMonospace, 400, false);
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->monospace);
    FontPair::plex().install(*fonts_);
}

TEST(FontChoice, FromNameIsExact) {
    EXPECT_EQ(font_choice_from_name("Geist"), FontChoice::Geist);
    EXPECT_EQ(font_choice_from_name("IBM Plex Sans"), FontChoice::Plex);
    EXPECT_EQ(font_choice_from_name("System default"), FontChoice::System);
    // Case matters, and a family name such as "Geist Mono" is not by itself the name of a choice.
    EXPECT_EQ(font_choice_from_name("geist"), std::nullopt);
    EXPECT_EQ(font_choice_from_name("Geist Mono"), std::nullopt);
}

TEST(FontSystemLoad, GarbageIsRefused) {
    FontSystem fonts;
    // Both an unreadable buffer and an empty one must return false and leave no partly loaded face
    // behind.
    EXPECT_FALSE(fonts.load_font_data({1, 2, 3, 4}));
    EXPECT_FALSE(fonts.load_font_data({}));
    EXPECT_TRUE(fonts.faces().empty());
}
