// A data-view tab's input: presses reach its pane in the tab's own coordinates, the more button
// opens the configure sheet over the window, which then takes every press, wheel and key (in the
// window's coordinates) until Escape or Cancel; the window hands an open sheet every pointer and
// key event, wherever it lands, and the stage gets them again once it closed; a secondary press
// opens the actions menu (offering a paste when the host's clipboard probe finds a configuration
// as it opens); Refresh asks the data service again; the actions only the dashboard can carry out
// wait for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/velmar_client/dvtab/window_sheet.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "tests/support/paint/recording_sink.hpp"

using namespace velmar;
using namespace velmar::velmar_client;

namespace {

constexpr tabpane::Rect kInputTabArea{40.0f, 30.0f, 700.0f, 520.0f};
// The window the tab stands in; the sheet is laid over all of it.
constexpr ui_paint::Rect kInputWindow{0.0f, 0.0f, 1280.0f, 800.0f};

class DvTabInput : public testing::Test {
protected:
    DvTabInput() : served_(testing_dvtab::positions_config(), "t-1", probed_services()) {
        served_.serve();
        paint_tab();
    }

    void paint_tab() {
        ui_paint::Painter painter;
        ui_paint::Records records;
        served_.tab->paint(painter, records, kInputTabArea, ui_paint::testing_fonts::fonts());
        test_support::RecordingSink over;
        served_.tab->paint_sheet(over, kInputWindow, ui_paint::testing_fonts::fonts());
    }
    // A pane point in window coordinates, as the tab pane hands it on.
    static tabpane::Point window_point(ui_paint::Rect local) {
        return {kInputTabArea.x + local.x + local.width / 2.0f, kInputTabArea.y + local.y + local.height / 2.0f};
    }
    // A point of the sheet, which is laid out in the window's coordinates.
    static tabpane::Point sheet_point(ui_paint::Rect rect) {
        return {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f};
    }
    void click(tabpane::Point at, std::uint32_t buttons = 0) {
        served_.tab->drag_move(at);
        served_.tab->press(at, buttons);
        served_.tab->release();
    }
    // The host's clipboard probe: counts its questions and answers `clipboard_ready_`.
    DvTabServices probed_services() {
        DvTabServices services = testing_dvtab::served_services();
        services.clipboard_has_config = [this] {
            ++probes_;
            return clipboard_ready_;
        };
        services.wake_pump = [this] { ++pump_wakes_; };
        return services;
    }
    // Ticks until the sheet's motion rests.
    void settle() {
        for (int frame = 0; frame < 120 && served_.tab->tick(1.0 / 60.0); ++frame) paint_tab();
        paint_tab();
    }

