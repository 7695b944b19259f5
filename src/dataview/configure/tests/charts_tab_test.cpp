// The Charts tab driven through the dialog: which rows each kind shows, list picks becoming the
// draft's chart, the title typed key by key, the point-marker switch and Escape's order.
#include <gtest/gtest.h>

#include <tuple>

#include "dataview/configure/configure_dialog.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::configure {
namespace {

using ui_paint::testing_fonts::fonts;
using Known = dataview::ChartAxis::Known;

// Drives the whole dialog with clicks and keys, then reads the outcome from the draft's chart and
// from the tab's rectangles and texts. SetUp() opens a specification with one row grouping and one
// column and switches to the Charts tab. Rectangles come from layout, so a frame has to run after
// opening and after each click before the next position is read; click() does that itself. The
// density test builds a bare ChartsTab instead, and the last two tests hand the dialog a finished
// preview.
class ChartsTabFixture : public testing::Test {
protected:
    void SetUp() override {
        dataview::DataViewSpec spec;
        spec.name = "Desk PnL";
        spec.data_spec.type = "Position";
        spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
        spec.columns = {dataview::FieldSpec::from_id("pnl")};
        dialog.open(spec);
        // The tab buttons have no usable positions until the dialog has been laid out once.
        frame();
        click({dialog.tab_buttons()[2].rect.x + 10, dialog.tab_buttons()[2].rect.y + 10});
        // A fatal failure in SetUp() keeps the test body from running, so no test clicks around on
        // the wrong tab.
        ASSERT_EQ(dialog.active_tab(), Tab::kCharts);
    }
    void frame() {
        // Half a second outlasts the 0.24 s hover fade, so fades have settled by the next check.
        dialog.tick(0.5f);
        dialog.layout({0, 0, 1280, 800}, fonts());
    }
    void click(Point at) {
        dialog.press(at);
        dialog.release(at);
        frame();
    }
    // The point is 10 in from the left edge, so it misses a hidden control, whose rectangle has no
    // width.
    static Point inside(const Rect& r) { return {r.x + 10, r.y + r.height / 2}; }
    // Opens a list and picks its row `option`.
    void pick(ChartList list, std::size_t option) {
        click(inside(dialog.charts_tab().list_rect(list)));
        // Fetched after the click, because the list has to be open for its rows to be found. Rows
        // count from 0.
        const ui_lists::ComboList* open = dialog.charts_tab().list(list).combo->list();
        ASSERT_NE(open, nullptr);
        click(inside(open->rows.row_rect(option)));
    }
    // Null until an edit has stored a chart. Tests call it again after each edit instead of
    // keeping the pointer, since an edit may replace the draft's chart.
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
    // A control that does not apply to the current kind is recognised by its zero width.
    EXPECT_EQ(tab.points_rect().width, 0.0f);
    EXPECT_EQ(tab.list_rect(ChartList::kValueColumn).width, 0.0f) << "series shows the measures";
    EXPECT_NE(std::ranges::find(tab.notes(), configure_model::ChartNote{"no chart stored yet \u2014 the first edit "
                                                                         "writes this definition",
                                                                         false}),
              tab.notes().end());

    // The first edit of any kind writes a full definition, so the default axes are checked along
    // with the kind.
    pick(ChartList::kKind, 1);
    // Fatal, because the lines below read through the pointer.
    ASSERT_NE(chart(), nullptr);
    EXPECT_EQ(chart()->chart_type, dataview::ChartKind::kLine);
    EXPECT_EQ(chart()->categories, dataview::ChartAxis(Known::kRowGrouping));
    EXPECT_EQ(chart()->series, dataview::ChartAxis(Known::kColumn));
    EXPECT_EQ(tab.list_texts()[0], "Lines");
    EXPECT_EQ(tab.list_rect(ChartList::kBarStyle).width, 0.0f);
    EXPECT_EQ(tab.points_rect().y, tab.title_rect().y + tab.title_rect().height + 28.0f) << "row 2 holds the switch";

    // Two clicks cover both directions: the first stores true, the second stores false.
    click(inside(tab.points_rect()));
    EXPECT_EQ(chart()->points_visible, true);
    click(inside(tab.points_rect()));
    EXPECT_EQ(chart()->points_visible, false);

