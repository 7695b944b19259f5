// The Charts tab driven through the dialog: which rows each kind shows, list picks becoming the
// draft's chart, the title typed key by key, the point-marker switch and Escape's order.
#include <gtest/gtest.h>

#include "dataview/configure/configure_dialog.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::configure {
namespace {

using ui_paint::testing_fonts::fonts;
using Known = dataview::ChartSource::Known;

class ChartsTabFixture : public testing::Test {
protected:
    void SetUp() override {
        dataview::DataViewSpec spec;
        spec.name = "Desk PnL";
        spec.data_spec.type = "Position";
        spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
        spec.columns = {dataview::FieldSpec::from_id("pnl")};
        dialog.open(spec);
        frame();
        click({dialog.tab_buttons()[2].rect.x + 10, dialog.tab_buttons()[2].rect.y + 10});
        ASSERT_EQ(dialog.active_tab(), Tab::kCharts);
    }
    void frame() {
        dialog.tick(0.5f);
        dialog.layout({0, 0, 1280, 800}, fonts());
    }
    void click(Point at) {
        dialog.press(at);
        dialog.release(at);
        frame();
    }
    static Point inside(const Rect& r) { return {r.x + 10, r.y + r.height / 2}; }
    // Opens a list and picks its row `option`.
    void pick(ChartList list, std::size_t option) {
        click(inside(dialog.charts_tab().list_rect(list)));
        const ui_lists::ComboList* open = dialog.charts_tab().list(list).combo->list();
        ASSERT_NE(open, nullptr);
        click(inside(open->rows.row_rect(option)));
    }
    const dataview::ChartSpec* chart() const {
        const auto& carry = dialog.model().draft().chart;
        return carry ? carry->spec() : nullptr;
    }

    ConfigureDialog dialog{fonts()};
};

TEST_F(ChartsTabFixture, EachKindShowsItsRows) {
    const ChartsTab& tab = dialog.charts_tab();
    EXPECT_EQ(tab.list_texts()[0], "Bars");
    for (ChartList list : {ChartList::kBarStyle, ChartList::kColourBy, ChartList::kOrientation, ChartList::kCategoryLabels,
                           ChartList::kValueLabels})
        EXPECT_GT(tab.list_rect(list).width, 0.0f);
    EXPECT_EQ(tab.points_rect().width, 0.0f);
    EXPECT_EQ(tab.list_rect(ChartList::kValueColumn).width, 0.0f) << "series shows the measures";
    EXPECT_NE(std::ranges::find(tab.notes(), configure_model::ChartNote{"no chart stored yet \u2014 the first edit "
                                                                         "writes this definition",
                                                                         false}),
              tab.notes().end());

    pick(ChartList::kKind, 1);
    ASSERT_NE(chart(), nullptr);
    EXPECT_EQ(chart()->chart_type, dataview::ChartType::kLine);
    EXPECT_EQ(chart()->categories, dataview::ChartSource(Known::kRowGrouping));
    EXPECT_EQ(chart()->series, dataview::ChartSource(Known::kColumn));
    EXPECT_EQ(tab.list_texts()[0], "Lines");
    EXPECT_EQ(tab.list_rect(ChartList::kBarStyle).width, 0.0f);
    EXPECT_EQ(tab.points_rect().y, tab.title_rect().y + tab.title_rect().height + 28.0f) << "row 2 holds the switch";

    click(inside(tab.points_rect()));
    EXPECT_EQ(chart()->points_visible, true);
    click(inside(tab.points_rect()));
    EXPECT_EQ(chart()->points_visible, false);

    pick(ChartList::kKind, 4);
    EXPECT_EQ(chart()->chart_type, dataview::ChartType::kPie);
    EXPECT_EQ(tab.points_rect().width, 0.0f);
}

TEST_F(ChartsTabFixture, AnOpenListTakesThePressAndEscapeClosesItFirst) {
    const ChartsTab& tab = dialog.charts_tab();
    click(inside(tab.title_rect()));
    ASSERT_TRUE(tab.title_focused());
    dialog.insert_text("P&\nL");
    EXPECT_EQ(chart()->title, "P&L") << "line breaks are dropped, each key is stored";
    dialog.backspace();
    dialog.backspace();
    dialog.backspace();
    EXPECT_FALSE(chart()->title) << "an empty title removes the key";

    click(inside(tab.list_rect(ChartList::kKind)));
    ASSERT_TRUE(tab.is_busy());
    // A press on another list's box goes to the open list, which closes without opening the other.
    click(inside(tab.list_rect(ChartList::kCategories)));
    EXPECT_FALSE(tab.list(ChartList::kCategories).is_open());

    click(inside(tab.title_rect()));
    click(inside(tab.list_rect(ChartList::kSeries)));
    EXPECT_TRUE(tab.is_busy());
    EXPECT_FALSE(tab.title_focused()) << "a press elsewhere lets go of the title";
}

TEST_F(ChartsTabFixture, EscapeLetsGoOfTheTitleAndClosesListsBeforeTheDialog) {
    const ChartsTab& tab = dialog.charts_tab();
    click(inside(tab.title_rect()));
    EXPECT_TRUE(dialog.escape());
    EXPECT_FALSE(tab.title_focused());
    click(inside(tab.list_rect(ChartList::kKind)));
    EXPECT_TRUE(dialog.escape());
    EXPECT_FALSE(tab.is_busy());
    EXPECT_TRUE(dialog.is_open());
    dialog.escape();
    EXPECT_FALSE(dialog.is_open());
}

TEST_F(ChartsTabFixture, AnExecutionReplacesTheMappingLine) {
    EXPECT_EQ(dialog.charts_tab().mapping_text(),
              "categories \u2190 row grouping (deepest)   \u00b7   series \u2190 measures");
    chart::ChartData data{{"A", "B"}, {"pnl"}, {{1.0}, {2.0}}};
    chart::ChartBinding binding{"Desk", std::nullopt, true, chart::ChartSource::kRowGrouping,
                                chart::ChartSource::kColumns};
    dialog.on_preview_built({dialog.model().preview_serial(), chart::ChartInput::make(data, binding), nullptr});
    frame();
    EXPECT_EQ(dialog.charts_tab().mapping_text(),
              "categories \u2190 row grouping (Desk)   \u00b7   series \u2190 measures   \u2014   (defaulted: the spec "
              "could not be honoured on this shape)");
}

}  // namespace
}  // namespace velmar::configure
