// The Fields tab through the sheet: double clicks add, short drags are clicks, drags place and
// remove, the remove button, Delete, the search box and a followed feed's restrictions.
#include <tuple>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "dataview/configure/configure_dialog.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::configure {
namespace {

using dataview::FieldList;
using ui_paint::testing_fonts::fonts;

constexpr Rect kFieldsHost{0, 0, 1280, 800};

dataview::FieldSpec fields_field(const char* id, const char* name, const char* category) {
    dataview::FieldSpec field = dataview::FieldSpec::from_id(id);
    field.name = name;
    field.category = category;
    return field;
}

struct FieldsSheet {
    ConfigureDialog dialog{fonts()};

    explicit FieldsSheet(std::optional<configure_model::SourceRecord> record = std::nullopt) {
        dataview::DataViewSpec spec;
        spec.name = "Desks";
        spec.data_spec.type = "Position";
        spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
        spec.columns = {dataview::FieldSpec::from_id("px")};
        if (record) dialog.set_source_record(std::move(*record));
        dialog.open(spec);
        dialog.on_reply({configure_model::DialogReply::Fields{
            "Position", {fields_field("px", "Price", "Market"), fields_field("qty", "Quantity", "Market"),
                         fields_field("desk", "Desk", "Book")}}});
        frame();
        click(dialog.tab_buttons()[1].rect);
        frame();
    }
    void frame(float dt = 0.02f) {
        dialog.tick(dt);
        dialog.layout(kFieldsHost, fonts());
    }
    static Point middle(const Rect& r) { return {r.x + r.width / 2.0f, r.y + r.height / 2.0f}; }
    void click(const Rect& r) {
        dialog.press(middle(r));
        dialog.release(middle(r));
        frame();
    }
    void drag(Point from, Point to) {
        dialog.press(from);
        dialog.pointer_move({from.x + 2.0f, from.y});
        dialog.pointer_move(to);
        frame();
        dialog.release(to);
        frame();
    }
    const FieldsPanel& panel() const { return dialog.fields_panel(); }
    // The available row of a field id.
    Rect available(std::string_view id) const {
        const auto& rows = panel().model().available();
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (!rows[row].category && rows[row].id == id) return panel().available_row_rect(row);
        return {};
    }
    std::vector<std::string> ids(FieldList list) const {
        std::vector<std::string> out;
        for (const dataview::FieldSpec& field : dialog.model().draft().list(list)) out.push_back(field.id);
        return out;
    }
};

TEST(FieldsTab, ShowsItsHeadingsAndWaitsForTheCatalogue) {
    ConfigureDialog dialog(fonts());
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    dialog.open(spec);
    dialog.tick(1.0f);
    dialog.layout(kFieldsHost, fonts());
    EXPECT_FALSE(dialog.fields_panel().model().loaded());
    EXPECT_EQ(configure_model::kLoadingFields, "Loading fields \xE2\x80\x94 discovery in flight\xE2\x80\xA6");
    EXPECT_FLOAT_EQ(dialog.fields_panel().search_rect().height, 26.0f);
    EXPECT_FLOAT_EQ(dialog.fields_panel().selected_rect().y, dialog.fields_panel().bounds.y + 54.0f);
}

TEST(FieldsTab, ClicksAndDragsEditTheDraft) {
    FieldsSheet sheet;
    ASSERT_TRUE(sheet.panel().model().loaded());

    // Two clicks within 0.4 s add the field to the columns; a press that moves under 3 px is a click.
    const Rect qty = sheet.available("qty");
    ASSERT_GT(qty.height, 0.0f);
    sheet.dialog.press(FieldsSheet::middle(qty));
    sheet.dialog.pointer_move({FieldsSheet::middle(qty).x + 2.0f, FieldsSheet::middle(qty).y});
    sheet.dialog.release(FieldsSheet::middle(qty));
    sheet.frame(0.1f);
    sheet.click(sheet.available("qty"));
    EXPECT_EQ(sheet.ids(FieldList::kColumns), (std::vector<std::string>{"px", "qty"}));

    // A drag from the catalogue into the row groupings places it where it lands.
    const Rect desk_row = sheet.panel().selected_row_rect(FieldList::kRowGroupings, 0);
    sheet.drag(FieldsSheet::middle(sheet.available("px")), {desk_row.x + 40, desk_row.y + desk_row.height - 3});
    EXPECT_EQ(sheet.ids(FieldList::kRowGroupings), (std::vector<std::string>{"desk", "px"}));
    EXPECT_EQ(sheet.ids(FieldList::kColumns), (std::vector<std::string>{"qty"}));

    // Dragging an entry back to the catalogue removes it.
    const Rect qty_entry = sheet.panel().selected_row_rect(FieldList::kColumns, 0);
    sheet.drag(FieldsSheet::middle(qty_entry), FieldsSheet::middle(sheet.available("desk")));
    EXPECT_TRUE(sheet.ids(FieldList::kColumns).empty());

    // The remove button of a hovered entry, and Delete on the selected one. While the rows still
    // glide from the drop no row takes the hover; once they stand, the resting pointer's row does.
    const Rect px_entry = sheet.panel().selected_row_rect(FieldList::kRowGroupings, 1);
    sheet.dialog.pointer_move(FieldsSheet::middle(px_entry));
    sheet.frame();
    EXPECT_EQ(sheet.panel().remove_button().width, 0.0f);
    sheet.frame(1.0f);
    sheet.frame();
    const Rect remove = sheet.panel().remove_button();
    ASSERT_GT(remove.width, 0.0f);
    sheet.dialog.pointer_move(FieldsSheet::middle(remove));
    sheet.click(remove);
    EXPECT_EQ(sheet.ids(FieldList::kRowGroupings), (std::vector<std::string>{"desk"}));

    sheet.click(sheet.panel().selected_row_rect(FieldList::kRowGroupings, 0));
    ASSERT_EQ(sheet.panel().model().selected(), std::string("desk"));
    sheet.dialog.delete_key();
    EXPECT_TRUE(sheet.ids(FieldList::kRowGroupings).empty());
}

TEST(FieldsTab, ALiftedGhostGrowsThenSlidesBackOrFades) {
    FieldsSheet sheet;
    const Rect qty = sheet.available("qty");
    const Point from = FieldsSheet::middle(qty);
    sheet.dialog.press(from);
    sheet.dialog.pointer_move({from.x + 40.0f, from.y + 30.0f});
    EXPECT_EQ(sheet.panel().lift_progress(), 0.0f) << "the ghost starts as its row";
    sheet.frame(0.075f);
    EXPECT_NEAR(sheet.panel().lift_progress(), 0.5f, 1e-4f);
    sheet.frame(0.2f);
    EXPECT_EQ(sheet.panel().lift_progress(), 1.0f);

    // The row the drag came from stays lit in the catalogue.
    ASSERT_TRUE(sheet.panel().source_highlight());
    EXPECT_FLOAT_EQ(sheet.panel().source_highlight()->y, qty.y);

    // Escape lets go: the ghost slides back over 0.18 s, its row lit until it lands; the draft is
    // untouched.
    EXPECT_TRUE(sheet.dialog.escape());
    EXPECT_EQ(sheet.panel().settling(), std::optional(true));
    sheet.frame(0.1f);
    EXPECT_TRUE(sheet.panel().settling());
    EXPECT_TRUE(sheet.panel().source_highlight());
    sheet.frame(0.1f);
    EXPECT_FALSE(sheet.panel().settling());
    EXPECT_FALSE(sheet.panel().source_highlight());
    EXPECT_EQ(sheet.ids(FieldList::kColumns), (std::vector<std::string>{"px"}));

    // Dropped where nothing takes it: it fades where it was let go.
    sheet.dialog.press(from);
    sheet.dialog.pointer_move({from.x + 4.0f, from.y});
    sheet.dialog.pointer_move({from.x, 700.0f});
    sheet.dialog.release({from.x, 700.0f});
    EXPECT_EQ(sheet.panel().settling(), std::optional(false));
    sheet.frame(0.16f);
    EXPECT_FALSE(sheet.panel().settling());
}

// A cancelled ghost goes back to where its row stands at the cancel: the list may have scrolled
// under the drag. A row scrolled out of view takes no ghost back; the ghost just goes.
TEST(FieldsTab, ACancelledGhostGoesBackToWhereItsRowStandsNow) {
    struct Case {
        const char* name;
        float scroll;  // the wheel over the available list while the field is carried
        bool back;     // whether the ghost slides back
    };
    const Case cases[] = {{"not scrolled", 0.0f, true}, {"scrolled one row", 26.0f, true}, {"scrolled out of view", 400.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldsPanel panel(fonts());
        panel.bounds = {0, 0, 900, 200};  // room for a few rows only
        std::vector<dataview::FieldSpec> catalogue;
        for (int n = 0; n < 20; ++n)
            catalogue.push_back(fields_field(fmt::format("f{}", n).c_str(), fmt::format("Field {}", n).c_str(), "Market"));
        panel.set_fields(catalogue);
        panel.set_feed_mode(configure_model::FieldsMode::kOwn);
        panel.load_spec(dataview::ConfigDraft{});
        panel.layout(fonts(), 1.0f);
        const Rect row = panel.available_row_rect(2);  // f1
        ASSERT_GT(row.height, 0.0f);
        panel.pointer_down({row.x + 20.0f, row.y + 13.0f}, 0.0);
        panel.pointer_move({row.x + 400.0f, row.y + 13.0f});
        for (int frame = 0; frame < 20; ++frame) panel.animate(1.0f / 60.0f);
        if (c.scroll > 0.0f) panel.wheel({row.x + 20.0f, row.y + 13.0f}, c.scroll);
        panel.layout(fonts(), 1.0f);
        const Rect now = panel.available_row_rect(2);
        EXPECT_TRUE(panel.cancel_drag());
        EXPECT_EQ(panel.settling(), c.back ? std::optional(true) : std::nullopt);
        if (c.back) {
            ASSERT_TRUE(panel.source_highlight());
            EXPECT_FLOAT_EQ(panel.source_highlight()->y, std::max(now.y, panel.available_rect().y));
        }
    }
}

// A click on a category or a section heading folds its rows away and a second one shows them
// again; a heading pressed and let go elsewhere does nothing, and a focused entry opens its section.
TEST(FieldsTab, AClickOnAHeadingFoldsItsRows) {
    FieldsPanel panel(fonts());
    panel.bounds = {0, 0, 900, 400};
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
    spec.columns = {dataview::FieldSpec::from_id("px"), dataview::FieldSpec::from_id("qty")};
    panel.set_fields({fields_field("px", "Price", "Market"), fields_field("qty", "Quantity", "Market"),
                      fields_field("desk", "Desk", "Book")});
    panel.set_feed_mode(configure_model::FieldsMode::kOwn);
    panel.load_spec(dataview::ConfigDraft::from_spec(spec));
    panel.layout(fonts(), 1.0f);
    // The rows a fold moves glide to their new places: each click waits for them to stand.
    const auto click = [&](const Rect& r, Point release) {
        panel.pointer_down({r.x + 30.0f, r.y + r.height / 2.0f}, 0.0);
        panel.pointer_up(release);
        panel.layout(fonts(), 1.0f);
        for (int frame = 0; frame < 120 && panel.animate(1.0f / 60.0f); ++frame) panel.layout(fonts(), 1.0f);
    };
    const auto middle = [](const Rect& r) { return Point{r.x + 30.0f, r.y + r.height / 2.0f}; };

    // The catalogue's "Market" category (model row 0) holds Price and Quantity (rows 1 and 2).
    ASSERT_TRUE(panel.model().available()[0].category);
    const Rect market = panel.available_row_rect(0), book = panel.available_row_rect(3);
    ASSERT_GT(panel.available_row_rect(1).height, 0.0f);
    click(market, middle(market));
    EXPECT_EQ(panel.available_row_rect(1).height, 0.0f) << "Price folded away";
    EXPECT_EQ(panel.available_row_rect(2).height, 0.0f) << "Quantity folded away";
    EXPECT_FLOAT_EQ(panel.available_row_rect(3).y, market.y + market.height) << "Book moved up under Market";
    const Rect moved_book = panel.available_row_rect(3);
    click(moved_book, middle(market));
    EXPECT_GT(panel.available_row_rect(4).height, 0.0f) << "released over another heading: nothing folds";
    click(market, middle(market));
    EXPECT_GT(panel.available_row_rect(1).height, 0.0f) << "a second click shows the fields again";
    EXPECT_FLOAT_EQ(panel.available_row_rect(3).y, book.y);

    // The Columns section folds; a focused entry of it opens it again.
    const Rect columns = panel.selected_row_rect(FieldList::kColumns, std::nullopt);
    ASSERT_GT(panel.selected_row_rect(FieldList::kColumns, 1).height, 0.0f);
    click(columns, middle(columns));
    EXPECT_EQ(panel.selected_row_rect(FieldList::kColumns, 0).height, 0.0f);
    EXPECT_EQ(panel.selected_row_rect(FieldList::kColumns, 1).height, 0.0f);
    EXPECT_GT(panel.selected_row_rect(FieldList::kRowGroupings, 0).height, 0.0f) << "the other section stays open";
    ASSERT_EQ(panel.select_entry(FieldList::kColumns, 1), std::string("qty"));
    panel.layout(fonts(), 1.0f);
    EXPECT_GT(panel.selected_row_rect(FieldList::kColumns, 1).height, 0.0f);
}

// A list whose rows overflow it shows a scrollbar thumb while the pointer is over it, and the
// thumb drags its rows; a list whose rows fit has none.
TEST(FieldsTab, AnOverflowingListShowsAThumbThatScrollsIt) {
    FieldsPanel panel(fonts());
    panel.bounds = {0, 0, 900, 200};  // room for a few rows only
    std::vector<dataview::FieldSpec> catalogue;
    for (int n = 0; n < 20; ++n)
        catalogue.push_back(fields_field(fmt::format("f{}", n).c_str(), fmt::format("Field {}", n).c_str(), "Market"));
    panel.set_fields(catalogue);
    panel.set_feed_mode(configure_model::FieldsMode::kOwn);
    panel.load_spec(dataview::ConfigDraft{});
    panel.layout(fonts(), 1.0f);
    EXPECT_FALSE(panel.scroll_thumb(true)) << "the selected list's rows fit";
    const std::optional<Rect> thumb = panel.scroll_thumb(false);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(panel.scroll_thumb_fade(false), 0.0f) << "hidden until the pointer comes";

    const Rect list = panel.available_rect();
    panel.pointer_move({list.x + 40.0f, list.y + 40.0f});
    for (int frame = 0; frame < 12; ++frame) panel.animate(1.0f / 60.0f);
    EXPECT_EQ(panel.scroll_thumb_fade(false), 1.0f);

    const Rect fifth = panel.available_row_rect(5);
    ASSERT_GT(fifth.height, 0.0f);
    const Point grab{thumb->x + thumb->width / 2.0f, thumb->y + thumb->height / 2.0f};
    EXPECT_TRUE(panel.pointer_down(grab, 0.0).empty());
    panel.pointer_move({grab.x, grab.y + 10.0f});
    EXPECT_TRUE(panel.pointer_up({grab.x, grab.y + 10.0f}).empty());
    panel.layout(fonts(), 1.0f);
    const Rect moved = panel.available_row_rect(5);
    EXPECT_GT(moved.height, 0.0f);
    EXPECT_LT(moved.y, fifth.y - 20.0f) << "the rows moved up under the dragged thumb";
    EXPECT_GT(panel.scroll_thumb(false)->y, thumb->y);
    EXPECT_FALSE(panel.settling()) << "no field was carried";

    panel.pointer_left();
    for (int frame = 0; frame < 12; ++frame) panel.animate(1.0f / 60.0f);
    EXPECT_EQ(panel.scroll_thumb_fade(false), 0.0f);
}

TEST(FieldsTab, AFocusedEntryIsScrolledIntoViewAndFlashesForOneSecondAndAHalf) {
    FieldsPanel panel(fonts());
    panel.bounds = {0, 0, 900, 200};  // room for a few rows only
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    for (int column = 0; column < 12; ++column) spec.columns.push_back(dataview::FieldSpec::from_id("c" + std::to_string(column)));
    std::vector<dataview::FieldSpec> catalogue;
    for (const dataview::FieldSpec& column : spec.columns) catalogue.push_back(fields_field(column.id.c_str(), column.id.c_str(), "Market"));
    panel.set_fields(catalogue);
    panel.set_feed_mode(configure_model::FieldsMode::kOwn);
    panel.load_spec(dataview::ConfigDraft::from_spec(spec));
    panel.layout(fonts(), 1.0f);
    EXPECT_FALSE(panel.flash());
    ASSERT_EQ(panel.select_entry(FieldList::kColumns, 11), std::string("c11"));
    panel.layout(fonts(), 1.0f);
    const auto flashing = panel.flash();
    ASSERT_TRUE(flashing) << "the last entry is scrolled into view";
    EXPECT_GE(flashing->first.y, panel.selected_rect().y);
    EXPECT_LE(flashing->first.y + flashing->first.height, panel.selected_rect().y + panel.selected_rect().height + 0.01f);
    EXPECT_EQ(panel.model().selected(), std::string("c11"));
    EXPECT_TRUE(panel.animate(1.0f));
    ASSERT_TRUE(panel.flash());
    EXPECT_NEAR(panel.flash()->second, 0.2f, 1e-4f);
    panel.animate(0.25f);
    EXPECT_FALSE(panel.flash());
    EXPECT_FALSE(panel.select_entry(FieldList::kColumns, 12));
}

TEST(FieldsTab, ADroppedFieldGlidesInAndAHeadingChipFindsItsField) {
    FieldsPanel panel(fonts());
    panel.bounds = {0, 0, 900, 400};
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    spec.columns = {dataview::FieldSpec::from_id("px"), dataview::FieldSpec::from_id("book")};
    spec.columns[1].hidden = true;
    panel.set_fields({fields_field("px", "Price", "Market"), fields_field("book", "Book", "Book"),
                      fields_field("qty", "Quantity", "Market")});
    panel.set_feed_mode(configure_model::FieldsMode::kOwn);
    panel.load_spec(dataview::ConfigDraft::from_spec(spec));
    panel.layout(fonts(), 1.0f);

    // "1 hidden" on the Columns heading selects the hidden field.
    const Rect heading = panel.selected_row_rect(FieldList::kColumns, std::nullopt);
    panel.pointer_down({heading.x + heading.width - 40.0f, heading.y + 13.0f}, 0.0);
    panel.pointer_up({heading.x + heading.width - 40.0f, heading.y + 13.0f});
    EXPECT_EQ(panel.model().selected(), std::string("book"));

    // A field let go above its slot starts there and glides in.
    std::optional<Rect> qty;
    for (std::size_t row = 0; row < panel.model().available().size(); ++row)
        if (panel.model().available()[row].id == "qty") qty = panel.available_row_rect(row);
    ASSERT_TRUE(qty);
    const Rect px = panel.selected_row_rect(FieldList::kColumns, 0);
    panel.pointer_down({qty->x + 20.0f, qty->y + 13.0f}, 1.0);
    panel.pointer_move({qty->x + 30.0f, qty->y + 13.0f});
    panel.animate(0.2f);  // the ghost has grown
    const Point let_go{px.x + 60.0f, px.y + 20.0f};
    panel.pointer_move(let_go);
    const FieldsOutcome placed = panel.pointer_up(let_go);
    const auto* place = std::get_if<FieldsOutcome::Place>(&placed.form);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->index, 1u);
    spec.columns.insert(spec.columns.begin() + 1, dataview::FieldSpec::from_id("qty"));
    panel.set_feed_mode(configure_model::FieldsMode::kOwn);
    panel.load_spec(dataview::ConfigDraft::from_spec(spec));
    panel.layout(fonts(), 1.0f);
    const Rect landing = panel.selected_row_rect(FieldList::kColumns, 1);
    // Where the ghost was, its text where the row's own text stands (inset 18 on the ghost, 30 on the row).
    EXPECT_FLOAT_EQ(landing.y, let_go.y - 13.0f) << "where the ghost was";
    EXPECT_FLOAT_EQ(landing.x, let_go.x - 20.0f + 18.0f - 30.0f);
    for (int frame = 0; frame < 60; ++frame) panel.animate(1.0f / 60.0f);
    panel.layout(fonts(), 1.0f);
    EXPECT_FLOAT_EQ(panel.selected_row_rect(FieldList::kColumns, 1).y, px.y + px.height) << "then sits in its slot";
    EXPECT_FLOAT_EQ(panel.selected_row_rect(FieldList::kColumns, 1).x, px.x);
}

// Two presses are a double click only on the same row and under 0.4 s apart.
TEST(FieldsTab, ADoubleClickIsTwoPressesOnOneRowWithinFourTenths) {
    using configure_model::RowPress;
    const std::tuple<std::optional<RowPress>, std::string_view, double, bool> kPresses[] = {
        {std::nullopt, "Market\x1fpx", 10.0, false},                // no press before
        {RowPress{"Market\x1fpx", 10.0}, "Market\x1fpx", 10.3, true},
        {RowPress{"Market\x1fpx", 10.0}, "Market\x1fpx", 10.4, false},  // too late
        {RowPress{"Market\x1fpx", 10.0}, "Market\x1fqty", 10.1, false}, // another row
    };
    for (const auto& [previous, path, now, second] : kPresses)
        EXPECT_EQ(FieldsPanel::is_double_click(path, now, previous), second) << path << " at " << now;
}

// Presses that act: a double click adds at its second press; a heading chip and the remove
// button act only when released over what was pressed.
TEST(FieldsTab, PressesActWhereThePartsOfThePanelSay) {
    FieldsPanel panel(fonts());
    panel.bounds = {0, 0, 900, 400};
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    spec.columns = {dataview::FieldSpec::from_id("px"), dataview::FieldSpec::from_id("book")};
    spec.columns[1].hidden = true;
    panel.set_fields({fields_field("px", "Price", "Market"), fields_field("book", "Book", "Book"),
                      fields_field("qty", "Quantity", "Market")});
    panel.set_feed_mode(configure_model::FieldsMode::kOwn);
    panel.load_spec(dataview::ConfigDraft::from_spec(spec));
    panel.layout(fonts(), 1.0f);

    std::optional<Rect> qty;
    for (std::size_t row = 0; row < panel.model().available().size(); ++row)
        if (panel.model().available()[row].id == "qty") qty = panel.available_row_rect(row);
    ASSERT_TRUE(qty);
    const Point on_qty{qty->x + 20.0f, qty->y + 13.0f};
    EXPECT_TRUE(panel.pointer_down(on_qty, 1.0).empty());
    EXPECT_TRUE(panel.pointer_up(on_qty).empty());
    const FieldsOutcome second = panel.pointer_down(on_qty, 1.3);
    const auto* add = std::get_if<FieldsOutcome::Add>(&second.form);
    ASSERT_NE(add, nullptr) << "the second press answers";
    EXPECT_EQ(add->id, "qty");
    EXPECT_TRUE(panel.pointer_up(on_qty).empty()) << "and its release adds nothing more";
    EXPECT_TRUE(panel.pointer_down(on_qty, 1.5).empty()) << "a third press starts a new pair";
    panel.pointer_up(on_qty);

    // The "1 hidden" chip: released off it, nothing; released on it, the hidden field.
    const Rect heading = panel.selected_row_rect(FieldList::kColumns, std::nullopt);
    const Point chip{heading.x + heading.width - 40.0f, heading.y + 13.0f};
    panel.pointer_down(chip, 3.0);
    panel.pointer_up({heading.x + 10.0f, heading.y + 13.0f});
    EXPECT_FALSE(panel.model().selected());
    panel.pointer_down(chip, 4.0);
    panel.pointer_up(chip);
    EXPECT_EQ(panel.model().selected(), std::string("book"));

    // The remove button pressed on one row and released on the next row's button removes nothing.
    const Rect px = panel.selected_row_rect(FieldList::kColumns, 0), book = panel.selected_row_rect(FieldList::kColumns, 1);
    panel.pointer_move({px.x + 40.0f, px.y + 13.0f});
    panel.layout(fonts(), 1.0f);
    const Rect px_button = panel.remove_button();
    ASSERT_GT(px_button.width, 0.0f);
    panel.pointer_move(FieldsSheet::middle(px_button));
    panel.pointer_down(FieldsSheet::middle(px_button), 5.0);
    const Point on_book_button{FieldsSheet::middle(px_button).x, FieldsSheet::middle(px_button).y + book.y - px.y};
    panel.pointer_move(on_book_button);
    panel.layout(fonts(), 1.0f);
    EXPECT_GT(panel.remove_button().y, px_button.y) << "the button followed the hover";
    EXPECT_TRUE(panel.pointer_up(on_book_button).empty());
    panel.pointer_down(on_book_button, 6.0);
    const FieldsOutcome removed = panel.pointer_up(on_book_button);
    const auto* remove = std::get_if<FieldsOutcome::Remove>(&removed.form);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->id, "book");
}

