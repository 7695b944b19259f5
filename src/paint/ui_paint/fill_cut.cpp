/*
 * Splits a panel's triangle list into large opaque rectangle centres, sorted into groups by depth,
 * and a rest list holding everything else. Primitives are handled in painting order, and a grid
 * remembers the boxes of those already handled. For each opaque rectangle, Search shrinks a
 * candidate box until it overlaps no earlier content; that box goes to a group and the border
 * around it to the rest list. Both are then entered in the grid, so each decision depends on the
 * ones before it and the order must not change.
 */
#include "paint/ui_paint/fill_cut.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "paint/ui_paint/retained.hpp"

namespace velmar::ui_paint {

namespace {

// Bounds the work for one rectangle: if the candidate still meets content in the last pass, the
// search gives up and the rectangle stays whole.
constexpr int kMaxPasses = 17;
using Kind = FillCutGrid::Kind;

// The area means something only when positive() holds, since a side cut beyond the box has a
// negative extent.
struct Box {
    Point min, max;
    float area() const noexcept { return (max.x - min.x) * (max.y - min.y); }
    bool positive() const noexcept { return max.x > min.x && max.y > min.y; }
};

// Strict comparisons: boxes that merely touch do not overlap, so neighbouring parts of one cut
// rectangle don't block each other.
bool overlaps(const Box& a, Point min, Point max) noexcept {
    return std::min(a.max.x, max.x) > std::max(a.min.x, min.x) && std::min(a.max.y, max.y) > std::max(a.min.y, min.y);
}

struct CellRange {
    std::uint32_t first_column, last_column, first_row, last_row;
};

// The inclusive range of cells a box touches. Items are filed and looked up through this same
// function, and boxes beyond the panel are clamped to the border cells, so they are still found
// there.
CellRange cells_of(const FillCutGrid& grid, Point min, Point max) {
    const auto clamp_to = [](float value, std::uint32_t count) {
        const float cell = std::floor(value);
        // Written as a negated test so that NaN lands in cell 0 along with negative values.
        if (!(cell >= 0.0f)) return 0u;
        return std::min(static_cast<std::uint32_t>(cell), count - 1);
    };
    const float fx = static_cast<float>(grid.columns) / grid.width, fy = static_cast<float>(grid.rows) / grid.height;
    // The small step back keeps a box that ends exactly on a cell boundary out of the next cell:
    // with 4 columns over a width of 100, a box 0..25 occupies column 0 only.
    return {clamp_to(min.x * fx, grid.columns), clamp_to((max.x - 1e-4f) * fx, grid.columns), clamp_to(min.y * fy, grid.rows),
            clamp_to((max.y - 1e-4f) * fy, grid.rows)};
}

// Six vertices of the part min..max of a rectangle whose style and origin `style` carries.
void write_part(const RectVertex& style, Point origin, Point min, Point max, std::vector<RectVertex>& out) {
    // Local coordinates are measured from the whole rectangle's origin, not from the part's
    // corner, so they run on across the parts: with origin (100, 40), a vertex at (130, 60) gets
    // local (30, 20).
    const auto at = [&](float x, float y) {
        RectVertex v = style;
        v.position[0] = x;
        v.position[1] = y;
        v.local[0] = x - origin.x;
        v.local[1] = y - origin.y;
        return v;
    };
    out.push_back(at(min.x, min.y));
    out.push_back(at(max.x, min.y));
    out.push_back(at(max.x, max.y));
    out.push_back(at(min.x, min.y));
    out.push_back(at(max.x, max.y));
    out.push_back(at(min.x, max.y));
}

// Finds the box to cut from one rectangle. One instance serves a whole fill_cut call and holds the
// grid by reference, so it sees the items inserted between runs.
class Search {
public:
    Search(FillCutGrid& grid, FillCutStats& stats) : grid_(grid), stats_(stats), seen_(grid.items.size(), 0) {}

    // The box found and the index of the group it belongs to.
    struct Piece {
        Box box;
        std::uint8_t depth = 0;
    };

