// The Fields tab's row renderers: the cells they hand the table as paint operations, their chip
// layout and chip hits.
#include <gtest/gtest.h>

#include <tuple>

#include "dataview/field_lists/field_rows.hpp"
#include "dataview/field_lists/paint_helpers.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::configure {
namespace {

using ui_paint::testing_fonts::fonts;

// The cell's right edge is at 500 and its bottom at 66; the positions expected below are worked
// out from these.
constexpr Rect kRowCell{100, 40, 400, 26};

RowPalette rows_palette() { return RowPalette::from(ConfigColours::light()); }

// Codes 0 and 1 set the chip's flag, which the heading test sees as the warning style; code 2
// stays neutral. The width is the text's, before the renderer adds its padding.
RowChip rows_chip(float width, std::uint32_t code) { return RowChip{"x", width, code, code < 2}; }

// A selected-fields tree with one section and one field in it, and the cells of its two rows.
struct SelectedCells {
    // The tree groups rows by their section and has the id as its one column. It must be declared
    // before the group, whose initialiser appends to it.
    SelectedTree tree{{{"Fields", [](const SelectedEntry& row) { return table::TableValue::text(row.section); }}},
                      {{"id", [](const SelectedEntry& row) { return std::optional{table::TableValue::text(row.id)}; }}}};
    table::TablePalette table_palette{};
    table::NodeId group = tree.append_group(table::kRootNode, table::TableValue::text("ROWS"));

