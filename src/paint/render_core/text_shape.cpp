#include "paint/render_core/text_shape.hpp"

#include <hb.h>

namespace velmar::render_core {

std::vector<ShapedGlyph> shape_text(std::span<const std::uint8_t> font, unsigned face_index, float size, std::string_view text) {
    std::vector<ShapedGlyph> out;
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, face_index);
    hb_font_t* shaper = hb_font_create(face);
    const int scale = static_cast<int>(size * 64.0f);
    hb_font_set_scale(shaper, scale, scale);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    float pen = 0.0f;
    for (unsigned index = 0; index < count; ++index) {
        ShapedGlyph glyph;
        glyph.glyph = static_cast<std::uint16_t>(infos[index].codepoint);
        glyph.x = pen + positions[index].x_offset / 64.0f;
        glyph.y = -positions[index].y_offset / 64.0f;
        glyph.advance = positions[index].x_advance / 64.0f;
        pen += glyph.advance;
        out.push_back(glyph);
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(shaper);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

}  // namespace velmar::render_core
