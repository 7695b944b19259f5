// The field inspector and its filter pop-over driven through the dialog: the hint, the Limit
// typed key by key (an overflow refused), the feed lock, the pop-over's Apply and its values.
#include <gtest/gtest.h>

#include "dataview/configure/configure_dialog.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::configure {
namespace {

using configure_model::DialogReply;
using configure_model::DialogRequest;
using dataview::FieldList;
using ui_paint::testing_fonts::fonts;

// Input goes in through the dialog's own press, release and key calls, so these tests also cover
// how the dialog routes it to the inspector. The rects they aim at come from the last layout, so
// the dialog must be laid out again before a rect is read after a change.
class InspectorFixture : public testing::Test {
protected:
    // Leaves the dialog on the Fields tab with nothing selected. With follow set, the source
    // record goes in before dialog.open(), so the sheet opens already following the feed.
    void open(bool follow) {
        if (follow) {
            configure_model::SourceRecord record;
            record.address = dataview::FeedAddress{"risk", "desks"};
            dialog.set_source_record(record);
        }
        dataview::DataViewSpec spec;
        spec.name = "Desk PnL";
        spec.data_spec.type = "Position";
        spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
        spec.columns = {dataview::FieldSpec::from_id("pnl")};
        dialog.open(spec);
        // The tab buttons need a layout before their rects can be clicked.
        frame();
        click(mid(dialog.tab_buttons()[1].rect));
        ASSERT_EQ(dialog.active_tab(), Tab::kFields);
    }
    // Runs 1.2 s of dialog time (4 x 0.3 s), enough for the animations tested here to end. A test
    // that needs a value halfway through one calls dialog.tick() itself.
    void frame() {
        for (int step = 0; step < 4; ++step) {
            dialog.tick(0.3f);
            dialog.layout({0, 0, 1280, 800}, fonts());
        }
    }
    void click(Point at) {
        dialog.press(at);
        dialog.release(at);
        frame();
    }
    static Point mid(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
    static Point left(const Rect& r) { return {r.x + 12, r.y + r.height / 2}; }
    void select_desk() {
        click(left(dialog.fields_panel().selected_row_rect(FieldList::kRowGroupings, 0)));
        ASSERT_TRUE(dialog.inspector().has_subject());
    }
    // Reads the draft again at each call, so an expectation sees the edit just made. It needs the
    // row grouping that open() puts at index 0.
    const dataview::FieldSpec& desk() const { return dialog.model().draft().list(FieldList::kRowGroupings)[0]; }

    ConfigureDialog dialog{fonts()};
};

TEST_F(InspectorFixture, WithoutASelectionOnlyTheHintShows) {
    open(false);
    EXPECT_FALSE(dialog.inspector().has_subject());
    ASSERT_TRUE(dialog.inspector().hint());
    EXPECT_EQ(dialog.inspector().hint()->text(), "Select a field row in the grid to inspect it.");
}

TEST_F(InspectorFixture, TheLimitIsStoredKeyByKeyAndAnOverflowIsRefused) {
    open(false);
    select_desk();
    click(mid(dialog.inspector().limit_rect()));
    dialog.insert_text("1");
    EXPECT_EQ(desk().filter_spec->limit, 1);
    dialog.insert_text("2");
    EXPECT_EQ(desk().filter_spec->limit, 12);
    dialog.insert_text("x");
    EXPECT_EQ(desk().filter_spec->limit, 12) << "digits only";
    // With the "12" already typed this makes 22 digits, more than a 64-bit integer holds. The text
    // stays in the field marked invalid, while the draft keeps 12.
    dialog.insert_text("99999999999999999999");
    EXPECT_TRUE(dialog.inspector().limit_invalid());
    EXPECT_EQ(desk().filter_spec->limit, 12) << "the limit in force stays";
    // 2 + 20 characters are in the field, as the refused "x" never entered it, so 22 backspaces
    // empty it exactly.
    for (int key = 0; key < 22; ++key) dialog.backspace();
    EXPECT_FALSE(dialog.inspector().limit_invalid());
    EXPECT_FALSE(desk().filter_spec) << "an empty limit with nothing else removes the filter";
}

TEST_F(InspectorFixture, AFollowedFeedLocksWhatTheFeedComputes) {
    open(true);
    select_desk();
    const FieldInspector& inspector = dialog.inspector();
    EXPECT_TRUE(inspector.read_only());
    click(mid(inspector.combo_rect(FieldInspector::kPlacement)));
    EXPECT_FALSE(inspector.combo(FieldInspector::kPlacement).is_open());
    click(mid(inspector.filter_row_rect()));
    EXPECT_FALSE(inspector.popover().is_open());
    // Format is still open to edits in a followed feed, unlike placement and the filter.
    click(mid(inspector.combo_rect(FieldInspector::kFormat)));
    EXPECT_TRUE(inspector.combo(FieldInspector::kFormat).is_open());
    // The Format list is still open here, and the next click is meant for the hidden flag.
    dialog.escape();
    click(left(inspector.hidden_rect()));
    EXPECT_TRUE(desk().hidden) << "the hidden flag stays editable";
}

TEST_F(InspectorFixture, ThePopoverWritesTheFilterOnApplyAndFetchesValues) {
    open(false);
    select_desk();
    (void)dialog.take_requests();
    click(mid(dialog.inspector().filter_row_rect()));
    const FilterPopover& popover = dialog.inspector().popover();
    ASSERT_TRUE(popover.is_open());
    auto requests = dialog.take_requests();
    // The queue was emptied before the click, so this one request comes from opening the pop-over.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::get<DialogRequest::LocalValues>(requests[0].form).field, "desk");
    dialog.on_reply({DialogReply::LocalValues{"desk", {"Rates", "Credit"}}});
    // A reply for another field must be dropped. If it replaced the list, the click on the first
    // value below would tick "other field" instead of "Rates".
    dialog.on_reply({DialogReply::LocalValues{"book", {"other field"}}});
    frame();
    EXPECT_EQ(popover.status_text(), "from current data");

    click(mid(popover.add_term().rect));
    ASSERT_EQ(popover.row_count(), 1u);
    click(mid(popover.term_field_rect(0)));
    // The bar is not kept in the term: it raises the warning, and Apply stores "EU".
    dialog.insert_text("E|U");
    EXPECT_TRUE(popover.warning());
    click({popover.values_rect().x + 30, popover.values_rect().y + 12});  // "Rates"

    click(mid(popover.load_all().rect));
    requests = dialog.take_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<DialogRequest::Values>(requests[0].form));
    // A failure shows its reason and leaves the button usable, so the second click can be answered
    // with the full list. Only that success disables it.
    dialog.on_reply({DialogReply::ValuesFailed{"desk", "timeout"}});
    frame();
    EXPECT_EQ(popover.status_text(), "all-values ask failed: timeout");
    click(mid(popover.load_all().rect));
    dialog.on_reply({DialogReply::Values{"desk", {"Rates", "Credit", "FX"}}});
    frame();
    EXPECT_EQ(popover.status_text(), "all values under the current scope");
    EXPECT_FALSE(popover.load_all().enabled);