    pick(ChartList::kKind, 4);
    EXPECT_EQ(chart()->chart_type, dataview::ChartKind::kPie);
    EXPECT_EQ(tab.points_rect().width, 0.0f);
}

TEST_F(ChartsTabFixture, AnOpenListTakesThePressAndEscapeClosesItFirst) {
    const ChartsTab& tab = dialog.charts_tab();
    click(inside(tab.title_rect()));
    ASSERT_TRUE(tab.title_focused());
    dialog.insert_text("P&\nL");
    EXPECT_EQ(chart()->title, "P&L") << "line breaks are dropped, each key is stored";
    // One backspace for each of the three characters left in "P&L", which empties the title.
    dialog.backspace();
    dialog.backspace();
    dialog.backspace();
    EXPECT_FALSE(chart()->title) << "an empty title removes the key";

    click(inside(tab.list_rect(ChartList::kKind)));
    ASSERT_TRUE(tab.is_busy());
    // A press on another list's box goes to the open list, which closes without opening the other.
    click(inside(tab.list_rect(ChartList::kCategories)));
    EXPECT_FALSE(tab.list(ChartList::kCategories).is_open());

    // Works only because the press above closed the kind list; an open list would have taken this
    // click and left the title without focus.
    click(inside(tab.title_rect()));
    click(inside(tab.list_rect(ChartList::kSeries)));
    EXPECT_TRUE(tab.is_busy());
    EXPECT_FALSE(tab.title_focused()) << "a press elsewhere lets go of the title";
}

TEST_F(ChartsTabFixture, SelectAllAndCaretKeysEditWhereTheTitleSays) {
    EXPECT_FALSE(dialog.select_all()) << "no field has the keyboard";
    click(inside(dialog.charts_tab().title_rect()));
    dialog.insert_text("PnL");
    // The caret moves to the front, so "D " lands before "PnL".
    EXPECT_TRUE(dialog.move_caret(ui_edit::Motion::Home, false));
    dialog.insert_text("D ");
    EXPECT_EQ(chart()->title, "D PnL");
    // The caret stands after "D ", at 2, and moves to 1. Extending to the end then selects " PnL",
    // and typing "x" over it leaves "Dx".
    dialog.move_caret(ui_edit::Motion::Left, false);
    dialog.move_caret(ui_edit::Motion::End, true);
    dialog.insert_text("x");
    EXPECT_EQ(chart()->title, "Dx") << "Shift extends the selection the text replaces";
    ASSERT_TRUE(dialog.select_all());
    EXPECT_EQ(chart()->title, "Dx") << "the keys change no text";
    // Replaces the whole selection; without one, the text would have been added to "Dx".
    dialog.insert_text("Risk");
    EXPECT_EQ(chart()->title, "Risk");
}

TEST_F(ChartsTabFixture, EscapeLetsGoOfTheTitleAndClosesListsBeforeTheDialog) {
    const ChartsTab& tab = dialog.charts_tab();
    click(inside(tab.title_rect()));
    // Each escape undoes one layer: first the title's focus, then the open list, and only then the
    // dialog itself.
    EXPECT_TRUE(dialog.escape());
    EXPECT_FALSE(tab.title_focused());
    click(inside(tab.list_rect(ChartList::kKind)));
    EXPECT_TRUE(dialog.escape());
    EXPECT_FALSE(tab.is_busy());
    EXPECT_TRUE(dialog.is_open());
    dialog.escape();
    EXPECT_FALSE(dialog.is_open());
}

// The open list's scrollbar fades in under the pointer as the dialog's frames tick.
TEST_F(ChartsTabFixture, AnOpenListFadesWithTheFrames) {
    const ChartsTab& tab = dialog.charts_tab();
    click(inside(tab.list_rect(ChartList::kKind)));
    const ui_lists::ComboList* open = tab.list(ChartList::kKind).combo->list();
    ASSERT_NE(open, nullptr);
    dialog.pointer_move(inside(open->rows.row_rect(0)));
    // Ticks the dialog directly, because the half second in frame() would finish the fade. 0.12 s
    // of 0.24 s is half way.
    EXPECT_TRUE(dialog.tick(0.12f));
    EXPECT_NEAR(open->rows.scrollbar().fade, 0.5f, 1e-4f) << "a hover fade takes 0.24 s";
    // 28 * 14 / 13 is about 30.15, the row height at the 14 text size.
    EXPECT_FLOAT_EQ(open->rows.row_height(), 28.0f * 14.0f / 13.0f) << "rows scale with the normal text size";
}

// Every density gives the title field its text size, line height, padding and box height, and the
// lists a row scale of its text size over 13.
TEST(ChartsTabDensity, TheTitleAndTheListsTakeTheDensitysSizes) {
    constexpr std::tuple<std::uint64_t, float, float, float, float> kCases[] = {
        // density  text   line   padding  height
        {0, 12.5f, 18.0f, 8.0f, 28.0f},
        {1, 14.0f, 20.0f, 10.0f, 30.0f},
        {2, 16.0f, 23.0f, 14.0f, 33.0f},
        {7, 16.0f, 23.0f, 14.0f, 33.0f},  // past the last row counts as comfortable
    };
    dataview::DataViewSpec spec;
    spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
    spec.columns = {dataview::FieldSpec::from_id("pnl")};
    for (auto [density, text, line, padding, height] : kCases) {
        SCOPED_TRACE(testing::Message() << "density " << density);
        // A fresh tab for each density, so no size is carried over from the case before.
        ChartsTab tab(fonts());
        // Set before layout(), which is where the sizes are worked out.
        tab.look.density = density;
        tab.sync(dataview::ConfigDraft::from_spec(spec));
        tab.layout(fonts());
        const Rect box = tab.title_rect();
        // The press focuses the title without reporting an edit, and the field's style can then be
        // read.
        EXPECT_FALSE(tab.press({box.x + 10, box.y + box.height / 2}));
        const ui_edit::TextField* title = tab.title_field();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->style.font_size, text);
        EXPECT_EQ(title->style.line_height, line);
        EXPECT_EQ(title->style.padding, padding);
        EXPECT_EQ(tab.title_rect().height, height);
        // The scale is a quotient such as 16 / 13, so it is compared with a tolerance, while the
        // sizes above are exact.
        EXPECT_FLOAT_EQ(tab.list(ChartList::kKind).scale(), text / 13.0f);
    }
}

