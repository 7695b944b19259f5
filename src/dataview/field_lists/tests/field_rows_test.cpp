// The Fields tab's row painters and row placement, on a recording sink.
#include <gtest/gtest.h>

#include <tuple>

#include "dataview/field_lists/field_rows.hpp"
#include "dataview/field_lists/paint_helpers.hpp"
#include "dataview/field_lists/row_placement.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::configure {
namespace {

using test_support::PaintOp;
using test_support::RecordingSink;
using ui_paint::testing_fonts::fonts;

constexpr Rect kRowCell{100, 40, 400, 26};

RowPalette rows_palette() { return RowPalette::from(ConfigColours::light()); }

ui_paint::Label rows_label(std::string_view text) { return fitted_label(text, 11, 14, 400, 300, fonts()); }

RowChip rows_chip(float width, std::uint32_t code) {
    return RowChip{rows_label("x"), width, code, code < 2};
}

TEST(FieldRowRenderer, ChipsSitRightAlignedAtLeastSquareAndCappedAt180) {
    FieldRowRenderer painter;
    const std::vector<RowChip> chips{rows_chip(0, 2), rows_chip(250, 0), rows_chip(30, 1)};
    const std::vector<Rect> rects = painter.layout_chips(chips, kRowCell);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_FLOAT_EQ(rects[2].x + rects[2].width, kRowCell.x + kRowCell.width - 36.0f);
    EXPECT_FLOAT_EQ(rects[2].width, 44.0f);
    EXPECT_FLOAT_EQ(rects[1].width, 194.0f) << "the text is cut at 180";
    EXPECT_FLOAT_EQ(rects[0].width, 18.0f) << "an empty chip is as wide as it is high";
    EXPECT_FLOAT_EQ(rects[1].x + rects[1].width + 4.0f, rects[2].x);
    EXPECT_FLOAT_EQ(rects[0].y, kRowCell.y + 4.0f);
    EXPECT_TRUE(painter.layout_chips({}, kRowCell).empty());
}

TEST(FieldRowRenderer, HeadingChipsAnswerTheirCodeAndNothingElseDoes) {
    FieldRowRenderer painter;
    RowDecoration decoration;
    decoration.chips = {rows_chip(30, 0), rows_chip(30, 2)};
    painter.decorations.emplace("COLUMNS", std::move(decoration));
    const std::vector<Rect> rects = painter.layout_chips(painter.decorations.at("COLUMNS").chips, kRowCell);
    constexpr std::tuple<int, float, std::optional<std::uint32_t>> kCases[] = {
        // chip  dx from its left edge  code
        {0, 0.0f, 0u},           // its left edge counts
        {1, 43.9f, 2u},          // just inside the right edge
        {1, 44.0f, std::nullopt},  // the right edge itself does not
        {0, 46.0f, std::nullopt},  // the gap between two chips
    };
    for (const auto& [chip, dx, code] : kCases) {
        SCOPED_TRACE(testing::Message() << "chip " << chip << " dx " << dx);
        EXPECT_EQ(painter.hit_test("COLUMNS", kRowCell, rects[static_cast<std::size_t>(chip)].x + dx), code);
    }
    EXPECT_EQ(painter.hit_test("ROWS", kRowCell, rects[0].x + 2.0f), std::nullopt) << "an undecorated heading";
    EXPECT_EQ(painter.hit_test("columns", kRowCell, rects[0].x + 2.0f), std::nullopt) << "exact text only";
}

TEST(FieldRowRenderer, HeadingsDrawTheirDecoration) {
    const RowPalette palette = rows_palette();
    FieldRowRenderer painter;
    const ui_paint::Label plain = rows_label("ROWS");
    RecordingSink sink;
    painter.paint_grouping(sink, plain, kRowCell, palette);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"ROWS"}));
    ASSERT_EQ(sink.count(PaintOp::Kind::kFillRect), 1u);
    EXPECT_EQ(sink.of(PaintOp::Kind::kFillRect)[0]->rect.y, kRowCell.y + kRowCell.height - 1.0f) << "the separator";

    // A note without chips ends 36 before the right edge, its lock 4 before the note.
    RowDecoration decoration;
    decoration.note = rows_label("set by the feed");
    const float note_width = decoration.note->shown_width();
    painter.decorations.emplace("ROWS", std::move(decoration));
    sink.clear();
    painter.paint_grouping(sink, plain, kRowCell, palette);
    ASSERT_EQ(sink.icons(), (std::vector<std::string>{"lock"}));
    const PaintOp& note = *sink.of(PaintOp::Kind::kText)[1];
    EXPECT_FLOAT_EQ(note.clip.x, kRowCell.x + kRowCell.width - 36.0f - note_width);
    EXPECT_EQ(note.colour, palette.note);
    const PaintOp& lock = *sink.of(PaintOp::Kind::kIcon)[0];
    EXPECT_FLOAT_EQ(lock.rect.x + lock.rect.width + 4.0f, note.clip.x);

    // With chips the note ends a gap before the first chip; flagged chips take the warning style.
    painter.decorations.at("ROWS").chips = {rows_chip(30, 0), rows_chip(30, 2)};
    painter.decorations.at("ROWS").label = rows_label("(2)");
    painter.decorations.at("ROWS").label_x = 40.0f;
    sink.clear();
    painter.paint_grouping(sink, plain, kRowCell, palette);
    const auto chips = sink.of(PaintOp::Kind::kFillFramedRect);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0]->second, palette.warning_fill);
    EXPECT_EQ(chips[0]->colour, palette.warning_border);
    EXPECT_NE(chips[1]->second, palette.chip_base) << "the neutral fill is tinted";
    EXPECT_EQ(chips[1]->colour, faded(palette.secondary, 0.35f));
    const auto texts = sink.of(PaintOp::Kind::kText);
    EXPECT_FLOAT_EQ(texts[1]->clip.x, kRowCell.x + 8.0f + 40.0f + 8.0f) << "the count after the heading";
    EXPECT_FLOAT_EQ(texts.back()->clip.x + note_width, chips[0]->rect.x - 4.0f);
}