    int probes_ = 0;
    int pump_wakes_ = 0;
    bool clipboard_ready_ = false;
    testing_dvtab::ServedTab served_;
};

TEST_F(DvTabInput, TheMoreButtonOpensTheSheetWhichTakesInputUntilCancelled) {
    DvTab& tab = *served_.tab;
    const std::optional<dataview::DataViewSpec> before = tab.adapter().current_spec();
    click(window_point(tab.pane().more_button_rect()));
    ASSERT_TRUE(tab.sheet().open());
    EXPECT_TRUE(tab.is_modal()) << "the sheet takes input over the header strip too";
    settle();

    const configure::ConfigureDialog& dialog = *tab.sheet().dialog();
    const ui_paint::Rect cancel = dialog.cancel_button().rect;
    ASSERT_GT(cancel.width, 0.0f);
    // The sheet stands over the window, centred there at its full size, wider than the tab.
    const ui_paint::Rect frame = dialog.sheet().frame_rect(kInputWindow).frame;
    EXPECT_FLOAT_EQ(frame.x + frame.width / 2.0f, kInputWindow.width / 2.0f);
    EXPECT_FLOAT_EQ(frame.width, 1060.0f);
    EXPECT_GT(cancel.x + cancel.width, kInputTabArea.x + kInputTabArea.width);
    // A wheel over the open sheet never zooms the pane below.
    EXPECT_TRUE(tab.wheel(sheet_point(cancel), 1.0f, true));
    EXPECT_FLOAT_EQ(tab.pane().zoom(), 1.0f);

    click(sheet_point(cancel));
    EXPECT_FALSE(tab.sheet().open());
    EXPECT_FALSE(tab.is_modal());
    EXPECT_EQ(tab.adapter().current_spec(), before) << "Cancel leaves the view as it was";
    EXPECT_TRUE(tab.take_host_asks().empty());

    // Escape closes it as Cancel does.
    click(window_point(tab.pane().more_button_rect()));
    ASSERT_TRUE(tab.sheet().open());
    EXPECT_TRUE(tab.key(tabpane::KeyEvent{docking::kKeyEscape, {}, 0}, ui_paint::testing_fonts::fonts()));
    EXPECT_FALSE(tab.sheet().open());
}

// The sheet asks for its look-ups as it is drawn, after the pump its opening click asked for may
// already have run: the frame that hands them over asks for the pump itself, and a frame with
// nothing to hand over asks for none.
TEST_F(DvTabInput, AFrameThatHandsTheSheetsAsksOverWakesThePump) {
    DvTab& tab = *served_.tab;
    click(window_point(tab.pane().more_button_rect()));
    ASSERT_TRUE(tab.sheet().open());
    ASSERT_TRUE(tab.adapter().data_outbox().empty()) << "nothing is asked before the sheet is drawn";
    const int woken = pump_wakes_;
    paint_tab();
    EXPECT_FALSE(tab.adapter().data_outbox().empty()) << "the sheet's look-ups wait for the data exchange";
    EXPECT_GT(pump_wakes_, woken);

    // Served until the sheet asks nothing more; a frame then wakes nothing.
    for (int round = 0; round < 10 && !tab.adapter().data_outbox().empty(); ++round) {
        served_.serve();
        paint_tab();
    }
    ASSERT_TRUE(tab.adapter().data_outbox().empty());
    const int settled = pump_wakes_;
    paint_tab();
    EXPECT_EQ(pump_wakes_, settled);
}

TEST_F(DvTabInput, CaretKeysAndSelectAllReachTheSheetsTextField) {
    DvTab& tab = *served_.tab;
    click(window_point(tab.pane().more_button_rect()));
    settle();
    const configure::ConfigureDialog& dialog = *tab.sheet().dialog();
    click(sheet_point(dialog.tab_buttons()[2].rect));
    settle();
    click(sheet_point(dialog.charts_tab().title_rect()));
    ASSERT_TRUE(dialog.charts_tab().title_focused());
    const auto press = [&](std::string_view name, std::uint32_t modifiers = 0) {
        const std::optional<docking::KeyEvent> event = dock_key_from_name(name, modifiers);
        EXPECT_TRUE(event) << name;
        return event && tab.key(*event, ui_paint::testing_fonts::fonts());
    };
    const auto title = [&]() -> std::optional<std::string> {
        const auto& carry = dialog.model().draft().chart;
        return carry && carry->spec() ? carry->spec()->title : std::nullopt;
    };
    tab.key(tabpane::KeyEvent{0, "PnL", 0}, ui_paint::testing_fonts::fonts());
    EXPECT_TRUE(press("Home"));
    tab.key(tabpane::KeyEvent{0, "X", 0}, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(title(), std::optional<std::string>("XPnL"));
    EXPECT_TRUE(press("End", kKeyShift));  // nothing after the caret to select
    EXPECT_TRUE(press("A", kKeyControl));
    tab.key(tabpane::KeyEvent{0, "Y", 0}, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(title(), std::optional<std::string>("Y"));
    EXPECT_FALSE(dock_key_from_name("F5", 0));
    // Copy and cut reach the tabs (a Hub tab's composer); a plain C or X stays the window's.
    EXPECT_EQ(dock_key_from_name("C", kKeyControl)->key, std::uint32_t{'c'});
    EXPECT_EQ(dock_key_from_name("X", kKeyControl)->key, std::uint32_t{'x'});
    EXPECT_FALSE(dock_key_from_name("C", 0));
    EXPECT_FALSE(dock_key_from_name("X", kKeyShift));
}

TEST_F(DvTabInput, TypingFiltersTheRowsUntilEscape) {
    DvTab& tab = *served_.tab;
    const auto type = [&](std::string_view text) {
        return tab.key(tabpane::KeyEvent{0, std::string(text), 0}, ui_paint::testing_fonts::fonts());
    };
    EXPECT_TRUE(type("zq"));
    paint_tab();
    EXPECT_EQ(tab.pane().filter().text, "zq");
    ASSERT_TRUE(tab.pane().current_build());
    EXPECT_EQ(tab.pane().current_build()->table_filter, tab.pane().filter()) << "built again under the filter";
    EXPECT_EQ(tab.pane().notice(), std::optional<std::string>("No rows match the filter \u2014 Esc clears it."));
    EXPECT_TRUE(tab.key(*dock_key_from_name("Backspace", 0), ui_paint::testing_fonts::fonts()));
    EXPECT_EQ(tab.pane().filter().text, "z");
    EXPECT_TRUE(tab.key(*dock_key_from_name("Escape", 0), ui_paint::testing_fonts::fonts()));
    paint_tab();
    EXPECT_TRUE(tab.pane().filter().is_empty());
    EXPECT_TRUE(tab.pane().current_build()->table_filter.is_empty());
    EXPECT_FALSE(tab.pane().notice()) << "the rows are back";
}

TEST_F(DvTabInput, ASecondaryPressOpensTheMenuAndItsChoicesAreRouted) {
    DvTab& tab = *served_.tab;
    const tabpane::Point inside{kInputTabArea.x + 200.0f, kInputTabArea.y + 200.0f};
    const auto choose = [&](std::string_view id) {
        click(inside, DvTab::kSecondaryPress);
        EXPECT_TRUE(tab.pane().actions_menu().open);
        paint_tab();
        const std::vector<ui_core::MenuItem>& items = tab.pane().actions_menu().items;
        for (std::size_t index = 0; index < items.size(); ++index)
            if (items[index].id == id) return click(window_point(tab.pane().menu_entry_rect(index)));
        ADD_FAILURE() << "no menu entry " << id;
    };

    // Refresh is the tab's own: its view is asked for again.
    choose("refresh");
    EXPECT_TRUE(tab.adapter().has_pending());
    EXPECT_TRUE(tab.take_host_asks().empty());
    served_.serve();

    // Refreshing the dashboard is the dashboard's.
    choose("refresh-dashboard");
    const std::vector<DvTab::HostAsk> asks = tab.take_host_asks();
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].action, (dataview_pane::PaneAction{dataview_pane::PaneAction::Kind::kRefreshDashboard}));

    // Configure from the menu opens the sheet as the more button does.
    choose("configure");
    EXPECT_TRUE(tab.sheet().open());
}

TEST_F(DvTabInput, PasteIsOfferedWhenTheClipboardHoldsAConfigurationAsTheMenuOpens) {
    DvTab& tab = *served_.tab;
    const tabpane::Point inside{kInputTabArea.x + 200.0f, kInputTabArea.y + 200.0f};
    const auto paste_index = [&] {
        const std::vector<ui_core::MenuItem>& items = tab.pane().actions_menu().items;
        const auto found = std::ranges::find(items, std::string("paste-spec"), &ui_core::MenuItem::id);
        EXPECT_NE(found, items.end());
        return static_cast<std::size_t>(found - items.begin());
    };
    const auto paste_row = [&]() -> const ui_core::MenuItem& { return tab.pane().actions_menu().items[paste_index()]; };

    clipboard_ready_ = true;
    click(inside, DvTab::kSecondaryPress);
    ASSERT_TRUE(tab.pane().actions_menu().open);
    EXPECT_EQ(probes_, 1);
    EXPECT_EQ(paste_row().label, "Paste configuration");
    EXPECT_TRUE(paste_row().enabled);
    // The clipboard is not watched while the menu stays open.
    for (int frame = 0; frame < 5; ++frame) {
        tab.tick(1.0 / 60.0);
        paint_tab();
    }
    EXPECT_EQ(probes_, 1);
    click(window_point(tab.pane().menu_entry_rect(paste_index())));
    const std::vector<DvTab::HostAsk> asks = tab.take_host_asks();
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].action, (dataview_pane::PaneAction{dataview_pane::PaneAction::Kind::kPasteSpec}));

    // Emptied since: the next opening asks again and the row goes back to its disabled form.
    clipboard_ready_ = false;
    click(inside, DvTab::kSecondaryPress);
    ASSERT_TRUE(tab.pane().actions_menu().open);
    EXPECT_EQ(probes_, 2);
    EXPECT_EQ(paste_row().label, "Paste configuration (clipboard has none)");
    EXPECT_FALSE(paste_row().enabled);
    paint_tab();
    click(window_point(tab.pane().menu_entry_rect(paste_index())));
    EXPECT_TRUE(tab.take_host_asks().empty());
}

