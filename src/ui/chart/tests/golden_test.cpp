// Every chart kind prepared with real fonts and painted through a PainterSink, drawn by the rect
// renderer and the glyph ladder on SDL's offscreen driver and compared with
// tests/golden/chart_kinds_light.png and chart_kinds_dark.png (llvmpipe: with a tolerance).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "paint/ui_paint/theme.hpp"
#include "ui/chart/chart.hpp"
#include "ui/chart/tests/fixtures.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"
#include "tests/support/numbers.hpp"

namespace velmar::chart {
namespace {

using test_support::kNaN;

// Builds the dark theme by overwriting slots of the light palette and deriving the rest from the
// result. The table is indexed by slot number, so its order and the count of 63 in the array and
// in the loop must change together.
ui_paint::Theme dark_theme() {
    static constexpr std::uint32_t kRgb[63] = {
        0x7EB6FF, 0x87C58A, 0x6897BB, 0xCC8A4E, 0x8A919D, 0x9AA2AE, 0xC5A3E0, 0xFF7A85, 0x14171B, 0x24282E,
        0x16191F, 0x2E3540, 0x1E232A, 0x39414E, 0x1B1F26, 0x14181E, 0x2E3540, 0xD8DCE2, 0x39414E, 0x232A36,
        0x191D23, 0x3A3F48, 0x484E58, 0x31363F, 0x2C313A, 0x6CA6FF, 0x2C3E5C, 0xFFFFFF, 0x143D36, 0x4FD0BC,
        0x3F2029, 0xF08099, 0x6E5F3A, 0xC5A652, 0xE8ECF2, 0x626874, 0x9AA2AE, 0xFF8F6B, 0xD8DCE2, 0xE8ECF2,
        0x9AA2AE, 0x8A919D, 0xA9C9FF, 0xFFD766, 0x101418, 0x3E63DD, 0x00A2C7, 0x12A594, 0xAB4ABA, 0xE54666,
        0xF76B15, 0x3A3F48, 0xA8AEB8, 0xE54666, 0x2A2F3A, 0x12A594, 0x3E63DD, 0x00A2C7, 0x12A594, 0xAB4ABA,
        0xE54666, 0xF76B15, 0xFCFCFD};
    ui_paint::Palette palette = ui_paint::Theme::light_palette();
    // Each entry is 0xRRGGBB. The cast to `uint8_t` keeps the low eight bits after the shift:
    // 0x123456 >> 8 is 0x1234 and becomes 0x34, the green byte.
    for (int slot = 0; slot < 63; ++slot)
        palette.slots[slot] = {static_cast<std::uint8_t>(kRgb[slot] >> 16), static_cast<std::uint8_t>(kRgb[slot] >> 8),
                               static_cast<std::uint8_t>(kRgb[slot]), 1.0f};
    // These alphas have to be set after the loop, which writes 1.0 into each slot it fills.
    palette.slots[27].a = 0.05f;
    palette.slots[51].a = 0.55f;
    palette.slots[52].a = 0.9f;
    palette.factors = {0.1f, 0.073f, 0.18f, 0.35f, 8.0f};
    return ui_paint::Theme::derive(palette);
}

// Labels a table given as values[category][series]. Every inner list needs as many values as there
// are series names, which `ChartStats::compute` asserts.
ChartInput named(std::vector<std::vector<double>> values, std::vector<std::string> categories,
                 std::vector<std::string> series, bool percent = false) {
    ChartData data{std::move(categories), std::move(series), std::move(values), percent, false};
    return ChartInput::make(std::move(data), {});
}

struct Panel {
    ChartKind kind;
    const char* title;
    ChartInput input;
    bool points = false;
};

// The order of the panels is their place in the picture, filled row by row, three to a row.
// Reordering them or changing a number alters what is compared with both golden images.
std::vector<Panel> panels() {
    const std::vector<std::string> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug"};
    std::vector<Panel> out;
    // The negative values exercise stacking on both sides of zero: "Credit" reaches 35 + 14 = 49
    // upwards and -12 downwards.
    out.push_back({ChartKind::kBar, "Exposure by desk",
                   named({{42, 18, 9}, {35, -12, 14}, {51, 20, -6}, {28, 16, 11}, {47, 8, 19}},
                         {"Rates", "Credit", "FX", "Equity", "Macro"}, {"Long", "Short", "Hedge"})});
    // "Gamma" has no value in "Apr" (month 3), so its line splits into January to March and May to
    // August. This panel also turns the point markers on.
    std::vector<std::vector<double>> lines;
    for (int month = 0; month < 8; ++month)
        lines.push_back({1200.0 + 150.0 * std::sin(month * 0.8), 900.0 + 60.0 * month, month == 3 ? kNaN : 1500.0 - 80.0 * month});
    out.push_back({ChartKind::kLine, "P&L", named(lines, months, {"Alpha", "Beta", "Gamma"}), true});
    std::vector<std::vector<double>> areas;
    for (int month = 0; month < 8; ++month) areas.push_back({10.0 + month, 6.0 + (month % 3) * 2.0, 4.0 + 0.5 * month});
    out.push_back({ChartKind::kArea, "Stacked volume", named(areas, months, {"EU", "US", "Asia"})});
    std::vector<std::vector<double>> heat;
    // The outer loop runs over categories, so each `row` holds one heatmap column, with one value
    // per series. The factor line + 1 lets the magnitude grow from series to series, and the sine
    // supplies both signs.
    for (int column = 0; column < 6; ++column) {
        std::vector<double> row;
        for (int line = 0; line < 4; ++line) row.push_back(std::sin(column * 1.3 + line * 0.7) * (line + 1));
        heat.push_back(std::move(row));
    }
    out.push_back({ChartKind::kHeatmap, "Correlation", named(heat, {"1M", "3M", "6M", "1Y", "2Y", "5Y"}, {"Rates", "FX", "Credit", "Equity"})});
    out.push_back({ChartKind::kPie, "Allocation",
                   named({{40}, {25}, {15}, {12}, {8}}, {"Bonds", "Stocks", "Cash", "Gold", "Other"}, {"Weight"})});
    // Values run between about 0.05 and 0.55, which the percent flag shows as 5% to 55%. Forty day
    // names along the axis also put the handling of crowded category labels into the picture.
    std::vector<std::vector<double>> share;
    std::vector<std::string> days;
    for (int day = 0; day < 40; ++day) {
        share.push_back({0.3 + 0.25 * std::sin(day * 0.3)});
        days.push_back("Day " + std::to_string(day + 1));
    }
    out.push_back({ChartKind::kLine, "Hit rate", named(share, days, {"Rate"}, true)});
    return out;
}

class ChartGolden : public ui_edit::GoldenScene {
protected:
    // Lays the panels out in a grid of three columns and two rows, and records them all into the
    // scene's sink. Nothing is compared here: the tests call `compare` afterwards, while the
    // charts are still alive.
    void draw(const ui_paint::Theme& theme) {
        const ChartStyle style = ChartStyle::from_theme(theme);
        // Not const, because each panel's input is moved into its chart below.
        std::vector<Panel> all = panels();
        constexpr float kCellWidth = kWidth / 3.0f, kCellHeight = kHeight / 2.0f;
        for (std::size_t index = 0; index < all.size(); ++index) {
            Panel& panel = all[index];
            // The records keep the charts' text buffers until the frame is drawn.
            Chart& chart = *charts_.emplace_back(std::make_unique<Chart>(
                ChartConfig{.title = panel.title, .points_visible = panel.points, .kind = panel.kind}, test::fonts()));
            chart.set_input(std::move(panel.input));
            // Index 4 lands in column 4 % 3 = 1 and row 4 / 3 = 1. The offsets and the reduced
            // sizes leave a margin of 8 px at the sides and 4 px above and below.
            chart.rect = {static_cast<float>(index % 3) * kCellWidth + 8.0f, static_cast<float>(index / 3) * kCellHeight + 4.0f,
                          kCellWidth - 16.0f, kCellHeight - 8.0f};
            // Painting draws what `prepare` laid out, so this order is fixed, and both calls need
            // the same style.
            chart.prepare(test::fonts(), style, 1.0f);
            chart.paint(sink(), style);
        }
    }

    // Held by pointer so that a chart keeps its address when the vector grows, and as a member so
    // that the charts outlive `draw`.
    std::vector<std::unique_ptr<Chart>> charts_;
};

// The same theme goes to `draw` and `compare`; with different ones the charts and the rest of the
// scene would not match.
TEST_F(ChartGolden, EveryKindInTheLightTheme) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    draw(theme);
    compare(theme, "chart_kinds_light.png");
}

TEST_F(ChartGolden, EveryKindInTheDarkTheme) {
    const ui_paint::Theme theme = dark_theme();
    draw(theme);
    compare(theme, "chart_kinds_dark.png");
}

}  // namespace
}  // namespace velmar::chart
