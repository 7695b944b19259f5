// The configure sheet painted on SDL's offscreen driver: the Data tab of a card with its own
// data, and of a card following a feed with the chosen topic's details and the channel list open.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "dataview/configure/configure_dialog.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/glyph_scene.hpp"

namespace velmar::configure {
namespace {

using ui_paint::testing_fonts::fonts;

const ui_icons::IconSet& sheet_icons() {
    static const ui_icons::IconSet set = ui_icons::IconSet::build();
    return set;
}

configure_model::FeedCatalogue golden_catalogue() {
    configure_model::FeedCatalogue catalogue;
    catalogue.channels = {{"risk", "Risk desk"}, {"sales", "Sales"}};
    catalogue.entries.push_back({.channel_id = "risk",
                                 .topic = "desks",
                                 .summary = "PnL by desk",
                                 .publishes = "PnL by desk, hourly",
                                 .owner = "risk-ops",
                                 .qualifier = "EMEA",
                                 .shape = "tree, 4 columns",
                                 .latest = "10:02:11"});
    catalogue.entries.push_back({.channel_id = "risk", .topic = "limits", .summary = "Limit use",
                                 .publishes = "Limit use", .owner = "ops", .ended = "cancelled by ops"});
    catalogue.entries.push_back({.channel_id = "risk", .topic = "var", .summary = "Value at risk",
                                 .publishes = "VaR", .owner = "quant"});
    return catalogue;
}

class SheetScene : public testing::Test {
protected:
    static constexpr int kWidth = 1180, kHeight = 760;

    void SetUp() override {
        auto scene = gl_test::GlyphScene::create("configure sheet golden", kWidth, kHeight, fonts());
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
    }

    ConfigureDialog& opened(std::optional<configure_model::SourceRecord> record) {
        dialog_.emplace(fonts());
        dialog_->set_follow_texts("This card follows a feed.", "Open in Studio \xE2\x80\xBA Wire");
        dialog_->feeds_changed(golden_catalogue());
        if (record) dialog_->set_source_record(std::move(*record));
        dataview::DataViewSpec spec;
        spec.name = "Desk PnL";
        spec.data_spec.type = "Position";
        dialog_->open(spec);
        settle();
        return *dialog_;
    }

    void settle() {
        for (int frame = 0; frame < 40; ++frame) {
            dialog_->tick(0.05f);
            dialog_->layout(host(), fonts());
        }
    }

    // A click at (dx, dy) into the rectangle, then the frames that let it settle.
    void tap(const Rect& r, float dx = 10, float dy = 10) {
        dialog_->press({r.x + dx, r.y + dy});
        dialog_->release({r.x + dx, r.y + dy});
        settle();
    }

    static Rect host() { return {0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)}; }

    void paint_and_compare(const char* png) {
        const ui_paint::Theme theme = ui_paint::Theme::light();
        dialog_->layout(host(), fonts());
        ui_paint::Painter painter, over_painter;
        ui_paint::Records records, over_records;
        ui_paint::PainterSink sheet(painter, records, sheet_icons(), {0, 0}, host());
        dialog_->paint_sheet(sheet, theme);
        ui_paint::PainterSink over(over_painter, over_records, sheet_icons(), {0, 0}, host());
        dialog_->paint_overlays(over, theme);
        const gl_test::GlyphScene::Layer layers[] = {{&painter, &records}, {&over_painter, &over_records}};
        scene_->expect_matches_golden(layers, theme.clear, png);
    }