    // Each pass gathers the items overlapping the candidate. If any is content, the candidate
    // shrinks to the largest side left beside one of them and is tested again, because that side
    // may still overlap other items. A pass without content ends the search. Returns nothing when
    // an item covers the candidate, the depth is too great or the passes run out.
    std::optional<Piece> run(Box candidate) {
        std::uint64_t tests = 0;
        const auto finish = [&](std::optional<Piece> result) {
            stats_.most_tests_for_one = std::max(stats_.most_tests_for_one, tests);
            return result;
        };
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            ++stats_.passes;
            // An item filed in several cells must count once per pass. Raising the stamp marks all
            // items unseen without clearing the vector, and raising it before use keeps the
            // initial zeros from matching.
            ++stamp_;
            seen_.resize(grid_.items.size(), 0);
            // Depth starts again in each pass, since a shrunk candidate may no longer lie over the
            // same pieces.
            unsigned depth = 0;
            bool content = false;
            std::optional<Box> best;
            const CellRange range = cells_of(grid_, candidate.min, candidate.max);
            for (std::uint32_t row = range.first_row; row <= range.last_row; ++row) {
                for (std::uint32_t column = range.first_column; column <= range.last_column; ++column) {
                    for (std::uint32_t index : grid_.cells[column + row * grid_.columns]) {
                        if (seen_[index] == stamp_) continue;
                        seen_[index] = stamp_;
                        const FillCutGrid::Item& item = grid_.items[index];
                        if (!overlaps(candidate, item.min, item.max)) continue;
                        ++stats_.item_tests;
                        ++tests;
                        if (item.kind == Kind::Piece) {
                            // Earlier pieces don't block the candidate; it only has to go one
                            // group deeper than the deepest of them. Over pieces of depth 0 and 2
                            // it gets depth 3.
                            depth = std::max(depth, std::min(item.depth + 1u, 255u));
                            continue;
                        }
                        content = true;
                        const std::optional<Box> side = largest_side(candidate, item);
                        if (!side) {
                            ++stats_.no_side_left;
                            return finish(std::nullopt);
                        }
                        // On equal areas the side found first stays, unlike in largest_side.
                        if (!best || side->area() > best->area()) best = side;
                    }
                }
            }
            if (!content) {
                // Depth indexes cut.groups, so it must stay below the number of groups.
                if (depth >= kFillCutGroups) {
                    ++stats_.depth_limit;
                    return finish(std::nullopt);
                }
                return finish(Piece{candidate, static_cast<std::uint8_t>(depth)});
            }
            // Always set here: each content item either ended the search or supplied a side.
            candidate = *best;
        }
        ++stats_.pass_limit;
        return finish(std::nullopt);
    }

private:
    // The largest part of the candidate left of, right of, above or below the item; on equal
    // areas the later one wins.
    static std::optional<Box> largest_side(const Box& k, const FillCutGrid::Item& item) {
        // For a candidate 0..100 by 0..50 and an item 30..40 over the full height, left has area
        // 1500 and right 3000, while above and below are empty, so the right side 40..100 wins.
        const Box sides[4] = {{k.min, {item.min.x, k.max.y}},
                              {{item.max.x, k.min.y}, k.max},
                              {k.min, {k.max.x, item.min.y}},
                              {{k.min.x, item.max.y}, k.max}};
        std::optional<Box> best;
        for (const Box& side : sides)
            if (side.positive() && (!best || side.area() >= best->area())) best = side;
        return best;
    }

    FillCutGrid& grid_;
    FillCutStats& stats_;
    std::vector<std::uint32_t> seen_;
    std::uint32_t stamp_ = 0;
};

}  // namespace

void FillCut::insert_item(FillCutGrid& grid, Point min, Point max, Kind kind, std::uint8_t depth) {
    // Drops empty boxes, and NaN ones too, because the comparisons are negated.
    if (!(min.x < max.x) || !(min.y < max.y)) return;
    const auto index = static_cast<std::uint32_t>(grid.items.size());
    grid.items.push_back({min, max, kind, depth});
    const CellRange range = cells_of(grid, min, max);
    for (std::uint32_t row = range.first_row; row <= range.last_row; ++row)
        for (std::uint32_t column = range.first_column; column <= range.last_column; ++column)
            grid.cells[column + row * grid.columns].push_back(index);
}

