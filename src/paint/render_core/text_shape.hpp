#pragma once
// Shaping a run of text with HarfBuzz over one in-memory font face: the glyph ids and their
// positions in pixels, for the glyph ladder's keys.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velmar::render_core {

struct ShapedGlyph {
    std::uint16_t glyph = 0;
    float x = 0.0f, y = 0.0f;  // pen position of the glyph, pixels from the run's origin
    float advance = 0.0f;
};

std::vector<ShapedGlyph> shape_text(std::span<const std::uint8_t> font, unsigned face_index, float size, std::string_view text);

}  // namespace velmar::render_core