    std::unique_ptr<gl_test::GlyphScene> scene_;
    std::optional<ConfigureDialog> dialog_;
};

// A card with its own data: the Data tab with the types, properties of every kind and a status.
TEST_F(SheetScene, OwnDataMatchesTheGolden) {
    ConfigureDialog& dialog = opened(std::nullopt);
    using configure_model::DialogReply;
    dialog.on_reply({DialogReply::Types{{{"Position", "Positions", std::nullopt}, {"Trade", "Trades", std::nullopt}}}});
    std::vector<dataview::PropertySpec> properties = {
        {"fund_id", "Funds", "list/fund_id", {"F1", "F2", "F3"}, std::nullopt},
        {"as_of", "As of", "date", {}, "The valuation date"},
        {"live", "Live prices", "boolean", {}, std::nullopt},
        {"top", "Top rows", "int", {}, std::nullopt},
        {"book", "Book", "enum", {"Rates", "Credit"}, std::nullopt},
        {"blob", "Blob", "matrix", {}, std::nullopt}};
    dialog.on_reply({DialogReply::Properties{properties}});
    dialog.on_reply({DialogReply::Notice{"Defaults loaded (Default)"}});
    settle();
    const Rect revert = dialog.revert_button().rect;
    dialog.pointer_move({revert.x + 20, revert.y + 10});
    paint_and_compare("configure_sheet_data.png");
}

TEST_F(SheetScene, FollowedFeedMatchesTheGolden) {
    configure_model::SourceRecord record;
    record.address = FeedAddress{"risk", "desks"};
    ConfigureDialog& dialog = opened(record);
    ASSERT_EQ(dialog.model().source_view().chosen, (FeedAddress{"risk", "desks"}));
    const Rect row = dialog.source_section().rows()[2].button.rect;
    dialog.pointer_move({row.x + 20, row.y + 8});
    paint_and_compare("configure_sheet_feed.png");
}

TEST_F(SheetScene, ChannelListOpenMatchesTheGolden) {
    configure_model::SourceRecord record;
    record.address = FeedAddress{"risk", "desks"};
    record.feed_notice = "The feed could not be followed: the subscription was cancelled.";
    ConfigureDialog& dialog = opened(record);
    const Rect box = dialog.source_section().columns().first;
    dialog.press({box.x + 20, box.y + 30});
    dialog.release({box.x + 20, box.y + 30});
    ASSERT_TRUE(dialog.source_section().channel_list_open());
    settle();
    paint_and_compare("configure_sheet_channels.png");
}

// The Fields tab of a pivot view: the catalogue by category, the four sections with a hidden
// field and a sort mark, and the remove button on the hovered entry.
TEST_F(SheetScene, FieldsTabMatchesTheGolden) {
    dialog_.emplace(fonts());
    dataview::DataViewSpec spec;
    spec.name = "Desk PnL";
    spec.data_spec.type = "Position";
    spec.include_leaves = true;
    spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
    spec.column_groupings = {dataview::FieldSpec::from_id("ccy")};
    dataview::FieldSpec pnl = dataview::FieldSpec::from_id("pnl");
    pnl.name = "PnL";
    pnl.aggregation_type = dataview::AggregationType::Known::kSum;
    pnl.sort_order = dataview::SortOrder::Known::kDescending;
    pnl.sort_idx = 1;
    dataview::FieldSpec book = dataview::FieldSpec::from_id("book");
    book.hidden = true;
    spec.columns = {pnl, book};
    dialog_->open(spec);
    std::vector<dataview::FieldSpec> catalogue;
    for (const auto& [id, name, category] : std::initializer_list<std::array<const char*, 3>>{
             {"desk", "Desk", "Book"}, {"book", "Book", "Book"}, {"ccy", "Currency", "Market"},
             {"px", "Price", "Market"}, {"pnl", "PnL", "Risk"}, {"delta", "Delta", "Risk"}}) {
        dataview::FieldSpec field = dataview::FieldSpec::from_id(id);
        field.name = name;
        field.category = category;
        catalogue.push_back(field);
    }
    dialog_->on_reply({configure_model::DialogReply::Fields{"Position", catalogue}});
    settle();
    tap(dialog_->tab_buttons()[1].rect);
    const Rect pnl_row = dialog_->fields_panel().selected_row_rect(dataview::FieldList::kColumns, 0);
    dialog_->pointer_move({pnl_row.x + 60, pnl_row.y + 10});
    settle();
    paint_and_compare("configure_sheet_fields.png");
}

// The Fields tab over a long catalogue: the "Market" category and the Columns section folded by a
// click on their headings, and the pointer over the available list, whose thumb shows.
TEST_F(SheetScene, LongCatalogueFieldsMatchTheGolden) {
    ConfigureDialog& dialog = opened(std::nullopt);
    dataview::ConfigDraft draft = dialog.model().draft();
    draft.lists[static_cast<std::size_t>(dataview::FieldList::kRowGroupings)] = {dataview::FieldSpec::from_id("desk")};
    draft.lists[static_cast<std::size_t>(dataview::FieldList::kColumns)] = {dataview::FieldSpec::from_id("px"),
                                                                            dataview::FieldSpec::from_id("pnl")};
    dialog.model().set_draft(draft);
    std::vector<dataview::FieldSpec> catalogue;
    for (const char* category : {"Book", "Market", "Risk", "Trade"})
        for (int n = 1; n <= 8; ++n) {
            dataview::FieldSpec field = dataview::FieldSpec::from_id(fmt::format("{}{}", category, n));
            field.name = fmt::format("{} field {}", category, n);
            field.category = category;
            catalogue.push_back(field);
        }
    dialog.on_reply({configure_model::DialogReply::Fields{"Position", catalogue}});
    settle();
    tap(dialog.tab_buttons()[1].rect);
    const FieldsPanel& panel = dialog.fields_panel();
    for (std::size_t row = 0; row < panel.model().available().size(); ++row)
        if (panel.model().available()[row].category && panel.model().available()[row].id == "Market")
            tap(panel.available_row_rect(row), 30);
    tap(panel.selected_row_rect(dataview::FieldList::kColumns, std::nullopt), 30);
    const Rect list = panel.available_rect();
    dialog.pointer_move({list.x + 60, list.y + list.height - 20});
    settle();
    paint_and_compare("configure_sheet_fields_long.png");
}

// The Fields tab of a card that follows a feed: the feed's note, the sections' feed notes, the
// switch disabled, and a field being dragged within its section.
TEST_F(SheetScene, FollowedFeedFieldsMatchTheGolden) {
    configure_model::SourceRecord record;
    record.address = FeedAddress{"risk", "desks"};
    ConfigureDialog& dialog = opened(record);
    std::vector<dataview::FieldSpec> catalogue;
    for (const char* id : {"desk", "book", "pnl", "delta"}) catalogue.push_back(dataview::FieldSpec::from_id(id));
    dataview::ConfigDraft draft = dialog.model().draft();
    draft.lists[static_cast<std::size_t>(dataview::FieldList::kRowGroupings)] = {catalogue[0]};
    draft.lists[static_cast<std::size_t>(dataview::FieldList::kColumns)] = {catalogue[2], catalogue[3]};
    dialog.model().set_draft(draft);
    dialog.on_reply({configure_model::DialogReply::Fields{"Position", catalogue}});  // the pages take the draft
    settle();
    const Rect fields_tab = dialog.tab_buttons()[1].rect;
    dialog.press({fields_tab.x + 10, fields_tab.y + 10});
    dialog.release({fields_tab.x + 10, fields_tab.y + 10});
    settle();
    const Rect delta = dialog.fields_panel().selected_row_rect(dataview::FieldList::kColumns, 1);
    dialog.press({delta.x + 40, delta.y + 12});
    dialog.pointer_move({delta.x + 44, delta.y + 4});
    dialog.pointer_move({delta.x + 90, delta.y - 22});  // the ghost's middle over the upper half of pnl
    settle();
    paint_and_compare("configure_sheet_feed_fields.png");
}

// The calendar pop-up of a date-range property open over the Data tab, a span picked.
TEST_F(SheetScene, CalendarMatchesTheGolden) {
    ConfigureDialog& dialog = opened(std::nullopt);
    using configure_model::DialogReply;
    dialog.on_reply({DialogReply::Types{{{"Position", "Positions", std::nullopt}}}});
    dialog.on_reply({DialogReply::Properties{std::vector<dataview::PropertySpec>{
        {"span", "Period", "date_range", {}, std::nullopt}, {"live", "Live prices", "boolean", {}, std::nullopt}}}});
    settle();
    const DataTab& tab = dialog.data_tab();
    const Rect button = tab.calendar_button(0);
    const auto tap_centre = [&](const Rect& r) {
        dialog.press({r.x + r.width / 2, r.y + r.height / 2});
        dialog.release({r.x + r.width / 2, r.y + r.height / 2});
        settle();
    };
    tap_centre(button);
    ASSERT_TRUE(tab.popup_open());
    tap_centre(tab.calendar_day_rect({2026, 1, 12}));
    tap_centre(tab.calendar_day_rect({2026, 1, 23}));
    paint_and_compare("configure_sheet_calendar.png");
}

// The Charts tab of a bar chart over a pivot: the seven chart rows, the mapping with its value
// column, the notes and the preview of an execution.
TEST_F(SheetScene, ChartsTabMatchesTheGolden) {
    dialog_.emplace(fonts());
    dataview::DataViewSpec spec;
    spec.name = "Desk PnL";
    spec.data_spec.type = "Position";
    spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
    spec.column_groupings = {dataview::FieldSpec::from_id("ccy")};
    spec.pivot_columns = {dataview::FieldSpec::from_id("pnl")};
    dataview::ChartSpec chart;
    chart.title = "PnL by desk";
    chart.categories = dataview::ChartSource::Known::kRowGrouping;
    chart.series = dataview::ChartSource::Known::kColumnGrouping;
    chart.row_grouping_field_id = "book";
    spec.chart_spec = dataview::ChartCarry(chart);
    dialog_->open(spec);
    settle();
    tap(dialog_->tab_buttons()[2].rect);
    chart::ChartData data{{"Rates", "Credit", "FX"}, {"EUR", "USD"}, {{4.0, 2.5}, {3.0, 1.0}, {-1.5, 2.0}}};
    chart::ChartBinding binding{std::nullopt, "pnl", false, chart::ChartSource::kRowGrouping,
                                chart::ChartSource::kColumnGrouping};
    dialog_->on_preview_built({dialog_->model().preview_serial(), chart::ChartInput::make(data, binding), nullptr});
    settle();
    tap(dialog_->charts_tab().list_rect(configure_model::ChartList::kColourBy));
    paint_and_compare("configure_sheet_charts.png");
}

// The Table tab of a card following a feed: shading on, seven frozen columns past the four
// named ones, and the expand list open at level 9.
TEST_F(SheetScene, TableTabMatchesTheGolden) {
    configure_model::SourceRecord record;
    record.address = FeedAddress{"risk", "desks"};
    record.expand_to = 9;
    dialog_.emplace(fonts());
    dialog_->feeds_changed(golden_catalogue());
    dialog_->set_source_record(record);
    dialog_->set_table_columns({"Desk", "Book", "PnL", "Delta"});
    dialog_->incoming_table_options.zebra = true;
    dialog_->incoming_table_options.frozen_columns = 7;
    dataview::DataViewSpec spec;
    spec.name = "Desk PnL";
    dialog_->open(spec);
    settle();
    tap(dialog_->tab_buttons()[3].rect);
    tap(dialog_->table_tab().expand_list().rect());
    paint_and_compare("configure_sheet_table.png");
}

// The Fields tab's shaping strip: filters, a limit and a hidden field counted by field, the
// filter chip stepped once, and the audit list unfolded with a row hovered; the footer warns.
TEST_F(SheetScene, ShapingStripMatchesTheGolden) {
    dialog_.emplace(fonts());
    dataview::DataViewSpec spec;
    spec.name = "Desk PnL";
    spec.data_spec.type = "Position";
    dataview::FieldSpec desk = dataview::FieldSpec::from_id("desk");
    desk.name = "Desk";
    desk.filter_spec = dataview::WireFilter{};
    desk.filter_spec->wildcards = dataview::WildcardExpr::parse("^rates|credit$");
    desk.filter_spec->values = {"Rates", "Credit"};
    desk.filter_spec->limit = 5;
    dataview::FieldSpec pnl = dataview::FieldSpec::from_id("pnl");
    pnl.name = "PnL";
    pnl.filter_spec = dataview::WireFilter{};
    pnl.filter_spec->values = {"0"};
    pnl.filter_spec->values_boundary = dataview::ValuesBoundary::kExclusive;
    dataview::FieldSpec book = dataview::FieldSpec::from_id("book");
    book.hidden = true;
    spec.row_groupings = {desk};
    spec.columns = {pnl, book};
    dialog_->open(spec);
    settle();
    tap(dialog_->tab_buttons()[1].rect);
    const ShapingStrip& strip = dialog_->shaping_strip();
    tap(strip.chip_rect(0));
    tap(strip.toggle_rect());
    const Rect row = strip.row_rect(0);
    dialog_->pointer_move({row.x + 200, row.y + 10});
    settle();
    paint_and_compare("configure_sheet_strip.png");
}

// The field inspector on a selected column with its filter pop-over open: two terms, values
// from the view's rows with one chosen and one kept that the rows no longer hold.
TEST_F(SheetScene, InspectorAndFilterMatchTheGolden) {
    dialog_.emplace(fonts());
    dataview::DataViewSpec spec;
    spec.name = "Desk PnL";
    spec.data_spec.type = "Position";
    dataview::FieldSpec desk = dataview::FieldSpec::from_id("desk");
    desk.name = "Desk";
    desk.filter_spec = dataview::WireFilter{};
    desk.filter_spec->wildcards = dataview::WildcardExpr::parse("^rates|!credit$");
    desk.filter_spec->values = {"Rates", "Legacy"};
    desk.filter_spec->limit = 5;
    spec.row_groupings = {desk};
    spec.columns = {dataview::FieldSpec::from_id("pnl")};
    dialog_->open(spec);
    settle();
    tap(dialog_->tab_buttons()[1].rect);
    tap(dialog_->fields_panel().selected_row_rect(dataview::FieldList::kRowGroupings, 0), 12, 10);
    tap(dialog_->inspector().filter_row_rect(), 20, 10);
    dialog_->on_reply({configure_model::DialogReply::LocalValues{"desk", {"Rates", "Credit", "FX", "Equities"}}});
    settle();
    paint_and_compare("configure_sheet_inspector.png");
}

}  // namespace
}  // namespace velmar::configure
