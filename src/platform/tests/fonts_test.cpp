#include <gtest/gtest.h>

#include "platform/fonts.hpp"

using namespace velmar::platform;

namespace {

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

TEST_F(EmbeddedFonts, GenericFamiliesFollowTheInstalledPair) {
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
    FontPair::plex().install(*fonts_);
}

TEST_F(EmbeddedFonts, MissingSystemPairFallsBackToSomeFace) {
    FontPair::system().install(*fonts_);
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
    EXPECT_EQ(font_choice_from_name("geist"), std::nullopt);
    EXPECT_EQ(font_choice_from_name("Geist Mono"), std::nullopt);
}

TEST(FontSystemLoad, GarbageIsRefused) {
    FontSystem fonts;
    EXPECT_FALSE(fonts.load_font_data({1, 2, 3, 4}));
    EXPECT_FALSE(fonts.load_font_data({}));
    EXPECT_TRUE(fonts.faces().empty());
}
