#include "ui/docking/motion/minimap.hpp"

#include <gtest/gtest.h>

namespace velmar::docking {
namespace {

// The first vertex of every six is a rectangle's top-left corner.
std::vector<std::pair<float, float>> corners(const ui_paint::Painter& painter) {
    std::vector<std::pair<float, float>> found;
    for (std::size_t at = 0; at < painter.vertices.size(); at += 6)
        found.emplace_back(painter.vertices[at].position[0], painter.vertices[at].position[1]);
    return found;
}

TEST(Minimap, SitsBesideThePointerAndFlipsAtTheWindowEdge) {
    const std::array<Colour, 4> palette{};
    const PaneRect panes[] = {{{0, 0, 200, 100}, 1}, {{200, 0, 200, 100}, 2}};
    const MinimapTarget targets[] = {{{200, 0, 200, 100}, Side::kRight, 1.0f}};
    struct Case {
        Point pointer;
        float x, y;
    };
    // 400 x 100 area: the thumbnail is 116 x 40 (29 clamped up to 40).
    const Case cases[] = {{{100, 100}, 118, 118}, {{900, 100}, 900 - 18 - 116, 118}, {{100, 580}, 118, 580 - 18 - 40}};
    for (const Case& c : cases) {
        ui_paint::Painter painter;
        paint_layout_minimap(1.0f, painter, palette, {1000, 600}, c.pointer, {0, 0, 400, 100}, panes, targets);
        const auto found = corners(painter);
        ASSERT_EQ(found.size(), 5u);  // background, two panes, the target and its half
        EXPECT_FLOAT_EQ(found[0].first, c.x);
        EXPECT_FLOAT_EQ(found[0].second, c.y);
        EXPECT_FLOAT_EQ(found[4].first, c.x + 58 + 29);  // right half of the right pane
    }
    ui_paint::Painter faded_out;
    paint_layout_minimap(0.0f, faded_out, palette, {1000, 600}, {100, 100}, {0, 0, 400, 100}, panes, targets);
    EXPECT_TRUE(faded_out.vertices.empty());
}

}  // namespace
}  // namespace velmar::docking
