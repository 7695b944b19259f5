#include <cmath>

#include <gtest/gtest.h>

#include "ui/table/paint/cell_paint.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table/paint/visible_window.hpp"
#include "ui/table/tests/paint_fixtures.hpp"

namespace velmar::table {
namespace {

using ui_paint::Linear;

// A background whose luminance is exactly `target`, or as near as floats allow below it.
Linear grey_of(float target) {
    float x = target;
    for (int step = 0; step < 64 && relative_luminance({x, x, x, 1.0f}) != target; ++step) {
        x = relative_luminance({x, x, x, 1.0f}) < target ? std::nextafter(x, 1.0f) : std::nextafter(x, 0.0f);
    }
    return {x, x, x, 1.0f};
}

TEST(TablePalette, LightFromHalfLuminanceUp) {
    ui_paint::Theme theme = ui_paint::Theme::light();
    theme.background = grey_of(0.5f);
    ASSERT_EQ(relative_luminance(theme.background), 0.5f);
    EXPECT_EQ(table_palette_for_theme(theme).base, (Rgba{255, 255, 255, 1.0f}));
    theme.background = grey_of(0.4999f);
    EXPECT_EQ(table_palette_for_theme(theme).base, (Rgba{16, 20, 24, 1.0f}));
    EXPECT_EQ(table_palette_for_theme(theme).blue_1, (Rgba{76, 141, 232, 1.0f}));
}

TEST(TablePalette, LinearChannelsClampToBytes) {
    ui_paint::Theme theme = ui_paint::Theme::light();
    theme.panel = {-0.2f, 1.5f, 0.5f, 0.25f};
    EXPECT_EQ(table_palette_for_theme(theme).header_fill, (Rgba{0, 255, 186, 0.25f}));
}

TEST(TablePalette, ContrastKeepsTheHeaderRuleUnlessTheRuleIsStronger) {
    ui_paint::Theme theme = ui_paint::Theme::light();
    const TablePalette base = table_palette_for_theme(theme);
    // The divider is barely visible on itself: the rule falls back to the darker line colour.
    const TablePalette on_divider = table_contrast_palette(base, theme, theme.divider);
    EXPECT_EQ(on_divider.rule, table_palette_for_theme([&] {
                                   ui_paint::Theme swapped = theme;
                                   swapped.divider = theme.linear_22;
                                   return swapped;
                               }()).rule);
    // On a white background the divider stays and the border, stronger, stays the header rule.
    const TablePalette on_white = table_contrast_palette(base, theme, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(on_white.rule, base.rule);
    EXPECT_EQ(on_white.header_rule, base.header_rule);
}

// One group of two leaves with values 5 and 20, one group with a lone leaf.
struct BarTree {
    struct Row {
        std::string group;
        std::string name;
        TableValue value;
    };
    BarTree() {
        using R = Row;
        tree = std::make_unique<TreeRows<R>>(
            std::vector<Grouping<R>>{{"g", [](const R& row) { return TableValue::text(row.group); }}},
            std::vector<TableColumn<R>>{{"name", [](const R& row) { return std::optional{TableValue::text(row.name)}; }},
                                        {"v", [](const R& row) { return std::optional{row.value}; }, TotalKind::kSum},
                                        {"max", [](const R&) { return std::optional<TableValue>{}; }},
                                        {"min", [](const R&) { return std::optional<TableValue>{}; }}});
        a = tree->insert_row({"A", "a1", TableValue::integer(5)});
        b = tree->insert_row({"A", "a2", TableValue::integer(10)});
        lone = tree->insert_row({"B", "b1", TableValue::integer(7)});
        tree->add_child_extent({2, false, 1});
        tree->add_child_extent({3, true, 1});
        tree->recompute_totals();
    }
    CellPaint cell(NodeId node, TableValue value, const TablePalette& palette, const ColumnStyle* style = nullptr) const {
        CellPaint paint{std::move(value), *tree, palette, std::size_t{1}};
        paint.node = node;
        paint.depth = tree->depth(node);
        paint.style = style;
        return paint;
    }
    std::unique_ptr<TreeRows<Row>> tree;
    NodeId a = 0, b = 0, lone = 0;
};

TEST(CellRenderers, TreeCellIndentsByDepth) {
    const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    const auto tree = testing_paint::trade_rows(20);
    const NodeId region = tree->children(kRootNode)[0];
    const NodeId desk = tree->children(region)[0];
    const NodeId leaf = tree->children(desk)[0];
    struct Case {
        NodeId node;
        float caret_x;  // NaN: no caret
        float text_x;
    };
    const Case kCases[] = {{region, 12.0f, 28.0f}, {desk, 28.0f, 44.0f}, {leaf, NAN, 60.0f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "depth " << tree->depth(c.node));
        CellPaint cell{tree->is_group(c.node) ? TableValue{} : tree->node_cell_value(c.node, 0), *tree, palette};
        cell.node = c.node;
        cell.depth = tree->depth(c.node);
        cell.has_children = !tree->children(c.node).empty();
        PaintOps ops;
        paint_tree_cell(cell, {0, 0, 200, 26}, ops);
        const auto& list = ops.ops();
        ASSERT_EQ(list.size(), std::isnan(c.caret_x) ? 1u : 2u);
        if (!std::isnan(c.caret_x)) {
            EXPECT_EQ(std::get<IconOp>(list[0]).rect.x, c.caret_x);
            EXPECT_EQ(std::get<IconOp>(list[0]).name, "caret-down");
        }
        const auto& text = std::get<TextOp>(list.back());
        EXPECT_EQ(text.box.x, c.text_x);
        EXPECT_EQ(text.strong, cell.has_children);
        EXPECT_EQ(text.colour, cell.has_children ? palette.group_text : palette.text);
    }
}

TEST(CellRenderers, BarsScaleByTheParentsExtents) {
    const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    const BarTree fixture;
    ColumnStyle amber{"Bar", "Amber"}, red_lower{"Bar", "red"};
    struct Case {
        NodeId node;
        TableValue value;
        const ColumnStyle* style;
        std::size_t ops;  // track, fill, text
        float fill_share;
        Rgba fill;
    };
    const float track = 200.0f - 4.0f;
    const Case kCases[] = {
        {fixture.a, TableValue::integer(5), &amber, 3, 0.5f, palette.amber_1},      // half of max 10
        {fixture.a, TableValue::integer(20), nullptr, 3, 1.0f, palette.blue_1},     // capped at the track
        {fixture.a, TableValue::integer(-3), &red_lower, 2, 0.0f, palette.blue_1},  // track only; "red" is blue
        {fixture.lone, TableValue::integer(7), nullptr, 1, 0.0f, palette.blue_1},   // a lone child: text only
        {fixture.a, TableValue::text("x"), nullptr, 0, 0.0f, palette.blue_1},       // not a number: nothing
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << table_value_text(c.value));
        PaintOps ops;
        paint_bar_cell(fixture.cell(c.node, c.value, palette, c.style), {0, 0, 200, 26}, ops);
        ASSERT_EQ(ops.size(), c.ops);
        if (c.ops == 3) {
            const auto& fill = std::get<RoundedFillOp>(ops.ops()[1]);
            EXPECT_FLOAT_EQ(fill.rect.width, c.fill_share * track);
            EXPECT_EQ(fill.colour, c.fill);
        }
    }
}

TEST(CellRenderers, DivergingBarPutsZeroAtTheMinimumsShare) {
    const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    BarTree fixture;
    // Extents max 30, min -10: the zero line a quarter in.
    fixture.tree->set_group_cell(fixture.tree->parent(fixture.a), 2, TableValue::real(30.0));
    fixture.tree->set_group_cell(fixture.tree->parent(fixture.a), 3, TableValue::real(-10.0));
    PaintOps ops;
    paint_diverging_bar_cell(fixture.cell(fixture.a, TableValue::real(-10.0), palette), {0, 0, 404, 26}, ops);
    ASSERT_EQ(ops.size(), 3u);
    const auto& bar = std::get<RoundedFillOp>(ops.ops()[1]);
    EXPECT_FLOAT_EQ(bar.rect.x, 2.0f);
    EXPECT_FLOAT_EQ(bar.rect.width, 100.0f);
    EXPECT_EQ(bar.colour, palette.red_1);
    EXPECT_EQ(bar.radii, (Radii{4, 0, 0, 4}));
}

TEST(CellRenderers, TreeHitOnTheCaretZoneOnly) {
    const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    const BarTree fixture;
    CellPaint group = fixture.cell(fixture.tree->parent(fixture.a), {}, palette);
    group.has_children = true;
    const Rect cell{0, 0, 200, 26};
    EXPECT_EQ(tree_cell_hit(false, group, cell, 18.0f, 10.0f).code, 0);
    EXPECT_EQ(tree_cell_hit(false, group, cell, 40.0f, 10.0f).code, 2);
    EXPECT_EQ(tree_cell_hit(true, group, cell, 150.0f, 10.0f).code, 0);
    CellPaint leaf = fixture.cell(fixture.a, {}, palette);
    EXPECT_EQ(tree_cell_hit(true, leaf, cell, 18.0f, 10.0f).code, 2);
}

TEST(BarMap, ExactWords) {
    const BarMap map = bar_map();
    EXPECT_EQ(bar_map_find(map, "bar"), nullptr);
    const BarEntry* signed_bar = bar_map_find(map, "SignedBar");
    ASSERT_NE(signed_bar, nullptr);
    EXPECT_EQ(signed_bar->extents, (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(signed_bar->renderer, kDivergingBarCellKind);
    EXPECT_EQ(bar_map_find(BarMap{}, "Bar"), nullptr);
}

TEST(VisibleWindow, ThreeViewsAroundTheViewport) {
    constexpr std::tuple<float, float, std::uint64_t, std::uint64_t> kCases[] = {
        // scroll  view   first  count   (rows 26 high)
        {0.0f, 260.0f, 0, 21},          // at the top: 2v / h + 1
        {2600.0f, 260.0f, 90, 31},      // mid-list: a view above and below
        {52.0f, 0.0f, 2, 1},            // no view: the one row at the offset
    };
    for (auto [scroll, view, first, count] : kCases) {
        SCOPED_TRACE(testing::Message() << "scroll=" << scroll << " view=" << view);
        EXPECT_EQ(visible_window(scroll, view, 26.0f), (RowWindow{first, count}));
    }
}

TEST(PaintWindow, OverscanAndFarSlides) {
    const std::uint64_t far[] = {900};
    struct Case {
        float scroll, largest;
        std::uint64_t rows;
        std::vector<RowRange> want;
    };
    const Case kCases[] = {
        {260.0f, 0.0f, 1000, {{9, 22}}},                  // one above, two below the rows in view
        {0.0f, 0.0f, 5, {{0, 5}}},                        // fewer rows than the view
        {0.0f, 0.0f, 0, {}},                              // no rows
        {260.0f, 52.0f, 1000, {{7, 24}}},                 // slides widen the overscan
        {260.0f, 5000.0f, 1000, {{0, 32}, {900, 901}}},   // capped at a view; a far row on its own
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "scroll=" << c.scroll << " largest=" << c.largest);
        EXPECT_EQ(paint_window(c.scroll, 260.0f, 26.0f, c.rows, c.largest, far), c.want);
    }
    EXPECT_TRUE(paint_window(0.0f, 260.0f, 0.0f, 10, 0.0f, {}).empty());
}

}  // namespace
}  // namespace velmar::table
