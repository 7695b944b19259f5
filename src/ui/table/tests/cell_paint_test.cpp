/*
 * Tests table painting from the theme's palette down to the records a painted table keeps. The
 * palette, cell renderer and row window tests call their functions directly and compare the
 * returned value or the operations pushed into a PaintOps. The translation tests go through a real
 * Table: a scripted renderer draws into one leaf cell, the table turns those operations into its
 * own records, and the test picks its records out by two reserved colours. Text tests go one step
 * further and replay the painted table into a sink that keeps the shaped text. In those tests a
 * script has to run before the cell rectangle or the records are read, since painting is what
 * fills both.
 */
#include <cmath>
#include <tuple>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "ui/table/paint/cell_paint.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table/paint/visible_window.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/table/table.hpp"
#include "ui/table/tests/fixtures.hpp"
#include "ui/table/tests/paint_fixtures.hpp"

namespace velmar::table {
namespace {

using ui_paint::Linear;

// A background whose luminance is exactly `target`, or as near as floats allow below it.
Linear grey_of(float target) {
    float x = target;
    // Steps x one representable float at a time towards the target. If no float gives the target
    // exactly, x would swing between two neighbours for ever, so the search ends after 64 steps.
    for (int step = 0; step < 64 && relative_luminance({x, x, x, 1.0f}) != target; ++step) {
        x = relative_luminance({x, x, x, 1.0f}) < target ? std::nextafter(x, 1.0f) : std::nextafter(x, 0.0f);
    }
    return {x, x, x, 1.0f};
}

// Pins the switch between the light and dark palettes on both sides: a luminance of 0.5 still
// gives the white base, 0.4999 gives the dark one.
TEST(TablePalette, LightFromHalfLuminanceUp) {
    ui_paint::Theme theme = ui_paint::Theme::light();
    theme.background = grey_of(0.5f);
    // The boundary case means something only if the grey hits 0.5 exactly; a value one float lower
    // would belong to the dark side, so the test stops here in that case.
    ASSERT_EQ(relative_luminance(theme.background), 0.5f);
    EXPECT_EQ(table_palette_for_theme(theme).base, (Rgba{255, 255, 255, 1.0f}));
    theme.background = grey_of(0.4999f);
    EXPECT_EQ(table_palette_for_theme(theme).base, (Rgba{16, 20, 24, 1.0f}));
    EXPECT_EQ(table_palette_for_theme(theme).blue_1, (Rgba{76, 141, 232, 1.0f}));
}

// Out-of-range channels are clamped before they become bytes: -0.2 gives 0 and 1.5 gives 255. In
// between a gamma applies: 0.5 becomes 186, which is 255 × 0.5^(1/2.2) rounded, not the 128 of a
// linear scale. Alpha is carried over as it is.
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
    // The expected colour is made by swapping linear_22 in as the divider and building a normal
    // palette, so it passes through the same conversion to bytes and no literal has to follow
    // changes in the theme.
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
    // One source row: the group it falls under, its name, and the figure the bars are drawn from.
    struct Row {
        std::string group;
        std::string name;
        TableValue value;
    };
    BarTree() {
        using R = Row;
        // Columns count from 0: name, v, max, min. The getters of max and min return nothing, so
        // leaves have no figure there; those columns exist to hold each group's extents.
        tree = std::make_unique<TreeRows<R>>(
            std::vector<Grouping<R>>{{"g", [](const R& row) { return TableValue::text(row.group); }}},
            std::vector<TableColumn<R>>{{"name", [](const R& row) { return std::optional{TableValue::text(row.name)}; }},
                                        {"v", [](const R& row) { return std::optional{row.value}; }, TotalKind::kSum},
                                        {"max", [](const R&) { return std::optional<TableValue>{}; }},
                                        {"min", [](const R&) { return std::optional<TableValue>{}; }}});
        a = tree->insert_row({"A", "a1", TableValue::integer(5)});
        b = tree->insert_row({"A", "a2", TableValue::integer(10)});
        lone = tree->insert_row({"B", "b1", TableValue::integer(7)});
        // Column 2 takes the largest and column 3 the smallest value of column 1 among a group's
        // children, so group A holds 10 and 5. The extents are registered before the totals are
        // computed, because that pass is what fills them.
        tree->add_child_extent({2, false, 1});
        tree->add_child_extent({3, true, 1});
        tree->recompute_totals();
    }
    // Builds a cell for column 1, the value column, whatever node is given. has_children is left
    // at its default, so a test that wants a group cell sets it itself. The style is kept as a
    // pointer and must outlive the cell.
    CellPaint cell(NodeId node, TableValue value, const TablePalette& palette, const ColumnStyle* style = nullptr) const {
        CellPaint paint{std::move(value), *tree, palette, std::size_t{1}};
        paint.node = node;
        paint.depth = tree->depth(node);
        paint.style = style;
        return paint;
    }
    std::unique_ptr<TreeRows<Row>> tree;
    // a and b are siblings under group A; lone is the only child of group B, so its group's
    // maximum and minimum are the same number.
    NodeId a = 0, b = 0, lone = 0;
};

// Each level moves the content 16 to the right, and the text starts 16 after the caret's place: 12
// and 28 for a region, 28 and 44 for a desk. A leaf draws no caret but keeps its room, so its text
// starts at 44 + 16 = 60.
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
        // A group is passed an empty value and must still produce a text operation, so its label
        // cannot come from the cell's value. A leaf is passed its own value from column 0.
        CellPaint cell{tree->is_group(c.node) ? TableValue{} : tree->node_cell_value(c.node, 0), *tree, palette};
        cell.node = c.node;
        cell.depth = tree->depth(c.node);
        cell.has_children = !tree->children(c.node).empty();
        PaintOps ops;
        paint_tree_cell(cell, {0, 0, 200, 26}, ops);
        const auto& list = ops.ops();
        // NaN never compares equal, not even to itself, so the no-caret case has to be recognised
        // with isnan. The text is the last operation whether or not an icon comes before it.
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

// A group row's figures are strong, a leaf's regular; "n/a" stays plain and muted either way.
TEST(CellRenderers, TextCellsOfGroupRowsAreStrong) {
    const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    const auto tree = testing_paint::trade_rows(20);
    struct Case {
        TableValue value;
        bool group;
        bool strong;
        Rgba ink;
    };
    // Weight follows the row and ink follows the value, so the two are varied separately. "n/a"
    // overrides both: even on a group row it is neither strong nor in the group's ink.
    const Case kCases[] = {
        {TableValue::integer(-5), true, true, palette.negative_text},
        {TableValue::integer(5), false, false, palette.text},
        {TableValue::not_available(), true, false, palette.muted},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " strong " << c.strong);
        CellPaint cell{c.value, *tree, palette};
        cell.has_children = c.group;
        PaintOps ops;
        paint_signed_text_cell(cell, {0, 0, 120, 26}, ops);
        ASSERT_EQ(ops.ops().size(), 1u);
        const auto& text = std::get<TextOp>(ops.ops().front());
        EXPECT_EQ(text.strong, c.strong);
        EXPECT_EQ(text.colour, c.ink);
        // The text box starts 8 inside the cell's left edge.
        EXPECT_EQ(text.box.x, 8.0f);
    }
}