// While a field is carried over the selected list, a gap stands where it would land: the rows it
// passes glide aside, and it closes off the list, on a cancel and as the dropped field fills it.
TEST(FieldsTab, ACarriedFieldOpensAGapWhereItWouldLand) {
    FieldsPanel panel(fonts());
    panel.bounds = {0, 0, 900, 400};
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
    spec.columns = {dataview::FieldSpec::from_id("px"), dataview::FieldSpec::from_id("book")};
    panel.set_fields({fields_field("desk", "Desk", "Book"), fields_field("px", "Price", "Market"),
                      fields_field("book", "Book", "Book"), fields_field("qty", "Quantity", "Market")});
    dataview::ConfigDraft draft = dataview::ConfigDraft::from_spec(spec);
    const auto load = [&](configure_model::FieldsMode mode) {
        panel.set_feed_mode(mode);
        panel.load_spec(draft);
        panel.layout(fonts(), 1.0f);
    };
    load(configure_model::FieldsMode::kOwn);
    const auto top = [&](FieldList list, std::size_t entry) { return panel.selected_row_rect(list, entry).y; };
    const auto settle = [&] {
        for (int frame = 0; frame < 60; ++frame) panel.animate(1.0f / 60.0f);
        panel.layout(fonts(), 1.0f);
    };
    const float desk = top(FieldList::kRowGroupings, 0), px = top(FieldList::kColumns, 0),
                book = top(FieldList::kColumns, 1), h = panel.selected_row_rect(FieldList::kColumns, 0).height;
    const float heading = panel.selected_row_rect(FieldList::kColumns, std::nullopt).y;
    std::optional<Rect> qty;
    for (std::size_t row = 0; row < panel.model().available().size(); ++row)
        if (panel.model().available()[row].id == "qty") qty = panel.available_row_rect(row);
    ASSERT_TRUE(qty);
    const Point from{qty->x + 20.0f, qty->y + 13.0f};
    const float x = panel.selected_rect().x + 60.0f;
    const auto move = [&](Point at) {
        panel.pointer_move(at);
        panel.layout(fonts(), 1.0f);
    };

    panel.pointer_down(from, 0.0);
    move({from.x + 10.0f, from.y});
    move({x, px + 6.0f});  // the upper half of px: the top of Columns
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 0), px) << "the rows start where they stood";
    settle();
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 0), px + h);
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 1), book + h);
    EXPECT_FLOAT_EQ(top(FieldList::kRowGroupings, 0), desk);
    EXPECT_FLOAT_EQ(panel.selected_row_rect(FieldList::kColumns, std::nullopt).y, heading);

    move({x, book + 20.0f});  // past book's middle: the end of Columns
    settle();
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 0), px);
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 1), book);
    move({x, px + 6.0f});
    settle();
    move(from);  // back over the catalogue
    settle();
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 0), px) << "off the list the gap closes";

    // Let go over px's upper half: the place is the one the pointer gives, and once the draft
    // takes it the rows stay where the gap held them.
    move({x, px + 6.0f});
    settle();
    const FieldsOutcome placed = panel.pointer_up({x, px + 6.0f});
    const auto* place = std::get_if<FieldsOutcome::Place>(&placed.form);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->id, "qty");
    EXPECT_EQ(place->list, FieldList::kColumns);
    EXPECT_EQ(place->index, 0u);
    draft = configure_model::apply_fields_outcome(draft, placed, panel.model());
    load(configure_model::FieldsMode::kOwn);
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 1), px + h) << "px stays put";
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 2), book + h);
    settle();
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 0), px);
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 1), px + h);

    // qty carried to the end of Columns: the rows it leaves go on up from where the gap held
    // them, without a jump.
    panel.pointer_down({x, px + 13.0f}, 0.5);
    move({x, px + 23.0f});
    move({x, book + h + 20.0f});
    settle();
    const FieldsOutcome moved = panel.pointer_up({x, book + h + 20.0f});
    ASSERT_NE(std::get_if<FieldsOutcome::Place>(&moved.form), nullptr);
    EXPECT_EQ(std::get<FieldsOutcome::Place>(moved.form).index, 3u);
    draft = configure_model::apply_fields_outcome(draft, moved, panel.model());
    load(configure_model::FieldsMode::kOwn);
    ASSERT_EQ(draft.list(FieldList::kColumns)[2].id, "qty");
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 0), px + h) << "px starts where it stood";
    settle();
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 0), px);
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 1), book);

    // Carrying an entry over the row groupings opens the gap there; leaving the panel cancels
    // the drag and the rows close up again, the draft untouched.
    panel.pointer_down({x, book + h + 13.0f}, 1.0);  // qty
    move({x, px + 23.0f});
    move({x, desk + 4.0f});
    settle();
    EXPECT_FLOAT_EQ(top(FieldList::kRowGroupings, 0), desk + h);
    EXPECT_TRUE(panel.pointer_left());
    settle();
    EXPECT_FLOAT_EQ(top(FieldList::kRowGroupings, 0), desk);
    EXPECT_FLOAT_EQ(top(FieldList::kColumns, 0), px);

    // A followed feed's field moves only within its section: over another one no gap opens.
    load(configure_model::FieldsMode::kFollowedFeed);
    panel.pointer_down({x, px + 13.0f}, 2.0);
    move({x, px + 23.0f});
    move({x, desk + 4.0f});
    settle();
    EXPECT_FLOAT_EQ(top(FieldList::kRowGroupings, 0), desk);
    EXPECT_TRUE(panel.pointer_up({x, desk + 4.0f}).empty());
}

