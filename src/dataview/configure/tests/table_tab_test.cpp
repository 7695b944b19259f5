// The Table tab: its list words, the frozen count and expand level it reports, and the check
// boxes feeding the dialog's table options.
#include <gtest/gtest.h>

#include "dataview/configure/configure_dialog.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::configure {
namespace {

using ui_paint::testing_fonts::fonts;

// The point is 10 in from the left edge at mid-height, so it hits only rectangles wider than that;
// one that was given no width is missed.
Point press_point_of(const Rect& r) { return {r.x + 10, r.y + r.height / 2}; }

// A tab laid out on its own, with a press and release helper that picks list rows.
struct TableTabRig {
    TablePane tab;
    void frame() { tab.layout(fonts()); }
    // The first press opens the list and the second, on the option's row, yields the event. If the
    // first press opens nothing the result is empty, so callers assert it before reading. The
    // row's rectangle is worked out before the second press, while the list is still open, and the
    // closing frame leaves the tab laid out for the next pick.
    std::optional<TablePaneEvent> pick(const OptionList& list, std::size_t option) {
        tab.press(press_point_of(list.rect()), fonts());
        const ui_lists::ComboList* open = list.combo->list();
        if (!open) return std::nullopt;
        auto event = tab.press(press_point_of(open->rows.row_rect(option)), fonts());
        tab.click(press_point_of(list.rect()));
        frame();
        return event;
    }
};

TEST(TablePane, FreezeListNamesColumnsAndKeepsACountPastThem) {
    TableTabRig rig;
    rig.tab.set_columns({"Desk", "Book", "PnL", "Delta"});
    dataview_pane::TableOptions options;
    // Seven is more than the four named columns, so the list has to add an entry of its own to
    // show the count.
    options.frozen_columns = 7;
    rig.tab.sync_settings(options);
    rig.frame();
    EXPECT_EQ(rig.tab.freeze_text(), "7 columns");
    EXPECT_EQ(rig.tab.freeze_list().options->texts,
              (std::vector<std::string>{"None", "Desk", "Book", "PnL", "Delta", "7 columns"}));
    // "None" is entry 0 and the names are 1 to 4, which puts the added entry at 5. Picking it must
    // report the count 7 and not its place 5, or choosing the current entry again would change the
    // setting.
    EXPECT_EQ(rig.tab.freeze_list().combo->current, 5u);
    auto kept = rig.pick(rig.tab.freeze_list(), 5);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->frozen, 7u);

    auto second = rig.pick(rig.tab.freeze_list(), 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->setting, TablePaneEvent::Setting::kFrozen);
    EXPECT_EQ(second->frozen, 2u);
    // The pick only reports a count; the new value reaches the tab when the options are synced
    // back. Count 2 then reads as the name of the second column, Book.
    options.frozen_columns = 2;
    rig.tab.sync_settings(options);
    rig.frame();
    EXPECT_EQ(rig.tab.freeze_text(), "through Book");
}

TEST(TablePane, ExpandListOnlyOverAFeedWithADeepLevelAdded) {
    TableTabRig rig;
    rig.frame();
    EXPECT_EQ(rig.tab.expand_list().rect().width, 0.0f) << "no live feed, no Expand row";

    // Levels 0 to 4 have fixed entries, "Collapse" being level 0, so level 9 is appended as a
    // seventh.
    rig.tab.set_expand({ExpandValue::Kind::kLevel, 9});
    rig.frame();
    EXPECT_EQ(rig.tab.expand_list().options->texts,
              (std::vector<std::string>{"As delivered", "Collapse", "1 level", "2 levels", "3 levels", "4 levels",
                                        "9 levels"}));
    EXPECT_EQ(rig.tab.expand_text(), "9 levels");
    // Entry 0 is "As delivered", which makes each fixed level sit one place after its number:
    // entry 1 is level 0.
    auto collapse = rig.pick(rig.tab.expand_list(), 1);
    ASSERT_TRUE(collapse);
    EXPECT_EQ(collapse->expand, (ExpandValue{ExpandValue::Kind::kLevel, 0}));
    auto delivered = rig.pick(rig.tab.expand_list(), 0);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->expand.kind, ExpandValue::Kind::kAsDelivered);
}

// An open list's rows follow the density's text size, and its scrollbar fade moves with the tab's tick.
TEST(TablePane, AnOpenListScalesWithTheDensityAndAnimates) {
    TableTabRig rig;
    rig.frame();
    rig.tab.press(press_point_of(rig.tab.freeze_list().rect()), fonts());
    const ui_lists::ComboList* open = rig.tab.freeze_list().combo->list();
    ASSERT_NE(open, nullptr);
    // The height of 28 grows with the text size from 13 to 14, giving about 30.15.
    EXPECT_FLOAT_EQ(open->rows.row_height(), 28.0f * 14.0f / 13.0f);
    rig.tab.hover(press_point_of(open->rows.row_rect(0)), fonts());
    // The hover over a row starts the fade, and 0.12 takes it half way. The long tick then
    // completes it and its result is ignored; only the tick after that must report rest.
    EXPECT_TRUE(rig.tab.tick(0.12f));
    EXPECT_NEAR(open->rows.scrollbar().fade, 0.5f, 1e-4f);
    rig.tab.tick(1.0f);
    EXPECT_FALSE(rig.tab.tick(0.1f)) << "at rest once the fade arrived";
}

TEST(TablePane, CheckBoxesReachTheSubmittedOptions) {
    ConfigureDialog dialog(fonts());
    dialog.set_table_columns({"Desk", "PnL"});
    dataview::DataViewSpec spec;
    spec.name = "Desk PnL";
    dialog.open(spec);
    dialog.layout({0, 0, 1280, 800}, fonts());
    // The outcome is taken from the release, then the dialog is laid out again, because the next
    // click reads its target from the rectangles that layout places.
    const auto click = [&](Point at) {
        dialog.press(at);
        auto done = dialog.release(at);
        dialog.layout({0, 0, 1280, 800}, fonts());
        return done;
    };
    click(press_point_of(dialog.tab_buttons()[3].rect));
    ASSERT_EQ(dialog.active_tab(), Tab::kTable);
    click(press_point_of(dialog.table_tab().check(1).button.rect));
    click(press_point_of(dialog.table_tab().check(3).button.rect));
    EXPECT_TRUE(dialog.table_tab().check(1).checked);
    const ConfigureOutcome done = click(press_point_of(dialog.submit_button().rect));
    ASSERT_TRUE(done.table_options);
    // Checks 1 and 3 map to the row lines and the tree column fit. Zebra, which was not clicked,
    // must stay off, so a shifted index would show here.
    EXPECT_TRUE(done.table_options->row_lines);
    EXPECT_TRUE(done.table_options->fit_tree_column);
    EXPECT_FALSE(done.table_options->zebra);
}

}  // namespace
}  // namespace velmar::configure