// A bar's length is the value over the maximum held by the parent row, not over the cell's own
// value or the whole table.
TEST(CellRenderers, BarsScaleByTheParentsExtents) {
    const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    const BarTree fixture;
    // Named locals, because the cases and the cells built from them hold only pointers to these
    // styles.
    ColumnStyle amber{"Bar", "Amber"}, red_lower{"Bar", "red"};
    struct Case {
        NodeId node;
        TableValue value;
        const ColumnStyle* style;
        std::size_t ops;  // track, fill, text
        float fill_share;
        Rgba fill;
    };
    // The track leaves 2 free at each end of the 200-wide cell. For a value of 5 and a maximum of
    // 10 the fill is 0.5 × 196 = 98 wide.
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
        // Stops the test on a wrong count, since the fill is then read by position: track first,
        // fill second, text third.
        ASSERT_EQ(ops.size(), c.ops);
        // Only cases with three operations have a fill; in the other rows fill_share and fill are
        // not read.
        if (c.ops == 3) {
            const auto& fill = std::get<RoundedFillOp>(ops.ops()[1]);
            EXPECT_FLOAT_EQ(fill.rect.width, c.fill_share * track);
            EXPECT_EQ(fill.colour, c.fill);
        }
    }
}

// The 404-wide cell leaves a track of 400 from x = 2. The extents span 40, so zero sits at 10 / 40
// of the track, 100 in. A value of -10 fills from zero back to the track's start: x = 2, width
// 100.
TEST(CellRenderers, DivergingBarPutsZeroAtTheMinimumsShare) {
    const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    BarTree fixture;
    // Extents max 30, min -10: the zero line a quarter in.
    fixture.tree->set_cell(fixture.tree->parent(fixture.a), 2, TableValue::real(30.0));
    // The extents are written straight into group A's row, over those the fixture computed from
    // its leaves, so the leaves' own values of 5 and 10 play no part here.
    fixture.tree->set_cell(fixture.tree->parent(fixture.a), 3, TableValue::real(-10.0));
    PaintOps ops;
    paint_diverging_bar_cell(fixture.cell(fixture.a, TableValue::real(-10.0), palette), {0, 0, 404, 26}, ops);
    ASSERT_EQ(ops.size(), 3u);
    const auto& bar = std::get<RoundedFillOp>(ops.ops()[1]);
    EXPECT_FLOAT_EQ(bar.rect.x, 2.0f);
    EXPECT_FLOAT_EQ(bar.rect.width, 100.0f);
    EXPECT_EQ(bar.colour, palette.red_1);
    // The end away from zero is rounded; the end on the zero line is square.
    EXPECT_EQ(bar.radii, (Radii{4, 0, 0, 4}));
}

