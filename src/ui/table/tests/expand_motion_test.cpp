// Toggling a group: the band under it opens or closes over time, the rows below are pushed
// along, hidden rows slide away as ghosts, and everything comes to rest.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/table/motion_laws.hpp"
#include "ui/table/table.hpp"
#include "ui/table/tests/fixtures.hpp"

namespace velmar::table {
namespace {

using testing_rows::Row;

// A(0) with ten leaves, B(11) with two; 26 px rows under a 28 px header, 600 px high.
class ExpandMotion : public testing::Test {
protected:
    ExpandMotion() {
        rows_ = std::make_shared<TreeRows<Row>>(testing_rows::flat_groups({{"A", 10}, {"B", 2}}));
        TableColumns columns;
        columns.groupings = {"Outer"};
        columns.columns = {ColumnInfo::keyed("name")};
        table_.rect = {0, 0, 600, 600};
        table_.set_view(TableView{rows_, columns});
        table_.layout();
    }
    void settle() {
        for (int frame = 0; frame < 600 && table_.animate(1.0f / 60.0f); ++frame) {
        }
    }
    // Where the paint step draws a row's text, by tree node (the tree column's text clip).
    std::optional<float> drawn_y(NodeId node) {
        table_.paint(ui_paint::testing_fonts::fonts(), palette_, 1.0f);
        for (const TableOp& op : table_.ops()) {
            const auto* text = std::get_if<CellTextRecord>(&op);
            if (text && text->label.row == node && text->label.column == 0) return text->clip.y;
        }
        return std::nullopt;
    }
    NodeId node(const char* path) const { return rows_->row_by_path(path).value(); }
    // Where a row's text is drawn, unclipped (a ghost's clip is its band's).
    std::optional<float> text_y(NodeId row) {
        table_.paint(ui_paint::testing_fonts::fonts(), palette_, 1.0f);
        for (const TableOp& op : table_.ops()) {
            const auto* text = std::get_if<CellTextRecord>(&op);
            if (text && text->label.row == row && text->label.column == 0) return text->y;
        }
        return std::nullopt;
    }