    EXPECT_FALSE(desk().filter_spec) << "nothing reaches the draft before Apply";
    click(mid(popover.apply_button().rect));
    ASSERT_TRUE(desk().filter_spec);
    EXPECT_EQ(desk().filter_spec->wildcards_text(), "EU");
    EXPECT_EQ(desk().filter_spec->values, (std::vector<std::string>{"Rates"}));
    EXPECT_EQ(desk().filter_spec->logical, dataview::FilterLogical::kAnd);

    // Reopened, the term removed and the value unticked: Apply removes the filter.
    click(mid(dialog.inspector().filter_row_rect()));
    ASSERT_TRUE(popover.is_open());
    click(mid(popover.term_remove_rect(0)));
    // The same point now unticks "Rates", because the reopened pop-over starts from the applied
    // filter. With no term and no value left, Apply clears filter_spec instead of storing an empty
    // filter.
    click({popover.values_rect().x + 30, popover.values_rect().y + 12});
    click(mid(popover.apply_button().rect));
    EXPECT_FALSE(desk().filter_spec);
}

TEST_F(InspectorFixture, SelectAllAndCaretKeysGoToTheFieldWithTheKeyboard) {
    open(false);
    select_desk();
    click(mid(dialog.inspector().name_rect()));
    dialog.insert_text("Desk");
    dialog.move_caret(ui_edit::Motion::Home, false);
    // The true flag extends the selection: from Home it covers the "D", which the typed "T" then
    // replaces, giving "Tesk".
    dialog.move_caret(ui_edit::Motion::Right, true);
    dialog.insert_text("T");
    EXPECT_EQ(desk().name, std::optional<std::string>("Tesk"));
    dialog.select_all();
    dialog.insert_text("Book");
    EXPECT_EQ(desk().name, std::optional<std::string>("Book"));

    // With a term row focused in the pop-over, the keys go there and leave the name alone.
    click(mid(dialog.inspector().filter_row_rect()));
    const FilterPopover& popover = dialog.inspector().popover();
    click(mid(popover.add_term().rect));
    click(mid(popover.term_field_rect(0)));
    dialog.insert_text("ab");
    // Home moves the caret in the term, so "c" lands before "ab". Had the key gone to the name
    // field, the term would read "abc".
    dialog.move_caret(ui_edit::Motion::Home, false);
    dialog.insert_text("c");
    EXPECT_EQ(popover.draft().rows[0].text, "cab");
    EXPECT_EQ(desk().name, std::optional<std::string>("Book"));
}

TEST_F(InspectorFixture, TheValuesScrollBarLightsUnderThePointer) {
    open(false);
    select_desk();
    click(mid(dialog.inspector().filter_row_rect()));
    const FilterPopover& popover = dialog.inspector().popover();
    std::vector<std::string> values;
    for (int value = 0; value < 12; ++value) values.push_back("v" + std::to_string(value));
    dialog.on_reply({DialogReply::LocalValues{"desk", values}});
    frame();
    const Rect list = popover.values_rect();
    // 3 px in from the right edge is on the scroll bar; the later move to 30 px from the left edge
    // is over the values.
    dialog.pointer_move({list.x + list.width - 3, list.y + 10});
    EXPECT_TRUE(popover.scrollbar_hovered());
    // Ticked directly, as frame() would run past the midpoint: 0.12 of 0.24 s gives 0.5. The hover
    // flag flips with the move itself, while the highlight changes only with time.
    dialog.tick(0.12f);
    EXPECT_NEAR(popover.scrollbar_highlight(), 0.5f, 1e-4f) << "it lights over 0.24 s";
    frame();
    EXPECT_FLOAT_EQ(popover.scrollbar_highlight(), 1.0f);
    dialog.pointer_move({list.x + 30, list.y + 10});
    EXPECT_FALSE(popover.scrollbar_hovered());
    // Dimming starts from full light, so 0.3 of 0.6 s leaves 1 - 0.5 = 0.5.
    dialog.tick(0.3f);
    EXPECT_NEAR(popover.scrollbar_highlight(), 0.5f, 1e-4f) << "it dims over 0.6 s";
    frame();
    EXPECT_FLOAT_EQ(popover.scrollbar_highlight(), 0.0f);
}

}  // namespace
}  // namespace velmar::configure
