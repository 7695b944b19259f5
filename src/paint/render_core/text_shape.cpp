/*
 * Shapes UTF-8 text at one pixel size: FreeType opens the font bytes, HarfBuzz chooses and places
 * the glyphs, and a running pen turns advances into positions. The library, face, shaper and
 * buffer live for a single call, and a font that cannot be opened gives an empty result.
 */
#include "paint/render_core/text_shape.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "paint/render_core/spacing_glyphs.hpp"

namespace velmar::render_core {

std::vector<ShapedGlyph> shape_text(std::span<const std::uint8_t> font, unsigned face_index, float size, std::string_view text) {
    std::vector<ShapedGlyph> out;
    // HarfBuzz reads its tables through FreeType, which also unpacks WOFF files.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return out;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), static_cast<FT_Long>(face_index), &face) != 0) {
        FT_Done_FreeType(library);
        return out;
    }
    // At 72 dpi a point is one pixel, so 16.0 becomes 1024 in 26.6 fixed point. This must come
    // before the HarfBuzz font is created, which takes its scale from the face.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64.0f), 72, 72);
    hb_font_t* shaper = hb_ft_font_create_referenced(face);
    hb_ft_font_set_load_flags(shaper, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(shaper, buffer, nullptr, 0);
    place_spacing_glyphs(shaper, buffer, text, 0, static_cast<unsigned>(text.size()), {});
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    float pen = 0.0f;
    for (unsigned index = 0; index < count; ++index) {
        ShapedGlyph glyph;
        glyph.glyph = static_cast<std::uint16_t>(infos[index].codepoint);
        glyph.x = pen + positions[index].x_offset / 64.0f;
        // HarfBuzz offsets grow upwards, so the sign is flipped for a y that grows downwards.
        glyph.y = -positions[index].y_offset / 64.0f;
        glyph.advance = positions[index].x_advance / 64.0f;
        pen += glyph.advance;
        out.push_back(glyph);
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(shaper);  // releases the face it references
    FT_Done_FreeType(library);
    return out;
}

}  // namespace velmar::render_core
