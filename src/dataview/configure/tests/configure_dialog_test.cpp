// The configure sheet: its geometry, the buttons' press and release rules, Escape and Enter,
// and the source section's actions reaching the model.
#include <gtest/gtest.h>

#include "dataview/configure/configure_dialog.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::configure {
namespace {

using ui_paint::testing_fonts::fonts;

// Expected sizes and positions are measured against this area; the first test alone also lays the
// sheet out in a smaller one.
constexpr Rect kHost{0, 0, 1280, 800};

// The type is filled in so that a test can make Submit refuse through the name or the source
// alone.
dataview::DataViewSpec sheet_spec(std::string name) {
    dataview::DataViewSpec spec;
    spec.name = std::move(name);
    spec.data_spec.type = "Position";
    spec.columns = {dataview::FieldSpec::from_id("pnl")};
    return spec;
}

Point centre_of(const Rect& rect) { return {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f}; }

struct SheetFixture {
    ConfigureDialog dialog{fonts()};

    // The order matters: the table options and the source record are handed over before open, and
    // the layout comes last, because the tests take their press points from rects that the layout
    // places.
    explicit SheetFixture(std::string name = "Desks", std::optional<configure_model::SourceRecord> record = {}) {
        dialog.incoming_table_options.zebra = true;
        if (record) dialog.set_source_record(std::move(*record));
        dialog.open(sheet_spec(std::move(name)));
        dialog.tick(1.0f);
        dialog.layout(kHost, fonts());
    }
    // Runs a whole click at one point and hands back what the release decided; the press result is
    // dropped. The closing layout refreshes the rects, so the next click in a test aims at where
    // things are now.
    ConfigureOutcome click(const Rect& rect) {
        dialog.press(centre_of(rect));
        ConfigureOutcome outcome = dialog.release(centre_of(rect));
        dialog.layout(kHost, fonts());
        return outcome;
    }
};

TEST(ConfigureSheet, LaysTheRailPageAndFooterOut) {
    SheetFixture sheet;
    const ui_frames::FrameRects rects = sheet.dialog.sheet().frame_rect(kHost);
    const Rect c = rects.content;
    EXPECT_FLOAT_EQ(rects.frame.width, 1060.0f);
    const Rect page = sheet.dialog.page_area();
    EXPECT_FLOAT_EQ(page.x, c.x + 126.0f);
    // Of the 158 taken off, 126 lie left of the page, which leaves 32 on its right.
    EXPECT_FLOAT_EQ(page.width, c.width - 158.0f);
    EXPECT_FLOAT_EQ(page.height, c.height - 76.0f);
    // 16 below the content top, plus 64 for the two tabs above this one.
    EXPECT_FLOAT_EQ(sheet.dialog.tab_buttons()[2].rect.y, c.y + 16.0f + 64.0f);
    EXPECT_FLOAT_EQ(sheet.dialog.submit_button().rect.x, c.x + c.width - 100.0f);
    EXPECT_FLOAT_EQ(sheet.dialog.cancel_button().rect.y, c.y + c.height - 44.0f);
    EXPECT_TRUE(sheet.dialog.tab_buttons()[0].active);

    // The minimum size still leaves the page a real area.
    sheet.dialog.layout({0, 0, 400, 300}, fonts());
    // Compared with 1 and not 0, so a page squeezed to a sliver fails as well.
    EXPECT_GT(sheet.dialog.page_area().width, 1.0f);
    EXPECT_GT(sheet.dialog.page_area().height, 1.0f);
}

TEST(ConfigureSheet, ButtonsActOnlyOnAReleaseOverTheirPress) {
    // A name of two spaces counts as no name, which is what disables Submit here although the type
    // is set.
    SheetFixture unnamed("  ");
    EXPECT_FALSE(unnamed.dialog.submit_button().enabled);
    EXPECT_TRUE(unnamed.click(unnamed.dialog.submit_button().rect).empty()) << "a disabled Submit arms nothing";
    EXPECT_FALSE(unnamed.dialog.submit_button().pressed);
    EXPECT_TRUE(unnamed.dialog.is_open());
    // Enter obeys the same rule as the button: while Submit is disabled it yields no outcome.
    EXPECT_TRUE(unnamed.dialog.enter().empty());

    SheetFixture sheet;
    // Copied, not referenced, since the same place is pressed again after further events.
    const Rect charts = sheet.dialog.tab_buttons()[2].rect;
    sheet.dialog.press(centre_of(charts));
    sheet.dialog.release({charts.x + charts.width + 40, charts.y});
    EXPECT_EQ(sheet.dialog.active_tab(), Tab::kData);
    EXPECT_FALSE(sheet.dialog.tab_buttons()[2].pressed);

    // Drains the requests queued since the sheet opened, so the count of one below belongs to the
    // tab click.
    sheet.dialog.take_requests();
    sheet.click(charts);
    EXPECT_EQ(sheet.dialog.active_tab(), Tab::kCharts);
    const auto requests = sheet.dialog.take_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<configure_model::DialogRequest::PreviewData>(requests[0].form));

