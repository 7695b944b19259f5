// Scripted pointer input against a small table: what the host hears, and what the table keeps.
#include <memory>

#include <gtest/gtest.h>

#include "shell/ui_shell/perf.hpp"
#include "ui/table/perf_records.hpp"
#include "ui/table/motion_laws.hpp"
#include "ui/table/table.hpp"
#include "ui/table/tests/gesture_fixtures.hpp"

namespace velmar::table {
namespace {

using testing_rows::Row;
using testing_gestures::Gestures;
using testing_gestures::path;

TEST_F(Gestures, BodyPressesSelectRowsOrCells) {
    EXPECT_EQ(table_.press(300, row_y(2), 0, false), (std::optional<TableEvent>{RowSelected{path("A", "A1")}}));
    EXPECT_EQ(table_.state().selected(), path("A", "A1"));
    EXPECT_EQ(table_.release(), std::nullopt);

    table_.settings.cell_selection = true;
    EXPECT_EQ(table_.press(300, row_y(1), 0, false),
              (std::optional<TableEvent>{CellSelected{path("A", "A0"), "name"}}));
    EXPECT_TRUE(table_.pointer_move(380, row_y(3)));  // another cell: the range grows
    EXPECT_FALSE(table_.pointer_move(381, row_y(3)));  // the same cell, the same row
    ASSERT_TRUE(table_.state().cell_range());
    EXPECT_EQ(table_.state().cell_range()->focus_row, path("A", "A2"));
    EXPECT_EQ(table_.state().cell_range()->focus_column, "value");
    (void)table_.release();
    table_.pointer_move(300, row_y(6));  // released: moves no longer extend it
    EXPECT_EQ(table_.state().cell_range()->focus_row, path("A", "A2"));

    EXPECT_EQ(table_.press(300, 395, 0, false), std::nullopt);  // below the last row
}

TEST_F(Gestures, CaretPressTogglesAtTheRelease) {
    EXPECT_EQ(table_.press(12, row_y(0), 0, false), std::nullopt);
    EXPECT_TRUE(table_.state().is_expanded("A"));
    EXPECT_EQ(table_.release(), (std::optional<TableEvent>{RowToggled{"A", false}}));
    EXPECT_EQ(table_.release(), std::nullopt);  // once
    table_.layout();
    EXPECT_EQ(table_.row_at(300, row_y(1)), (std::optional<std::pair<std::string, bool>>{{"B", false}}));
}

TEST_F(Gestures, HeaderClickUnlessTheLabelWasDragged) {
    EXPECT_EQ(click(250, 14), (std::optional<TableEvent>{HeaderClicked{"name"}}));
    (void)table_.press(250, 14, 0, false);
    table_.pointer_move(252.9, 14);  // under 3 px: still a click
    EXPECT_EQ(table_.release(), (std::optional<TableEvent>{HeaderClicked{"name"}}));
    (void)table_.press(250, 14, 0, false);
    table_.pointer_move(253, 14);
    EXPECT_EQ(table_.release(), std::nullopt);
}

TEST_F(Gestures, ResizeHandleDragsWidthsAndReportsTheLaidOutWidth) {
    table_.settings.header_gestures = false;
    table_.settings.resizable_columns = true;
    constexpr std::pair<double, float> kCases[] = {{-30, 70}, {-80, 40}, {+45, 145}};
    for (const auto& [travel, width] : kCases) {
        SCOPED_TRACE(testing::Message() << "travel=" << travel);
        table_.state().clear_column_width("name");
        table_.layout();
        (void)table_.press(316, 14, 0, false);  // the handle: the last 8 px of "name"
        EXPECT_TRUE(table_.pointer_move(316 + travel, 14));
        EXPECT_EQ(table_.state().column_width("name"), width);  // stored while dragging
        EXPECT_EQ(table_.release(), (std::optional<TableEvent>{ColumnResized{"name", width}}));
    }
    // Back where it started: nothing to report.
    (void)table_.press(316, 14, 0, false);
    table_.pointer_move(346, 14);
    table_.pointer_move(316.2, 14);
    EXPECT_EQ(table_.release(), std::nullopt);
}

TEST_F(Gestures, DoubleClickOnAHandleAsksAFit) {
    table_.settings.header_gestures = false;
    table_.settings.resizable_columns = true;
    ui_shell::perf_set_recording(true);
    (void)ui_shell::perf_take_counts();
    const auto fit_asked = [] {
        std::uint64_t asked = 0;
        for (const ui_shell::PerfCount& count : ui_shell::perf_take_counts()) {
            if (count.name == "fit.asked") asked += count.total;
        }
        return asked;
    };
    const auto fit_queued = [&] {
        const auto request = table_.take_fit_request();
        return request && !request->columns.empty();
    };
    constexpr std::tuple<std::uint64_t, std::uint64_t, bool> kCases[] = {
        {1000, 1399, true}, {1000, 1400, false}, {0, 0, false}};
    for (const auto& [first, second, fits] : kCases) {
        SCOPED_TRACE(testing::Message() << first << " then " << second);
        (void)click(500, 14);  // a press elsewhere ends any earlier double click
        (void)fit_queued();
        (void)click(316, 14, first);
        table_.pointer_move(316, 100);  // moving between the presses does not matter
        (void)click(316, 14, second);
        EXPECT_EQ(fit_queued(), fits);
        EXPECT_EQ(fit_asked(), fits ? 1u : 0u);
    }
    // Dragging the first press sideways makes it a resize, not half of a double click.
    (void)table_.press(316, 14, 1000, false);
    table_.pointer_move(330, 14);
    table_.pointer_move(316, 14);
    (void)table_.release();
    (void)click(316, 14, 1100);
    EXPECT_FALSE(fit_queued());
    ui_shell::perf_set_recording(false);
}

TEST_F(Gestures, LabelDragReordersAndReportsColumnMoved) {
    table_.settings.header_gestures = true;
    // name (220..320) dragged right until its right edge passes value's middle (370).
    EXPECT_EQ(drag(240, 14, 300, 14), (std::optional<TableEvent>{ColumnMoved{"name", 2}}));
    EXPECT_EQ(table_.header().path_key(table_.leaf_spans()[1].leaf), "value");
    // The tree column never moves.
    EXPECT_EQ(drag(100, 14, 500, 14), std::nullopt);
}

TEST_F(Gestures, LevelButtonsCloseAndOpenOneLevel) {
    const auto buttons = table_.level_buttons(table_.leaf_spans());
    ASSERT_TRUE(buttons);
    const auto centre = [](const RectF& r) { return std::pair{r.x + r.width / 2.0, r.y + r.height / 2.0}; };
    const auto [cx, cy] = centre(buttons->first);
    EXPECT_EQ(click(cx, cy), std::nullopt);
    EXPECT_FALSE(table_.state().is_expanded("A"));
    EXPECT_FALSE(table_.state().is_expanded("B"));
    EXPECT_FALSE(table_.sweeps().empty()) << "the closing bands move rather than jump";
    while (table_.animate(1.0f / 60.0f)) {
    }
    const auto [ex, ey] = centre(buttons->second);
    (void)table_.press(ex, ey, 0, false);
    table_.pointer_move(ex + 3, ey);  // 3 px drops the button press
    (void)table_.release();
    EXPECT_FALSE(table_.state().is_expanded("A"));
    (void)click(ex, ey);
    EXPECT_TRUE(table_.state().is_expanded("A"));
}

// A0 carried down past A1 and A2 lands after A2; every refused or cancelled carry reports
// nothing and leaves the tree as it was.
TEST_F(Gestures, RowDragMovesTheNodeAndReportsRowMoved) {
    table_.settings.row_drag_mode = RowDragMode::kReparent;
    EXPECT_EQ(drag(300, row_y(1), 300, row_y(3)),
              (std::optional<TableEvent>{RowMoved{path("A", "A0"), "A", 3}}));
    EXPECT_EQ(rows_->path_of(rows_->children(rows_->group_by_path("A").value())[2]), path("A", "A0"));
    table_.layout();
    EXPECT_EQ(table_.row_at(300, row_y(3)), (std::optional<std::pair<std::string, bool>>{{path("A", "A0"), true}}));

    // Let go on its own gap, or just below itself: nothing moves.
    EXPECT_EQ(drag(300, row_y(1), 300, row_y(1) + 5), std::nullopt);

    // Siblings only: A1 (now row 1) carried into B's rows cannot change its parent.
    table_.settings.row_drag_mode = RowDragMode::kSiblings;
    EXPECT_EQ(drag(300, row_y(1), 300, row_y(6)), std::nullopt);
    EXPECT_EQ(rows_->parent(rows_->row_by_path(path("A", "A1")).value()), rows_->group_by_path("A").value());

    // A press while a row is carried cancels the carry.
    table_.settings.row_drag_mode = RowDragMode::kReparent;
    (void)table_.press(300, row_y(1), 0, false);
    table_.pointer_move(300, row_y(3));
    EXPECT_EQ(table_.press(300, row_y(5), 0, false), (std::optional<TableEvent>{RowSelected{path("B", "B0")}}));
    EXPECT_EQ(table_.release(), std::nullopt);
    EXPECT_EQ(rows_->path_of(rows_->children(rows_->group_by_path("A").value())[0]), path("A", "A1"));

    // Rows the table does not own are never carried.
    table_.set_owned_rows(nullptr);
    EXPECT_FALSE(table_.can_drag_row(rows_->row_by_path(path("A", "A1")).value()));
}

TEST_F(Gestures, RowDropOntoAGroupMovesItInAndOpensTheGroup) {
    // Values 1, 2, 4 in A and 8, 16 in B: the groups' sums follow the row that moves.
    TreeRows<Row> valued({{"Outer", [](const Row& row) { return TableValue::text(row.outer); }}},
                         testing_rows::name_and_value());
    std::int64_t value = 1;
    for (const auto& [group, count] : {std::pair{"A", 3}, std::pair{"B", 2}})
        for (int leaf = 0; leaf < count; ++leaf, value *= 2)
            valued.insert_row(Row{group, "", group + std::to_string(leaf), TableValue::integer(value)});
    valued.recompute_totals();
    rows_ = std::make_shared<TreeRows<Row>>(std::move(valued));
    TableColumns columns;
    columns.groupings = {"Outer"};
    columns.columns = {ColumnInfo::keyed("name"), ColumnInfo::keyed("value")};
    for (ColumnInfo& column : columns.columns) column.width = 100.0f;
    table_.set_view(TableView{rows_, columns});
    table_.set_owned_rows(rows_);
    table_.layout();
    const auto sum_of = [&](const char* group) { return rows_->node_cell_value(*rows_->group_by_path(group), 1); };
    ASSERT_EQ(sum_of("B"), TableValue::integer(24));

    table_.settings.row_drag_mode = RowDragMode::kReparent;
    table_.settings.drop_into_groups = true;
    table_.state().set_expanded("B", false);
    table_.layout();  // A(0) A0 A1 A2 B(4)
    // A0's centre held over the middle of B's row.
    (void)table_.press(300, row_y(1), 0, false);
    table_.pointer_move(300, row_y(1) + 4);
    table_.pointer_move(300, row_y(4));
    EXPECT_EQ(table_.drop_gap(), std::optional<std::uint64_t>{1});  // a group target keeps the gap
    EXPECT_EQ(table_.release(), (std::optional<TableEvent>{RowMoved{path("A", "A0"), "B", 0}}));
    EXPECT_TRUE(table_.state().is_expanded("B"));
    EXPECT_TRUE(rows_->row_by_path(path("B", "A0")));
    EXPECT_EQ(sum_of("A"), TableValue::integer(6));
    EXPECT_EQ(sum_of("B"), TableValue::integer(25));
}

TEST_F(Gestures, CarriedRowNearTheEdgeScrollsAndTheSlidesSettle) {
    rows_ = std::make_shared<TreeRows<Row>>(testing_rows::flat_groups({{"A", 40}}));
    TableColumns columns;
    columns.columns = {ColumnInfo::keyed("name")};
    table_.set_view(TableView{rows_, columns});
    table_.set_owned_rows(rows_);
    table_.settings.row_drag_mode = RowDragMode::kReparent;
    table_.layout();
    (void)table_.press(300, row_y(2), 0, false);
    table_.pointer_move(300, row_y(2) + 4);
    table_.pointer_move(300, 390);  // within 28 px of the body's bottom edge
    EXPECT_TRUE(table_.animate(0.1f));
    EXPECT_FLOAT_EQ(table_.vertical.offset, 36.0f);  // 360 px a second
    table_.pointer_move(300, 200);
    (void)table_.release();
    bool moving = true;
    for (int frame = 0; frame < 200 && moving; ++frame) moving = table_.animate(1.0f / 60.0f);
    EXPECT_FALSE(moving);
    EXPECT_TRUE(table_.row_offsets().empty());
}

TEST_F(Gestures, TheWheelUnderACarriedRowMovesItsGap) {
    rows_ = std::make_shared<TreeRows<Row>>(testing_rows::flat_groups({{"A", 40}}));
    TableColumns columns;
    columns.columns = {ColumnInfo::keyed("name")};
    table_.set_view(TableView{rows_, columns});
    table_.set_owned_rows(rows_);
    table_.settings.row_drag_mode = RowDragMode::kReparent;
    table_.layout();
    (void)table_.press(300, row_y(2), 0, false);
    table_.pointer_move(300, row_y(2) + 4);
    table_.pointer_move(300, row_y(5));
    const std::optional<std::uint64_t> before = table_.drop_gap();
    ASSERT_TRUE(before);
    // Three rows scrolled under the still pointer: the gap is three rows further down.
    table_.scroll_by(3.0f * table_.settings.row_height);
    EXPECT_EQ(table_.drop_gap(), std::optional<std::uint64_t>{*before + 3});
    const std::optional<TableEvent> dropped = table_.release();
    ASSERT_TRUE(dropped && std::holds_alternative<RowMoved>(*dropped));
    EXPECT_EQ(std::get<RowMoved>(*dropped).row, path("A", "A1"));
}

TEST(MotionLaws, SweepsAndSettling) {
    EXPECT_FLOAT_EQ(sweep_duration(100.0f), 0.17f);
    EXPECT_FLOAT_EQ(sweep_duration(144.0f), 0.17f);
    EXPECT_NEAR(sweep_duration(260.0f), 0.208f, 0.001f);
    EXPECT_NEAR(sweep_duration(1975.0f), 0.34f, 1e-5f);
    EXPECT_FLOAT_EQ(sweep_duration(1e9f), 0.34f);
    EXPECT_FLOAT_EQ(settle_step(100.0f, 0.0f), 100.0f);
    EXPECT_LT(settle_step(100.0f, 1.0f / 60.0f), 100.0f);
    EXPECT_FLOAT_EQ(settle_step(1.0f, 1.0f / 14.0f), 0.0f);  // the cube-root law ends first
}

}  // namespace
}  // namespace velmar::table

