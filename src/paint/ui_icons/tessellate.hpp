#pragma once
// Turns one SVG document of the icons' subset into an IconMesh: fills through GLU's tessellator
// (even-odd, 0.25 units), strokes through our stroker (miter limit 4, 0.25 units).
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "paint/ui_icons/icon_mesh.hpp"

namespace velmar::ui_icons {

// How many triangles fills and strokes contributed; lets tests check where geometry came from.
struct TessellationTrace {
    std::size_t fill_triangles = 0;
    std::size_t stroke_triangles = 0;
};

// The mesh, or the parser's error as text when the document does not parse.
std::expected<IconMesh, std::string> tessellate_svg(std::string_view document, TessellationTrace* trace = nullptr);

}  // namespace velmar::ui_icons