TEST_F(DvTabInput, TheWheelScrollsTheTableAndZoomsWithTheModifier) {
    DvTab& tab = *served_.tab;
    // A short tab, so that the rows overflow it.
    ui_paint::Painter painter;
    ui_paint::Records records;
    tab.paint(painter, records, {kInputTabArea.x, kInputTabArea.y, 500.0f, 160.0f}, ui_paint::testing_fonts::fonts());
    const tabpane::Point over_table = window_point(tab.pane().table_rect());
    EXPECT_TRUE(tab.wheel(over_table, -2.0f, false)) << "toward the user scrolls down";
    const table::Table* table = tab.pane().shown_table();
    ASSERT_NE(table, nullptr);
    EXPECT_FLOAT_EQ(table->vertical.offset, 6.0f * table->settings.row_height);
    EXPECT_TRUE(tab.wheel(over_table, 1.0f, true));
    EXPECT_NEAR(tab.pane().zoom(), 1.1f, 1e-4f);
}

TEST_F(DvTabInput, GainingTheKeysGivesThemToTheTableWhenNoAreaWasChosenAndAsksForAFrame) {
    DvTab& tab = *served_.tab;
    tab.set_key_focus(true);
    settle();
    // A press between the toolbar and the table leaves no area chosen.
    const ui_paint::Rect table = tab.pane().table_rect();
    const ui_paint::Rect more = tab.pane().more_button_rect();
    click({kInputTabArea.x + table.x + 100.0f, kInputTabArea.y + (more.y + more.height + table.y) / 2.0f});
    ASSERT_EQ(tab.pane().focused_area(), 0);
    tab.set_key_focus(false);
    settle();
    tab.set_key_focus(true);
    EXPECT_EQ(tab.pane().focused_area(), 1);
    EXPECT_TRUE(tab.tick(1.0 / 60.0)) << "the focus frame is drawn";
    settle();
    tab.set_flag(true);
    EXPECT_TRUE(tab.tick(1.0 / 60.0)) << "so is the still flag";
}

