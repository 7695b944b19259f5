#include <gtest/gtest.h>

#include "explorer/explorer_view/navigator.hpp"
#include "explorer/explorer_view/tests/explorer_fixture.hpp"
#include "explorer/explorer_view/view_helpers.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::explorer_view {
namespace {

constexpr NavRowColours kRowColours{{10, 20, 30, 1.0f}, {40, 50, 60, 1.0f}, {70, 80, 90, 1.0f}};

// What the rows painted: the first kind icon's ink, and whether every folder icon, group label
// and asset title took its palette colour.
struct RowPaint {
    std::optional<ui_paint::Rgba> robot_ink;
    bool folders_in_icon_colour = true;
    bool folder_seen = false;
};

RowPaint paint_rows(Navigator& navigator, const explorer::ExplorerConfig& config, bool dark) {
    navigator.sync_style(ExplorerMetrics{}, config.kinds, dark, kErrorInk, kWarningInk);
    navigator.update(ui_paint::testing_fonts::fonts(), kRowColours, ExplorerMetrics{});
    test_support::RecordingSink sink;
    navigator.paint(sink, NavPaintStyle{}, ExplorerMetrics{});
    RowPaint out;
    for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kIcon)) {
        if (op->text == "robot" && !out.robot_ink) out.robot_ink = op->colour;
        if (op->text == "folder") {
            out.folder_seen = true;
            out.folders_in_icon_colour = out.folders_in_icon_colour && op->colour == kRowColours.icon;
        }
    }
    return out;
}

// The row painter is rebuilt when the theme turns dark, so the kind icons take the dark inks;
// folders keep the palette's icon colour.
TEST(NavigatorStyle, RowsFollowTheThemeAndThePalette) {
    const explorer::ExplorerConfig config = testing_explorer::config();
    Navigator navigator("Composition only");
    navigator.set_bounds(Rect{0, 0, 240, 600}, ExplorerMetrics{});
    navigator.sync_style(ExplorerMetrics{}, config.kinds, false, kErrorInk, kWarningInk);
    navigator.set_items(testing_explorer::prepared(config).items, config.skeleton);
    navigator.update(ui_paint::testing_fonts::fonts(), kRowColours, ExplorerMetrics{});

    const explorer::Rgba light = config.kinds[0].ink.light.ink, dark = config.kinds[0].ink.dark.ink;
    for (const bool dark_theme : {false, true, false}) {
        SCOPED_TRACE(dark_theme ? "dark" : "light");
        const RowPaint painted = paint_rows(navigator, config, dark_theme);
        const explorer::Rgba want = dark_theme ? dark : light;
        ASSERT_TRUE(painted.robot_ink);
        EXPECT_EQ(*painted.robot_ink, (ui_paint::Rgba{want.r, want.g, want.b, want.a}));
        EXPECT_TRUE(painted.folder_seen);
        EXPECT_TRUE(painted.folders_in_icon_colour);
    }
}

}  // namespace
}  // namespace velmar::explorer_view
