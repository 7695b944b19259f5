// The Data tab through the sheet: its statuses, the name and type, the view switches and the
// property editors' values, and a number that does not read holding Submit back.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "dataview/configure/configure_dialog.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::configure {
namespace {

using configure_model::DialogReply;
using configure_model::DialogRequest;
using ui_paint::testing_fonts::fonts;

constexpr Rect kDataHost{0, 0, 1280, 800};

struct DataSheet {
    ConfigureDialog dialog{fonts()};

    // The two stored values are picked for the editing tests: "TRUE" in upper case checks how a
    // boolean word is read, and "hi" is emptied by two backspaces. Passing an empty type opens a
    // sheet without one.
    explicit DataSheet(std::string type = "Position") {
        dataview::DataViewSpec spec;
        spec.name = "Desks";
        spec.data_spec.type = std::move(type);
        spec.data_spec.properties["live"] = dataview::PropertyValue::Vanilla{"TRUE"};
        spec.data_spec.properties["note"] = dataview::PropertyValue::Vanilla{"hi"};
        dialog.open(spec);
        frame();
    }
    // Call it after a reply or typed text before reading rects, texts or button states; the tests
    // rely on the tick and the layout to bring these up to date.
    void frame() {
        dialog.tick(0.5f);
        dialog.layout(kDataHost, fonts());
    }
    // Covers a boolean, a text and a number. "live" and "note" match stored keys, while "top" has
    // no stored value, so its editor starts empty.
    void properties() {
        dialog.on_reply({DialogReply::Properties{std::vector<dataview::PropertySpec>{
            {"live", "Live prices", "boolean", {}, std::nullopt},
            {"note", "Note", "string", {}, std::nullopt},
            {"top", "Top rows", "int", {}, std::nullopt}}}});
        frame();
    }
    // Looks the editor up by id, so tests don't depend on the order in which the tab places its
    // rows. An unknown id records a failure but still returns 0, so the test carries on with the
    // first editor.
    std::size_t editor(std::string_view id) const {
        for (std::size_t index = 0; index < tab().editor_count(); ++index)
            if (tab().editor_row(index).id == id) return index;
        ADD_FAILURE() << "no editor " << id;
        return 0;
    }
    // At the left end, or with `at_end` at the right end (a text field's caret then follows its text).
    void click(const Rect& r, bool at_end = false) {
        // Worked out before the press, so a rect that the press itself changes can't move the
        // release. A rect at x 10 and 100 wide is hit at 15, or at 105 with at_end.
        const Point at{at_end ? r.x + r.width - 5 : r.x + 5, r.y + r.height / 2};
        dialog.press(at);
        dialog.release(at);
        frame();
    }
    const DataTab& tab() const { return dialog.data_tab(); }
    // Reads the draft in the model and not what an editor shows, so the checks see what was really
    // written.
    const dataview::PropertyMap& stored() const { return dialog.model().draft().data.properties; }
    std::string text_of(std::string_view key) const {
        const auto found = stored().find(std::string(key));
        if (found == stored().end()) return "<none>";
        const auto* vanilla = found->second.get<dataview::PropertyValue::Vanilla>();
        return vanilla ? vanilla->value : "<other>";
    }
};

TEST(DataTabStatus, TellsWhatTheCatalogueIsDoing) {
    DataSheet sheet;
    // No reply has come in yet, so both parts still say that they are loading.
    EXPECT_EQ(sheet.tab().type_value()->text(), kLoadingTypes);
    EXPECT_EQ(sheet.tab().catalogue_status()->text(), kLoadingProperties);

    // The answer leaves out "Position", and the draft must keep that type all the same; it is
    // shown by its id because there is no label for it.
    sheet.dialog.on_reply({DialogReply::Types{{{"Trade", "Trades", std::nullopt}}}});
    sheet.frame();
    EXPECT_EQ(sheet.tab().type_value()->text(), "Position") << "a type the catalogue does not list shows its word";

    sheet.dialog.on_reply({DialogReply::Properties{std::unexpected(std::string("timeout"))}});
    sheet.frame();
    EXPECT_EQ(sheet.tab().catalogue_status()->text(), "Discovery failed: timeout");
    // A later good answer replaces the failure text. An empty one counts as good and gets its own
    // wording, apart from loading and failing.
    sheet.dialog.on_reply({DialogReply::Properties{std::vector<dataview::PropertySpec>{}}});
    sheet.frame();
    EXPECT_EQ(sheet.tab().catalogue_status()->text(), kNoProperties);

    DataSheet untyped("");
    untyped.dialog.on_reply({DialogReply::Types{{{"Trade", "Trades", std::nullopt}}}});
    untyped.frame();
    EXPECT_EQ(untyped.tab().type_value()->text(), kSelectPrompt);
    EXPECT_FALSE(untyped.tab().catalogue_status()) << "no type, no properties to wait for";

    untyped.dialog.model().take_requests();
    untyped.click(untyped.tab().load_defaults().rect);
    // With no role to offer there is no menu to open, so the answer ends in a status line.
    untyped.dialog.on_reply({DialogReply::Roles{{}}});
    untyped.frame();
    EXPECT_EQ(untyped.tab().status()->text(), "No default views are available");

    DataSheet empty("");
    // Having no types and having no answer yet must stay two different states; judged by an empty
    // list alone, this sheet would go on showing the loading text.
    empty.dialog.on_reply({DialogReply::Types{{}}});
    empty.frame();
    EXPECT_EQ(empty.tab().type_value()->text(), kSelectPrompt) << "an empty catalogue has answered all the same";
}

TEST(DataTabEditing, NameTypeAndSwitches) {
    DataSheet sheet;
    sheet.dialog.on_reply({DialogReply::Types{{{"Position", "Positions", std::nullopt}, {"Trade", "Trades", std::nullopt}}}});
    sheet.frame();
    // The press lands 5 in from the left edge, so the caret stands before the first letter and the
    // "!" goes in front of the name.
    sheet.click(sheet.tab().name_rect());
    ASSERT_TRUE(sheet.dialog.wants_text());
    sheet.dialog.insert_text("!");
    EXPECT_EQ(sheet.dialog.model().draft().name, "!Desks");

    sheet.click(sheet.tab().leaf_rows().button.rect);
    EXPECT_TRUE(sheet.dialog.model().draft().include_leaves);

    // Empties the queue first, so the three requests counted at the end come from the change of
    // type.
    sheet.dialog.model().take_requests();
    sheet.click(sheet.tab().type_rect());  // opens the list
    const Rect type = sheet.tab().type_rect();
    // The list starts 6 below the field and its rows are 28 high. Skipping one row and adding half
    // of the next, 28 + 14, reaches the middle of "Trades".
    sheet.dialog.press({type.x + 20, type.y + type.height + 6 + 28 + 14});  // the second option
    sheet.dialog.release({type.x + 20, type.y + type.height + 6 + 28 + 14});
    sheet.frame();
    // The draft takes the id "Trade", not the label "Trades" that the list shows.
    EXPECT_EQ(sheet.dialog.model().draft().data.type, "Trade");
    EXPECT_TRUE(sheet.dialog.model().draft().include_leaves) << "another type keeps the view's switches";
    EXPECT_EQ(sheet.dialog.model().requests().size(), 3u);
}

TEST(DataTabEditing, PropertyValues) {
    DataSheet sheet;
    sheet.properties();
    ASSERT_EQ(sheet.tab().editor_count(), 3u);

    // A stored TRUE shows checked; toggling writes lower-case words.
    sheet.click(sheet.tab().editor_rect(sheet.editor("live")));
    // If the upper-case word had been read as unchecked, this first click would have written
    // "true".
    EXPECT_EQ(sheet.text_of("live"), "false");
    sheet.click(sheet.tab().editor_rect(sheet.editor("live")));
    EXPECT_EQ(sheet.text_of("live"), "true");

    // Emptying a text removes the key instead of storing an empty text.
    sheet.click(sheet.tab().editor_rect(sheet.editor("note")), true);
    sheet.dialog.backspace();
    EXPECT_EQ(sheet.text_of("note"), "h");
    sheet.dialog.backspace();
    EXPECT_EQ(sheet.text_of("note"), "<none>");

    // Mended: a number that does not read is marked, kept out of the draft, and holds Submit back.
    sheet.click(sheet.tab().editor_rect(sheet.editor("top")));
    // Inserted in one go, so no readable "1" reaches the draft on the way; the key is expected to
    // be absent and not half a number.
    sheet.dialog.insert_text("1x");
    sheet.frame();
    EXPECT_TRUE(sheet.tab().editor_invalid(sheet.editor("top")));
    EXPECT_EQ(sheet.text_of("top"), "<none>");
    EXPECT_FALSE(sheet.dialog.submit_button().enabled);
    // Taking the "x" away leaves "1", which reads again. The value is stored and Submit comes back
    // without a further step.
    sheet.dialog.backspace();
    sheet.frame();
    EXPECT_EQ(sheet.text_of("top"), "1");
    EXPECT_TRUE(sheet.dialog.submit_button().enabled);
}

TEST(DataTabEditing, DatesAreStoredInTheirTextForms) {
    DataSheet sheet;
    sheet.dialog.on_reply({DialogReply::Properties{std::vector<dataview::PropertySpec>{
        {"as_of", "As of", "date", {}, std::nullopt}, {"span", "Period", "date_range", {}, std::nullopt}}}});
    sheet.frame();
    const auto stored_date = [&](std::string_view key) -> std::string {
        const auto found = sheet.stored().find(std::string(key));
        if (found == sheet.stored().end()) return "<none>";
        if (const auto* date = found->second.get<dataview::PropertyValue::Date>()) return date->as_of_date;
        if (const auto* range = found->second.get<dataview::PropertyValue::DateRange>())
            return range->date_from + ".." + range->date_to;
        return "<other>";
    };
    const auto focus = [&](std::string_view key) {
        const Rect field = sheet.tab().editor_rect(sheet.editor(key));
        // The narrowed width and at_end together put the press 45 short of the field's right edge;
        // in a field 249 wide that is 204 in.
        sheet.click({field.x, field.y, field.width - 40.0f, field.height}, true);  // past the text, short of the calendar button
    };
    // A date line is read when the field is left: here by a press on an empty part of the tab.
    const Rect blank{sheet.tab().rect.x + sheet.tab().rect.width - 20.0f, sheet.tab().rect.y + sheet.tab().rect.height - 20.0f,
                     10.0f, 10.0f};
    // Replaces the whole line and leaves the field. Forty backspaces are more than the longest
    // text typed here, the range with its 23 characters, and the surplus ones find an empty line.
    // The last click is what makes the tab read the text.
    const auto retype = [&](std::string_view key, std::string_view text) {
        focus(key);
        for (int erase = 0; erase < 40; ++erase) sheet.dialog.backspace();
        sheet.dialog.insert_text(text);
        sheet.click(blank);
    };
    // The line is typed day first and stored year first: 31/01/2026 becomes 20260131.
    retype("as_of", "31/01/2026");
    EXPECT_EQ(stored_date("as_of"), "20260131") << "a fixed date is eight digits";
    retype("as_of", "not a date");
    EXPECT_EQ(stored_date("as_of"), "20260131") << "a text that does not read changes nothing";
    // Unlike the number field above, a date line is not left marked as wrong, and the stored date
    // stands.
    EXPECT_FALSE(sheet.tab().editor_invalid(sheet.editor("as_of"))) << "the line gives way to the picker's date";
    focus("as_of");
    ASSERT_TRUE(sheet.dialog.data_tab().has_focus());
    sheet.dialog.insert_text("junk");
    // Leaving by Escape must differ from leaving by a press elsewhere, which would have read the
    // line. The key is used up by the field, so the sheet stays open for the steps below.
    sheet.dialog.escape();
    EXPECT_FALSE(sheet.dialog.data_tab().has_focus());
    EXPECT_EQ(stored_date("as_of"), "20260131") << "Escape drops the typed text";
    retype("as_of", "");
    EXPECT_EQ(stored_date("as_of"), "<none>") << "an emptied date removes the key";
    // Both ends are typed in one line with " - " between them and are stored as two separate
    // dates.
    retype("span", "01/01/2026 - 05/01/2026");
    EXPECT_EQ(stored_date("span"), "20260101..20260105");

    // A stored relative date and "today" keep their forms through an unrelated edit.
    sheet.dialog.model().apply_data_action(
        {configure_model::DataTabAction::SetProperty{"as_of", dataview::PropertyValue::Date{"P1M"}}});
    sheet.dialog.model().apply_data_action(
        {configure_model::DataTabAction::SetProperty{"span", dataview::PropertyValue::DateRange{"P7D", "today"}}});
    // The switch has nothing to do with either date. An editor that wrote back a worked-out day on
    // such a change would turn "P1M" or "today" into eight digits, and a view meant to move with
    // time would stand still.
    sheet.click(sheet.tab().leaf_rows().button.rect);
    EXPECT_EQ(stored_date("as_of"), "P1M");
    EXPECT_EQ(stored_date("span"), "P7D..today");

    // Enter in a date line reads it, then the dialog goes on to submit.
    retype("as_of", "");
    focus("as_of");
    sheet.dialog.insert_text("02/02/2026");
    // No press elsewhere comes first here, so Enter itself has to read the line before it submits;
    // the other way round, the typed date would be lost.
    EXPECT_FALSE(sheet.dialog.enter().empty()) << "the dialog submits";
    EXPECT_EQ(stored_date("as_of"), "20260202") << "after the line was read";
}

TEST(DataTabEditing, ListsTickTheirValues) {
    DataSheet sheet;
    // "F9" is stored before the catalogue answers with F1 and F2, so the editor has to cope with a
    // value it isn't offered.
    sheet.dialog.model().apply_data_action({configure_model::DataTabAction::SetProperty{
        "funds", dataview::PropertyValue::List{{"F9"}}}});
    sheet.dialog.on_reply({DialogReply::Properties{std::vector<dataview::PropertySpec>{
        {"funds", "Funds", "list/fund_id", {"F1", "F2"}, std::nullopt}}}});
    sheet.frame();
    const auto stored_list = [&]() -> std::vector<std::string> {
        const auto found = sheet.stored().find("funds");
        if (found == sheet.stored().end()) return {"<none>"};
        return found->second.get<dataview::PropertyValue::List>()->values;
    };
    const Rect list = sheet.tab().editor_rect(sheet.editor("funds"));
    // Rows start under the filter field (26), the gap (6), the band (22) and the gap again.
    const auto row = [&](int index) { return Rect{list.x + 40, list.y + 26 + 6 + 22 + 6 + 24.0f * index + 4, 10, 10}; };
    sheet.click(row(0));
    EXPECT_EQ(stored_list(), (std::vector<std::string>{"F1", "F9"})) << "a stored value the catalogue lacks stays ticked";
    // The offered values F1 and F2 take rows 0 and 1, so the extra F9 sits in row 2. Clicking it
    // and then F1 takes away both ticks.
    sheet.click(row(2));
    sheet.click(row(0));
    EXPECT_EQ(stored_list(), (std::vector<std::string>{"<none>"})) << "unticking the last value removes the key";

    // Every tick comes back through the draft: the list keeps its search while the ticks follow.
    sheet.click({list.x, list.y, list.width, 26}, true);
    sheet.dialog.insert_text("2");
    sheet.frame();
    ASSERT_EQ(sheet.tab().editor_list(sheet.editor("funds"))->rows().count(), 1u) << "only F2 matches";
    // The same point as before now ticks another value: under the search "2" the first row is F2.
    sheet.click(row(0));
    EXPECT_EQ(stored_list(), (std::vector<std::string>{"F2"}));
    EXPECT_EQ(sheet.tab().editor_list(sheet.editor("funds"))->filter(), "2") << "the search survives the tick";
    EXPECT_EQ(sheet.tab().editor_list(sheet.editor("funds"))->rows().count(), 1u);
}

// A catalogue answer of the same shape updates the editors where they stand: an open drop-down
// stays open, a list with new items keeps its search and filters them.
TEST(DataTabEditing, AnAnswerOfTheSameShapeKeepsTheEditorsAsTheyAre) {
    DataSheet sheet;
    // Sends the same two properties each time and changes just the items of "funds", so kinds, ids
    // and order, and with them the shape of the editors, stay the same.
    const auto answer = [&](std::vector<std::string> funds) {
        sheet.dialog.on_reply({DialogReply::Properties{std::vector<dataview::PropertySpec>{
            {"side", "Side", "enum", {"Buy", "Sell"}, std::nullopt},
            {"funds", "Funds", "list/fund_id", std::move(funds), std::nullopt}}}});
        sheet.frame();
    };
    answer({"F1", "F2"});
    const Rect list = sheet.tab().editor_rect(sheet.editor("funds"));
    sheet.click({list.x, list.y, list.width, 26}, true);
    sheet.dialog.insert_text("2");
    sheet.frame();
    ASSERT_EQ(sheet.tab().editor_list(sheet.editor("funds"))->rows().count(), 1u);

    // "2" occurs in F2 and F22 but not in F1, so two of the three items remain. Still seeing one
    // would mean that the new items were not run through the search.
    answer({"F1", "F2", "F22"});
    EXPECT_EQ(sheet.tab().editor_list(sheet.editor("funds"))->filter(), "2") << "the search survives new items";
    EXPECT_EQ(sheet.tab().editor_list(sheet.editor("funds"))->rows().count(), 2u) << "and filters them";

    sheet.click(sheet.tab().editor_rect(sheet.editor("side")));
    ASSERT_TRUE(sheet.tab().is_busy()) << "the choice's drop-down is open";
    // Rebuilding the editors on this answer would close the open drop-down under the user's hand.
    answer({"F1", "F2", "F22"});
    EXPECT_TRUE(sheet.tab().is_busy()) << "an answer that changes no editor's shape leaves it open";
}

// A list picker's check-all line and its empty text follow its search.
TEST(DataTabEditing, AListPickersTextsFollowItsSearch) {
    DataSheet sheet;
    sheet.dialog.on_reply({DialogReply::Properties{std::vector<dataview::PropertySpec>{
        {"funds", "Funds", "list/fund_id", {"F1", "F2"}, std::nullopt}, {"books", "Books", "list/book", {}, std::nullopt}}}});
    sheet.frame();
    // Paints the whole sheet into a recorder and collects its texts, so the counts below cover
    // both lists together.
    const auto painted = [&] {
        test_support::RecordingSink sink;
        sheet.dialog.paint_sheet(sink, ui_paint::Theme::light());
        return sink.texts();
    };
    // Compares whole strings, so "Select all matches" is not counted as a "Select all".
    const auto shows = [](const std::vector<std::string>& texts, std::string_view text) {
        return std::ranges::count(texts, text);
    };
    // Typed one after the other into the search of "funds"; "books" has no items at all.
    constexpr std::tuple<const char*, int, int, int, int> kCases[] = {
        // typed  "Select all"  "Select all matches"  "No matches"  "No items"
        {"",     2, 0, 0, 1},
        {"f",    1, 1, 0, 1},  // "f" keeps F1 and F2
        {"x",    1, 1, 1, 1},  // "fx" keeps none
    };
    const Rect funds = sheet.tab().editor_rect(sheet.editor("funds"));
    sheet.click({funds.x, funds.y, funds.width, 26}, true);
    // The cases build on each other and must keep their order: the search holds nothing, then "f",
    // then "fx".
    for (auto [typed, all, matches, no_matches, no_items] : kCases) {
        SCOPED_TRACE(testing::Message() << "typed '" << typed << "'");
        // The first case has nothing to type and checks the texts of an untouched search.
        if (*typed) sheet.dialog.insert_text(typed);
        sheet.frame();
        const std::vector<std::string> texts = painted();
        // While there is a search, the line of "funds" changes its wording and that of "books"
        // does not, so the count falls from two to one.
        EXPECT_EQ(shows(texts, "Select all"), all);
        EXPECT_EQ(shows(texts, "Select all matches"), matches);
        // A list emptied by its search says something else than a list that has no items: with
        // "fx" both texts are on the sheet at once, one for each list.
        EXPECT_EQ(shows(texts, "No matches"), no_matches);
        EXPECT_EQ(shows(texts, "No items"), no_items);
    }
}

TEST(DataTabCalendar, PicksADayAndAppliesItOrCancels) {
    DataSheet sheet;
    sheet.dialog.on_reply({DialogReply::Properties{std::vector<dataview::PropertySpec>{
        {"as_of", "As of", "date", {}, std::nullopt}}}});
    sheet.frame();
    const std::size_t index = sheet.editor("as_of");
    sheet.click(sheet.tab().calendar_button(index));
    ASSERT_TRUE(sheet.tab().popup_open());
    EXPECT_TRUE(sheet.dialog.data_tab().has_open_entry());

    // The fixed day (5 January 2026) opens January; the 20th is picked and applied.
    const Rect day = sheet.tab().calendar_day_rect({2026, 1, 20});
    // Stops here if the 20th has no place in the calendar, since the click below would then land
    // on something else.
    ASSERT_GT(day.width, 0.0f);
    sheet.click(day);
    // A picked day is held in the calendar and reaches the draft through Apply, which is what lets
    // Cancel drop it.
    EXPECT_FALSE(sheet.stored().contains("as_of")) << "nothing is stored before Apply";
    sheet.click(sheet.tab().calendar_apply()->rect);
    EXPECT_FALSE(sheet.tab().popup_open());
    const auto* stored = sheet.stored().at("as_of").get<dataview::PropertyValue::Date>();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->as_of_date, "20260120");

