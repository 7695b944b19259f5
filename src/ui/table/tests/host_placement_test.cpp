// A host's own hand on the rows: a placed row gliding in from a point, per-row opacity, a
// drag from outside the table previewed as a gap and answered with its drop place, the chip
// under a point and the scroll step.
#include <gtest/gtest.h>

#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table/tests/gesture_fixtures.hpp"

namespace velmar::table {
namespace {

using testing_gestures::Gestures;
using testing_gestures::path;

// Visible rows, 26 high under a 28 header: A(0) A0 A1 A2 B(4) B0 B1.
class HostPlacement : public Gestures {
protected:
    NodeId node(const std::string& row) const { return *table_.rows()->row_by_path(row); }
    float offset(const std::string& row) {
        const auto found = table_.row_offsets().find(node(row));
        return found == table_.row_offsets().end() ? 0.0f : found->second;
    }
};

TEST_F(HostPlacement, APlacedRowGlidesFromItsPointIntoItsSlot) {
    struct Case {
        const char* name;
        float x, y;
        bool open_gap;  // an outside preview's gap just above A2 pushes it one slot lower
        float dy;
        std::optional<float> dx;
    };
    const std::string a2 = path("A", "A2");
    const std::vector<Case> cases{
        {"at its slot", 0.0f, 28.0f + 3 * 26.0f, false, 0.0f, std::nullopt},
        {"only sideways", 40.0f, 28.0f + 3 * 26.0f, false, 0.0f, 40.0f},
        {"from above", 0.0f, 28.0f + 1 * 26.0f, false, -52.0f, 0.0f},
        {"below an open gap", 0.0f, 28.0f + 3 * 26.0f, true, -26.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table& table = table_;
        table.end_interaction();
        table.row_offsets().clear();
        table.row_fades()[node(a2)] = 0.3f;
        if (c.open_gap) table.drag_over(10.0f, 28.0f + 2 * 26.0f + 5.0f, 5.0f, std::nullopt);
        table.row_offsets().clear();
        table.place_row(a2, c.x, c.y);
        EXPECT_FLOAT_EQ(offset(a2), c.dy);
        EXPECT_FALSE(table.row_fades().contains(node(a2)));  // opaque at once
        const auto glide = table.pending_glide();
        EXPECT_EQ(glide.has_value(), c.dx.has_value());
        if (glide && c.dx) EXPECT_FLOAT_EQ(glide->second, *c.dx);
    }
    // The glides settle.
    table_.end_interaction();
    for (int frame = 0; frame < 200 && table_.animate(1.0f / 60.0f); ++frame) {
    }
    EXPECT_FALSE(table_.pending_glide());
    EXPECT_FLOAT_EQ(offset(a2), 0.0f);
}

TEST_F(HostPlacement, RowOpacityIsClampedAndTimesTheFadeIn) {
    const std::string a0 = path("A", "A0"), a1 = path("A", "A1");
    table_.set_row_opacity({{a0, 1.7f}, {a1, -0.2f}, {"nowhere", 0.5f}});
    EXPECT_FLOAT_EQ(table_.row_alpha(a0), 1.0f);
    EXPECT_FLOAT_EQ(table_.row_alpha(a1), 0.0f);
    EXPECT_FLOAT_EQ(table_.row_alpha("nowhere"), 1.0f);
    table_.set_row_opacity({{a0, 0.5f}});
    table_.row_fades()[node(a0)] = 0.6f;
    EXPECT_FLOAT_EQ(table_.row_alpha(a0), 0.3f);
    EXPECT_FLOAT_EQ(table_.row_alpha(a1), 1.0f);  // a new list replaces the old one
    table_.set_row_opacity({});
    table_.row_fades().clear();
    EXPECT_FLOAT_EQ(table_.row_alpha(a0), 1.0f);
}

TEST_F(HostPlacement, DimmedAndPlacedRowsArePaintedSo) {
    const std::string a1 = path("A", "A1");
    table_.set_row_opacity({{a1, 0.25f}});
    table_.place_row(a1, 30.0f, 28.0f + 2 * 26.0f);
    table_.paint(ui_paint::testing_fonts::fonts(), TablePalette{}, 1.0f);
    std::optional<float> dimmed_alpha, other_alpha, dimmed_x, other_x;
    for (const TableOp& op : table_.ops()) {
        const auto* text = std::get_if<CellTextRecord>(&op);
        if (!text || text->label.column != 0) continue;
        if (text->label.row == node(a1)) dimmed_alpha = text->colour.a, dimmed_x = text->x;
        if (text->label.row == node(path("A", "A0"))) other_alpha = text->colour.a, other_x = text->x;
    }
    ASSERT_TRUE(dimmed_alpha && other_alpha);
    EXPECT_NEAR(*dimmed_alpha, *other_alpha * 0.25f, 1e-4f);
    EXPECT_NEAR(*dimmed_x - *other_x, 30.0f, 0.5f);
}

TEST_F(HostPlacement, TheSlotRectShowsOnlyRowsInTheRowsArea) {
    struct Case {
        const char* name;
        float scroll;
        std::optional<float> top;  // of A1 (row 2)
    };
    const std::vector<Case> cases{
        {"in view", 0.0f, 28.0f + 52.0f},
        {"partly under the header", 40.0f, 28.0f + 12.0f},
        {"wholly under the header", 78.0f, std::nullopt},
    };
    table_.rect.height = 28.0f + 26.0f * 3.0f;  // three rows show
    table_.vertical.content = 7 * 26.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table_.vertical.offset = c.scroll;
        const std::optional<RectF> rect = table_.row_slot_rect(path("A", "A1"));
        EXPECT_EQ(rect.has_value(), c.top.has_value());
        if (rect && c.top) {
            EXPECT_FLOAT_EQ(rect->y, *c.top);
            EXPECT_FLOAT_EQ(rect->height, 26.0f);
            EXPECT_FLOAT_EQ(rect->width, table_.rect.width);
        }
    }
    EXPECT_FALSE(table_.row_slot_rect("nowhere"));
}

TEST_F(HostPlacement, AnOutsideDragOpensAGapAndAnswersItsDropPlace) {
    struct Case {
        const char* name;
        float y;  // the held row's top; the pointer holds it 13 below, at y + 13: over a
                  // row's upper half it lands before the row, over its lower half after it
        std::optional<std::pair<std::string, std::uint64_t>> target;
    };
    const float top = 28.0f;
    const std::vector<Case> cases{
        {"over the first group", top - 2.0f, std::pair{std::string("A"), std::uint64_t{0}}},
        {"right under the first group", top + 26.0f - 2.0f, std::pair{std::string("A"), std::uint64_t{0}}},
        {"after A1", top + 3 * 26.0f - 2.0f, std::pair{std::string("A"), std::uint64_t{2}}},
        {"after the first group's last row", top + 4 * 26.0f - 2.0f, std::pair{std::string("A"), std::uint64_t{3}}},
        {"past the last row", top + 10 * 26.0f, std::pair{std::string("B"), std::uint64_t{2}}},
        {"outside the table", 900.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table_.drag_over(50.0f, c.y + 13.0f, 13.0f, std::nullopt);
        EXPECT_EQ(table_.drop_gap().has_value(), c.target.has_value());
        EXPECT_EQ(table_.take_drop_target(), c.target);
        EXPECT_FALSE(table_.drop_gap().has_value());  // taking the target closes the preview
        EXPECT_FALSE(table_.take_drop_target());
    }
}

TEST_F(HostPlacement, TheRowsAnOutsideGapPassesGlideAndAFoldedGroupTakesTheDropAtItsEnd) {
    table_.drag_over(50.0f, 28.0f + 26.0f, 13.0f, std::nullopt);  // the gap at row 1
    const std::string b0 = path("B", "B0");
    EXPECT_FLOAT_EQ(offset(b0), -26.0f);  // it was drawn one slot higher and glides down
    EXPECT_EQ(table_.drop_gap(), std::optional<std::uint64_t>{1});
    EXPECT_FALSE(table_.drag_over(50.0f, 28.0f + 30.0f, 13.0f, std::nullopt));  // the same slot
    // The preview carries none of the table's rows: nothing is drawn as a held row.
    table_.paint(ui_paint::testing_fonts::fonts(), TablePalette{}, 1.0f);
    for (const TableOp& op : table_.ops())
        if (const auto* text = std::get_if<CellTextRecord>(&op)) EXPECT_NE(text->label.row, kRootNode);
    table_.end_interaction();
    EXPECT_FALSE(table_.drop_gap().has_value());
    EXPECT_FLOAT_EQ(offset(b0), 0.0f);  // closing lets it glide back up

    table_.apply_toggle("A");  // A folds: A(0) B(1) B0 B1
    table_.layout();
    table_.drag_over(50.0f, 28.0f + 26.0f, 13.0f, std::nullopt);
    EXPECT_EQ(table_.take_drop_target(), (std::pair{std::string("A"), std::uint64_t{3}}));
}

// A renderer that claims a chip on group rows over x in [100, 150).
class ChipRenderer : public CellRenderer {
public:
    void paint(const CellPaint&, const Rect&, PaintOps&) const override {}
    CellHitCode hit(const CellPaint& cell, const Rect&, float x, float) const override {
        if (!cell.has_children || x < 100.0f || x >= 150.0f) return {};
        return {kChipHitCode, 1};
    }
};

TEST_F(HostPlacement, AChipIsFoundOnGroupRowsThroughTheRenderer) {
    table_.set_cell_renderer(kTreeCellKind, std::make_shared<ChipRenderer>());
    struct Case {
        const char* name;
        float x, y;
        std::optional<std::pair<std::string, std::uint32_t>> chip;
    };
    const std::vector<Case> cases{
        {"on the chip of A", 120.0f, 28.0f + 13.0f, std::pair{std::string("A"), 1u}},
        {"beside it", 60.0f, 28.0f + 13.0f, std::nullopt},
        {"on a leaf row", 120.0f, 28.0f + 26.0f + 13.0f, std::nullopt},
        {"below the rows", 120.0f, 390.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table_.chip_at(c.x, c.y), c.chip);
    }
}

TEST_F(HostPlacement, ScrollingClampsToTheContentAndNeedsHorizontalScrollingSideways) {
    table_.rect.height = 28.0f + 26.0f * 3.0f;
    table_.layout();
    EXPECT_TRUE(table_.scroll(1000.0f, false));
    EXPECT_FLOAT_EQ(table_.vertical.offset, 7 * 26.0f - 3 * 26.0f);
    EXPECT_FALSE(table_.scroll(10.0f, false));
    EXPECT_TRUE(table_.scroll(-1000.0f, false));
    EXPECT_FLOAT_EQ(table_.vertical.offset, 0.0f);
    table_.settings.horizontal_scroll = false;
    EXPECT_FALSE(table_.scroll(50.0f, true));
}

}  // namespace
}  // namespace velmar::table