    const ConfigureOutcome done = sheet.click(sheet.dialog.submit_button().rect);
    ASSERT_TRUE(std::holds_alternative<Outcome::Submit>(done.outcome.form));
    // Checked before it is read: the table options are optional in an outcome.
    ASSERT_TRUE(done.table_options);
    EXPECT_TRUE(done.table_options->zebra) << "Submit carries the table options the sheet opened with";
    EXPECT_FALSE(sheet.dialog.is_open());
}

TEST(ConfigureSheet, EscapeClosesTheInnermostFirst) {
    SheetFixture sheet;
    // The answer itself opens the roles menu; no button has to be pressed first.
    sheet.dialog.on_reply({configure_model::DialogReply::Roles{{{"risk", "Risk", {}}, {"desk", "Desk", {}}}}});
    ASSERT_TRUE(sheet.dialog.roles_menu().open);
    EXPECT_TRUE(sheet.dialog.enter().empty()) << "Enter with the roles menu open does nothing";
    EXPECT_TRUE(sheet.dialog.escape());
    EXPECT_FALSE(sheet.dialog.roles_menu().open);
    EXPECT_TRUE(sheet.dialog.is_open());
    // With the menu gone, the next Escape reaches the sheet. The result says whether the key was
    // used: true for the menu, true for the sheet, false once it is closed.
    EXPECT_TRUE(sheet.dialog.escape());
    EXPECT_FALSE(sheet.dialog.is_open());
    EXPECT_FALSE(sheet.dialog.escape()) << "a closed dialog takes no key";
}

TEST(ConfigureSheet, EnterWaitsWhileATabListIsOpen) {
    SheetFixture sheet;
    sheet.dialog.set_table_columns({"Desk", "PnL"});
    // The fixture has already opened the sheet, so it is opened again with the column names in
    // place before the Table tab is used.
    sheet.dialog.open(sheet_spec("Desks"));
    sheet.dialog.layout(kHost, fonts());
    sheet.click(sheet.dialog.tab_buttons()[3].rect);
    ASSERT_EQ(sheet.dialog.active_tab(), Tab::kTable);
    sheet.click(sheet.dialog.table_tab().freeze_list().rect());
    ASSERT_TRUE(sheet.dialog.table_tab().is_busy());
    EXPECT_TRUE(sheet.dialog.enter().empty()) << "the open list keeps Enter";
    EXPECT_TRUE(sheet.dialog.is_open());
    // Takes the list away and leaves the sheet open, so the Enter that follows can submit.
    EXPECT_TRUE(sheet.dialog.escape());
    EXPECT_FALSE(sheet.dialog.table_tab().is_busy());
    EXPECT_TRUE(std::holds_alternative<Outcome::Submit>(sheet.dialog.enter().outcome.form));
}

TEST(ConfigureSheet, TheCloseBoxCancelsAndRevertRestores) {
    SheetFixture sheet;
    // Cancelling gives an empty outcome, the same as a click that did nothing, so the open state
    // has to be checked as well.
    EXPECT_TRUE(sheet.click(sheet.dialog.sheet().frame_rect(kHost).close).empty());
    EXPECT_FALSE(sheet.dialog.is_open());

    SheetFixture edited;
    // The edit goes straight to the model, which keeps this check independent of the name field.
    edited.dialog.model().apply_data_action({configure_model::DataTabAction::SetName{"Other"}});
    edited.click(edited.dialog.revert_button().rect);
    EXPECT_EQ(edited.dialog.model().draft().name, "Desks");
    EXPECT_TRUE(edited.dialog.is_open());
}

TEST(ConfigureSheet, TheSourceSwitchReachesTheModel) {
    SheetFixture sheet;
    configure_model::FeedCatalogue catalogue;
    catalogue.channels = {{"risk", "Risk desk"}};
    // The entry belongs to the channel through the id "risk"; the id and the topic together form
    // the address expected further down.
    catalogue.entries.push_back({.channel_id = "risk", .topic = "desks", .publishes = "PnL"});
    sheet.dialog.feeds_changed(catalogue);
    sheet.dialog.layout(kHost, fonts());

    // The second segment switches the source to a feed. Nothing is chosen by that step, so Submit
    // is held back although the name and the type are still filled in.
    sheet.click(sheet.dialog.source_section().segments().segment_rect(1));
    EXPECT_TRUE(std::holds_alternative<configure_model::FeedUnpicked>(sheet.dialog.model().source_choice()));
    EXPECT_FALSE(sheet.dialog.submit_button().enabled) << "a feed must be picked first";

    ASSERT_EQ(sheet.dialog.source_section().rows().size(), 1u);
    sheet.click(sheet.dialog.source_section().rows()[0].button.rect);
    EXPECT_EQ(sheet.dialog.model().source_view().chosen, (FeedAddress{"risk", "desks"}));
    EXPECT_TRUE(sheet.dialog.submit_button().enabled) << "the baseline has a type";

    sheet.dialog.layout(kHost, fonts());
    // Following the link ends the sheet like Submit does, but with its own outcome for the caller
    // to act on.
    const ConfigureOutcome opened = sheet.click(sheet.dialog.source_section().open_link().rect);
    ASSERT_TRUE(std::holds_alternative<Outcome::OpenFeed>(opened.outcome.form));
    EXPECT_FALSE(sheet.dialog.is_open());
}

}  // namespace
}  // namespace velmar::configure