    std::shared_ptr<TreeRows<Row>> rows_;
    Table table_;
    TablePalette palette_ = table_palette_for_theme(ui_paint::Theme::light());
};

TEST_F(ExpandMotion, OpeningSweepTimesItsBandAndRevealsTheChildren) {
    table_.state().set_expanded("A", false);
    table_.layout();
    EXPECT_TRUE(table_.apply_toggle("A"));
    ASSERT_EQ(table_.sweeps().size(), 1u);
    const Sweep& sweep = table_.sweeps().front();
    EXPECT_FALSE(sweep.closing);
    EXPECT_FLOAT_EQ(sweep.remaining, 260.0f);
    EXPECT_NEAR(sweep.duration, 0.208f, 0.001f);
    // At the start B still stands right under A, and A's children are all under A's bottom edge.
    EXPECT_EQ(drawn_y(node("B")), 28.0f + 26.0f);
    EXPECT_EQ(drawn_y(node("A\x1f" "A0")), std::nullopt);
    table_.animate(0.1f);
    const float midway = drawn_y(node("B")).value();
    EXPECT_GT(midway, 28.0f + 26.0f);
    EXPECT_LT(midway, 28.0f + 26.0f * 11);
    settle();
    EXPECT_TRUE(table_.sweeps().empty());
    EXPECT_EQ(drawn_y(node("B")), 28.0f + 26.0f * 11);
    EXPECT_EQ(drawn_y(node("A\x1f" "A0")), 28.0f + 26.0f);

    // A second group opening while another sweep runs settles by decay instead of a timed ease.
    table_.state().set_expanded("A", false);
    table_.state().set_expanded("B", false);
    table_.layout();
    table_.apply_toggle("A");
    table_.apply_toggle("B");
    ASSERT_EQ(table_.sweeps().size(), 2u);
    EXPECT_GT(table_.sweeps()[0].duration, 0.0f);
    EXPECT_EQ(table_.sweeps()[1].duration, 0.0f);
    settle();
    EXPECT_TRUE(table_.sweeps().empty());
}

TEST_F(ExpandMotion, ClosingSweepLeavesGhostsThatSlideAway) {
    EXPECT_FALSE(table_.apply_toggle("A"));
    ASSERT_EQ(table_.sweeps().size(), 1u);
    EXPECT_TRUE(table_.sweeps().front().closing);
    EXPECT_EQ(table_.ghosts().size(), 10u);
    // B is first drawn where it was, below the closing band, then moves up under A.
    EXPECT_EQ(drawn_y(node("B")), 28.0f + 26.0f * 11);
    EXPECT_EQ(drawn_y(node("A\x1f" "A0")), 28.0f + 26.0f);  // a ghost, still in place
    table_.animate(0.1f);
    EXPECT_LT(drawn_y(node("B")).value(), 28.0f + 26.0f * 11);
    settle();
    EXPECT_TRUE(table_.ghosts().empty());
    EXPECT_EQ(drawn_y(node("B")), 28.0f + 26.0f);
    EXPECT_EQ(drawn_y(node("A\x1f" "A0")), std::nullopt);
}

// A(0) over X(1) with three leaves and Y(5) with two, then B(8) over Z with two.
class NestedMotion : public ExpandMotion {
protected:
    NestedMotion() {
        rows_ = std::make_shared<TreeRows<Row>>(testing_rows::two_groupings(), testing_rows::name_and_value());
        for (const char* name : {"x0", "x1", "x2"}) rows_->insert_row(Row{"A", "X", name, {}});
        for (const char* name : {"y0", "y1"}) rows_->insert_row(Row{"A", "Y", name, {}});
        for (const char* name : {"z0", "z1"}) rows_->insert_row(Row{"B", "Z", name, {}});
        TableColumns columns;
        columns.groupings = {"Outer", "Inner"};
        columns.columns = {ColumnInfo::keyed("name")};
        table_.set_view(TableView{rows_, columns});
        table_.layout();
    }
};

// Closing a group while a group inside it is still closing: the inner band's ghosts go on with
// the outer band from where they are drawn, instead of vanishing with the inner band.
TEST_F(NestedMotion, GhostsOfAClosingGroupInsideMoveOnWithTheOuterBand) {
    const std::string x = std::string("A\x1f") + "X";
    const NodeId x0 = node((x + "\x1fx0").c_str());
    EXPECT_FALSE(table_.apply_toggle(x));
    table_.animate(0.05f);
    const std::optional<float> before = text_y(x0);
    ASSERT_TRUE(before) << "x0 is drawn as a ghost of X";

    EXPECT_FALSE(table_.apply_toggle("A"));
    table_.animate(0.0f);  // X, hidden now, ends its band
    const auto under_a = std::count_if(table_.ghosts().begin(), table_.ghosts().end(), [&](const Ghost& ghost) {
        return ghost.anchored && ghost.parent == node("A") && ghost.node == x0;
    });
    EXPECT_EQ(under_a, 1) << "x0 slides on under A";
    EXPECT_EQ(text_y(x0), before) << "and is drawn where it was";
    settle();
    EXPECT_TRUE(table_.ghosts().empty());
    EXPECT_EQ(drawn_y(node("B")), 28.0f + 26.0f);
}

// Closing the last group at the end of a long table shortens the content under the scroll
// offset, which moves back: the rows start where they were drawn and glide from there.
TEST_F(ExpandMotion, AScrollMovedByTheChangeLeavesEveryRowWhereItWasDrawn) {
    rows_ = std::make_shared<TreeRows<Row>>(testing_rows::flat_groups({{"A", 30}, {"B", 10}}));
    table_.set_view(TableView{rows_, table_.view()->columns});
    settle();  // the rows the new view moved slide into place first
    table_.vertical.offset = table_.vertical.content;  // the end
    table_.layout();
    const float end = table_.vertical.offset;
    const NodeId a25 = node("A\x1f" "A25"), b = node("B"), b5 = node("B\x1f" "B5");
    const std::optional<float> before_a25 = text_y(a25), before_b = text_y(b), before_b5 = text_y(b5);
    ASSERT_TRUE(before_a25 && before_b && before_b5);

    EXPECT_FALSE(table_.apply_toggle("B"));
    EXPECT_LT(table_.vertical.offset, end) << "the shorter content pulls the scroll back";
    EXPECT_EQ(text_y(a25), before_a25);
    EXPECT_EQ(text_y(b), before_b);
    EXPECT_EQ(text_y(b5), before_b5) << "B5's ghost";
    settle();
    EXPECT_TRUE(table_.ghosts().empty());
    EXPECT_TRUE(table_.row_offsets().empty());
    EXPECT_EQ(text_y(b).value(), *before_b + (end - table_.vertical.offset));
}

TEST_F(ExpandMotion, ReversalStartsFromWhatWasReached) {
    // Open and close again before a frame: nothing was revealed, so nothing closes.
    table_.state().set_expanded("A", false);
    table_.layout();
    table_.apply_toggle("A");
    table_.apply_toggle("A");
    EXPECT_TRUE(table_.sweeps().empty());
    EXPECT_TRUE(table_.ghosts().empty());

    // Half revealed, then closed: the closing band is the revealed half.
    table_.apply_toggle("A");
    const float duration = table_.sweeps().front().duration;
    table_.animate(duration / 2.0f);
    const float revealed = 260.0f - table_.sweeps().front().remaining;
    table_.apply_toggle("A");
    ASSERT_EQ(table_.sweeps().size(), 1u);
    EXPECT_NEAR(table_.sweeps().front().remaining, revealed, 0.01f);
}

TEST_F(ExpandMotion, ABandCutShortByAChangeUnderItHandsItsRestToTheRows) {
    table_.state().set_expanded("A", false);
    table_.layout();
    table_.apply_toggle("A");
    table_.animate(0.05f);
    const float before = drawn_y(node("B")).value();
    ASSERT_GT(before, 28.0f + 26.0f);
    ASSERT_LT(before, 28.0f + 26.0f * 11);

    // A row arrives in A while its band opens: the sweep ends, and B goes on from where it was
    // drawn (one row lower, for the new row) rather than jumping to its resting place.
    rows_->insert_row(Row{"A", "", "A10", {}});
    table_.animate(0.0f);
    EXPECT_TRUE(table_.sweeps().empty());
    EXPECT_NEAR(drawn_y(node("B")).value(), before + 26.0f, 1.0f);
    settle();
    EXPECT_EQ(drawn_y(node("B")), 28.0f + 26.0f * 12);
}

// A band far taller than the view closes only what was in view, in whole rows: the rows after it
// jump by the rest and then follow the band as it closes.
TEST_F(ExpandMotion, ATallBandClosesWhatWasInViewAndTheRowsAfterItJumpTheRest) {
    rows_ = std::make_shared<TreeRows<Row>>(testing_rows::flat_groups({{"A", 40}, {"B", 2}}));
    table_.set_view(TableView{rows_, table_.view()->columns});
    settle();
    EXPECT_FALSE(table_.apply_toggle("A"));
    ASSERT_EQ(table_.sweeps().size(), 1u);
    // A 572 px body under A's bottom edge at 26: 22 rows of the 40 are in view.
    EXPECT_FLOAT_EQ(table_.sweeps().front().remaining, 26.0f * 22);
    EXPECT_FALSE(table_.row_offsets().contains(node("B"))) << "B stands right under the band";
    EXPECT_EQ(table_.ghosts().size(), 22u);
    table_.animate(0.1f);
    const float midway = drawn_y(node("B")).value();
    EXPECT_GT(midway, 28.0f + 26.0f);
    EXPECT_LT(midway, 28.0f + 26.0f * 23);
    settle();
    EXPECT_TRUE(table_.ghosts().empty());
    EXPECT_EQ(drawn_y(node("B")), 28.0f + 26.0f);
}

// A level button toggles every group of a level at once: each band moves as its own toggle
// would, and a lower band's rows start where they were drawn, not moved again by the bands above.
TEST_F(ExpandMotion, LevelStepsMoveEveryBandTheyToggle) {
    const float top = 28.0f, h = 26.0f;
    struct Case {
        const char* name;
        bool expand;
        std::size_t ghosts;
        float b_from, b_to;                   // where B is drawn, first and at rest
        std::optional<float> b0_from, b0_to;  // B's first child (a ghost while closing)
    };
    const Case cases[] = {
        {"closing both", false, 12, top + h * 11, top + h, top + h * 12, std::nullopt},
        {"opening both", true, 0, top + h, top + h * 11, std::nullopt, top + h * 12},
    };
    for (const Case& c : cases) {
        table_.state().set_expanded("A", !c.expand);
        table_.state().set_expanded("B", !c.expand);
        table_.layout();
        settle();
        table_.toggle_level(c.expand);
        EXPECT_EQ(table_.state().is_expanded("A"), c.expand) << c.name;
        EXPECT_EQ(table_.state().is_expanded("B"), c.expand) << c.name;
        ASSERT_EQ(table_.sweeps().size(), 2u) << c.name;
        for (const Sweep& sweep : table_.sweeps()) {
            EXPECT_EQ(sweep.closing, !c.expand) << c.name;
            EXPECT_GT(sweep.duration, 0.0f) << c.name << ": none ran before, so every band is timed";
        }
        EXPECT_EQ(table_.ghosts().size(), c.ghosts) << c.name;
        EXPECT_EQ(drawn_y(node("B")), c.b_from) << c.name;
        EXPECT_EQ(drawn_y(node("B\x1f" "B0")), c.b0_from) << c.name;
        table_.animate(0.05f);
        const float midway = drawn_y(node("B")).value();
        EXPECT_GT(midway, std::min(c.b_from, c.b_to)) << c.name;
        EXPECT_LT(midway, std::max(c.b_from, c.b_to)) << c.name;
        settle();
        EXPECT_TRUE(table_.sweeps().empty()) << c.name;
        EXPECT_TRUE(table_.ghosts().empty()) << c.name;
        EXPECT_EQ(drawn_y(node("B")), c.b_to) << c.name;
        EXPECT_EQ(drawn_y(node("B\x1f" "B0")), c.b0_to) << c.name;
    }
}

// Without bands a toggle still moves: B glides from where it was drawn, the rows that appear
// come out from under A and fade in, the rows that go fade out where they stood.
TEST_F(ExpandMotion, WithoutSweepsRowsGlideAndFade) {
    const float top = 28.0f, h = 26.0f;
    table_.settings.expand_animation = ExpandAnimation::kOff;
    struct Case {
        const char* name;
        bool level;  // through a level step rather than A's own toggle
        bool expand;
        float b_from, b_to;
        std::size_t fades, ghosts;
    };
    const Case cases[] = {
        {"opening", false, true, top + h, top + h * 11, 10, 0},
        {"closing", false, false, top + h * 11, top + h, 0, 10},
        {"opening a level", true, true, top + h, top + h * 11, 12, 0},
        {"closing a level", true, false, top + h * 11, top + h, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table_.state().set_expanded("A", !c.expand);
        table_.state().set_expanded("B", c.level ? !c.expand : true);
        table_.layout();
        settle();
        if (c.level) {
            table_.toggle_level(c.expand);
        } else {
            table_.apply_toggle("A");
        }
        EXPECT_TRUE(table_.sweeps().empty());
        EXPECT_EQ(table_.fades().size(), c.fades);
        EXPECT_EQ(table_.ghosts().size(), c.ghosts);
        EXPECT_EQ(drawn_y(node("B")), c.b_from);
        if (c.expand) EXPECT_EQ(drawn_y(node("A\x1f" "A0")), top) << "out from under A";
        EXPECT_TRUE(table_.animate(kFadeSeconds / 2.0f));
        settle();
        EXPECT_TRUE(table_.fades().empty());
        EXPECT_TRUE(table_.ghosts().empty());
        EXPECT_EQ(drawn_y(node("B")), c.b_to);
    }
}

TEST_F(ExpandMotion, SettlingBandsRevealTopDownAndCoverFromBelow) {
    const float top = 28.0f, h = 26.0f;
    table_.settings.expand_animation = ExpandAnimation::kSettle;
    const NodeId first = node("A\x1f" "A0"), last = node("A\x1f" "A9");

    // Opening: B is pulled up by what is not revealed yet; A's children come in from the top.
    table_.state().set_expanded("A", false);
    table_.layout();
    EXPECT_TRUE(table_.apply_toggle("A"));
    ASSERT_EQ(table_.sweeps().size(), 1u);
    EXPECT_EQ(table_.sweeps().front().style, SweepStyle::kSettling);
    EXPECT_EQ(table_.sweeps().front().duration, 0.0f);
    EXPECT_FLOAT_EQ(table_.sweeps().front().extent, 10 * h);
    EXPECT_EQ(drawn_y(node("B")), top + h);
    EXPECT_EQ(drawn_y(first), std::nullopt);
    table_.animate(0.1f);
    const float b_midway = drawn_y(node("B")).value();
    EXPECT_GT(b_midway, top + h);
    EXPECT_LT(b_midway, top + h * 11);
    EXPECT_EQ(drawn_y(first), top + h) << "the first child shows at its place, not sliding";
    // The plan names the row at the band's reveal edge.
    const WindowPlan plan = table_.window_plan();
    ASSERT_EQ(plan.edges.size(), 1u);
    ASSERT_TRUE(plan.edges.front().node.has_value());
    EXPECT_EQ(rows_->parent(*plan.edges.front().node), node("A"));
    EXPECT_NEAR(plan.edges.front().in_band, b_midway - top - h, 0.5f);

    // Closing halfway: the closing band starts from what the opening one had revealed.
    EXPECT_FALSE(table_.apply_toggle("A"));
    ASSERT_EQ(table_.sweeps().size(), 1u);
    EXPECT_TRUE(table_.sweeps().front().closing);
    EXPECT_NEAR(table_.sweeps().front().remaining, plan.edges.front().in_band, 0.5f);
    settle();
    EXPECT_TRUE(table_.sweeps().empty());
    EXPECT_TRUE(table_.ghosts().empty());
    EXPECT_EQ(drawn_y(node("B")), top + h);

    // Closing from rest: the ghosts stay where they stand and the band covers them from below.
    EXPECT_TRUE(table_.apply_toggle("A"));
    settle();
    EXPECT_EQ(drawn_y(node("B")), top + h * 11);
    EXPECT_FALSE(table_.apply_toggle("A"));
    EXPECT_EQ(table_.ghosts().size(), 10u);
    EXPECT_EQ(drawn_y(node("B")), top + h * 11);
    table_.animate(0.05f);
    EXPECT_EQ(drawn_y(first), top + h) << "the top ghost is still shown";
    EXPECT_EQ(drawn_y(last), std::nullopt) << "the bottom ghost is covered first";
    settle();
    EXPECT_TRUE(table_.ghosts().empty());
    EXPECT_EQ(drawn_y(node("B")), top + h);
}

TEST(SweepGeometry, SettlingBandsShiftTheRowsAfterTheirSubtree) {
    constexpr float h = 26.0f;
    struct Case {
        const char* name;
        bool closing;
        float remaining, extent;
        std::uint64_t shift_row;
        float reveal_bottom, shift;
    };
    // Parent at row 2 over 4 visible rows: band top 3h, whole height 4h.
    const Case cases[] = {
        {"opening, nothing revealed", false, 4 * h, 4 * h, 7, 3 * h, -4 * h},
        {"opening, one row revealed", false, 3 * h, 4 * h, 7, 4 * h, -3 * h},
        {"opening, only two rows in view", false, 2 * h, 2 * h, 7, 3 * h, -4 * h},
        {"closing, with one row above the view", true, 2 * h, h, 3, 6 * h, 3 * h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sweep sweep{1, c.remaining, c.extent, 0.0f, 0.0f, c.remaining, 0.0f, c.closing, SweepStyle::kSettling};
        const SweepGeometry geometry = sweep_geometry(sweep, 2, 4, h);
        EXPECT_EQ(geometry.shift_row, c.shift_row);
        EXPECT_FLOAT_EQ(geometry.top, 3 * h);
        EXPECT_FLOAT_EQ(geometry.reveal_bottom, c.reveal_bottom);
        EXPECT_FLOAT_EQ(geometry.shift, c.shift);
    }
}

}  // namespace
}  // namespace velmar::table
