// The pane's gestures end to end: a press arms, the release decides; the overlays take the
// pointer while they are open; the drawer follows its badges and its message lists.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/tests/pane_fixtures.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dataview_pane {
namespace {

using namespace testing_pane;
using ui_paint::Rect;
using ui_paint::testing_fonts::fonts;
using Kind = PaneAction::Kind;

ui_paint::Point centre_of(const Rect& rect) { return {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f}; }

class PaneInput : public testing::Test {
protected:
    PaneInput() : pane(fonts()) {
        pane.rect = {0, 0, 640, 420};
        FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
        snapshot.source = SourceSummary{"markets", "sales", SourceKind::kLive, std::nullopt, std::nullopt, 0, 1};
        snapshot.warnings = {"late fixing"};
        pane.compose_status(build_for(snapshot), snapshot, {});
        frame();
    }

    void frame() { pane.frame(fonts(), table::table_palette_for_theme(theme), theme, 1.0f); }
    // Lets the drawer's open or close animation run to its end.
    void settle() {
        pane.tick(1.0f);
        frame();
    }

    DataViewPane::Release click(ui_paint::Point at) {
        pane.on_press(at.x, at.y);
        DataViewPane::Release release = pane.on_release(at.x, at.y);
        frame();
        return release;
    }
    DataViewPane::Release click(const Rect& rect) { return click(centre_of(rect)); }

    // Presses the menu entry with this id and releases on it.
    std::optional<PaneAction> choose(std::string_view id) {
        frame();
        const ui_core::Menu& menu = pane.actions_menu();
        for (std::size_t index = 0; index < menu.items.size(); ++index) {
            if (menu.items[index].id != id) continue;
            const Rect row = pane.menu_entry_rect(index);
            return click(ui_paint::Point{row.x + 20.0f, row.y + row.height / 2.0f}).action;
        }
        ADD_FAILURE() << "no entry " << id;
        return std::nullopt;
    }