// Before a preview arrives the line describes the specification and says "deepest"; afterwards it
// names the level from the binding, "Desk".
TEST_F(ChartsTabFixture, AnExecutionReplacesTheMappingLine) {
    EXPECT_EQ(dialog.charts_tab().mapping_text(),
              "categories \u2190 row grouping (deepest)   \u00b7   series \u2190 measures");
    chart::ChartData data{{"A", "B"}, {"pnl"}, {{1.0}, {2.0}}};
    chart::ChartBinding binding{"Desk", std::nullopt, true, chart::ChartSource::kRowGrouping,
                                chart::ChartSource::kColumns};
    // The result carries the model's current preview serial, which ties it to the preview the
    // dialog is showing.
    dialog.on_preview_built({dialog.model().preview_serial(), chart::ChartInput::make(data, binding), nullptr});
    frame();
    EXPECT_EQ(dialog.charts_tab().mapping_text(),
              "categories \u2190 row grouping (Desk)   \u00b7   series \u2190 measures   \u2014   (defaulted: the spec "
              "could not be honoured on this shape)");
}

TEST_F(ChartsTabFixture, ThePreviewsBarsStandAsTallAsTheirValues) {
    // Two series stacked over three categories, one of them below zero.
    const std::vector<std::vector<double>> values{{4.0, 2.5}, {3.0, 1.0}, {-1.5, 2.0}};
    chart::ChartData data{{"Rates", "Credit", "FX"}, {"EUR", "USD"}, values};
    chart::ChartBinding binding{"Desk", std::nullopt, true, chart::ChartSource::kRowGrouping, chart::ChartSource::kColumns};
    dialog.on_preview_built({dialog.model().preview_serial(), chart::ChartInput::make(data, binding), nullptr});
    frame();
    test_support::RecordingSink sink;
    dialog.paint_sheet(sink, ui_paint::Theme::light());
    const Rect preview = dialog.charts_tab().preview_rect();
    // The bars: fills in the preview larger than a rule or a legend swatch.
    std::vector<float> heights;
    for (const test_support::PaintOp& op : sink.ops) {
        // The size limits keep out thin rules and small swatches. They also mean that the shortest
        // segment, for a value of 1.0, must be at least 12 tall to be counted.
        if (op.kind != test_support::PaintOp::Kind::kFillRect || op.rect.width < 20.0f || op.rect.height < 12.0f) continue;
        // Drops fills that stick out sideways, start above the preview or are as tall as it, such
        // as a background.
        if (op.rect.x < preview.x || op.rect.x + op.rect.width > preview.x + preview.width || op.rect.y < preview.y ||
            op.rect.height >= preview.height)
            continue;
        heights.push_back(op.rect.height);
    }
    // Three categories with two series each. Fatal, so the loop below cannot index past the
    // heights found.
    ASSERT_EQ(heights.size(), 6u) << "each category's two segments";
    // Sorting removes any dependence on the drawing order and puts the bar for 4.0 last, as the
    // reference height.
    std::ranges::sort(heights);
    // Each segment's height over the tallest (4.0) is its value's share, to within a pixel.
    const std::vector<double> shares{1.0 / 4.0, 1.5 / 4.0, 2.0 / 4.0, 2.5 / 4.0, 3.0 / 4.0, 1.0};
    // The value -1.5 counts by its size, so it is the second smallest share, 1.5 / 4.0 = 0.375.
    // With a tallest bar of 80, its segment would have to be within 1 of 30.
    for (std::size_t segment = 0; segment < shares.size(); ++segment)
        EXPECT_NEAR(heights[segment], shares[segment] * heights.back(), 1.0) << "segment " << segment;
}

}  // namespace
}  // namespace velmar::configure