// Code 0 is a toggle and code 2 is any other point. For a top-level group the toggle band runs
// from x = 8 to 28, both edges included: from 4 left of the caret to where the text begins. With
// `whole` set, the entire cell toggles, edges included, but nothing beyond them.
TEST(CellRenderers, TreeHitOnTheCaretZoneOnly) {
    const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    const BarTree fixture;
    CellPaint group = fixture.cell(fixture.tree->parent(fixture.a), {}, palette);
    // Without this flag the cell counts as a leaf, and every case would report 2.
    group.has_children = true;
    const Rect cell{0, 0, 200, 26};
    constexpr std::tuple<bool, float, float, std::int32_t> kCases[] = {
        // whole  x       y      code
        {false, 18.0f,  10.0f, 0},  // on the toggle band
        {false, 8.0f,   0.0f,  0},  // the band's left edge and the cell's top
        {false, 28.0f,  26.0f, 0},  // the band's right edge and the cell's bottom
        {false, 40.0f,  10.0f, 2},  // right of the band
        {true,  150.0f, 10.0f, 0},
        {true,  200.0f, 26.0f, 0},  // the cell's far corner
        {true,  200.5f, 10.0f, 2},
    };
    for (auto [whole, x, y, code] : kCases) {
        SCOPED_TRACE(testing::Message() << "whole=" << whole << " x=" << x << " y=" << y);
        EXPECT_EQ(tree_cell_hit(whole, group, cell, x, y).code, code);
    }
    // A leaf has nothing to expand, so it does not toggle even when the whole cell is active and
    // the point lies in the band.
    CellPaint leaf = fixture.cell(fixture.a, {}, palette);
    EXPECT_EQ(tree_cell_hit(true, leaf, cell, 18.0f, 10.0f).code, 2);
    // Built-in codes are printed by name, others as a number; the detail, 3 here, is left out of
    // the text.
    EXPECT_EQ(debug_text(tree_cell_hit(false, group, cell, 18.0f, 10.0f)), "Toggle");
    EXPECT_EQ(debug_text(CellHitCode{7, 3}), "Custom(7)");
}