TEST(FieldRowRenderer, FieldRowsAndPlainRowsTakeTheirColours) {
    const RowPalette palette = rows_palette();
    FieldRowRenderer painter;
    FieldRowCell cell;
    cell.glyph = rows_label("\u2211");
    cell.name = rows_label("book");
    cell.detail = rows_label("SUM");
    cell.badge = rows_label("\u21931");
    RecordingSink sink;
    for (const bool hidden : {false, true}) {
        cell.hidden = hidden;
        sink.clear();
        painter.paint_field(sink, cell, kRowCell, palette);
        const auto texts = sink.of(PaintOp::Kind::kText);
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[1]->colour, hidden ? palette.secondary : palette.primary);
        EXPECT_FLOAT_EQ(texts[1]->clip.x, kRowCell.x + 30.0f);
        EXPECT_FLOAT_EQ(texts[2]->clip.x, kRowCell.x + 30.0f + cell.name->shown_width() + 8.0f);
        EXPECT_EQ(texts[3]->colour, palette.link);
        EXPECT_EQ(sink.count(PaintOp::Kind::kFillRect), 0u) << "field rows have no separator";
    }

    // The available table's cells: a category strong at x + 18, its field one level in at + 8.
    AvailableTree tree({{"Available fields", [](const AvailableEntry& row) { return table::TableValue::text(row.category); }}},
                       {{"id", [](const AvailableEntry& row) { return std::optional{table::TableValue::text(row.id)}; }}});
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
    for (const bool muted : {false, true}) {
        plain.muted_groups = muted;
        table::PaintOps ops;
        plain.paint(group, kRowCell, ops);
        plain.paint(field, kRowCell, ops);
        ASSERT_EQ(ops.size(), 2u);
        const auto& heading = std::get<table::TextOp>(ops.ops()[0]);
        const auto& value = std::get<table::TextOp>(ops.ops()[1]);
        EXPECT_EQ(heading.text, "Risk");
        EXPECT_TRUE(heading.strong);
        EXPECT_FLOAT_EQ(heading.box.x, kRowCell.x + 18.0f);
        EXPECT_EQ(heading.colour, muted ? palette.secondary : palette.primary);
        EXPECT_EQ(value.text, "PnL");
        EXPECT_FLOAT_EQ(value.box.x, kRowCell.x + 18.0f + 8.0f);
        EXPECT_EQ(value.colour, palette.secondary) << "field rows are unaffected by the feed";
    }
}

// The lists' secondary text is the table's grey in either look, not the dialog's secondary text.
TEST(RowPalette, SecondaryTextIsTheTablesGreyAndLinksTheAccent) {
    const struct {
        ConfigColours colours;
        ui_paint::Rgba secondary, link;
    } cases[] = {{ConfigColours::light(), {107, 114, 128, 1.0f}, {0, 95, 204, 1.0f}},
                 {ConfigColours::dark(), {138, 145, 157, 1.0f}, {108, 166, 255, 1.0f}}};
    for (const auto& look : cases) {
        const RowPalette palette = RowPalette::from(look.colours);
        EXPECT_EQ(palette.secondary, look.secondary) << (look.colours.light_look ? "light" : "dark");
        EXPECT_EQ(palette.link, look.link) << (look.colours.light_look ? "light" : "dark");
        EXPECT_NE(palette.secondary, look.colours.text_secondary);
    }
}

