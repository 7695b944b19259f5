#pragma once
// Our reader for the SVG subset of the built-in icons: the elements svg, g, path, rect (rx),
// line, circle, polyline, defs, style (class rules setting fill), title and metadata (ignored,
// foreign namespaces included); presentation attributes fill, stroke, stroke-width,
// stroke-linecap, stroke-linejoin and transform; path data M L H V C S Q A Z, absolute and
// relative. Shapes come out flattened to polylines in their own coordinates, with the
// accumulated transform beside them.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "paint/ui_icons/icon_mesh.hpp"

namespace velmar::ui_icons {

enum class LineCap : std::uint8_t { kButt, kRound, kSquare };
enum class LineJoin : std::uint8_t { kMiter, kMiterClip, kRound, kBevel };

// a b c d e f: x' = a x + c y + e, y' = b x + d y + f.
using Affine = std::array<float, 6>;
inline constexpr Affine kIdentity{1, 0, 0, 1, 0, 0};
Point apply(const Affine& transform, Point point) noexcept;

struct Subpath {
    std::vector<Point> points;
    bool closed = false;  // only where the data closes it (Z)
};

struct SvgShape {
    std::vector<Subpath> subpaths;
    Affine transform = kIdentity;
    bool filled = true;
    bool stroked = false;
    float stroke_width = 1.0f;
    LineCap cap = LineCap::kButt;
    LineJoin join = LineJoin::kMiter;
};

struct SvgDocument {
    float view_width = 0.0f;
    float view_height = 0.0f;
    std::vector<SvgShape> shapes;  // document order
};

// Curves are flattened so that no point of a chord lies further than `tolerance` from the curve.
std::expected<SvgDocument, std::string> parse_svg(std::string_view text, float tolerance);

// Path data alone, flattened; the error names the byte offset where reading stopped.
std::expected<std::vector<Subpath>, std::string> parse_path_data(std::string_view data, float tolerance);

}  // namespace velmar::ui_icons
