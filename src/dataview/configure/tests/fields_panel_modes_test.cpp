// The fields panel by mode and over time: the feeds form without fields, a followed feed's drag
// preview, labels shaped only when their inputs change, and a drag that the dialog's close ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "dataview/configure/configure_dialog.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::configure {
namespace {

using configure_model::FieldsMode;
using dataview::FieldList;
using ui_paint::testing_fonts::fonts;

dataview::FieldSpec named_field(const char* id, const char* name, const char* category) {
    dataview::FieldSpec field = dataview::FieldSpec::from_id(id);
    field.name = name;
    field.category = category;
    return field;
}

dataview::ConfigDraft desks_draft() {
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
    spec.columns = {dataview::FieldSpec::from_id("px"), dataview::FieldSpec::from_id("qty")};
    return dataview::ConfigDraft::from_spec(spec);
}

std::vector<std::string> painted_texts(const FieldsPanel& panel) {
    test_support::RecordingSink sink;
    panel.paint(sink, ConfigColours::light(), ui_paint::Theme::light(), 1.0f);
    return sink.texts();
}

bool painted(const std::vector<std::string>& texts, std::string_view text) {
    return std::ranges::find(texts, text) != texts.end();
}

// The feeds form shows only its selected list until the catalogue brings fields; then the
// available column, its search box and the feed note come back.
TEST(FieldsPanelModes, FeedFormWithoutFieldsHasNoAvailableColumn) {
    FieldsPanel panel(fonts());
    panel.bounds = {40, 10, 700, 400};
    panel.set_fields({});
    panel.set_feed_mode(FieldsMode::kFeedForm);
    panel.load_spec(desks_draft());
    panel.layout(fonts(), 1.0f);
    EXPECT_FLOAT_EQ(panel.search_rect().width, 0.0f);
    EXPECT_FLOAT_EQ(panel.selected_rect().x, 40.0f) << "the selected list starts at the left edge";
    EXPECT_FLOAT_EQ(panel.selected_rect().width, 700.0f);
    std::vector<std::string> texts = painted_texts(panel);
    EXPECT_TRUE(painted(texts, "SELECTED FIELDS"));
    for (std::string_view absent : {std::string_view("AVAILABLE FIELDS"), configure_model::kSearchPlaceholder,
                                    configure_model::kLoadingFields})
        EXPECT_FALSE(painted(texts, absent)) << absent;
    EXPECT_FALSE(std::ranges::any_of(texts, [](const std::string& t) { return t.starts_with("Fields are the feed"); }));

    panel.set_fields({named_field("px", "Price", "Market")});
    panel.layout(fonts(), 1.0f);
    EXPECT_FLOAT_EQ(panel.search_rect().width, 250.0f);
    EXPECT_FLOAT_EQ(panel.selected_rect().x, 40.0f + 250.0f + 12.0f);
    texts = painted_texts(panel);
    EXPECT_TRUE(painted(texts, "AVAILABLE FIELDS"));
    EXPECT_TRUE(painted(texts, configure_model::kSearchPlaceholder));
    EXPECT_TRUE(std::ranges::any_of(texts, [](const std::string& t) { return t.starts_with("Fields are the feed"); }));
}

// A load that changes nothing, a still frame and a resting section shape no label; a load that
// changes a section shapes its rows again.
TEST(FieldsPanelModes, RowsAreShapedOnlyWhenTheirInputsChange) {
    FieldsPanel panel(fonts());
    panel.bounds = {0, 0, 900, 400};
    panel.set_fields({named_field("px", "Price", "Market"), named_field("qty", "Quantity", "Market"),
                      named_field("desk", "Desk", "Book")});
    panel.set_feed_mode(FieldsMode::kOwn);
    panel.load_spec(desks_draft());
    panel.layout(fonts(), 1.0f);
    const std::uint64_t shaped = ui_paint::label_shaping_count();
    panel.set_feed_mode(FieldsMode::kOwn);
    panel.load_spec(desks_draft());
    panel.animate(0.02f);
    panel.layout(fonts(), 1.0f);
    EXPECT_EQ(ui_paint::label_shaping_count(), shaped);

    dataview::ConfigDraft pivot = desks_draft();
    pivot.pivot = true;  // two more sections fade in
    panel.set_feed_mode(FieldsMode::kOwn);
    panel.load_spec(pivot);
    panel.layout(fonts(), 1.0f);
    const std::uint64_t after_load = ui_paint::label_shaping_count();
    EXPECT_GT(after_load, shaped);
    for (int frame = 0; frame < 5; ++frame) {
        panel.animate(0.02f);
        panel.layout(fonts(), 1.0f);
    }
    EXPECT_EQ(ui_paint::label_shaping_count(), after_load) << "a fade-in is opacity only";
}

// In a followed feed a field moves only within its section: the preview asks where the ghost's
// vertical centre is, not the pointer, so a ghost held by its top edge and carried low over its
// section's last row already stands over the next section and previews nothing.
TEST(FieldsPanelModes, AFeedsDragPreviewFollowsTheGhostsCentre) {
    FieldsPanel panel(fonts());
    panel.bounds = {0, 0, 900, 400};
    panel.set_fields({named_field("px", "Price", "Market"), named_field("qty", "Quantity", "Market"),
                      named_field("desk", "Desk", "Book")});
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    spec.row_groupings = {dataview::FieldSpec::from_id("desk"), dataview::FieldSpec::from_id("book")};
    spec.columns = {dataview::FieldSpec::from_id("px")};
    panel.set_feed_mode(FieldsMode::kFollowedFeed);
    panel.load_spec(dataview::ConfigDraft::from_spec(spec));
    panel.layout(fonts(), 1.0f);
    const Rect desk = panel.selected_row_rect(FieldList::kRowGroupings, 0);
    const Rect book = panel.selected_row_rect(FieldList::kRowGroupings, 1);
    const Rect px = panel.selected_row_rect(FieldList::kColumns, 0);

    struct Case {
        const char* name;
        float grab_y;     // where along its row the field is held
        float pointer_y;  // where the pointer then rests
        bool preview;     // whether the row-groupings section opens a gap
    };
    const Case cases[] = {
        {"held by its top, pointer and ghost over its own section", 2.0f, book.y + 4.0f, true},
        {"held by its top, the pointer low on the last row: the ghost's centre is over the columns", 2.0f,
         book.y + 20.0f, false},
        {"held by its bottom, the same pointer: the ghost's centre is over its own section", 24.0f, book.y + 20.0f,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.pointer_down({desk.x + 40.0f, desk.y + c.grab_y}, 0.0);
        panel.pointer_move({desk.x + 40.0f, desk.y + c.grab_y + 6.0f});
        panel.pointer_move({desk.x + 40.0f, c.pointer_y});
        for (int frame = 0; frame < 30; ++frame) panel.animate(1.0f / 60.0f);
        panel.layout(fonts(), 1.0f);
        const bool gap_open = panel.selected_row_rect(FieldList::kColumns, 0).y > px.y + 1.0f;
        EXPECT_EQ(gap_open, c.preview);
        // The release places the field only where the gap showed; else the ghost fades.
        const FieldsOutcome released = panel.pointer_up({desk.x + 40.0f, c.pointer_y});
        EXPECT_EQ(std::holds_alternative<FieldsOutcome::Place>(released.form), c.preview);
        EXPECT_EQ(panel.settling(), c.preview ? std::nullopt : std::optional(false));
        for (int frame = 0; frame < 40; ++frame) panel.animate(1.0f / 60.0f);
        panel.layout(fonts(), 1.0f);
    }
}

// Submitting with Enter while a field is carried closes the sheet and ends the drag: the lifted
// ghost flies back to its row instead of staying on screen while the sheet leaves.
TEST(FieldsPanelModes, ClosingTheDialogEndsADrag) {
    ConfigureDialog dialog(fonts());
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    spec.data_spec.type = "Position";
    spec.columns = {dataview::FieldSpec::from_id("px")};
    dialog.open(spec);
    dialog.on_reply({configure_model::DialogReply::Fields{
        "Position", {named_field("px", "Price", "Market"), named_field("qty", "Quantity", "Market")}}});
    const Rect host{0, 0, 1280, 800};
    const auto frame = [&] {
        dialog.tick(0.5f);
        dialog.layout(host, fonts());
    };
    const auto middle = [](const Rect& r) { return Point{r.x + r.width / 2.0f, r.y + r.height / 2.0f}; };
    const auto click = [&](Point at) {
        dialog.press(at);
        dialog.release(at);
    };
    frame();
    click(middle(dialog.tab_buttons()[1].rect));
    frame();
    const FieldsPanel& panel = dialog.fields_panel();
    std::optional<Rect> qty;
    for (std::size_t row = 0; row < panel.model().available().size(); ++row)
        if (panel.model().available()[row].id == "qty") qty = panel.available_row_rect(row);
    ASSERT_TRUE(qty);
    click(middle(*qty));
    click(middle(*qty));  // a double click adds it: the draft now has something to submit
    frame();
    ASSERT_TRUE(dialog.can_submit());

    const Rect px = panel.selected_row_rect(FieldList::kColumns, 0);
    dialog.press(middle(px));
    dialog.pointer_move({px.x + 60.0f, px.y + 80.0f});
    frame();
    ASSERT_FALSE(panel.settling());
    dialog.enter();
    EXPECT_FALSE(dialog.is_open());
    EXPECT_EQ(panel.settling(), std::optional(true)) << "the lifted ghost flies back to its row";
}

}  // namespace
}  // namespace velmar::configure