// Rows 26 high under a list whose rows start at y 100.
RowPlacement placement_fixture() {
    RowPlacement rows;
    rows.set_keys({"a", "b", "c", "d"});
    rows.set_geometry({10, 100, 300, 78}, 0.0f, 26.0f, 0.0f);
    return rows;
}

TEST(RowPlacement, APlacedRowStartsWhereItWasLetGo) {
    struct Case {
        const char* what;
        std::optional<std::size_t> gap;
        float x, y;
        float offset;
        std::optional<float> pending;
    };
    const Case kCases[] = {
        {"at its slot", std::nullopt, 10.0f, 152.0f, 0.0f, std::nullopt},
        {"only sideways", std::nullopt, 40.0f, 152.0f, 0.0f, 30.0f},
        {"above its slot", std::nullopt, 10.0f, 120.0f, -32.0f, std::nullopt},
        {"after an open gap", std::size_t{1}, 10.0f, 152.0f, -26.0f, std::nullopt},  // measured one row lower
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        RowPlacement rows = placement_fixture();
        rows.set_gap(c.gap, true);
        rows.set_keys({"a", "b", "c", "d", "e"});  // "e" fades in
        rows.place_row("c", 0.0f, 0.0f);           // an earlier offset the next placement clears
        rows.place_row("c", c.x, c.y);
        EXPECT_FLOAT_EQ(rows.vertical_offset("c"), c.offset);
        EXPECT_EQ(rows.pending() ? std::optional(rows.pending()->second) : std::nullopt, c.pending);
        EXPECT_FLOAT_EQ(rows.fade_in("c"), 1.0f);
        EXPECT_FLOAT_EQ(rows.fade_in("e"), 0.0f);
    }
    RowPlacement rows = placement_fixture();
    rows.place_row("c", 10.0f, 120.0f);
    for (int frame = 0; frame < 60 && rows.tick(1.0f / 60.0f);) ++frame;
    EXPECT_FALSE(rows.moving());
    EXPECT_EQ(rows.row_rect("c")->y, 152.0f) << "the glide ends in the slot";
}

TEST(RowPlacement, OpacityFadeInAndVisibleSlots) {
    RowPlacement rows = placement_fixture();
    rows.set_row_opacity({{"a", 1.7f}, {"b", -0.2f}, {"b", 0.5f}, {"zz", 0.1f}});
    EXPECT_FLOAT_EQ(rows.row_alpha("a"), 1.0f);
    EXPECT_FLOAT_EQ(rows.row_alpha("b"), 0.5f) << "a later pair wins";
    EXPECT_FLOAT_EQ(rows.row_alpha("zz"), 1.0f);
    rows.set_keys({"a", "b", "c", "d", "e"});
    rows.tick(0.09f);
    rows.set_row_opacity({{"e", 0.5f}});
    EXPECT_FLOAT_EQ(rows.row_alpha("e"), 0.25f) << "half of a half-done fade-in";
    EXPECT_FLOAT_EQ(rows.row_alpha("b"), 1.0f) << "a new list replaces the old factors";
    rows.set_row_opacity({});
    EXPECT_FLOAT_EQ(rows.row_alpha("e"), 0.5f);

    constexpr std::tuple<float, const char*, bool> kScrolls[] = {
        {0.0f, "d", false},   // below the 78 px of rows
        {20.0f, "d", true},   // partly shown at the bottom edge: the whole rectangle
        {30.0f, "a", false},  // scrolled above the rows
        {20.0f, "a", true},   // partly shown at the top edge
    };
    for (const auto& [scroll, key, shown] : kScrolls) {
        SCOPED_TRACE(testing::Message() << key << " at scroll " << scroll);
        rows.set_geometry({10, 100, 300, 78}, 0.0f, 26.0f, scroll);
        const std::optional<Rect> slot = rows.row_slot_rect(key);
        EXPECT_EQ(slot.has_value(), shown);
        if (slot) EXPECT_FLOAT_EQ(slot->height, 26.0f);
    }
    rows.set_geometry({10, 100, 300, 78}, 30.0f, 26.0f, 0.0f);
    EXPECT_FALSE(rows.row_slot_rect("zz"));
    EXPECT_FLOAT_EQ(rows.row_slot_rect("a")->y, 130.0f) << "rows start under the header";
    rows.set_geometry({10, 100, 300, 78}, 30.0f, 26.0f, 26.0f);
    EXPECT_FALSE(rows.row_slot_rect("a")) << "hidden under the header";
}

}  // namespace
}  // namespace velmar::configure