    // Cancel drops the picked day.
    sheet.click(sheet.tab().calendar_button(index));
    // Picks another day on purpose: without a change pending, the check after Cancel would prove
    // nothing.
    sheet.click(sheet.tab().calendar_day_rect({2026, 1, 9}));
    sheet.click(sheet.tab().calendar_cancel()->rect);
    EXPECT_EQ(sheet.stored().at("as_of").get<dataview::PropertyValue::Date>()->as_of_date, "20260120");

    // A press outside closes it without applying, and the sheet stays open.
    sheet.click(sheet.tab().calendar_button(index));
    // Lands at 10, 6, in the corner of the host. The open calendar takes this press, so it closes
    // alone and the sheet behind it stays.
    sheet.click({5, 5, 2, 2});
    EXPECT_FALSE(sheet.tab().popup_open());
    EXPECT_TRUE(sheet.dialog.is_open());
}

TEST(DataTabCalendar, ResetKeepsTheStoredDayAndRelativeStoresItAgainstToday) {
    DataSheet sheet;
    sheet.dialog.on_reply({DialogReply::Properties{std::vector<dataview::PropertySpec>{
        {"as_of", "As of", "date", {}, std::nullopt}}}});
    sheet.frame();
    const std::size_t index = sheet.editor("as_of");
    sheet.click(sheet.tab().calendar_button(index));
    sheet.click(sheet.tab().calendar_day_rect({2026, 1, 20}));
    sheet.click(sheet.tab().calendar_apply()->rect);
    // Puts a known date in the draft first; the Reset below is measured against it.
    ASSERT_EQ(sheet.stored().at("as_of").get<dataview::PropertyValue::Date>()->as_of_date, "20260120");

    // Reset then Apply: the working day goes and nothing is stored over the committed one.
    sheet.click(sheet.tab().calendar_button(index));
    sheet.click(sheet.tab().calendar_reset()->rect);
    // Apply without a working day writes nothing. It does not remove the key either; that is done
    // by emptying the date line.
    sheet.click(sheet.tab().calendar_apply()->rect);
    EXPECT_EQ(sheet.stored().at("as_of").get<dataview::PropertyValue::Date>()->as_of_date, "20260120");

    // The fixed day picked, then "Relative": the value matches a preset and is stored as "today".
    sheet.click(sheet.tab().calendar_button(index));
    // 5 January 2026 is the day the tests count as today, so this fixed day and the preset "today"
    // mean the same date and the switch has a relative form to go to.
    sheet.click(sheet.tab().calendar_day_rect({2026, 1, 5}));
    ASSERT_FALSE(sheet.tab().calendar_relative()->value);
    sheet.click(sheet.tab().calendar_relative()->button.rect);
    EXPECT_TRUE(sheet.tab().calendar_relative()->value);
    sheet.click(sheet.tab().calendar_apply()->rect);
    // The word is stored and not "20260105", so the value moves on with the calendar.
    EXPECT_EQ(sheet.stored().at("as_of").get<dataview::PropertyValue::Date>()->as_of_date, "today");
}

