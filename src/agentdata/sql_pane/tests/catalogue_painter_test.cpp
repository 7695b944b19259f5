/*
 * Checks where the catalogue's cell painter puts the icon, the name and the detail at the right,
 * which colours it picks and which presses it claims. PainterRig builds its rows from four fixed
 * lines; cell() looks one up as a paint context, and paint() records the painter's operations,
 * which ops_of filters by type. The tests compare those records with numbers worked out from the
 * rig's own sizes, so a size changed in the rig changes the expected values too.
 */
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "agentdata/sql_pane/catalogue_tree.hpp"

namespace velmar::sql_pane {
namespace {

using agentdata::SqlRelationKind;

struct PainterRig {
    std::vector<CatalogueLine> lines{
        {"risk", std::nullopt, "v5 · 2 + 0", SqlRelationKind::kTable, agentdata::SchemaAccess::kOwner, {}},
        {"risk", "positions", "1200", SqlRelationKind::kTable, agentdata::SchemaAccess::kOwner, {}},
        {"risk", "_audit", "", SqlRelationKind::kSystem, agentdata::SchemaAccess::kOwner, {}},
        {"empty", std::nullopt, "", SqlRelationKind::kTable, agentdata::SchemaAccess::kViewer, {}},
    };
    // Built from lines, so it must stay declared after it: members are initialised in declaration
    // order.
    std::shared_ptr<CatalogueRows> rows = catalogue_rows(lines);
    table::TablePalette palette{};
    CatalogueCellPainter painter;

    PainterRig() {
        palette.text = {10, 10, 10, 1.0f};
        palette.icon = {20, 20, 20, 1.0f};
        // The dim grey differs from both palette colours, so a colour check tells which of them
        // the painter used.
        painter.dim = {150, 150, 150, 1.0f};
        painter.icon_size = 14.0f, painter.indent = 16.0f, painter.gap = 8.0f, painter.count_width = 50.0f;
        painter.badges = {{"risk", "v5 · 2 + 0"}};
    }
    // The flag picks both the lookup and the depth: 1 for a schema, 2 for a relation. The lookup's
    // result is dereferenced unchecked, so the path must name a row of that sort.
    table::CellPaint cell(const std::string& path, bool group) const {
        table::CellPaint cell{table::TableValue{}, *rows, palette, std::nullopt};
        cell.node = *(group ? rows->group_by_path(path) : rows->row_by_path(path));
        cell.depth = group ? 1 : 2;
        return cell;
    }
    table::PaintOps paint(const table::CellPaint& cell, float width) const {
        table::PaintOps ops;
        painter.paint(cell, {0.0f, 0.0f, width, 24.0f}, ops);
        return ops;
    }
};

template <class Op>
std::vector<Op> ops_of(const table::PaintOps& ops) {
    // Copies in paint order: the tests rely on the name coming before the detail, and may pass a
    // temporary PaintOps.
    std::vector<Op> found;
    for (const auto& op : ops.ops())
        if (const Op* one = std::get_if<Op>(&op)) found.push_back(*one);
    return found;
}

TEST(CatalogueCellPainter, PlacesIconNameAndBadgeByDepthAndWidth) {
    const PainterRig rig;
    struct Case {
        const char* path;
        bool group;
        float width;
        float icon_x, name_width, detail_x, detail_width;
    };
    constexpr Case kCases[] = {
        // schema at depth 1: icon at 16 + 8; badge min(0.45 w, 2.4 × 50) ends 8 before the right
        {"risk", true, 300.0f, 24.0f, 300.0f - 46.0f - 8.0f - 120.0f, 300.0f - 8.0f - 120.0f, 120.0f},
        {"risk", true, 200.0f, 24.0f, 200.0f - 46.0f - 8.0f - 90.0f, 200.0f - 8.0f - 90.0f, 90.0f},  // 45 % cap
        // relation at depth 2: the count in a count-width box
        {"risk\x1fpositions", false, 300.0f, 40.0f, 300.0f - 62.0f - 50.0f - 8.0f, 300.0f - 8.0f - 50.0f, 50.0f},
    };
    // For positions the icon starts at 2 × 16 + 8 = 40 and the name at 40 + 14 + 8 = 62; the name
    // gets 180 and the count starts at 242.
    for (const Case& one : kCases) {
        SCOPED_TRACE(testing::Message() << one.path << " w=" << one.width);
        const table::PaintOps ops = rig.paint(rig.cell(one.path, one.group), one.width);
        const auto icons = ops_of<table::IconOp>(ops);
        const auto texts = ops_of<table::TextOp>(ops);
        ASSERT_EQ(icons.size(), 1u);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_FLOAT_EQ(icons[0].rect.x, one.icon_x);
        // A 14 px icon centred in a 24 px row: (24 - 14) / 2 = 5.
        EXPECT_FLOAT_EQ(icons[0].rect.y, 5.0f);
        EXPECT_FLOAT_EQ(texts[0].box.x, one.icon_x + 14.0f + 8.0f);
        EXPECT_FLOAT_EQ(texts[0].box.width, one.name_width);
        EXPECT_FLOAT_EQ(texts[1].box.x, one.detail_x);
        EXPECT_FLOAT_EQ(texts[1].box.width, one.detail_width);
        EXPECT_EQ(texts[1].colour, rig.painter.dim);
    }
}

TEST(CatalogueCellPainter, ASchemaWithoutRelationsStillShowsItsCaretAndTakesThePress) {
    const PainterRig rig;
    table::CellPaint empty = rig.cell("empty", true);
    empty.expanded = false;
    const auto icons = ops_of<table::IconOp>(rig.paint(empty, 200.0f));
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].name, "caret-right");
    EXPECT_EQ(icons[0].colour, rig.palette.icon);
    const table::Rect rect{0.0f, 0.0f, 200.0f, 24.0f};
    EXPECT_EQ(rig.painter.hit(empty, rect, 200.0f, 24.0f).code, 0) << "edges count";
    // One pixel past the right edge the schema no longer answers 0, and a relation answers 2 even
    // inside the rect.
    EXPECT_EQ(rig.painter.hit(empty, rect, 201.0f, 12.0f).code, 2);
    EXPECT_EQ(rig.painter.hit(rig.cell("risk\x1fpositions", false), rect, 10.0f, 10.0f).code, 2);
}

TEST(CatalogueCellPainter, ASystemTableIsDimAndWithoutACountTheNameRunsToTheGap) {
    const PainterRig rig;
    // The underscore ends the hex escape. A relation name starting with a digit or a letter from a
    // to f would be read into it, and the literal would have to be split there.
    const table::PaintOps ops = rig.paint(rig.cell("risk\x1f_audit", false), 300.0f);
    const auto icons = ops_of<table::IconOp>(ops);
    const auto texts = ops_of<table::TextOp>(ops);
    ASSERT_EQ(icons.size(), 1u);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(icons[0].name, "database");
    EXPECT_EQ(icons[0].colour, rig.painter.dim);
    EXPECT_EQ(texts[0].colour, rig.painter.dim);
    // Only the count's 50 px box is given back; the gap at the right edge stays, so the name gets
    // 230 where positions gets 180.
    EXPECT_FLOAT_EQ(texts[0].box.width, 300.0f - 62.0f - 8.0f);
}

}  // namespace
}  // namespace velmar::sql_pane