    // The cell carries an empty value, so the heading text the tests expect can only come from the
    // tree, through the node.
    table::CellPaint heading() const {
        table::CellPaint cell{table::TableValue{}, tree, table_palette};
        cell.node = group;
        cell.depth = 1;
        return cell;
    }
    // Puts the entry under the fixture's one group whatever section it came with, then points the
    // cell at the last child, the row just pushed. Each call adds another row to the same tree.
    table::CellPaint field(SelectedEntry entry) {
        entry.section = "ROWS";
        tree.push_row(group, std::move(entry));
        table::CellPaint cell{table::TableValue{}, tree, table_palette};
        cell.node = tree.children(group).back();
        cell.depth = 2;
        return cell;
    }
};

// Picks the operations of one type in paint order. The pointers lead into the list that was passed
// in, so they must not be used after it is cleared or painted into again.
template <class Op>
std::vector<const Op*> ops_of(const table::PaintOps& ops) {
    std::vector<const Op*> out;
    for (const table::PaintOp& op : ops.ops())
        if (const auto* found = std::get_if<Op>(&op)) out.push_back(found);
    return out;
}

TEST(FieldRowRenderer, ChipsSitRightAlignedAtLeastSquareAndCappedAt180) {
    FieldRowRenderer painter;
    // The three text widths cover the lower limit, the cap and the plain case: 0, 250 and 30.
    const std::vector<RowChip> chips{rows_chip(0, 2), rows_chip(250, 0), rows_chip(30, 1)};
    const std::vector<Rect> rects = painter.layout_chips(chips, kRowCell);
    ASSERT_EQ(rects.size(), 3u);
    // Layout runs from the right: the last chip ends at 500 - 36 = 464.
    EXPECT_FLOAT_EQ(rects[2].x + rects[2].width, kRowCell.x + kRowCell.width - 36.0f);
    // A chip is its text plus 14, so 30 gives 44.
    EXPECT_FLOAT_EQ(rects[2].width, 44.0f);
    // 250 is first cut to 180, then padded to 194.
    EXPECT_FLOAT_EQ(rects[1].width, 194.0f) << "the text is cut at 180";
    // 0 + 14 would be narrower than the chip's height of 18, so the height becomes its width.
    EXPECT_FLOAT_EQ(rects[0].width, 18.0f) << "an empty chip is as wide as it is high";
    EXPECT_FLOAT_EQ(rects[1].x + rects[1].width + 4.0f, rects[2].x);
    // 4 px above and below a chip in the 26 px row leave the height of 18.
    EXPECT_FLOAT_EQ(rects[0].y, kRowCell.y + 4.0f);
    EXPECT_TRUE(painter.layout_chips({}, kRowCell).empty());
}

TEST(FieldRowRenderer, HeadingChipsAnswerTheirCodeAndNothingElseDoes) {
    FieldRowRenderer painter;
    RowDecoration decoration;
    // Both chips are 44 wide: the second spans 420 to 464, the first 372 to 416, with the gap
    // between them.
    decoration.chips = {rows_chip(30, 0), rows_chip(30, 2)};
    painter.decorations.emplace("COLUMNS", std::move(decoration));
    const std::vector<Rect> rects = painter.layout_chips(painter.decorations.at("COLUMNS").chips, kRowCell);
    // A chip covers its left edge but not its right one, so neighbouring areas could not both
    // claim a point. The offset 46 from the first chip lands on 418, inside the gap from 416 to
    // 420.
    constexpr std::tuple<int, float, std::optional<std::uint32_t>> kCases[] = {
        // chip  dx from its left edge  code
        {0, 0.0f, 0u},           // its left edge counts
        {1, 43.9f, 2u},          // just inside the right edge
        {1, 44.0f, std::nullopt},  // the right edge itself does not
        {0, 46.0f, std::nullopt},  // the gap between two chips
    };
    for (const auto& [chip, dx, code] : kCases) {
        SCOPED_TRACE(testing::Message() << "chip " << chip << " dx " << dx);
        // The hit test lays the chips out from the same cell, so the offsets are taken from rects
        // computed with that cell.
        EXPECT_EQ(painter.hit_test("COLUMNS", kRowCell, rects[static_cast<std::size_t>(chip)].x + dx), code);
    }
    // The x lies on a chip of the decorated heading, so only the missing decoration can explain
    // the empty answer.
    EXPECT_EQ(painter.hit_test("ROWS", kRowCell, rects[0].x + 2.0f), std::nullopt) << "an undecorated heading";
    EXPECT_EQ(painter.hit_test("columns", kRowCell, rects[0].x + 2.0f), std::nullopt) << "exact text only";
}

TEST(FieldRowRenderer, HeadingsDrawTheirDecoration) {
    SelectedCells rows;
    FieldRowRenderer painter;
    painter.palette = rows_palette();
    const RowPalette& palette = painter.palette;
    table::PaintOps ops;
    // First pass without any decoration, as the baseline: one text and the separator, nothing else
    // of those kinds.
    painter.paint(rows.heading(), kRowCell, ops);
    ASSERT_EQ(ops_of<table::TextOp>(ops).size(), 1u);
    EXPECT_EQ(ops_of<table::TextOp>(ops)[0]->text, "ROWS");
    ASSERT_EQ(ops_of<table::FillOp>(ops).size(), 1u);
    // One pixel above the cell's bottom edge, at y 65.
    EXPECT_EQ(ops_of<table::FillOp>(ops)[0]->rect.y, kRowCell.y + kRowCell.height - 1.0f) << "the separator";
    EXPECT_EQ(painter.hit(rows.heading(), kRowCell, kRowCell.x + 300.0f, 0.0f).code, 2) << "no decoration, no hit";

    // A note without chips ends 36 before the right edge, its lock 4 before the note.
    RowDecoration decoration;
    decoration.note = "set by the feed";
    decoration.note_width = 80.0f;
    painter.decorations.emplace("ROWS", std::move(decoration));
    ops.clear();
    painter.paint(rows.heading(), kRowCell, ops);
    ASSERT_EQ(ops_of<table::IconOp>(ops).size(), 1u);
    EXPECT_EQ(ops_of<table::IconOp>(ops)[0]->name, "lock");
    // The heading's own text comes first, so the note is the second text.
    const table::TextOp& note = *ops_of<table::TextOp>(ops)[1];
    // 500 - 36 - 80 puts the note at 384, and the lock ends at 380.
    EXPECT_FLOAT_EQ(note.box.x, kRowCell.x + kRowCell.width - 36.0f - 80.0f);
    EXPECT_EQ(note.colour, palette.note);
    const table::IconOp& lock = *ops_of<table::IconOp>(ops)[0];
    EXPECT_FLOAT_EQ(lock.rect.x + lock.rect.width + 4.0f, note.box.x);

    // With chips the note ends a gap before the first chip; flagged chips take the warning style.
    painter.decorations.at("ROWS").chips = {rows_chip(30, 0), rows_chip(30, 2)};
    painter.decorations.at("ROWS").label = "(2)";
    painter.decorations.at("ROWS").label_width = 16.0f;
    painter.decorations.at("ROWS").label_x = 40.0f;
    painter.decorations.at("ROWS").title = "ROWS SHOWN";
    ops.clear();
    painter.paint(rows.heading(), kRowCell, ops);
    const auto chips = ops_of<table::FrameOp>(ops);
    ASSERT_EQ(chips.size(), 2u);
    // The first chip has code 0 and is flagged; the second has code 2 and is not.
    EXPECT_EQ(chips[0]->fill, palette.warning_fill);
    EXPECT_EQ(chips[0]->stroke, palette.warning_border);
    // The tinted colour is not spelled out, only that it differs from the plain base; the border
    // is checked exactly.
    EXPECT_NE(chips[1]->fill, palette.chip_base) << "the neutral fill is tinted";
    EXPECT_EQ(chips[1]->stroke, faded(palette.secondary, 0.35f));
    const auto texts = ops_of<table::TextOp>(ops);
    EXPECT_EQ(texts[0]->text, "ROWS SHOWN") << "the decoration's title stands for the row's text";
    // 100 + 8 + 40 + 8 = 156: the heading's inset, the label's own offset and a gap.
    EXPECT_FLOAT_EQ(texts[1]->box.x, kRowCell.x + 8.0f + 40.0f + 8.0f) << "the count after the heading";
    // The note is painted after the chips' texts, so it is the last one. It ends 4 before the
    // first chip, at 368 instead of the 464 it had without chips.
    EXPECT_FLOAT_EQ(texts.back()->box.x + 80.0f, chips[0]->rect.x - 4.0f);
    // The chips answer the table's hit test with their code.
    const table::CellHitCode hit = painter.hit(rows.heading(), kRowCell, chips[1]->rect.x + 2.0f, 0.0f);
    EXPECT_EQ(hit.code, table::kChipHitCode);
    // The hit's code only says that a chip was met; which chip it was comes in the detail, here
    // the chip's code 2.
    EXPECT_EQ(hit.detail, 2);
}

TEST(FieldRowRenderer, FieldRowsTakeTheirColoursAndNeverAnswerAHit) {
    SelectedCells rows;
    FieldRowRenderer painter;
    painter.palette = rows_palette();
    const RowPalette& palette = painter.palette;
    // Runs the same row shown and hidden; only the colour of the name is expected to differ, the
    // positions stay the same.
    for (const bool hidden : {false, true}) {
        SelectedEntry entry;
        entry.id = hidden ? "b" : "a";
        entry.glyph = "\u2211";
        entry.name = "book";
        entry.name_width = 30.0f;
        entry.detail = "SUM";
        entry.detail_width = 24.0f;
        entry.badge = "\u21931";
        entry.hidden = hidden;
        // The chip is drawn, so the check at the end of the loop shows that a visible chip in a
        // field row still gives no hit.
        entry.chips = {rows_chip(30, 0)};
        const table::CellPaint cell = rows.field(std::move(entry));
        table::PaintOps ops;
        painter.paint(cell, kRowCell, ops);
        const auto texts = ops_of<table::TextOp>(ops);
        ASSERT_EQ(texts.size(), 5u);  // glyph, name, detail, badge, the chip's text
        EXPECT_EQ(texts[1]->colour, hidden ? palette.secondary : palette.primary);
        // The name starts at 130. Each later piece follows from the given widths plus a gap of 8:
        // the detail at 130 + 30 + 8 = 168, the badge at 168 + 24 + 8 = 200.
        EXPECT_FLOAT_EQ(texts[1]->box.x, kRowCell.x + 30.0f);
        EXPECT_TRUE(texts[1]->second && !texts[1]->strong && !texts[1]->metrics) << "the table's size, second weight";
        EXPECT_FLOAT_EQ(texts[2]->box.x, kRowCell.x + 30.0f + 30.0f + 8.0f);
        EXPECT_FLOAT_EQ(texts[3]->box.x, kRowCell.x + 30.0f + 30.0f + 8.0f + 24.0f + 8.0f);
        EXPECT_EQ(texts[3]->colour, palette.link);
        EXPECT_TRUE(ops_of<table::FillOp>(ops).empty()) << "field rows have no separator";
        // Laying out the row's chips again gives a point that is certainly on the chip, so the
        // miss does not come from a wrong position.
        const std::vector<Rect> chip = painter.layout_chips(rows.tree.row(cell.node).chips, kRowCell);
        EXPECT_EQ(painter.hit(cell, kRowCell, chip[0].x + 2.0f, 0.0f).code, 2) << "field rows never answer";
    }

    // The available table's cells: a category strong at x + 18, its field one level in at + 8.
    AvailableTree tree({{"Available fields", [](const AvailableEntry& row) { return table::TableValue::text(row.category); }}},
                       {{"id", [](const AvailableEntry& row) { return std::optional{table::TableValue::text(row.id)}; }}});
    // Inserting the row also creates its category group, which is then reached as the leaf's
    // parent.
    const table::NodeId leaf = tree.insert_row({"Risk", "pnl", "PnL"});
    const table::TablePalette table_palette{};
    table::CellPaint group{table::TableValue{}, tree, table_palette};
    group.node = tree.parent(leaf);
    group.depth = 1;
    table::CellPaint field{table::TableValue{}, tree, table_palette};
    field.node = leaf;
    field.depth = 2;
    PlainRowRenderer plain;
    plain.palette = palette;
    // Muting must change the category's colour alone, so the field is painted with it in both
    // passes.
    for (const bool muted : {false, true}) {
        plain.muted_groups = muted;
        table::PaintOps ops;
        plain.paint(group, kRowCell, ops);
        plain.paint(field, kRowCell, ops);
        // One text for each cell and nothing more: these rows have no separator, chip or icon.
        ASSERT_EQ(ops.size(), 2u);
        const auto& heading = std::get<table::TextOp>(ops.ops()[0]);
        const auto& value = std::get<table::TextOp>(ops.ops()[1]);
        EXPECT_EQ(heading.text, "Risk");
        EXPECT_TRUE(heading.strong);
        EXPECT_FLOAT_EQ(heading.box.x, kRowCell.x + 18.0f);
        EXPECT_EQ(heading.colour, muted ? palette.secondary : palette.primary);
        EXPECT_EQ(value.text, "PnL");
        // One level deeper adds 8 to the category's inset of 18, which puts the field at 126.
        EXPECT_FLOAT_EQ(value.box.x, kRowCell.x + 18.0f + 8.0f);
        EXPECT_EQ(value.colour, palette.secondary) << "field rows are unaffected by the feed";
    }
}

// The lists' secondary text is the table's grey in either look, not the dialog's secondary text.
TEST(RowPalette, SecondaryTextIsTheTablesGreyAndLinksTheAccent) {
    // The expected colours are written out as numbers, so a change to either look's grey or accent
    // shows up here.
    const struct {
        ConfigColours colours;
        ui_paint::Rgba secondary, link;
    } cases[] = {{ConfigColours::light(), {107, 114, 128, 1.0f}, {0, 95, 204, 1.0f}},
                 {ConfigColours::dark(), {138, 145, 157, 1.0f}, {108, 166, 255, 1.0f}}};
    for (const auto& look : cases) {
        const RowPalette palette = RowPalette::from(look.colours);
        EXPECT_EQ(palette.secondary, look.secondary) << (look.colours.light_look ? "light" : "dark");
        EXPECT_EQ(palette.link, look.link) << (look.colours.light_look ? "light" : "dark");
        // Fails if the palette is ever filled from the dialog's secondary text, which would
        // otherwise be an easy mix-up.
        EXPECT_NE(palette.secondary, look.colours.text_secondary);
    }
}

// Rows 26 high under a list whose rows start at y 100.
}  // namespace
}  // namespace velmar::configure