// Lookup is case-sensitive: "bar" finds nothing while "SignedBar" does. An unknown word or an
// empty map gives a null pointer, so callers have to check before reading the entry.
TEST(BarMap, ExactWords) {
    const BarMap map = bar_map();
    EXPECT_EQ(bar_map_find(map, "bar"), nullptr);
    const BarEntry* signed_bar = bar_map_find(map, "SignedBar");
    ASSERT_NE(signed_bar, nullptr);
    EXPECT_EQ(signed_bar->extents, (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(signed_bar->renderer, kDivergingBarCellKind);
    EXPECT_EQ(bar_map_find(BarMap{}, "Bar"), nullptr);
}

// With rows 26 high a view of 260 holds 10 rows. At scroll 2600 the top row is 100, so the window
// starts at 100 - 10 = 90 and counts 3 × 10 + 1 = 31. At the top there is no view above, which
// leaves 2 × 10 + 1 = 21. The function is given no row count, so its window can run past the
// table's last row.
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

// Ranges are half-open. At scroll 260 rows 10 to 19 are in view; one more above and two below give
// {9, 22}. A slide of 52 is two rows and widens that by two on each side, to {7, 24}.
TEST(PaintWindow, OverscanAndFarSlides) {
    // Passed in every case, yet it shows up only in the last one, where the slide of 5000 exceeds
    // the view. There the widening stops at one view, 10 rows: 9 - 10 is held at 0 and 22 + 10 =
    // 32, and row 900 gets a range of its own.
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
    // A row height of zero yields no ranges at all, rather than a division by zero.
    EXPECT_TRUE(paint_window(0.0f, 260.0f, 0.0f, 10, 0.0f, {}).empty());
}

// A renderer's operations as the table records them: the leaf's cell gets the case's operations,
// placed relative to the cell, in colours no other cell uses, so its records can be told apart.
inline constexpr Rgba kInk{1, 2, 3, 1.0f}, kPaper{4, 5, 6, 1.0f};

// Sets up a table with one group and one leaf whose only data column is drawn by a script. Each
// test passes a script to run(), then compares the records that come back with `cell_`, the
// rectangle the script was given.
class CellTranslation : public testing::Test {
protected:
    // The cell kind that ties the column to the scripted renderer; the column and
    // set_cell_renderer have to use the same number.
    static constexpr std::uint16_t kScripted = 40;
    using Script = std::function<void(const Rect& cell, PaintOps& ops)>;

    // Holds a pointer to the fixture's script rather than a copy, so the renderer is registered
    // once and each run() only swaps the script behind it.
    struct Scripted final : CellRenderer {
        const Script* script;
        explicit Scripted(const Script* s) : script(s) {}
        void paint(const CellPaint& cell, const Rect& rect, PaintOps& ops) const override {
            // The group row has a cell in this column too; drawing there as well would double the
            // records. The second test matters because calling an empty std::function throws.
            if (!cell.has_children && *script) (*script)(rect, ops);
        }
    };

    CellTranslation() {
        rows_ = std::make_shared<TreeRows<testing_rows::Row>>(testing_rows::flat_groups({{"A", 1}}));
        TableColumns columns;
        columns.groupings = {"Outer"};
        ColumnInfo name = ColumnInfo::keyed("name");
        // Wide enough for the rightmost box a script places inside the cell, 100 + 90 = 190, so
        // the cell cuts only what a case means it to cut.
        name.width = 200.0f;
        name.cell_kind = kScripted;
        columns.columns = {name};
        table_.rect = {0, 0, 600, 300};
        table_.set_view(TableView{rows_, columns});
        table_.set_cell_renderer(kScripted, std::make_shared<Scripted>(&script_));
        table_.layout();
    }
    // The records the scripted cell left, in order; `cell_` is that cell.
    std::vector<TableOp> run(const Script& script, float scale = 1.0f) {
        // Wraps the caller's script to note the cell's rectangle on the way. The wrapper refers to
        // `script` by reference, so it must not outlive this call; it is cleared right after
        // painting.
        script_ = [&](const Rect& cell, PaintOps& ops) {
            cell_ = cell;
            script(cell, ops);
        };
        table_.paint(ui_paint::testing_fonts::fonts(), palette_, scale);
        script_ = nullptr;
        std::vector<TableOp> mine;
        // The table also records what it draws for itself, such as other cells. The two reserved
        // colours are what separates the script's records from those.
        const auto marked = [](const Rgba& colour) { return colour == kInk || colour == kPaper; };
        for (const TableOp& op : table_.ops()) {
            const bool keep = std::visit(
                [&](const auto& o) {
                    using Op = std::decay_t<decltype(o)>;
                    // Chosen at compile time for each record type: a record with a stroke is
                    // judged by its stroke colour, one with just a colour by that, and one with
                    // neither is left out.
                    if constexpr (requires { o.stroke; }) return marked(o.stroke);
                    else if constexpr (requires { o.colour; }) return marked(o.colour);
                    else return false;
                },
                op);
            if (keep) mine.push_back(op);
        }
        return mine;
    }
    // Offsets are relative to the cell's corner, but width and height are the new size, not a
    // change to the cell's.
    static Rect moved(const Rect& cell, float dx, float dy, float width, float height) {
        return {cell.x + dx, cell.y + dy, width, height};
    }

    std::shared_ptr<TreeRows<testing_rows::Row>> rows_;
    Table table_;
    TablePalette palette_ = table_palette_for_theme(ui_paint::Theme::light());
    Script script_;
    // Written while painting, so it is meaningful only after a run().
    Rect cell_{};
};

// Compares exactly, with no tolerance; expected rectangles should be built from the cell by the
// same simple offsets the script uses.
bool same_rect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Shapes against the cell's edges: what is cut, what is drawn whole, what is dropped.
TEST_F(CellTranslation, ShapesAreCutDrawnWholeOrDropped) {
    const Radii round{6, 6, 6, 6};
    struct Case {
        const char* name;
        Script script;
        // Checks the records against the cell.
        std::function<void(const std::vector<TableOp>&, const Rect&)> expect;
    };
    // Each case pairs a script with a check on its records. A shape that fits the cell keeps its
    // form, one that crosses an edge is replaced by cut fills, and one that misses the cell leaves
    // no record.
    const Case cases[] = {
        {"a stroked box inside the cell stays a stroke",
         [&](const Rect& c, PaintOps& ops) { ops.push_stroke_rect(moved(c, 4, 2, 40, 10), 2, round, kInk, kPaper); },
         [&](const std::vector<TableOp>& records, const Rect& c) {
             ASSERT_EQ(records.size(), 1u);
             const auto* stroke = std::get_if<StrokedRectRecord>(&records[0]);
             ASSERT_TRUE(stroke);
             EXPECT_TRUE(same_rect(stroke->rect, moved(c, 4, 2, 40, 10)));
         }},
        {"a stroked box cut by the cell's left edge is an outer and an inner fill",
         [&](const Rect& c, PaintOps& ops) { ops.push_stroke_rect(moved(c, -10, 2, 40, 10), 2, round, kInk, kPaper); },
         [&](const std::vector<TableOp>& records, const Rect& c) {
             ASSERT_EQ(records.size(), 2u);
             const auto* outer = std::get_if<RoundedRectRecord>(&records[0]);
             const auto* inner = std::get_if<RoundedRectRecord>(&records[1]);
             ASSERT_TRUE(outer && inner);
             EXPECT_EQ(outer->colour, kInk);
             // The box runs from -10 to 30, so 30 of its 40 remain. The radii below stay at 6:
             // cutting changes the rectangle, not the rounding.
             EXPECT_TRUE(same_rect(outer->rect, moved(c, 0, 2, 30, 10)));
             EXPECT_EQ(outer->radii, round);
             EXPECT_EQ(inner->colour, kPaper);
             // The inner box is inset by 2 first, spanning -8 to 28, and then cut to 0 to 28.
             // Cutting first would start it at 2 and be 26 wide, drawing a border along the cell's
             // edge where the box has none.
             EXPECT_TRUE(same_rect(inner->rect, moved(c, 0, 4, 28, 6))) << "inset by the line width, then cut";
             EXPECT_EQ(inner->radii, (Radii{4, 4, 4, 4}));
         }},
        {"a stroked box too thin to have an inside keeps only its outer fill",
         [&](const Rect& c, PaintOps& ops) { ops.push_stroke_rect(moved(c, -10, 2, 40, 4), 2, round, kInk, kPaper); },
         [&](const std::vector<TableOp>& records, const Rect&) {
             // A height of 4 less a line of 2 at top and bottom leaves nothing inside, so no
             // second fill is recorded.
             ASSERT_EQ(records.size(), 1u);
             EXPECT_TRUE(std::holds_alternative<RoundedRectRecord>(records[0]));
         }},
        {"a stroked box outside the cell is dropped",
         [&](const Rect& c, PaintOps& ops) { ops.push_stroke_rect(moved(c, -50, 2, 40, 10), 2, round, kInk, kPaper); },
         [&](const std::vector<TableOp>& records, const Rect&) { EXPECT_TRUE(records.empty()); }},
        {"an overflow box reaching past the cell is cut to it",
         [&](const Rect& c, PaintOps& ops) { ops.push(OverflowRoundedFillOp{moved(c, -6, -6, 20, 20), round, kInk}); },
         [&](const std::vector<TableOp>& records, const Rect& c) {
             ASSERT_EQ(records.size(), 1u);
             const auto* cut = std::get_if<RoundedRectRecord>(&records[0]);
             ASSERT_TRUE(cut);
             // 20 less the 6 that sticks out at the left and top leaves 14 each way.
             EXPECT_TRUE(same_rect(cut->rect, moved(c, 0, 0, 14, 14)));
         }},
        {"a rule under the row is a hairline cut to the cell",
         [&](const Rect& c, PaintOps& ops) { ops.push_rule(moved(c, -10, c.height - 1, c.width + 20, 1), kInk); },
         [&](const std::vector<TableOp>& records, const Rect& c) {
             ASSERT_EQ(records.size(), 1u);
             const auto* rule = std::get_if<HairlineRecord>(&records[0]);
             ASSERT_TRUE(rule);
             EXPECT_TRUE(same_rect(rule->rect, moved(c, 0, c.height - 1, c.width, 1)));
         }},
        {"an overflow box that misses the cell is dropped",
         [&](const Rect& c, PaintOps& ops) { ops.push(OverflowRoundedFillOp{moved(c, -30, 0, 20, 20), round, kInk}); },
         [&](const std::vector<TableOp>& records, const Rect&) { EXPECT_TRUE(records.empty()); }},
        {"a framed fill cut by the cell's edge is cut as a stroked box is",
         [&](const Rect& c, PaintOps& ops) { ops.push_image(moved(c, -10, 2, 40, 10), 2, round, kInk, kPaper); },
         [&](const std::vector<TableOp>& records, const Rect& c) {
             ASSERT_EQ(records.size(), 2u);
             const auto* outer = std::get_if<RoundedRectRecord>(&records[0]);
             ASSERT_TRUE(outer);
             EXPECT_TRUE(same_rect(outer->rect, moved(c, 0, 2, 30, 10)));
         }},
        {"a prepared label draws the cell's label of that slot again; an unprepared slot draws nothing",
         [&](const Rect& c, PaintOps& ops) {
             // The text comes first because it is what prepares slot 0; the label operation after
             // it only refers to that slot.
             ops.push_text(0, "Total", moved(c, 0, 0, 90, c.height), 1, kInk);
             ops.push(PreparedLabelOp{0, moved(c, 100, 0, 90, c.height), kPaper, 1});
             ops.push(PreparedLabelOp{9, moved(c, 100, 0, 90, c.height), kPaper, 1});
         },
         [&](const std::vector<TableOp>& records, const Rect& c) {
             // Three operations leave two records, as slot 9 was never prepared. The repeated text
             // shares the first one's label and differs only in its place and colour.
             ASSERT_EQ(records.size(), 2u);
             const auto* first = std::get_if<CellTextRecord>(&records[0]);
             const auto* again = std::get_if<CellTextRecord>(&records[1]);
             ASSERT_TRUE(first && again);
             EXPECT_EQ(again->label, first->label);
             EXPECT_EQ(again->x, c.x + 100);
             EXPECT_EQ(again->y, first->y);
         }},
        {"a chip in a box no higher than 8 has no height and shows nothing",
         [&](const Rect& c, PaintOps& ops) {
             // A chip is lower than its box by 8 in all, so a box of 8 leaves a pill of zero
             // height, and the text is dropped along with it.
             ops.push_text_run(1, "Open", 0, 0, moved(c, 0, 0, 80, 8), 1, kInk, kPaper);
         },
         [&](const std::vector<TableOp>& records, const Rect&) { EXPECT_TRUE(records.empty()); }},
        {"a chip with a text wider than its box is no wider than the box",
         [&](const Rect& c, PaintOps& ops) {
             ops.push_text_run(1, "a very long chip text indeed", 0, 0, moved(c, 10, 0, 60, c.height), 2, kInk, kPaper);
         },
         [&](const std::vector<TableOp>& records, const Rect& c) {
             ASSERT_EQ(records.size(), 2u) << "pill, text";
             const auto* pill = std::get_if<RoundedRectRecord>(&records[0]);
             ASSERT_TRUE(pill);
             EXPECT_EQ(pill->rect.x, c.x + 10);
             EXPECT_EQ(pill->rect.width, 60.0f);
             EXPECT_EQ(pill->radii[0], pill->rect.height / 2.0f);
             const auto* text = std::get_if<CellTextRecord>(&records[1]);
             ASSERT_TRUE(text);
             // The slot gets an extra bit, 1 | 128 = 129, so a chip in slot 1 cannot overwrite or
             // reuse a plain text prepared in slot 1 of the same cell.
             EXPECT_EQ(text->label.slot, 1 | 128) << "a chip's text has a cache entry of its own";
             // The text starts 8 inside the pill, 10 + 8 = 18, and is clipped to the pill, so a
             // text too long for it does not run out over the cell.
             EXPECT_EQ(text->x, c.x + 18);
             EXPECT_TRUE(same_rect(text->clip, pill->rect));
         }},
        {"a badge that fills its box is drawn over the whole box, its text on the box's middle",
         [&](const Rect& c, PaintOps& ops) {
             ops.push_text_run(3, "Admin", run_metrics(11.0f, 14.0f), kRunStrong | kRunFillsBox, moved(c, 20, 0, 50, c.height), 1,
                               kInk, kPaper);
         },
         [&](const std::vector<TableOp>& records, const Rect& c) {
             ASSERT_EQ(records.size(), 2u) << "pill, text";
             const auto* pill = std::get_if<RoundedRectRecord>(&records[0]);
             ASSERT_TRUE(pill);
             // With kRunFillsBox the pill takes the box's full height, without the 8 an ordinary
             // chip gives up, and the end radius is half of that height.
             EXPECT_TRUE(same_rect(pill->rect, moved(c, 20, 0, 50, c.height)));
             EXPECT_EQ(pill->radii[0], c.height / 2.0f);
             const auto* text = std::get_if<CellTextRecord>(&records[1]);
             ASSERT_TRUE(text);
             EXPECT_EQ(text->x, c.x + 28);
             EXPECT_EQ(text->y, c.y + (c.height - 14.0f) / 2.0f) << "its own line height, not the table's";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TableOp> records = run(c.script);
        // The records are fetched first because run() also sets `cell_`. A failed ASSERT inside a
        // check leaves only that lambda, so the remaining cases still run.
        c.expect(records, cell_);
    }
}

// Keeps the texts the table replays in the marked colours: the shaped buffer and where it lands.
class TextsDrawn final : public ui_paint::PaintSink {
public:
    // One replayed text, with the attributes it was shaped with and where it landed.
    struct Drawn {
        ui_paint::TextAttrs attrs;
        float x = 0.0f, y = 0.0f, baseline = 0.0f;  // the top, and the first line's baseline below it
        Rgba colour;
    };
    std::vector<Drawn> texts;

    void text(const ui_paint::TextBuffer& buffer, float x, float y, const Rect&, Rgba colour) override {
        // Drops the table's own texts, such as the group's label, by the same two colours run()
        // filters on.
        if (!(colour == kInk || colour == kPaper)) return;
        // A buffer without lines has no first line to read, so its baseline is taken as 0.
        const float baseline = buffer.lines().empty() ? 0.0f : buffer.lines().front().baseline;
        texts.push_back({buffer.attrs(), x, y, baseline, colour});
    }
    void fill_rect(const Rect&, Rgba) override {}
    void fill_rounded_rect(const Rect&, const Radii&, Rgba) override {}
    void stroke_rect(const Rect&, float, Rgba) override {}
    void fill_framed_rect(const Rect&, float, const Radii&, Rgba, Rgba) override {}
    // The one other call that has to return something; it hands the rectangle back with no inset.
    ui_paint::Inset frame_inner_rect(const Rect& rect, float) override { return {rect, 0.0f}; }
    void icon(std::string_view, const Rect&, const Rect&, Rgba) override {}
    void glyph(std::uint32_t, const Rect&, Rgba) override {}
    void outline(float, float, const Rect&) override {}
    void image(std::uint64_t, const Rect&, const Rect&, float, float) override {}
    void rounded_rect_record(const Rect&, const Radii&, Rgba) override {}
    void framed_rect_record(const Rect&, float, const Radii&, Rgba, Rgba) override {}
    void hairline(const Rect&, Rgba) override {}
    void polyline(std::span<const ui_paint::Point>, float, const Rect&, Rgba) override {}
    void triangle(const ui_paint::Point (&)[3], const Rgba (&)[3], const Rect&) override {}
};

// Texts: the weight a text's flags pick; a badge's count is drawn as a centred caption of its size.
TEST_F(CellTranslation, TextsTakeTheirWeightAndABadgeCountIsCentred) {
    struct Case {
        const char* name;
        Script script;
        std::uint16_t weight;
    };
    // Captures by copy, since the returned lambda runs after strong and second have gone out of
    // scope.
    const auto text_op = [](bool strong, bool second) {
        return [=](const Rect& c, PaintOps& ops) {
            ops.push(TextOp{"Desk", {c.x + 4, c.y, 120, c.height}, kInk, std::nullopt, strong, second, 1, 0});
        };
    };
    const Case cases[] = {
        {"plain text", text_op(false, false), 400},
        {"the second weight", text_op(false, true), 500},
        {"strong wins over second", text_op(true, true), 600},
    };
    // Paints with the script, then replays the recorded table into a fresh sink. A lambda that
    // returns a value cannot use ASSERT, so a wrong count is reported with EXPECT and an empty
    // result stands in when there is no text to return.
    const auto drawn_by = [&](const Script& script) {
        (void)run(script);
        TextsDrawn sink;
        table_.paint_overlay(sink);
        EXPECT_EQ(sink.texts.size(), 1u);
        return sink.texts.empty() ? TextsDrawn::Drawn{} : sink.texts.front();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawn_by(c.script).attrs.weight, c.weight);
        EXPECT_FALSE(drawn_by(c.script).attrs.tabular);
    }
    // Given relative to the cell; in_badge shifts it to the cell's position at paint time, which
    // is not known until the script runs.
    const Rect badge{40, 3.5f, 22, 18};
    const auto in_badge = [&](const Rect& c) { return Rect{c.x + badge.x, c.y + badge.y, badge.width, badge.height}; };
    const TextsDrawn::Drawn count =
        drawn_by([&](const Rect& c, PaintOps& ops) { ops.push_box_text(2, "12", in_badge(c), kPaper, 11, 14); });
    const TextsDrawn::Drawn caption = drawn_by(
        [&](const Rect& c, PaintOps& ops) { ops.push_text_box(2, "12", in_badge(c), 3, kPaper, 11, 14); });
    // The count's position depends on the measured width of "12", so it is compared with a caption
    // drawn in the same box at the same size instead of with fixed numbers.
    EXPECT_EQ(count.x, caption.x);
    EXPECT_EQ(count.y, caption.y);
    EXPECT_EQ(count.attrs.weight, 400);
    EXPECT_EQ(count.attrs.tabular, caption.attrs.tabular);
}

}  // namespace
}  // namespace velmar::table