namespace velmar::table {
namespace {

using testing_gestures::Gestures;

// Lifting group A (three children) leaves one gap; the rows below glide up by three rows.
TEST_F(Gestures, LiftingAGroupClosesUpItsChildrenSmoothly) {
    table_.settings.row_drag_mode = RowDragMode::kReparent;
    (void)table_.press(300, row_y(0), 0, false);
    table_.pointer_move(300, row_y(0) + 4);
    ASSERT_EQ(table_.drop_gap(), std::optional<std::uint64_t>{0});
    ASSERT_TRUE(table_.row_index());
    EXPECT_EQ(table_.row_index()->visible(), 3u);  // B, B0, B1
    const NodeId b = rows_->group_by_path("B").value();
    EXPECT_FLOAT_EQ(table_.row_offsets().at(b), 3.0f * 26.0f);
    // The three children stay behind as ghosts fading out where they stood; A leaves none.
    ASSERT_EQ(table_.ghosts().size(), 3u);
    for (std::size_t child = 0; child < 3; ++child) {
        const Ghost& ghost = table_.ghosts()[child];
        EXPECT_FALSE(ghost.anchored);
        EXPECT_EQ(ghost.node, rows_->row_by_path(std::string("A\x1f" "A") + char('0' + child)).value());
        EXPECT_FLOAT_EQ(ghost.base, 26.0f * static_cast<float>(child + 1));
    }
    table_.animate(kFadeSeconds / 2.0f);
    ASSERT_EQ(table_.ghosts().size(), 3u);
    EXPECT_NEAR(table_.ghosts().front().opacity, 0.5f, 1e-4f);
    table_.animate(kFadeSeconds / 2.0f);
    EXPECT_TRUE(table_.ghosts().empty());

    // Let go where it was, once the rows closed up: nothing moves in the tree, and the rows glide
    // back rather than jump. B goes down again from just under the gap; the children come out
    // from where A was let go (4 px low) and fade in.
    // (The held row sits in the autoscroll zone, so the table never rests: two seconds settle B.)
    for (int frame = 0; frame < 120; ++frame) table_.animate(1.0f / 60.0f);
    ASSERT_FALSE(table_.row_offsets().contains(b));
    (void)table_.release();
    EXPECT_FLOAT_EQ(table_.row_offsets().at(b), -3.0f * 26.0f);
    for (std::size_t child = 0; child < 3; ++child) {
        const NodeId node = rows_->row_by_path(std::string("A\x1f" "A") + char('0' + child)).value();
        EXPECT_FLOAT_EQ(table_.row_offsets().at(node), 4.0f - 26.0f * static_cast<float>(child + 1));
        EXPECT_EQ(table_.fades().at(node), 0.0f);
    }
    // Let go at once: the children show again, and no ghost of theirs stays over them.
    (void)table_.press(300, row_y(0), 0, false);
    table_.pointer_move(300, row_y(0) + 4);
    ASSERT_EQ(table_.ghosts().size(), 3u);
    (void)table_.release();
    EXPECT_TRUE(table_.ghosts().empty());
}

}  // namespace
}  // namespace velmar::table