    ui_paint::Theme theme = ui_paint::Theme::light();
    DataViewPane pane;
};

TEST_F(PaneInput, ButtonsActOnlyOnAReleaseOverThemselves) {
    const Rect more = pane.more_button_rect();
    pane.on_press(more.x + 2, more.y + 2);
    pane.pointer_move(more.x - 40, more.y + 2);
    EXPECT_FALSE(pane.on_release(more.x - 40, more.y + 2).action);
    EXPECT_EQ(click(more).action, PaneAction{Kind::kConfigure});

    // The changes toggle asks for the opposite of what the snapshot shows.
    EXPECT_EQ(click(pane.fit().first_footer_item).action, (PaneAction{Kind::kShowChanges, true}));

    // The zoom button opens and closes the popover; neither is an action.
    EXPECT_FALSE(click(pane.zoom_button_rect()).action);
    EXPECT_TRUE(pane.zoom_popover_open());
    click(pane.zoom_button_rect());
    EXPECT_FALSE(pane.zoom_popover_open());
}

TEST_F(PaneInput, TheZoomSliderSpansHalfToDoubleAndAPressOutsideOnlyCloses) {
    click(pane.zoom_button_rect());
    const Rect box = pane.zoom_popover_rect();
    EXPECT_EQ(box.width, 210.0f);
    EXPECT_EQ(box.height, 54.0f);
    // A footer at the pane's bottom: no room below, so the popover opens above the button.
    EXPECT_LT(box.y + box.height, pane.zoom_button_rect().y);

    constexpr std::pair<float, float> kSlider[] = {{48.0f, 0.5f}, {105.0f, 1.25f}, {162.0f, 2.0f}, {205.0f, 2.0f}};
    for (auto [offset, zoom] : kSlider) {
        pane.on_press(box.x + offset, box.y + 16.0f);
        pane.on_release(box.x + offset, box.y + 16.0f);
        EXPECT_FLOAT_EQ(pane.zoom(), zoom) << "at +" << offset;
    }
    // Dragging past the track's end stops at 2.00, never the wheel's 3.00.
    pane.on_press(box.x + 60.0f, box.y + 16.0f);
    EXPECT_TRUE(pane.pointer_move(box.x + 900.0f, box.y + 16.0f));
    pane.on_release(box.x + 900.0f, box.y + 16.0f);
    EXPECT_FLOAT_EQ(pane.zoom(), 2.0f);
    EXPECT_TRUE(pane.zoom_popover_open());

    frame();
    click(ui_paint::Point{box.x + 6.0f + 99.0f, box.y + 38.0f});  // "reset to 100%"
    EXPECT_FLOAT_EQ(pane.zoom(), 1.0f);

    // A press on the table below the popover closes it and reaches nothing else.
    const Rect table = pane.table_rect();
    EXPECT_FALSE(pane.on_press(table.x + 40.0f, table.y + 60.0f));
    EXPECT_FALSE(pane.zoom_popover_open());
}

TEST_F(PaneInput, ZoomStepsClampAndIgnoreWhatIsNotANumber) {
    EXPECT_TRUE(pane.zoom_by(1.0f));
    EXPECT_FLOAT_EQ(pane.zoom(), 1.1f);
    const std::uint64_t changes = pane.view_change_count();
    pane.set_zoom(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(pane.zoom(), 1.1f);
    EXPECT_EQ(pane.view_change_count(), changes);
    pane.set_zoom(5.0f);
    EXPECT_FLOAT_EQ(pane.zoom(), 3.0f);
    pane.set_zoom(0.52f);
    pane.zoom_by(-1.0f);
    EXPECT_FLOAT_EQ(pane.zoom(), 0.5f);
}

TEST_F(PaneInput, TheActionsMenuTakesEveryPressAndTurnsItsEntriesIntoActions) {
    click(pane.zoom_button_rect());
    ASSERT_TRUE(pane.open_actions_menu(100.0f, 80.0f));
    EXPECT_FALSE(pane.zoom_popover_open());  // the two overlays never show together
    const ui_core::Menu& menu = pane.actions_menu();
    ASSERT_EQ(menu.items.size(), 11u);
    EXPECT_EQ(menu.separators.size(), 3u);  // no view names: four groups
    EXPECT_EQ(menu.items[0].id, "configure");
    EXPECT_EQ(menu.items[10].id, "open-file");

    const std::uint64_t fits = pane.tree_table().fit_ticket();
    EXPECT_EQ(choose("fit-columns"), PaneAction{Kind::kFitColumns});
    EXPECT_FALSE(pane.actions_menu().open);
    frame();
    EXPECT_GT(pane.tree_table().fit_ticket(), fits);  // the table measured a fit of its columns

    pane.open_actions_menu(100.0f, 80.0f);
    EXPECT_EQ(choose("copy-csv"), PaneAction{Kind::kCopyCsv});
    pane.open_actions_menu(100.0f, 80.0f);
    EXPECT_FALSE(choose("paste-spec"));  // listed disabled
    EXPECT_FALSE(pane.open_actions_menu(700.0f, 80.0f));  // outside the pane
    EXPECT_FALSE(pane.actions_menu().open);

    // In chart mode the table's commands are listed but disabled.
    pane.set_mode(PaneMode::kChart);
    pane.tick(1.0f);
    frame();
    pane.open_actions_menu(100.0f, 80.0f);
    for (const ui_core::MenuItem& item : pane.actions_menu().items) {
        if (item.id == "fit-columns" || item.id == "copy-csv") EXPECT_FALSE(item.enabled) << item.id;
    }
    EXPECT_TRUE(pane.on_escape());
    EXPECT_FALSE(pane.actions_menu().open);
    EXPECT_FALSE(pane.on_escape());
}

TEST_F(PaneInput, BadgesOpenSwitchAndCloseTheDrawer) {
    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    snapshot.warnings = {"late fixing"};
    const float table_height = pane.table_rect().height;
    EXPECT_EQ(pane.unread(MessageKind::kWarning), 1u);

    click(pane.badge_rect(MessageKind::kWarning));
    EXPECT_EQ(pane.messages_shown(), MessageKind::kWarning);
    EXPECT_EQ(pane.unread(MessageKind::kWarning), 0u);
    EXPECT_TRUE(pane.tick(0.05f)) << "the drawer slides open";
    frame();
    EXPECT_GT(pane.drawer_rect().height, 0.0f);
    EXPECT_LT(pane.drawer_rect().height, 100.0f);
    settle();
    EXPECT_GT(pane.drawer_rect().height, 100.0f);
    EXPECT_LT(pane.table_rect().height, table_height - 100.0f);  // the drawer takes its room

    // New warning lines while warnings show are read as they come; new errors are not.
    pane.set_messages(MessageKind::kWarning, {"late fixing", "two desks missing"});
    pane.set_messages(MessageKind::kError, {"a", "b", "c"});
    EXPECT_EQ(pane.unread(MessageKind::kWarning), 0u);
    EXPECT_EQ(pane.unread(MessageKind::kError), 3u);
    frame();
    click(pane.badge_rect(MessageKind::kError));
    EXPECT_EQ(pane.messages_shown(), MessageKind::kError);
    click(pane.badge_rect(MessageKind::kError));
    EXPECT_EQ(pane.messages_shown(), std::nullopt);
    settle();
    EXPECT_FLOAT_EQ(pane.table_rect().height, table_height);

    // The same lines again change nothing; emptying the kind shown closes the drawer.
    pane.set_messages(MessageKind::kError, {"a", "b", "c"});
    EXPECT_EQ(pane.unread(MessageKind::kError), 0u);
    pane.show_messages(MessageKind::kError);
    pane.set_messages(MessageKind::kError, {});
    EXPECT_EQ(pane.messages_shown(), std::nullopt);
    pane.show_messages(MessageKind::kInfo);  // no info lines: nothing opens
    EXPECT_EQ(pane.messages_shown(), std::nullopt);

    pane.show_messages(MessageKind::kWarning);
    settle();
    click(pane.drawer_close_rect());
    EXPECT_EQ(pane.messages_shown(), std::nullopt);
}

TEST_F(PaneInput, DraggingTheFooterOpensTheDrawerOnTheFirstKindWithLines) {
    pane.set_messages(MessageKind::kWarning, {});
    pane.set_messages(MessageKind::kError, {"bad row"});
    frame();
    const float top = pane.drawer_rect().y;  // parked while closed
    EXPECT_LT(top, 0.0f);
    const float y = pane.rect.height - 28.0f;  // the footer strip's top edge
    EXPECT_EQ(pane.hover_cursor(300.0f, y), 1);
    pane.on_press(300.0f, y);
    pane.pointer_move(300.0f, y - 100.0f);
    pane.on_release(300.0f, y - 100.0f);
    frame();
    EXPECT_EQ(pane.messages_shown(), MessageKind::kError);
    EXPECT_FLOAT_EQ(pane.drawer_rect().height, 100.0f);
    EXPECT_EQ(pane.view_change_count(), 1u);  // the new height is saved
    EXPECT_EQ(pane.encode_view_state().messages_px, 100.0f);

    // Dragged back down below 24 px: closed, the kind forgotten, the height kept.
    const float open_y = pane.drawer_rect().y - 28.0f;
    pane.on_press(300.0f, open_y);
    pane.pointer_move(300.0f, open_y + 95.0f);
    pane.cancel_gesture();
    EXPECT_EQ(pane.messages_shown(), std::nullopt);

    // With no lines at all the drawer shuts again.
    pane.set_messages(MessageKind::kError, {});
    frame();
    pane.on_press(300.0f, y);
    pane.pointer_move(300.0f, y - 100.0f);
    pane.on_release(300.0f, y - 100.0f);
    settle();
    EXPECT_LT(pane.drawer_rect().y, 0.0f);

    // A press on the footer that travels less than 3 px is no drag: the drawer stays shut.
    pane.set_messages(MessageKind::kError, {"bad row"});
    frame();
    pane.on_press(300.0f, y + 10.0f);
    pane.pointer_move(300.0f, y + 8.0f);
    pane.on_release(300.0f, y + 8.0f);
    settle();
    EXPECT_EQ(pane.messages_shown(), std::nullopt);
    EXPECT_LT(pane.drawer_rect().y, 0.0f);
}

TEST_F(PaneInput, TheModeControlAndTheSplitDividerCountOnlyRealChanges) {
    const Rect control = pane.mode_control_rect();
    const float segment = control.width / 3.0f;
    // The current segment after the switch settled: nothing moves, but the mode is now the user's.
    EXPECT_FALSE(pane.mode_chosen());
    click(ui_paint::Point{control.x + segment / 2.0f, control.y + control.height / 2.0f});
    EXPECT_TRUE(pane.mode_chosen());
    EXPECT_TRUE(pane.mode_motion().settled());

    click(ui_paint::Point{control.x + 1.5f * segment, control.y + control.height / 2.0f});
    EXPECT_EQ(pane.mode(), PaneMode::kSplit);
    pane.tick(1.0f);
    frame();
    const std::uint64_t changes = pane.view_change_count();
    const Rect table = pane.table_rect(), chart = pane.chart_rect();
    const ui_paint::Point divider{(table.x + table.width + chart.x) / 2.0f, table.y + 50.0f};
    EXPECT_TRUE(pane.pointer_over_clickable(divider.x, divider.y));
    pane.on_press(divider.x, divider.y);
    pane.on_release(divider.x, divider.y);
    EXPECT_EQ(pane.view_change_count(), changes);  // a drag that did not move
    pane.on_press(divider.x, divider.y);
    pane.pointer_move(divider.x - 60.0f, divider.y);
    pane.on_release(divider.x - 60.0f, divider.y);
    EXPECT_EQ(pane.view_change_count(), changes + 1);
}

TEST_F(PaneInput, PressesMoveTheFocusAndTheWheelScrollsTheActiveTable) {
    pane.pane_active = true;
    EXPECT_TRUE(pane.wants_keyboard());
    pane.set_mode(PaneMode::kSplit);
    pane.tick(1.0f);
    frame();
    const Rect chart = pane.chart_rect();
    pane.on_press(chart.x + 20.0f, chart.y + 20.0f);
    EXPECT_EQ(pane.focused_area(), 2);
    EXPECT_FALSE(pane.filter_text("x", 10)) << "with the chart focused typing filters nothing";
    EXPECT_TRUE(pane.filter().is_empty());
    const Rect table = pane.table_rect();
    pane.on_press(table.x + 20.0f, table.y + 80.0f);
    EXPECT_EQ(pane.focused_area(), 1);
    EXPECT_TRUE(pane.filter_text("x", 11));
    ASSERT_TRUE(pane.filter_strip().focus());
    pane.on_press(chart.x + 20.0f, chart.y + 20.0f);
    EXPECT_FALSE(pane.filter_strip().focus()) << "leaving the table, the filter row gives up its caret";
    pane.on_press(table.x + 20.0f, table.y + 80.0f);
    EXPECT_TRUE(pane.on_escape()) << "the table's filter closes again";
    pane.on_press(pane.rect.width / 2.0f, 4.0f);  // the toolbar's empty middle
    EXPECT_EQ(pane.focused_area(), 0);
    EXPECT_FALSE(pane.wants_keyboard());

    // Sixteen rows fit in a shorter pane than the table's content.
    pane.set_mode(PaneMode::kTable);
    pane.rect = {0, 0, 640, 200};
    pane.tick(1.0f);
    frame();
    EXPECT_TRUE(pane.on_wheel(40.0f, false));
    EXPECT_FALSE(pane.on_wheel(-1000.0f, true));  // already at the left end
}

// The tables' motions advance in the pane's tick: while one runs the pane is not quiet and asks
// for frames; once they settle it is quiet again.
TEST_F(PaneInput, TheTablesMotionsKeepThePaneAwakeUntilTheySettle) {
    const auto frames_until_quiet = [&] {
        int frames = 0;
        while (pane.tick(0.016f) && frames < 200) {
            frame();
            ++frames;
        }
        return frames;
    };
    pane.tick(1.0f);
    frame();
    EXPECT_FALSE(pane.tick(0.016f)) << "nothing moves";

    const Rect table = pane.table_rect();
    const table::Table& shown = *pane.shown_table();
    const float first_row = table.y + shown.header_height() + shown.settings.row_height / 2.0f;
    struct Case {
        const char* gesture;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"the pointer comes over the table: its scrollbars fade in", [&] { pane.pointer_move(table.x + 60.0f, first_row); }},
        {"a click on a group's caret: its rows sweep", [&] { click(ui_paint::Point{table.x + 16.0f, first_row}); }},
        {"the pointer leaves: the scrollbars fade out", [&] { pane.pointer_move(table.x + 60.0f, -50.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        c.act();
        const int frames = frames_until_quiet();
        EXPECT_GE(frames, 5) << "the motion was not counted by the tick";
        EXPECT_LT(frames, 200) << "the motion never settled";
        EXPECT_FALSE(pane.tick(0.016f));
    }
}

TEST_F(PaneInput, TypingFiltersTheRowsAndEscapeClearsTheFilter) {
    const std::uint64_t revision = pane.filter_revision();
    EXPECT_FALSE(pane.filter_key(table::FilterKey::kBackspace, 0)) << "a closed strip takes no key";
    EXPECT_TRUE(pane.filter_text("Eu", 1000));
    EXPECT_TRUE(pane.filter_open());
    EXPECT_EQ(pane.filter().text, "Eu");
    EXPECT_GT(pane.filter_revision(), revision);
    EXPECT_TRUE(pane.filter_text("\xFFr", 1001)) << "a broken byte is skipped";
    EXPECT_EQ(pane.filter().text, "Eur");

    // The host builds under the new filter; the pane shows that build, and the strip's band.
    FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    pane.compose_status(build_for(snapshot, pane.filter()), snapshot, {});
    for (int step = 0; step < 30; ++step) pane.tick(0.02f);
    frame();
    EXPECT_GT(pane.shown_table()->settings.filter_row_height, 0.0f);
    EXPECT_EQ(pane.current_build()->table_filter, pane.filter());

    EXPECT_TRUE(pane.filter_key(table::FilterKey::kBackspace, 1002));
    EXPECT_EQ(pane.filter().text, "Eu");

    // A click on another field of the filter row puts the typing there, not into the table.
    const Rect body = pane.table_rect();
    const table::Table& table = *pane.shown_table();
    const float row_y = body.y + table.header_height() - table.settings.filter_row_height / 2.0f;
    float second_x = -1.0f;
    for (float x = body.x + body.width - 8.0f; x > body.x + 8.0f && second_x < 0.0f; x -= 4.0f) {
        pane.on_press(x, row_y);
        const DataViewPane::Release release = pane.on_release(x, row_y);
        EXPECT_FALSE(release.table) << "the filter row's press never reaches the table";
        if (!pane.filter_text("7", 1003)) continue;
        if (!pane.filter().columns.empty()) second_x = x;
        else pane.filter_key(table::FilterKey::kBackspace, 1003);
    }
    ASSERT_GT(second_x, 0.0f) << "no field of the filter row took a click";
    EXPECT_EQ(pane.filter().text, "Eu") << "the first field keeps its query";
    EXPECT_TRUE(pane.on_escape()) << "Escape closes the strip";
    EXPECT_FALSE(pane.filter_open());
    EXPECT_TRUE(pane.filter().is_empty());
}

TEST_F(PaneInput, ATabInTypedTextMovesToTheStripsNextField) {
    // a, tab, b, delete: a is typed, the tab moves on, b goes into the next field, delete is dropped.
    EXPECT_TRUE(pane.filter_text("a\tb\x7F", 1000));
    EXPECT_EQ(pane.filter().text, "a");
    ASSERT_EQ(pane.filter().columns.size(), 1u) << "the letter after the tab belongs to the next field";
    EXPECT_EQ(pane.filter().columns.begin()->second, "b");
    EXPECT_FALSE(pane.filter_text("\x7F", 1001)) << "a delete character alone is not used";
}

TEST(PaneInputEmpty, AnEmptyResultTakesTheFocusButNoTablePress) {
    DataViewPane pane(fonts());
    pane.rect = {0, 0, 640, 420};
    const FeedSnapshot snapshot = answered(sales_spec(), empty_answer(), 1);
    pane.compose_status(build_for(snapshot), snapshot, {});
    const ui_paint::Theme theme = ui_paint::Theme::light();
    pane.frame(fonts(), table::table_palette_for_theme(theme), theme, 1.0f);
    const Rect table = pane.table_rect();
    pane.on_press(table.x + 10.0f, table.y + 10.0f);  // the chart area was never focused either
    EXPECT_EQ(pane.focused_area(), 1);
    EXPECT_FALSE(pane.on_press(table.x + 20.0f, table.y + 40.0f));
    EXPECT_FALSE(pane.pointer_over_clickable(table.x + 20.0f, table.y + 10.0f));
}

}  // namespace
}  // namespace velmar::dataview_pane