TEST(DataTabColumns, AnOverflowingColumnScrollsAndClosesItsPopUps) {
    DataSheet sheet;
    std::vector<dataview::PropertySpec> many;
    for (int n = 0; n < 14; ++n)
        many.push_back({fmt::format("p{:02}", n), fmt::format("Text {:02}", n), "string", {}, std::nullopt});
    // Comes last in the answer, yet the tab places it above the texts: at the end of the scroll
    // this row is out of view while p13 is shown.
    many.push_back({"book", "Book", "enum", {"Rates", "Credit"}, std::nullopt});
    sheet.dialog.on_reply({DialogReply::Properties{many}});
    sheet.frame();
    // Held by reference, so the offset checks further down see the current value after scrolling.
    const DataTab::ColumnScroll& column = sheet.tab().column(1);
    ASSERT_GT(column.content, column.view);
    EXPECT_GT(sheet.tab().column_scrollbar(1).height, 0.0f);

    const std::size_t book = sheet.editor("book");
    // Copied before scrolling, to compare with the row's place once the column is back at the top.
    const Rect book_row = sheet.tab().editor_rect(book);
    sheet.click(book_row);
    const Rect first = sheet.tab().editor_rect(sheet.editor("p00"));
    const Point over{first.x + 20, first.y + 10};
    EXPECT_TRUE(sheet.dialog.data_tab().has_open_entry());
    // A distance far beyond the column's length, so an offset of 0 afterwards shows that the wheel
    // was kept from the column and not that it moved too little.
    sheet.dialog.wheel(over, 1e6f);
    sheet.frame();
    EXPECT_FLOAT_EQ(column.offset, 0.0f) << "an open drop-down takes the wheel";
    EXPECT_TRUE(sheet.dialog.data_tab().is_busy());
    // Closes the drop-down alone; the sheet stays open and the same wheel now reaches the column.
    sheet.dialog.escape();
    sheet.dialog.wheel(over, 1e6f);
    sheet.frame();
    // The furthest offset is the content less the view: 900 of content in a view of 500 would stop
    // at 400.
    EXPECT_FLOAT_EQ(column.offset, column.content - column.view) << "clamped to the last row";
    // A row that is not placed reports a height of 0, which tests can use to tell whether it can
    // be reached.
    EXPECT_FLOAT_EQ(sheet.tab().editor_rect(book).height, 0.0f) << "a row above the view is not placed";
    EXPECT_GT(sheet.tab().editor_rect(sheet.editor("p13")).height, 0.0f) << "the last row is";
    sheet.dialog.wheel(over, -1e6f);
    sheet.frame();
    EXPECT_FLOAT_EQ(column.offset, 0.0f);
    EXPECT_FLOAT_EQ(sheet.tab().editor_rect(book).y, book_row.y);
    EXPECT_FLOAT_EQ(sheet.tab().editor_rect(sheet.editor("p00")).y, first.y);
}