FillCutStats fill_cut(std::span<const RectVertex> vertices, float panel_width, float panel_height, float margin,
                      bool disabled, FillCut& cut) {
    cut.groups.resize(kFillCutGroups);
    // Clearing the vectors keeps their capacity when the caller reuses the same cut.
    for (auto& group : cut.groups) group.clear();
    cut.rest.clear();
    FillCutStats stats;
    if (disabled) {
        cut.rest.assign(vertices.begin(), vertices.end());
        return stats;
    }
    // At least 1, because cells_of divides by both.
    const float W = std::max(panel_width, 1.0f), H = std::max(panel_height, 1.0f);

    // The primitives as (first vertex, count 6 or 3) in painting order.
    std::vector<std::pair<std::size_t, std::size_t>> primitives;
    double sum_w = 0, sum_h = 0;
    for (std::size_t next = 0; vertices.size() - next >= 3;) {
        // Six vertices count as one primitive only if they form an axis-aligned rectangle;
        // otherwise the next three are taken as a triangle. One or two vertices left at the end
        // are ignored.
        const std::size_t count = vertices.size() - next >= 6 && is_axis_rect(vertices.subspan(next, 6)) ? 6 : 3;
        float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
        for (std::size_t index = next; index < next + count; ++index) {
            min_x = std::min(min_x, vertices[index].position[0]);
            max_x = std::max(max_x, vertices[index].position[0]);
            min_y = std::min(min_y, vertices[index].position[1]);
            max_y = std::max(max_y, vertices[index].position[1]);
        }
        sum_w += max_x - min_x;
        sum_h += max_y - min_y;
        primitives.emplace_back(next, count);
        next += count;
    }
    const double mean_w = primitives.empty() ? W : std::max(sum_w / primitives.size(), 1.0);
    const double mean_h = primitives.empty() ? H : std::max(sum_h / primitives.size(), 1.0);
    FillCutGrid grid;
    // Cells are about as large as the average primitive: a panel 800 wide with a mean width of 50
    // gets 16 columns. The limits bound the grid's size for very large or very small primitives.
    grid.columns = static_cast<std::uint32_t>(std::clamp(std::ceil(W / mean_w), 4.0, 256.0));
    grid.rows = static_cast<std::uint32_t>(std::clamp(std::ceil(H / mean_h), 4.0, 256.0));
    grid.width = W;
    grid.height = H;
    grid.cells.resize(static_cast<std::size_t>(grid.columns) * grid.rows);
    stats.columns = grid.columns;
    stats.rows = grid.rows;
    const float m = std::max(margin, 0.0f) + 16.0f;

    Search search(grid, stats);
    for (const auto& [first, count] : primitives) {
        const auto primitive = vertices.subspan(first, count);
        Point min{INFINITY, INFINITY}, max{-INFINITY, -INFINITY};
        for (const RectVertex& v : primitive) {
            min = {std::min(min.x, v.position[0]), std::min(min.y, v.position[1])};
            max = {std::max(max.x, v.position[0]), std::max(max.y, v.position[1])};
        }
        // Recording the bounding box as content matters as much as copying the vertices: it stops
        // later rectangles from being cut where they overlap this one.
        const auto keep_whole = [&] {
            cut.rest.insert(cut.rest.end(), primitive.begin(), primitive.end());
            FillCut::insert_item(grid, min, max, Kind::Content, 0);
        };
        if (count == 3 || primitive[0].colour[3] < 1.0f) {
            keep_whole();
            continue;
        }
        ++stats.opaque_rects;
        const float* r = primitive[0].radii;
        Box inner{min, max};
        // With rounded corners, each edge moves in by the larger of its two radii plus 8, which
        // keeps the curves out of the piece: radii of 12 on a span 0..200 leave 20..180.
        if (r[0] + r[1] + r[2] + r[3] >= 1e-7f) {
            inner.min.x += std::max(r[0], r[3]) + 8.0f;
            inner.min.y += std::max(r[0], r[1]) + 8.0f;
            inner.max.x -= std::max(r[1], r[2]) + 8.0f;
            inner.max.y -= std::max(r[2], r[3]) + 8.0f;
        }
        inner.min = {std::max(inner.min.x, m), std::max(inner.min.y, m)};
        inner.max = {std::min(inner.max.x, W - m), std::min(inner.max.y, H - m)};
        if (!inner.positive()) {
            ++stats.no_inner_region;
            keep_whole();
            continue;
        }
        const auto piece = search.run(inner);
        if (!piece) {
            keep_whole();
            continue;
        }
        ++stats.rects_cut;
        const RectVertex& style = primitive[0];
        // Position minus local is the point where local coordinates are zero.
        const Point origin{style.position[0] - style.local[0], style.position[1] - style.local[1]};
        write_part(style, origin, piece->box.min, piece->box.max, cut.groups[piece->depth]);
        // Filed as a piece, not content, so a later rectangle may still be cut above it, in a
        // deeper group.
        FillCut::insert_item(grid, piece->box.min, piece->box.max, Kind::Piece, piece->depth);
        // The piece's edges divide the rectangle into three by three parts. The centre is already
        // in its group; up to eight others go to the rest list, and those without area, where the
        // piece reaches the rectangle's edge, are skipped.
        const float xs[4] = {min.x, piece->box.min.x, piece->box.max.x, max.x};
        const float ys[4] = {min.y, piece->box.min.y, piece->box.max.y, max.y};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                if (row == 1 && column == 1) continue;
                const Point part_min{xs[column], ys[row]}, part_max{xs[column + 1], ys[row + 1]};
                if (!(part_max.x > part_min.x && part_max.y > part_min.y)) continue;
                write_part(style, origin, part_min, part_max, cut.rest);
                FillCut::insert_item(grid, part_min, part_max, Kind::Content, 0);
            }
        }
    }
    stats.grid_items = grid.items.size();
    return stats;
}

}  // namespace velmar::ui_paint
