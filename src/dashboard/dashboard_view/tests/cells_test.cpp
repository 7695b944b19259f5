/*
 * Paints version-number cells into a list of paint operations and checks the text, colour and box
 * of each. The fixture supplies the palette and cell rectangle; the renderer finds its number
 * through the row index in the version table it was registered with.
 */
#include <gtest/gtest.h>

#include "dashboard/dashboard_view/browser/cells.hpp"
#include "dashboard/dashboard_view/browser/versions.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::dashboard_view {
namespace {

struct Cells : ::testing::Test {
    table::TreeRows<int> tree;
    table::TablePalette palette{};
    table::CellRenderers renderers;
    const table::Rect rect{100, 20, 120, 26};

    Cells() {
        palette.text = {10, 10, 10, 1.0f};
        palette.accent = {0, 90, 200, 1.0f};
    }
    table::CellPaint cell(table::TableValue value, std::uint64_t row = 0) {
        table::CellPaint paint{std::move(value), tree, palette};
        paint.row = row;
        return paint;
    }
    // Keeps paint order, so the results line up with the order of the paint calls.
    std::vector<table::TextOp> texts(const table::PaintOps& ops) {
        std::vector<table::TextOp> out;
        for (const table::PaintOp& op : ops.ops())
            if (const auto* text = std::get_if<table::TextOp>(&op)) out.push_back(*text);
        return out;
    }
};

TEST_F(Cells, VersionNumbersMarkTheLatest) {
    VersionTable versions;
    versions.set_previewed("d");
    // Delivered oldest first; the table sorts, so row 0 is version 9 and row 1 is version 3.
    versions.deliver_versions("d", {{3, "a", "", 0, false}, {9, "b", "", 0, false}}, 0);
    add_version_renderers(renderers, versions);
    table::PaintOps ops;
    renderers.at(kVersionNumberKind)->paint(cell({}, 0), rect, ops);
    renderers.at(kVersionNumberKind)->paint(cell({}, 1), rect, ops);
    renderers.at(kVersionNumberKind)->paint(cell({}, 2), rect, ops);  // past the rows: nothing
    const auto painted = texts(ops);
    // Stops here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[0].text, "v9");
    EXPECT_EQ(painted[0].colour, palette.accent);
    EXPECT_EQ(painted[1].text, "v3");
    EXPECT_EQ(painted[1].colour, palette.text);
    // The text is inset by 8 on both sides: 100 + 8 = 108, and 120 - 16 = 104.
    EXPECT_EQ(painted[0].box.x, 108.0f);
    EXPECT_EQ(painted[0].box.width, 104.0f);
}

}  // namespace
}  // namespace velmar::dashboard_view