TEST(DataTabColumns, RowsBelowAColumnsViewAreOutOfReach) {
    DataSheet sheet;
    // "fund" is of the primary kind and goes to the first column; the three "list/book" properties
    // share the last one and are together too tall for it.
    std::vector<dataview::PropertySpec> lists{{"fund", "Fund", "list/fund_id", {"F1"}, std::nullopt}};
    for (int n = 0; n < 3; ++n)
        lists.push_back({fmt::format("l{}", n), fmt::format("List {}", n), "list/book", {"Rates", "Credit"}, std::nullopt});
    sheet.dialog.on_reply({DialogReply::Properties{lists}});
    sheet.frame();
    // The second list runs on under the footer, past the column's bottom; Cancel over it still closes.
    const Rect hidden = sheet.tab().editor_rect(sheet.editor("l1"));
    const Rect cancel = sheet.dialog.cancel_button().rect;
    const Point at{cancel.x + cancel.width / 2, cancel.y + cancel.height / 2};
    // Confirms the setup before the real check: Cancel's centre must lie inside the hidden list's
    // rect and below the tab. If the layout changed and they no longer met, the final expectation
    // would pass without proving a thing.
    ASSERT_TRUE(at.x >= hidden.x && at.x < hidden.x + hidden.width && at.y >= hidden.y && at.y < hidden.y + hidden.height);
    ASSERT_GE(at.y, sheet.tab().rect.y + sheet.tab().rect.height);
    // Pressed at the very point checked above; the click helper would choose another one near the
    // button's left edge.
    sheet.dialog.press(at);
    sheet.dialog.release(at);
    EXPECT_FALSE(sheet.dialog.is_open());
}

