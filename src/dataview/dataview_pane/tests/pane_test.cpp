/*
 * Drives a DataViewPane through snapshots, builds, frames and ticks, and checks what it reports
 * and paints. A snapshot and its build go in through compose_status(), frame() then lays the pane
 * out, and the draw and paint calls record into a sink whose operations are inspected. The status
 * kind and the current build follow compose_status() directly, while geometry, labels and painted
 * texts are read after a frame. Time moves only as a test passes seconds to tick() or sets
 * host_clock_ms, so nothing sleeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>

#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/tests/pane_fixtures.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::dataview_pane {
namespace {

using namespace testing_pane;
using test_support::PaintOp;
using test_support::RecordingSink;
using ui_paint::testing_fonts::fonts;

class PaneTest : public testing::Test {
protected:
    // The as-of text is a clock time, so the zone is pinned to UTC, and tzset() makes the C
    // library read it again. The setting belongs to the whole process and outlasts the fixture.
    PaneTest() : pane(fonts()) {
        setenv("TZ", "UTC", 1);
        tzset();
        pane.rect = {0, 0, 640, 420};
    }

    void frame() { pane.frame(fonts(), table::table_palette_for_theme(theme), theme, 1.0f); }

    // Both the snapshot and its build, as a host hands them over when the build finishes.
    RetireList show(const FeedSnapshot& snapshot, table::FilterSpec filter = {}) {
        // The filter goes into the build only. A test that passes one must first give the pane the
        // same filter, or the build is retired instead of adopted.
        return pane.compose_status(build_for(snapshot, std::move(filter)), snapshot, {});
    }

    // A new sink for each call keeps the texts to a single draw, in paint order.
    std::vector<std::string> table_texts() {
        RecordingSink sink;
        pane.draw_table(sink, theme);
        return sink.texts();
    }

    ui_paint::Theme theme = ui_paint::Theme::light();
    DataViewPane pane;
};

// Neither part counts as visible until a frame has run. After it, 24 of the 100 px go to the
// margins, which leaves 76 for the table and none for the chart.
TEST_F(PaneTest, GeometryBeforeAndAfterTheFirstFrame) {
    pane.rect = {0, 0, 100, 100};
    EXPECT_FALSE(pane.table_visible());
    EXPECT_FALSE(pane.chart_visible());
    frame();
    EXPECT_FLOAT_EQ(pane.split_rects().table.width, 76.0f);
    EXPECT_FLOAT_EQ(pane.split_rects().chart.width, 0.0f);
    EXPECT_TRUE(pane.table_visible());
    EXPECT_FALSE(pane.chart_visible());
}

// A refused build comes back in the retire list, and the pane keeps the build it was showing. The
// status is still taken from the new snapshot.
TEST_F(PaneTest, AStaleBuildIsRetiredAndTheStatusFollowsTheSnapshot) {
    const FeedSnapshot first = answered(sales_spec(), sales_answer(), 1);
    EXPECT_TRUE(show(first).builds.empty());
    ASSERT_EQ(pane.active_table(), ActiveTable::kTree);
    const auto shown = pane.current_build();

    // A build of specification A arriving after the snapshot moved on to B.
    FeedSnapshot moved = answered(sales_spec(false, "Other"), sales_answer(), 2);
    moved.refreshing = true;
    // The late build gets the generation of the new snapshot, so only its specification tells it
    // apart. A check of the generation alone would let it in.
    FeedSnapshot late = first;
    late.data_generation = 2;
    RetireList retired = pane.compose_status(build_for(late), moved, {});
    EXPECT_EQ(retired.builds.size(), 1u);
    EXPECT_EQ(pane.current_build(), shown);
    EXPECT_EQ(pane.status_kind(), StatusKind::kRefreshing);

    // A build made under another filter than the pane's.
    const FeedSnapshot again = answered(sales_spec(), sales_answer(), 3);
    // The pane's own filter is still empty, so a build filtered by "Asia" does not fit, although
    // its specification and generation do.
    table::FilterSpec filter;
    filter.text = "Asia";
    retired = pane.compose_status(build_for(again, filter), again, {});
    EXPECT_EQ(retired.builds.size(), 1u);
    EXPECT_EQ(pane.current_build(), shown);
}

TEST_F(PaneTest, AdoptedBuildsFillRowsAndTheAsOfTime) {
    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    // This many milliseconds after the epoch is 22:13:20 UTC, the time expected in the status
    // text.
    snapshot.answered_at_ms = 1'700'000'000'000;
    show(snapshot);
    frame();
    // Only products are counted: 4 regions x 3 products = 12, without the region rows.
    EXPECT_EQ(pane.rows_label(), "12 rows");
    // The answer's time stands where a placeholder would otherwise show.
    EXPECT_EQ(pane.status_text(), "Data as of 22:13:20");
    EXPECT_EQ(pane.zoom_label(), "100%");
    pane.set_zoom(1.25f);
    frame();
    EXPECT_EQ(pane.zoom_label(), "125%");

    // Before any answer the placeholder stays.
    DataViewPane fresh(fonts());
    // A null build is allowed and means that only the snapshot changed. Here the pane has no table
    // yet, so the status falls back to its placeholder.
    fresh.compose_status(nullptr, FeedSnapshot{}, {});
    fresh.frame(fonts(), table::table_palette_for_theme(theme), theme, 1.0f);
    EXPECT_EQ(fresh.status_text(), "No data loaded");
    FeedSnapshot requesting;
    requesting.requesting = true;
    fresh.compose_status(nullptr, requesting, {});
    fresh.frame(fonts(), table::table_palette_for_theme(theme), theme, 1.0f);
    EXPECT_EQ(fresh.status_text(), "Requesting data\xE2\x80\xA6");
}

// The same kind of failure is shown in two ways. With no table its lines fill the table area, and
// with a table the rows stay and the failure goes to the status text.
TEST_F(PaneTest, FailedSubmissionShowsItsLinesOnlyWithoutATable) {
    FeedSnapshot failed;
    failed.errors = {"first", "second"};
    failed.error_messages = {"unknown field"};
    pane.compose_status(nullptr, failed, {});
    frame();
    EXPECT_EQ(table_texts(), (std::vector<std::string>{"Submit failed", "first", "second", "metadata: unknown field",
                                                        "(right-click \xE2\x86\x92 Refresh to retry)"}));

    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    show(snapshot);
    // No answer time was set on this snapshot, so the status shows a dash where the time would
    // stand.
    snapshot.errors = {"timeout"};
    pane.compose_status(nullptr, snapshot, {});
    frame();
    EXPECT_EQ(pane.status_kind(), StatusKind::kFailed);
    EXPECT_EQ(pane.failure_detail(), "timeout");
    EXPECT_EQ(pane.status_text(), "Refresh failed \xC2\xB7 showing data as of \xE2\x80\x94 \xC2\xB7 timeout");
    const std::vector<std::string> texts = table_texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Submit failed"), 0);  // the table stays
}

// An answer without rows leaves no table at all, while a filter that matches nothing keeps the
// table and lays a notice over it.
TEST_F(PaneTest, EmptyResultsNameTheirCause) {
    const FeedSnapshot empty = answered(sales_spec(), empty_answer(), 1);
    show(empty);
    frame();
    EXPECT_TRUE(pane.empty_result());
    EXPECT_EQ(pane.shown_table(), nullptr);
    EXPECT_EQ(table_texts(), std::vector<std::string>{kNoRowsText});

    table::FilterSpec filter;
    filter.text = "zzz";
    // Set before the filtered build arrives, since a build made under another filter than the
    // pane's would be retired.
    pane.set_filter(filter);
    const FeedSnapshot filtered = answered(sales_spec(), sales_answer(), 2);
    show(filtered, filter);
    frame();
    EXPECT_TRUE(pane.empty_result());
    EXPECT_NE(pane.shown_table(), nullptr);  // header and body stay under the notice
    const std::vector<std::string> texts = table_texts();
    ASSERT_FALSE(texts.empty());
    // The notice must be the last text painted, or the table's own drawing could cover it.
    EXPECT_EQ(texts.back(), kNoMatchText);
    EXPECT_TRUE(pane.footer_text().starts_with("filtered: "));
}

TEST_F(PaneTest, TheNoMatchNoticeSitsInTheBodyBelowTheFilterStrip) {
    const FeedSnapshot empty = answered(sales_spec(), empty_answer(), 1);
    show(empty);
    frame();
    // Returns a copy of the operation, because the sink that owns it is gone when the lambda
    // returns.
    const auto notice_op = [this](const std::string& text) -> std::optional<PaintOp> {
        RecordingSink sink;
        pane.draw_table(sink, theme);
        for (const PaintOp& op : sink.ops)
            if (op.kind == PaintOp::Kind::kText && op.text == text) return op;
        return std::nullopt;
    };
    const std::optional<PaintOp> alone = notice_op(kNoRowsText);
    ASSERT_TRUE(alone);
    EXPECT_FLOAT_EQ(alone->y, 24.0f);  // no table: the notice stands in its place

    // Typed as the user types it into a table that shows rows, so the strip opens under the header.
    show(answered(sales_spec(), sales_answer(), 2));
    frame();
    ASSERT_TRUE(pane.filter_text("zzz", 1000));
    // The data and generation are the same as before and only the filter is new. The pane must
    // still adopt this build, as it matches the filter just typed.
    show(answered(sales_spec(), sales_answer(), 2), pane.filter());
    // Thirty ticks of 0.02 s make 0.6 s, time for the strip to open before its height is checked.
    for (int step = 0; step < 30; ++step) pane.tick(0.02f);
    frame();
    const table::Table* table = pane.shown_table();
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->settings.filter_row_height, 0.0f);  // the strip the user typed into is open
    const std::optional<PaintOp> over = notice_op(kNoMatchText);
    ASSERT_TRUE(over);
    EXPECT_GE(over->y, table->rect.y + table->header_height()) << "drawn over the header or the filter's input";
}

// The specification's wish for a chart changes the mode without marking it as chosen. Once
// set_mode() has been called, a later answer with the same wish leaves the mode alone.
TEST_F(PaneTest, ShowChartSwitchesOnceUntilTheUserChooses) {
    show(answered(sales_spec(true), sales_answer(), 1));
    EXPECT_EQ(pane.mode(), PaneMode::kChart);
    EXPECT_FALSE(pane.mode_chosen());
    EXPECT_TRUE(pane.chart_data_present());

    pane.set_mode(PaneMode::kTable);
    show(answered(sales_spec(true), sales_answer(2.0), 2));
    EXPECT_EQ(pane.mode(), PaneMode::kTable);
}

TEST_F(PaneTest, ModeSwitchAnimatesAndTurnsBackFromWhereItWas) {
    show(answered(sales_spec(), sales_answer(), 1));
    frame();
    pane.set_mode(PaneMode::kChart);
    pane.tick(kModeDuration / 2.0f);
    frame();
    EXPECT_TRUE(pane.table_visible());
    EXPECT_TRUE(pane.chart_visible());
    // Half the duration takes the table's share from 1 to about 0.5, so both parts have width and
    // both are visible.
    const float reached = pane.mode_motion().share();
    EXPECT_NEAR(reached, 0.5f, 1e-3f);
    pane.set_mode(PaneMode::kTable);
    // The way back starts from the share reached, not from the chart end at 0, so the divider does
    // not jump.
    EXPECT_FLOAT_EQ(pane.mode_motion().from, reached);
    EXPECT_EQ(pane.view_change_count(), 2u);

    pane.tick(1.0f);
    frame();
    EXPECT_TRUE(pane.mode_motion().settled());
    EXPECT_FALSE(pane.chart_visible());
    // Choosing the mode already in force must not count as a view change, so the counter stays at
    // the 2 from the earlier switches.
    pane.set_mode(PaneMode::kTable);  // the current mode, settled: only marks the choice
    EXPECT_EQ(pane.view_change_count(), 2u);
}

// While refreshing, a tick asks for a repaint only when the pulse reaches a new level, not each
// time it is called.
TEST_F(PaneTest, RefreshPulseWakesAboutSeventeenTimesACycle) {
    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    show(snapshot);
    snapshot.refreshing = true;
    pane.compose_status(nullptr, snapshot, {});
    frame();
    pane.tick(0.0f);
    int repaints = 0;
    // 320 ticks of 5 ms cover one 1.6 s cycle. The bounds allow two repaints either side of the 32
    // level changes, for where in the cycle the window begins.
    for (std::uint64_t ms = 0; ms < 1600; ms += 5) {
        pane.host_clock_ms = 10'000 + ms;
        repaints += pane.tick(0.005f) ? 1 : 0;
    }
    EXPECT_GE(repaints, 30);  // 16 steps up and 16 down in a cycle
    EXPECT_LE(repaints, 34);
    EXPECT_TRUE(pane.next_wake().has_value());

    // A passive pane neither repaints for the pulse nor asks to be woken, although its snapshot is
    // still refreshing.
    pane.passive = true;
    repaints = 0;
    for (std::uint64_t ms = 0; ms < 1600; ms += 5) {
        pane.host_clock_ms = 20'000 + ms;
        repaints += pane.tick(0.005f) ? 1 : 0;
    }
    EXPECT_EQ(repaints, 0);
    EXPECT_EQ(pane.next_wake(), std::nullopt);
}

// The frame colour follows the snapshot at once, without a new frame: plain when idle, the error
// colour after a failure and a blend while refreshing.
TEST_F(PaneTest, FrameColourCarriesFailureAndPulse) {
    const table::TablePalette palette = table::table_palette_for_theme(theme);
    const PaneColours colours = PaneColours::from(theme, palette);
    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    show(snapshot);
    frame();
    EXPECT_EQ(pane.frame_colour(true, theme), colours.frame);
    snapshot.errors = {"boom"};
    pane.compose_status(nullptr, snapshot, {});
    EXPECT_EQ(pane.frame_colour(true, theme), colours.error);
    snapshot.errors.clear();
    snapshot.refreshing = true;
    pane.compose_status(nullptr, snapshot, {});
    // Passive, the pulse stands still at a point between its two ends, so the colour differs from
    // both of them whatever the clock says.
    pane.passive = true;
    const Rgba mid = pane.frame_colour(true, theme);
    EXPECT_NE(mid, colours.frame);
    EXPECT_NE(mid, colours.pulse);
}

// The signature covers the zoom but leaves the filter out, so anything keyed on it does not change
// as the user types a filter.
TEST_F(PaneTest, ViewSignatureFollowsZoomNotFilter) {
    const std::uint64_t before = pane.view_state_signature();
    table::FilterSpec filter;
    filter.text = "Asia";
    pane.set_filter(filter);
    EXPECT_EQ(pane.view_state_signature(), before);
    pane.set_zoom(1.5f);
    EXPECT_NE(pane.view_state_signature(), before);
}

TEST_F(PaneTest, FooterPaintsStatusIconInItsColour) {
    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    show(snapshot);
    snapshot.errors = {"boom"};
    pane.compose_status(nullptr, snapshot, {});
    frame();
    RecordingSink sink;
    pane.paint_chrome(sink, theme);
    const PaneColours colours = PaneColours::from(theme, table::table_palette_for_theme(theme));
    bool found = false;
    // For an icon operation the sink keeps the icon's name in text, so the name and the colour are
    // checked together.
    for (const PaintOp* op : sink.of(PaintOp::Kind::kIcon)) {
        if (op->text != "x-circle" || op->colour != colours.error) continue;
        found = true;
    }
    EXPECT_TRUE(found);
    // The panel border of a failed view is in the error colour; in table mode only one panel.
    std::vector<const PaintOp*> panels;
    for (const PaintOp* op : sink.of(PaintOp::Kind::kFillFramedRect))
        if (op->rect.y >= 44.0f) panels.push_back(op);  // below the toolbar's mode control
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->colour, colours.error);
}

// Counts above nine are cut to "9+", and a kind with no messages has an empty label. With 12
// warnings the badge shows the cap, while unread() gives the plain count.
TEST_F(PaneTest, UnreadWarningsShowCappedBadges) {
    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    snapshot.warnings.assign(12, "late fixing");
    show(snapshot);
    frame();
    EXPECT_EQ(pane.badge_label(MessageKind::kWarning), "9+");
    EXPECT_EQ(pane.badge_label(MessageKind::kError), "");
    snapshot.warnings.resize(9);
    pane.compose_status(nullptr, snapshot, {});
    frame();
    EXPECT_EQ(pane.unread(MessageKind::kWarning), 9u);  // a changed list is unread again while not shown
}


TEST(PaneFeedAddress, ANewAddressOpensTheTreeToItsExpandLevel) {
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    // The fifth value is expand_to. At 1 the region groups start open, so their products show.
    snapshot.source = SourceSummary{"markets", "sales", SourceKind::kLive, std::nullopt, 1u, 0, 1};
    pane.compose_status(build_for(snapshot), snapshot, {});
    const table::TreeArena& rows = *pane.tree_table().rows();
    const table::TableState& state = pane.tree_table().state();
    const table::NodeId americas = rows.children(table::kRootNode)[0];
    EXPECT_TRUE(state.is_expanded(rows.path_of(americas)));

    // The same address again leaves the user's toggles alone.
    const std::uint64_t revision = state.revision();
    // The level changes but the address does not, so it must not be applied. An unchanged state
    // revision shows that no group was opened or closed.
    snapshot.source->expand_to = 0u;
    snapshot.data_generation = 2;
    pane.compose_status(build_for(snapshot), snapshot, {});
    EXPECT_EQ(pane.tree_table().state().revision(), revision);

    // Another topic with level 0 shows the roots only.
    snapshot.source->topic = "sales-eu";
    snapshot.data_generation = 3;
    pane.compose_status(build_for(snapshot), snapshot, {});
    // Fetched again because the later builds replaced the arena that rows refers to. Their retire
    // lists were not kept, so the old reference may no longer be valid.
    const table::TreeArena& now = *pane.tree_table().rows();
    EXPECT_FALSE(pane.tree_table().state().is_expanded(now.path_of(now.children(table::kRootNode)[0])));
}

// The state's revision shows whether anything happened: it must not move when there are no rows,
// nor when all groups are already closed.
TEST(PaneCollapseAll, ClosesEveryGroupOnceAndIsQuietWithoutRows) {
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    const std::uint64_t fresh = pane.tree_table().state().revision();
    pane.collapse_all();
    EXPECT_EQ(pane.tree_table().state().revision(), fresh);
    const FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    pane.compose_status(build_for(snapshot), snapshot, {});
    pane.collapse_all();
    const table::TreeArena& rows = *pane.tree_table().rows();
    for (const table::NodeId region : rows.children(table::kRootNode))
        EXPECT_FALSE(pane.tree_table().state().is_expanded(rows.path_of(region)));
    const std::uint64_t revision = pane.tree_table().state().revision();
    pane.collapse_all();
    EXPECT_EQ(pane.tree_table().state().revision(), revision);
}

// Without a build there are no keys. With one, the last key is revenue, the measure that the
// specification adds last.
TEST(PaneColumns, LeadingKeysAreTheTopLevelColumns) {
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    EXPECT_TRUE(pane.leading_column_keys().empty());
    const FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    pane.compose_status(build_for(snapshot), snapshot, {});
    const std::vector<std::string> keys = pane.leading_column_keys();
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), "revenue");
}

// The first colour is the background in linear light, followed by the dark and the light ink.
// White must pick the dark ink and black the light one.
TEST(InkFor, PicksByLuminance) {
    const Rgba dark{20, 20, 20, 1.0f}, light{240, 240, 240, 1.0f};
    EXPECT_EQ(palette_from_theme({ui_paint::to_linear({255, 255, 255, 1.0f}), dark, light}), dark);
    EXPECT_EQ(palette_from_theme({ui_paint::to_linear({0, 0, 0, 1.0f}), dark, light}), light);
}


TEST(PaneChart, ATableOnlyBuildGetsItsChartOnTheSwitch) {
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    const FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    // Filled by hand because build_for() always asks for a chart. With with_chart left at its
    // default, the build carries the table alone.
    dataview::BuildInputs inputs;
    inputs.answer = snapshot.answer_data;
    inputs.spec = *snapshot.answer_spec;
    inputs.generation = 1;
    pane.compose_status(std::make_shared<const dataview::BuiltView>(dataview::build_view(inputs)), snapshot, {});
    EXPECT_FALSE(pane.chart_data_present());
    pane.set_mode(PaneMode::kSplit);
    EXPECT_TRUE(pane.chart_data_present());
    // The pane made the chart data during set_mode() itself, so nothing is left to prepare
    // afterwards.
    EXPECT_FALSE(pane.chart_needs_prepare());
}

TEST(PaneStatus, NewerDataMarksTheShownDataAsRefreshing) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    pane.compose_status(build_for(snapshot), snapshot, {});
    EXPECT_EQ(pane.status_kind(), StatusKind::kDataAsOf);
    // The mark and the null build together mean that newer data is known but its build is not here
    // yet. The old rows stay shown as refreshing until end_building() drops the mark.
    pane.set_newer_data_pending();
    snapshot.data_generation = 2;
    pane.compose_status(nullptr, snapshot, {});
    EXPECT_EQ(pane.status_kind(), StatusKind::kRefreshing);
    pane.end_building();
    EXPECT_EQ(pane.status_kind(), StatusKind::kDataAsOf);
    pane.frame(ui_paint::testing_fonts::fonts(), table::table_palette_for_theme(theme), theme, 1.0f);
    EXPECT_EQ(pane.status_text(), "Data as of \xE2\x80\x94");
}


class PaneFit : public testing::Test {
protected:
    // Makes a new pane for each width, so no result depends on the width tried before. The fit is
    // returned by value, as the pane ends with the call.
    DataViewPane::Fit fit_at(float width, bool with_source, bool filtered = false) {
        DataViewPane pane(ui_paint::testing_fonts::fonts());
        pane.rect = {0, 0, width, 300};
        FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
        snapshot.title = "Regional sales and margins";
        if (with_source)
            snapshot.source = SourceSummary{"markets", "sales", SourceKind::kLive, std::nullopt, std::nullopt, 0, 1};
        table::FilterSpec filter;
        if (filtered) {
            filter.text = "a";
            // The pane and the build below need the same filter, or the pane would show no table
            // and the fit would be that of an empty view.
            pane.set_filter(filter);
        }
        pane.compose_status(build_for(snapshot, filter), snapshot, {});
        pane.set_feed_status({"Market sales", "Sale", "09:30:00", std::nullopt});
        pane.frame(ui_paint::testing_fonts::fonts(), table::table_palette_for_theme(theme), theme, 1.0f);
        return pane.fit();
    }
    ui_paint::Theme theme = ui_paint::Theme::light();
};

TEST_F(PaneFit, ToolbarDropsTheDetailBeforeTheChip) {
    const DataViewPane::Fit wide = fit_at(900, true);
    EXPECT_TRUE(wide.chip);
    EXPECT_TRUE(wide.detail);
    // Makes sure the sweep meets a width with the chip but no detail. Without it the test would
    // also pass if both vanished at the same step.
    bool saw_chip_alone = false;
    for (float width = 900; width >= 120; width -= 10) {
        const DataViewPane::Fit fit = fit_at(width, true);
        SCOPED_TRACE(width);
        EXPECT_FALSE(fit.detail && !fit.chip);
        saw_chip_alone |= fit.chip && !fit.detail;
    }
    EXPECT_TRUE(saw_chip_alone);
    const DataViewPane::Fit narrow = fit_at(180, true);
    EXPECT_FALSE(narrow.chip);  // only the title stays
}

TEST_F(PaneFit, FooterDropsInItsFixedOrder) {
    const DataViewPane::Fit wide = fit_at(900, false, true);
    EXPECT_TRUE(wide.rows && wide.zoom && wide.footer_text && wide.as_of);
    EXPECT_EQ(wide.badges, (std::array<bool, 3>{true, true, true}));
    EXPECT_FLOAT_EQ(wide.first_footer_item.x, 10.0f);  // no source: no changes toggle

    // Narrowing step by step: the order of the drops is error, warning and info badge, footer
    // text, zoom, rows, as-of.
    std::vector<std::string> order;
    DataViewPane::Fit before = wide;
    for (float width = 900; width >= 20; width -= 2) {
        const DataViewPane::Fit fit = fit_at(width, false, true);
        // Records an item when it was there at the previous width and is gone at this one. Items
        // lost within the same 2 px step are listed in the order of the calls below, and one that
        // came back and went again would appear twice.
        const auto note = [&](bool was, bool is, const char* name) {
            if (was && !is) order.emplace_back(name);
        };
        note(before.badges[2], fit.badges[2], "error");
        note(before.badges[1], fit.badges[1], "warning");
        note(before.badges[0], fit.badges[0], "info");
        note(before.footer_text, fit.footer_text, "text");
        note(before.zoom, fit.zoom, "zoom");
        note(before.rows, fit.rows, "rows");
        note(before.as_of, fit.as_of, "as-of");
        before = fit;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"error", "warning", "info", "text", "zoom", "rows", "as-of"}));
}


TEST(PaneBanner, AnEndedFeedSlidesItsBannerOverTheTable) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const auto frame = [&](DataViewPane& pane) {
        pane.frame(ui_paint::testing_fonts::fonts(), table::table_palette_for_theme(theme), theme, 1.0f);
    };
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    pane.rect = {0, 0, 640, 420};
    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    snapshot.source = SourceSummary{"markets", "sales", SourceKind::kEnded, "cancelled", std::nullopt, 0, 1};
    pane.compose_status(build_for(snapshot), snapshot, {});
    frame(pane);
    // The feed has ended but its reason is not set yet, so this is the height without the banner,
    // the base for the comparisons below.
    const float full = pane.table_rect().height;

    pane.set_feed_status({std::nullopt, std::nullopt, std::nullopt, "The feed's schedule was cancelled"});
    frame(pane);
    // 0.14 s is only part of the slide, so the table has lost less than one bar height. The frame
    // after each tick brings the new banner position into table_rect().
    EXPECT_TRUE(pane.tick(0.14f));  // still sliding
    frame(pane);
    EXPECT_GT(pane.table_rect().height, full - pane.style().bar_height);
    pane.tick(1.0f);
    frame(pane);
    // Once settled, the banner takes exactly one bar height from the table.
    EXPECT_FLOAT_EQ(pane.table_rect().height, full - pane.style().bar_height);
    EXPECT_FALSE(pane.tick(0.016f));  // settled: no more repaints

    RecordingSink sink;
    pane.paint_chrome(sink, theme);
    const std::vector<std::string> texts = sink.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "The feed's schedule was cancelled"), texts.end());
}

TEST(PaneTooltip, RestingOnTheStatusShowsItsTextAfterHalfASecond) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    pane.rect = {0, 0, 640, 420};
    pane.host_clock_ms = 1000;
    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    pane.compose_status(build_for(snapshot), snapshot, {});
    const auto frame = [&] {
        pane.frame(ui_paint::testing_fonts::fonts(), table::table_palette_for_theme(theme), theme, 1.0f);
    };
    frame();
    pane.tick(0.0f);
    EXPECT_EQ(pane.next_wake(), std::nullopt);

    // The point is (610, 406), inside the footer, which fills the lowest 28 px from y = 392.
    const ui_paint::Point on_status{630.0f - 20.0f, 420.0f - 14.0f};
    pane.hover_status(on_status);
    pane.host_clock_ms = 1100;
    EXPECT_FALSE(pane.tick(0.1f));
    ASSERT_TRUE(pane.next_wake().has_value());
    // 0.1 s of the half second has passed, so 0.4 s remain. The wake adds one frame at 60 Hz, so
    // that it falls after the delay and not just before it.
    EXPECT_NEAR(*pane.next_wake(), 0.4 + 1.0 / 60.0, 1e-4);
    // Moved at 1100 ms. If this restarted the delay, only 0.4 s would have passed at 1500 ms and
    // the tooltip would not show yet.
    pane.hover_status({on_status.x + 1.0f, on_status.y});  // moving within the area keeps the delay
    pane.host_clock_ms = 1500;
    EXPECT_TRUE(pane.tick(0.4f));
    EXPECT_TRUE(pane.tooltip_shown());
    frame();
    const ui_paint::Rect box = pane.tooltip_rect();
    EXPECT_FLOAT_EQ(box.height, 27.0f);
    EXPECT_LE(box.x + box.width, 640.0f);
    EXPECT_LT(box.y + box.height, 420.0f - 28.0f);  // above the footer

    RecordingSink sink;
    pane.paint_overlays(sink, theme, palette_from_theme(overlay_look(theme)));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Data as of \xE2\x80\x94"});
    // True reports that something visible changed, here that the tooltip went away, so the host
    // knows to repaint.
    EXPECT_TRUE(pane.hover_status({10.0f, 10.0f}));  // leaving hides it
    EXPECT_FALSE(pane.tooltip_shown());

    // Over an open menu the tooltip never arms; the menu's entries are what paints.
    pane.open_actions_menu(100.0f, 100.0f);
    frame();
    pane.pointer_move(on_status.x, on_status.y);
    // 3000 ms is far beyond the half second, so the tooltip stays away because of the menu and not
    // for lack of time.
    pane.host_clock_ms = 3000;
    pane.tick(1.0f);
    EXPECT_FALSE(pane.tooltip_shown());
    RecordingSink with_menu;
    pane.paint_overlays(with_menu, theme, palette_from_theme(overlay_look(theme)));
    const std::vector<std::string> texts = with_menu.texts();
    EXPECT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts.front(), "Configure\xE2\x80\xA6");
}

}  // namespace
}  // namespace velmar::dataview_pane

namespace velmar::dataview_pane {
namespace {

// A step changes the zoom by 0.1 from 1.0, and results are held between 0.5 and 3. zoom_by()
// returns true and counts a view change only when the zoom really moved.
TEST(PaneZoom, StepsClampAndNonFiniteValuesAreIgnored) {
    struct Case {
        float from;
        float steps;
        float zoom;
    };
    const Case cases[] = {{1.0f, 1.0f, 1.1f}, {0.52f, -1.0f, 0.5f}, {2.9f, 8.0f, 3.0f}, {1.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by " << c.steps);
        DataViewPane pane(ui_paint::testing_fonts::fonts());
        pane.set_zoom(c.from);
        // Read after set_zoom(), which may have counted a change of its own, so that only the step
        // is measured.
        const std::uint64_t changes = pane.view_change_count();
        EXPECT_EQ(pane.zoom_by(c.steps), c.zoom != c.from);
        EXPECT_FLOAT_EQ(pane.zoom(), c.zoom);
        EXPECT_EQ(pane.view_change_count(), changes + (c.zoom != c.from ? 1 : 0));
    }

    DataViewPane pane(ui_paint::testing_fonts::fonts());
    pane.set_zoom(1.0f);
    EXPECT_EQ(pane.view_change_count(), 0u);
    // NaN and infinity are ignored, not clamped: infinity leaves the zoom at 1 and does not turn
    // it into 3.
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        pane.set_zoom(bad);
        EXPECT_EQ(pane.zoom(), 1.0f);
        EXPECT_EQ(pane.view_change_count(), 0u);
    }
    pane.set_zoom(5.0f);
    EXPECT_EQ(pane.zoom(), 3.0f);
}

// The position maps linearly over the 114 px track, then rounds to the nearest 0.05. The middle,
// 205, gives 0.5 + 1.5 x 57 / 114 = 1.25.
TEST(PaneZoom, TheSliderSpansHalfToDoubleInFivePercentSteps) {
    // A popover 210 px wide at x 100: the track runs from 148 to 262.
    EXPECT_FLOAT_EQ(slider_zoom(148.0f, 100.0f, 210.0f), 0.5f);
    EXPECT_FLOAT_EQ(slider_zoom(262.0f, 100.0f, 210.0f), 2.0f);
    EXPECT_FLOAT_EQ(slider_zoom(205.0f, 100.0f, 210.0f), 1.25f);
    // Positions beyond either end of the track are held at that end, so a drag may leave the
    // popover.
    EXPECT_FLOAT_EQ(slider_zoom(0.0f, 100.0f, 210.0f), 0.5f);
    EXPECT_FLOAT_EQ(slider_zoom(900.0f, 100.0f, 210.0f), 2.0f);
    EXPECT_FLOAT_EQ(slider_zoom(149.0f, 100.0f, 210.0f), 0.5f);   // 0.513 rounds to the step below
    EXPECT_FLOAT_EQ(slider_zoom(150.0f, 100.0f, 210.0f), 0.55f);  // 0.526 to the step above
}

}  // namespace
}  // namespace velmar::dataview_pane