TEST_F(DvTabInput, ColumnGripsTakeTheResizeCursorAndTheRowsTheArrow) {
    DvTab& tab = *served_.tab;
    const ui_paint::Rect table = tab.pane().table_rect();
    std::set<std::uint8_t> header_kinds;
    std::optional<tabpane::Point> grip;
    for (float y = table.y; y < table.y + 60.0f; y += 4.0f) {
        for (float x = table.x; x < table.x + table.width; x += 1.0f) {
            const tabpane::Point at{kInputTabArea.x + x, kInputTabArea.y + y};
            header_kinds.insert(tab.cursor_at(at));
            if (!grip && tab.cursor_at(at) == kResizeCursor) grip = at;
        }
    }
    EXPECT_TRUE(header_kinds.contains(kResizeCursor)) << "a column grip shows the resize cursor";
    EXPECT_FALSE(header_kinds.contains(docking::kPointerCursor));
    EXPECT_TRUE(header_kinds.contains(docking::kDefaultCursor));
    EXPECT_EQ(tab.cursor_at(window_point(table)), docking::kDefaultCursor) << "a row is no grip";

    // A resize dragged down over the rows keeps its cursor until it is let go.
    ASSERT_TRUE(grip);
    tab.drag_move(*grip);
    tab.press(*grip, 0);
    const tabpane::Point below{grip->x + 30.0f, grip->y + 120.0f};
    tab.drag_move(below);
    EXPECT_EQ(tab.cursor_at(below), kResizeCursor) << "the resize is still under way";
    tab.release();
    EXPECT_EQ(tab.cursor_at(below), docking::kDefaultCursor);
}

