// The rasteriser over a font system's live list finds faces the system gained after it started.
#include <gtest/gtest.h>

#include <bit>

#include "paint/render_core/glyph_raster.hpp"
#include "paint/render_core/text_shape.hpp"
#include "platform/fonts.hpp"

namespace velmar::render_core {
namespace {

TEST(LiveFontSources, AFallbackFaceAddedLaterIsRasterised) {
    platform::FontSystem fonts;
    platform::install_embedded_fonts(fonts);
    auto rasterizer = make_font_system_rasterizer(fonts.sources());
    const std::size_t before = fonts.faces().size();
    const platform::FontFace* face = fonts.fallback_for(U'\u4E2D', 0x48616E69);  // 'Hani'
    ASSERT_NE(face, nullptr) << "no installed font has Chinese characters (scripts/setup installs one)";
    const auto index = static_cast<std::uint32_t>(face - fonts.faces().data());
    ASSERT_GE(index, before) << "the fallback face is new to the system";
    const auto shaped = shape_text(*face->bytes, face->index, 16.0f, "\xE4\xB8\xAD");
    ASSERT_EQ(shaped.size(), 1u);
    ASSERT_NE(shaped.front().glyph, 0);
    GlyphKey key;
    key.font[0] = index;
    key.font[1] = face->index;
    key.size_bits = std::bit_cast<std::uint32_t>(16.0f);
    key.glyph = shaped.front().glyph;
    const auto image = rasterizer->rasterize(key);
    ASSERT_TRUE(image.has_value());
    EXPECT_GT(image->width, 4u);

    // A source index the system does not have yet gives nothing, and is asked for again later.
    key.font[0] = static_cast<std::uint32_t>(fonts.faces().size() + 5);
    EXPECT_FALSE(rasterizer->rasterize(key).has_value());
}

}  // namespace
}  // namespace velmar::render_core