TEST(FieldsTab, SearchTakesTheKeysAndDeleteLeavesTheDraft) {
    FieldsSheet sheet;
    sheet.click(sheet.panel().selected_row_rect(FieldList::kColumns, 0));
    sheet.click(sheet.panel().search_rect());
    ASSERT_TRUE(sheet.dialog.wants_text());
    sheet.dialog.insert_text("PRI");
    sheet.dialog.delete_key();
    EXPECT_EQ(sheet.ids(FieldList::kColumns), (std::vector<std::string>{"px"})) << "Delete while searching";
    sheet.frame();
    ASSERT_EQ(sheet.panel().model().available().size(), 2u);
    EXPECT_EQ(sheet.panel().model().available()[1].id, "px");
    EXPECT_TRUE(sheet.dialog.escape()) << "Escape leaves the search box first";
    EXPECT_TRUE(sheet.dialog.is_open());
    EXPECT_FALSE(sheet.dialog.wants_text());
}

TEST(FieldsTab, APivotSwitchAndAFollowedFeed) {
    FieldsSheet sheet;
    sheet.click(sheet.panel().pivot_switch().segment_rect(0));
    EXPECT_TRUE(sheet.dialog.model().draft().pivot);
    for (int frame = 0; frame < 20; ++frame) sheet.frame(0.05f);
    EXPECT_EQ(sheet.panel().model().sections().size(), 4u);

    configure_model::SourceRecord record;
    record.address = dataview::FeedAddress::make("risk", "desks");
    FieldsSheet followed(record);
    followed.click(followed.panel().selected_row_rect(FieldList::kColumns, 0));
    followed.dialog.delete_key();
    EXPECT_EQ(followed.ids(FieldList::kColumns), (std::vector<std::string>{"px"})) << "a feed's field stays";
    EXPECT_FALSE(followed.panel().pivot_switch().enabled);
}

}  // namespace
}  // namespace velmar::configure