TEST_F(DvTabInput, AHeaderClickSortsTheViewByThatColumnAndAModifierAddsASecondSort) {
    DvTab& tab = *served_.tab;
    const ui_paint::Rect table = tab.pane().table_rect();
    // The first header label that a click sorts by, scanning along the header band.
    std::vector<std::string> notes;
    for (float x = table.x + 20.0f; x < table.x + table.width && notes.size() < 2; x += 60.0f) {
        const std::string before = tab.adapter().note();
        click({kInputTabArea.x + x, kInputTabArea.y + table.y + 12.0f}, notes.empty() ? 0u : 1u);
        const std::string& note = tab.adapter().note();
        if (note != before && note.starts_with("header sort: ") && (notes.empty() || note != notes.front()))
            notes.push_back(note);
        served_.serve();
        paint_tab();
    }
    ASSERT_EQ(notes.size(), 2u) << "two header clicks sort the view";
    EXPECT_TRUE(notes.front().ends_with(" (override; dialog Submit folds it in)")) << notes.front();
    // The second click came with the modifier: both columns stay sorted, the second after the first.
    const std::vector<dataview::SortOverride>& sorts = tab.adapter().sort_overrides();
    ASSERT_EQ(sorts.size(), 2u);
    EXPECT_EQ(sorts[0].position, std::optional<std::int32_t>(1));
    EXPECT_EQ(sorts[1].position, std::optional<std::int32_t>(2));
}

}  // namespace


namespace {

ui_shell_gfx::RunnerEvent event(ui_shell_gfx::RunnerKind kind, float x = 0.0f, float y = 0.0f, std::string text = {}) {
    ui_shell_gfx::RunnerEvent out;
    out.kind = kind;
    out.x = x;
    out.y = y;
    out.flag = true;
    out.text = std::move(text);
    return out;
}

class WindowSheet : public testing::Test {
protected:
    WindowSheet() {
        testing_dvtab::ListedDashboard::Tabs tabs;
        tabs.emplace_back("Listed", testing_dvtab::listed_view("t-1", false));
        dashboard_.add_pane(std::move(tabs));
    }
    std::span<dashboard_view::Panel> panels() { return {&dashboard_.panel, 1}; }
    DvTab& tab() {
        DvTab* found = nullptr;
        for_each_dashboard_tab(panels(), [&](dashboard_view::Panel&, std::string_view, DvTab& tab) { found = &tab; });
        return *found;
    }
    // The window's frame: the sheet laid out and painted over all of it.
    void paint() {
        test_support::RecordingSink sink;
        if (DvTab* shown = window_sheet_tab(panels())) shown->paint_sheet(sink, kInputWindow, ui_paint::testing_fonts::fonts());
    }
    void settle() {
        for (int frame = 0; frame < 60 && tab().tick(1.0 / 30.0); ++frame) paint();
        paint();
    }
    std::optional<bool> click(ui_paint::Rect rect) {
        const float x = rect.x + rect.width / 2.0f, y = rect.y + rect.height / 2.0f;
        window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kPointerMoved, x, y));
        window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kPressed, x, y));
        return window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kReleased, x, y));
    }

    testing_dvtab::ListedDashboard dashboard_;
};

