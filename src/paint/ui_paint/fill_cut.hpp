#pragma once
// Reorganises a recorded panel's triangles before they are retained: from each opaque rectangle
// the largest inner piece that covers no earlier translucent or detailed content is filed in one
// of nine depth groups (0 when nothing earlier lies under it, else one above the highest earlier
// piece it covers); everything else stays in painting order in `rest`. The renderer draws the
// groups as plain large fills and the rest as usual, with the same picture.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "paint/ui_paint/colour.hpp"

namespace velmar::ui_paint {

inline constexpr std::size_t kFillCutGroups = 9;

struct FillCutStats {
    std::uint64_t columns = 0, rows = 0;
    std::uint64_t opaque_rects = 0, rects_cut = 0;
    std::uint64_t no_side_left = 0, pass_limit = 0, depth_limit = 0, no_inner_region = 0;
    std::uint64_t grid_items = 0, passes = 0, item_tests = 0, most_tests_for_one = 0;
};

// The search grid over the panel: cells of item indices.
struct FillCutGrid {
    enum class Kind : std::uint8_t { Content, Piece };
    struct Item {
        Point min, max;
        Kind kind = Kind::Content;
        std::uint8_t depth = 0;
    };
    std::uint32_t columns = 4, rows = 4;
    float width = 1.0f, height = 1.0f;
    std::vector<Item> items;
    std::vector<std::vector<std::uint32_t>> cells;
};

struct FillCut {
    std::vector<std::vector<RectVertex>> groups = std::vector<std::vector<RectVertex>>(kFillCutGroups);
    std::vector<RectVertex> rest;

    // Ignores a rectangle whose minimum is not below its maximum on either axis.
    static void insert_item(FillCutGrid& grid, Point min, Point max, FillCutGrid::Kind kind, std::uint8_t depth);
};

FillCutStats fill_cut(std::span<const RectVertex> vertices, float panel_width, float panel_height, float margin,
                      bool disabled, FillCut& cut);

}  // namespace velmar::ui_paint