namespace velmar::table {
namespace {

using testing_gestures::Gestures;

// Shared rows of a keyed row set: openings wait for a re-projection, closings too once one waits.
TEST_F(Gestures, TogglesWaitForTheHostsRebuild) {
    table_.set_owned_rows(nullptr);
    table_.settings.defer_toggles = true;
    table_.set_source_key(7);
    const auto visible = [&] {
        table_.layout();
        return table_.row_index()->visible();
    };
    ui_shell::perf_set_recording(true);
    (void)ui_shell::perf_take_counts();

    EXPECT_FALSE(table_.apply_toggle("A"));  // a first closing applies at once
    EXPECT_FALSE(table_.toggles_deferred());
    EXPECT_EQ(visible(), 4u);  // A B B0 B1
    EXPECT_TRUE(table_.apply_toggle("A"));   // an opening waits
    EXPECT_FALSE(table_.apply_toggle("B"));  // and so does a closing now
    EXPECT_TRUE(table_.toggles_deferred());
    EXPECT_EQ(visible(), 4u);
    const NodeId a = rows_->group_by_path("A").value();
    EXPECT_EQ(table_.deferred_states().at(a), true);
    EXPECT_TRUE(table_.state().is_expanded("A"));
    std::uint64_t deferred = 0;
    for (const ui_shell::PerfCount& count : ui_shell::perf_take_counts()) {
        if (count.name == "toggle.deferred") deferred += count.total;
    }
    EXPECT_EQ(deferred, 2u);
    ui_shell::perf_set_recording(false);
    (void)ui_shell::perf_take_toggle_record();  // the immediate closing left its timing

    table_.drop_reprojection();  // the job failed: the rows follow the state on this thread
    EXPECT_FALSE(table_.toggles_deferred());
    EXPECT_EQ(visible(), 5u);  // A A0 A1 A2 B
}

}  // namespace
}  // namespace velmar::table