TEST_F(WindowSheet, AnOpenSheetTakesTheWindowsEventsUntilItCloses) {
    EXPECT_EQ(window_sheet_tab(panels()), nullptr);
    EXPECT_FALSE(window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kPressed, 10, 10))) << "no sheet: to the stage";

    ASSERT_TRUE(tab().open_configure());
    EXPECT_EQ(window_sheet_tab(panels()), &tab());
    settle();
    const configure::ConfigureDialog& dialog = *tab().sheet().dialog();
    // Laid out over the window, centred there.
    const ui_paint::Rect frame = dialog.sheet().frame_rect(kInputWindow).frame;
    EXPECT_FLOAT_EQ(frame.x + frame.width / 2.0f, kInputWindow.width / 2.0f);

    // The window shows the sheet's resize cursor over its edge and the arrow inside it.
    window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kPointerMoved, frame.x + frame.width - 1.0f,
                                       frame.y + frame.height / 2.0f));
    EXPECT_EQ(window_sheet_cursor(panels()), CursorShape::kEwResize);
    window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kPointerMoved, frame.x + frame.width / 2.0f,
                                       frame.y + frame.height / 2.0f));
    EXPECT_EQ(window_sheet_cursor(panels()), CursorShape::kDefault);

    // A press far from the sheet, in a corner of the window, is still the sheet's.
    EXPECT_TRUE(window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kPressed, 4, 4)).has_value());
    EXPECT_TRUE(window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kReleased, 4, 4)).has_value());
    EXPECT_TRUE(tab().sheet().open());
    // Keys go to it too, and the window's own resize does not.
    EXPECT_TRUE(window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kKey, 0, 0, "Z")).has_value());
    EXPECT_FALSE(window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kLogicalResize, 1280, 800)).has_value());

    // The sheet's own tab buttons, in window coordinates.
    EXPECT_EQ(click(dialog.tab_buttons()[3].rect), true);
    EXPECT_EQ(dialog.active_tab(), configure_model::Tab::kTable);
    ASSERT_EQ(click(dialog.cancel_button().rect), true);
    EXPECT_FALSE(tab().sheet().open());
    EXPECT_FALSE(window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kPressed, 4, 4))) << "closed: to the stage";
    EXPECT_EQ(window_sheet_cursor(panels()), std::nullopt) << "closed: the stage's cursor holds";

    // Escape closes it as Cancel does.
    ASSERT_TRUE(tab().open_configure());
    settle();
    EXPECT_EQ(window_sheet_input(panels(), 1.0f, event(ui_shell_gfx::RunnerKind::kKey, 0, 0, "Escape")), true);
    EXPECT_FALSE(tab().sheet().open());
}

// A window's views configure in one dialog: built at the first Configure, reused by the next
// view once the first is done with it, refused to a second view while it is open, and closed
// when the view it edits goes away.
TEST(SheetRoomTest, AWindowsViewsShareOneDialog) {
    auto room = std::make_shared<SheetRoom>();
    testing_dvtab::ServedTab first(testing_dvtab::positions_config(), "t-1");
    auto second = std::make_unique<testing_dvtab::ServedTab>(testing_dvtab::positions_config(), "t-2");
    first.serve();
    second->serve();
    first.tab->use_sheet_room(room);
    second->tab->use_sheet_room(room);
    EXPECT_FALSE(room->host) << "built at the first Configure";

    ASSERT_TRUE(first.tab->open_configure());
    const configure::DialogHost* built = room->host.get();
    ASSERT_NE(built, nullptr);
    EXPECT_FALSE(second->tab->open_configure()) << "the dialog edits the first view";
    EXPECT_FALSE(second->tab->sheet().shown());
    EXPECT_TRUE(first.tab->sheet().open());

    first.tab->key(docking::KeyEvent{docking::kKeyEscape, {}, 0}, ui_paint::testing_fonts::fonts());
    ASSERT_FALSE(first.tab->sheet().open());
    ASSERT_TRUE(second->tab->open_configure());
    EXPECT_EQ(room->host.get(), built) << "the same dialog, bound to the second view";
    EXPECT_FALSE(first.tab->sheet().shown()) << "the first view's sheet is gone with it";

    second.reset();
    EXPECT_FALSE(room->host->dialog().is_open()) << "a view that goes closes the dialog editing it";
    EXPECT_EQ(room->bound, nullptr);
    ASSERT_TRUE(first.tab->open_configure());
    EXPECT_EQ(room->host.get(), built);
}

}  // namespace
