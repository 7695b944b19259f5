/*
 * Measures one cluster by shaping it alone in the given face, and answers later requests for the
 * same text, family, weight, slant and size from a map.
 */
#include "ui/markdown/shaping_fonts.hpp"

#include <cstring>

namespace velmar::markdown {

float ShapingFonts::advance(std::string_view cluster, const FontFace& face, float size) const {
    std::string key;
    key.reserve(cluster.size() + face.family.size() + 16);
    // The zero byte ends the cluster, so the pairs ab, c and a, bc give different keys.
    key.append(cluster).push_back('\0');
    key.append(face.family).push_back('\0');
    char bits[sizeof(float) + sizeof(std::uint16_t) + 1];
    std::memcpy(bits, &size, sizeof(float));
    std::memcpy(bits + sizeof(float), &face.weight, sizeof(std::uint16_t));
    bits[sizeof(bits) - 1] = face.italic ? 1 : 0;
    // Appended with an explicit length because the raw bytes may contain zeros.
    key.append(bits, sizeof(bits));
    if (const auto found = advances_.find(key); found != advances_.end()) return found->second;

    ui_paint::TextBuffer buffer(size, size * 1.25f);
    ui_paint::TextAttrs attrs;
    attrs.family = face.family;
    attrs.weight = face.weight;
    attrs.italic = face.italic;
    buffer.set_text(cluster, attrs);
    buffer.shape(fonts_);
    const float width = buffer.first_line_width();
    advances_.emplace(std::move(key), width);
    return width;
}

}  // namespace velmar::markdown
