// The table's paint step (operation list and cells) over a 60-row window, at growing row counts:
// its cost follows the window, so 1M rows should cost what 1k rows cost.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "paint/ui_paint/theme.hpp"
#include "platform/fonts.hpp"
#include "ui/table/tests/paint_fixtures.hpp"

namespace velmar::table {
namespace {

constexpr float kRowHeight = 26.0f;
constexpr float kWindowRows = 60.0f;

platform::FontSystem& fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

// Built once per row count: a million generated trades take seconds to group.
std::shared_ptr<TreeRows<testing_paint::Trade>> rows_of(std::size_t count) {
    static std::map<std::size_t, std::shared_ptr<TreeRows<testing_paint::Trade>>> built;
    auto& rows = built[count];
    if (!rows) {
        rows = testing_paint::trade_rows(count);
        rows->build_caches();
    }
    return rows;
}

Table window_table(std::size_t count) {
    Table table;
    table.rect = {0.0f, 0.0f, 1200.0f, 28.0f + kWindowRows * kRowHeight};
    table.settings.zebra = true;
    table.settings.row_lines = true;
    table.set_view(TableView{rows_of(count), testing_paint::trade_columns()});
    table.layout();
    table.vertical.offset = table.vertical.max_offset() / 2.0f;  // mid-list
    table.state().set_selection(table.rows()->path_of(table.rows()->children(kRootNode)[1]));
    return table;
}

// A steady frame: every text already shaped, as while a pane sits still or animates.
void BM_PaintStep(benchmark::State& state) {
    Table table = window_table(static_cast<std::size_t>(state.range(0)));
    const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    table.paint(fonts(), palette, 1.0f);
    for (auto _ : state) {
        table.paint(fonts(), palette, 1.0f);
        benchmark::DoNotOptimize(table.ops().data());
    }
    state.counters["ops"] = static_cast<double>(table.ops().size());
}
BENCHMARK(BM_PaintStep)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// Scrolling a row a frame: one new row of texts is shaped each step.
void BM_PaintStepScrolling(benchmark::State& state) {
    Table table = window_table(static_cast<std::size_t>(state.range(0)));
    const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    const float start = table.vertical.offset;
    float step = 0.0f;
    for (auto _ : state) {
        table.vertical.offset = start + step;
        step = step >= 200.0f * kRowHeight ? 0.0f : step + kRowHeight;
        table.paint(fonts(), palette, 1.0f);
        benchmark::DoNotOptimize(table.ops().data());
    }
}
BENCHMARK(BM_PaintStepScrolling)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmar::table