// The top block and the columns: the name across the tab, the type row, and the columns under it.
TEST(DataTabColumns, PlacesTheTopBlockAndTheColumnsUnderIt) {
    using Specs = std::vector<dataview::PropertySpec>;
    // One property for each column: "list/fund_id" goes to column 0, the date to column 1 and
    // "list/book" to column 2.
    const dataview::PropertySpec fund{"fund", "Funds", "list/fund_id", {"F1", "F2"}, std::nullopt};
    const dataview::PropertySpec when{"when", "As of", "date", {}, std::nullopt};
    const dataview::PropertySpec book{"book", "Books", "list/book", {"Rates"}, std::nullopt};
    // The two flags say whether columns 0 and 2 are expected; column 1 is there in all three cases
    // through the date.
    struct Case {
        const char* what;
        Specs specs;
        bool primary, lists;
    };
    const Case cases[] = {
        {"one primary list", {fund, when}, true, false},
        {"no primary row", {when, book}, false, true},
        {"all three", {fund, when, book}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sheet for each case, so no column or editor is carried over from the one before.
        DataSheet sheet;
        sheet.dialog.on_reply({DialogReply::Properties{c.specs}});
        sheet.frame();
        const DataTab& tab = sheet.tab();
        const Rect area = tab.rect, name = tab.name_rect(), type = tab.type_rect();
        EXPECT_FLOAT_EQ(name.y, area.y + 72.0f);
        EXPECT_FLOAT_EQ(name.width, area.width) << "the name runs across the tab";
        EXPECT_FLOAT_EQ(type.y, name.y + name.height + 28.0f);
        EXPECT_FLOAT_EQ(type.width, 200.0f);
        // The type field's 200 and a gap of 16.
        EXPECT_FLOAT_EQ(tab.load_defaults().rect.x, area.x + 216.0f);
        EXPECT_GE(tab.load_defaults().rect.width, 60.0f);
        // From here on the row is checked for order from left to right, not for fixed places.
        EXPECT_GT(tab.leaf_rows().button.rect.x, tab.load_defaults().rect.x + tab.load_defaults().rect.width);
        EXPECT_GT(tab.total_row().button.rect.x, tab.leaf_rows().button.rect.x + tab.leaf_rows().button.rect.width);

        const float top = area.y + 196.0f, bottom = area.y + area.height - 12.0f;
        EXPECT_EQ(tab.column(0).exists, c.primary);
        EXPECT_EQ(tab.column(2).exists, c.lists);
        // A missing primary column takes up no room: the middle column then starts at the tab's
        // left edge and not 276 in.
        EXPECT_FLOAT_EQ(tab.column(1).x, area.x + (c.primary ? 276.0f : 0.0f));
        const Rect date = tab.editor_rect(sheet.editor("when"));
        EXPECT_FLOAT_EQ(date.y, top + 18.0f) << "the first property under its caption line";
        EXPECT_FLOAT_EQ(date.width, 249.0f);
        // A date row keeps its description line for the preset label: 74 high.
        EXPECT_FLOAT_EQ(tab.column(1).content, 74.0f - 10.0f);
        if (c.primary) {
            const Rect funds = tab.editor_rect(sheet.editor("fund"));
            EXPECT_FLOAT_EQ(funds.y, top + 18.0f);
            // Holds just when there is no list column beside it; the case with all three leaves
            // this height open.
            if (!c.lists) EXPECT_FLOAT_EQ(funds.height, bottom - top - 18.0f) << "a lone primary list fills its column";
            EXPECT_TRUE(tab.column_scrollbar(0).width <= 0.0f);
        }
        if (c.lists) {
            const DataTab::ColumnScroll& lists = tab.column(2);
            EXPECT_FLOAT_EQ(lists.x, tab.column(1).x + 276.0f);
            EXPECT_FLOAT_EQ(lists.width, area.x + area.width - lists.x) << "the lists take the rest of the tab";
            const Rect books = tab.editor_rect(sheet.editor("book"));
            // The room left works out as the tab's height less 226. A tab 500 high would give 274,
            // cut to 200; one 300 high would give 74, raised to 100.
            EXPECT_FLOAT_EQ(books.height, std::clamp(bottom - top - 18.0f, 100.0f, 200.0f));
        }
    }
}

TEST(DataTabLook, LargeDensitiesAreComfortable) {
    // A density of 7 is accepted and takes the font size of density 2, while 0 gives lower
    // controls, 28 against 33.
    const DensityMetrics seven = DensityMetrics::for_density(7), comfortable = DensityMetrics::for_density(2);
    EXPECT_FLOAT_EQ(seven.control_height, 33.0f);
    EXPECT_FLOAT_EQ(seven.font_size, comfortable.font_size);
    EXPECT_FLOAT_EQ(DensityMetrics::for_density(0).control_height, 28.0f);
}

}  // namespace
}  // namespace velmar::configure
