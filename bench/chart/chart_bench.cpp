// Preparing and painting a line chart of 100 series x 10,000 points in a 1200 x 600 area: the
// input's statistics, a fresh input (every cache rebuilt), an unchanged chart (the ink cache holds), and the replay
// through a painter sink into reused buffers (about 720,000 vertices: the polylines dominate).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "platform/fonts.hpp"
#include "ui/chart/chart.hpp"

namespace {

using namespace velmar;

constexpr std::size_t kSeries = 100, kPoints = 10'000;

platform::FontSystem& fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

chart::ChartInput input() {
    chart::ChartData data;
    for (std::size_t point = 0; point < kPoints; ++point) data.categories.push_back("T" + std::to_string(point));
    for (std::size_t series = 0; series < kSeries; ++series) data.series.push_back("Series " + std::to_string(series));
    data.values.assign(kPoints, std::vector<double>(kSeries));
    for (std::size_t point = 0; point < kPoints; ++point)
        for (std::size_t series = 0; series < kSeries; ++series)
            data.values[point][series] = 100.0 * std::sin(static_cast<double>(point) * 0.01 + static_cast<double>(series)) +
                                         static_cast<double>(series);
    return chart::ChartInput::make(std::move(data), {});
}

chart::Chart make_chart() {
    chart::Chart chart(chart::ChartConfig{.title = "Prices", .kind = chart::ChartKind::kLine}, fonts());
    chart.rect = {0, 0, 1200, 600};
    return chart;
}

class NoIcons final : public ui_paint::IconSource {
public:
    ui_paint::IconMeshView icon_mesh(std::string_view) const override { return {}; }
};

// The statistics of a new input (ranges, stack slots, pie shares), made where the build runs.
void BM_MakeInput(benchmark::State& state) {
    const chart::ChartData data = input().data;
    for (auto _ : state) {
        state.PauseTiming();
        chart::ChartData copy = data;
        state.ResumeTiming();
        benchmark::DoNotOptimize(chart::ChartInput::make(std::move(copy), {}).stats.stacked);
    }
}
BENCHMARK(BM_MakeInput)->Unit(benchmark::kMillisecond);

void BM_PrepareFreshInput(benchmark::State& state) {
    const chart::ChartInput data = input();
    const chart::ChartStyle style = chart::ChartStyle::from_theme(ui_paint::Theme::light());
    chart::Chart chart = make_chart();
    for (auto _ : state) {
        state.PauseTiming();
        chart::ChartInput copy = data;
        state.ResumeTiming();
        chart.set_input(std::move(copy));
        chart.prepare(fonts(), style, 1.0f);
        benchmark::DoNotOptimize(chart.model().ops.size());
    }
}
BENCHMARK(BM_PrepareFreshInput)->Unit(benchmark::kMillisecond);

void BM_PrepareUnchanged(benchmark::State& state) {
    const chart::ChartStyle style = chart::ChartStyle::from_theme(ui_paint::Theme::light());
    chart::Chart chart = make_chart();
    chart.set_input(input());
    chart.prepare(fonts(), style, 1.0f);
    for (auto _ : state) {
        chart.prepare(fonts(), style, 1.0f);
        benchmark::DoNotOptimize(chart.model().ops.size());
    }
}
BENCHMARK(BM_PrepareUnchanged)->Unit(benchmark::kMillisecond);

void BM_Paint(benchmark::State& state) {
    const chart::ChartStyle style = chart::ChartStyle::from_theme(ui_paint::Theme::light());
    chart::Chart chart = make_chart();
    chart.set_input(input());
    chart.prepare(fonts(), style, 1.0f);
    const NoIcons icons;
    ui_paint::Painter painter;
    ui_paint::Records records;
    {
        ui_paint::PainterSink warm(painter, records, icons, {0, 0}, {0, 0, 1200, 600});
        chart.paint(warm, style);  // grows the buffers once, as the first frame does
    }
    for (auto _ : state) {
        painter.vertices.clear();  // a frame reuses the last frame's buffers
        records.clear();
        ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, 1200, 600});
        chart.paint(sink, style);
        benchmark::DoNotOptimize(painter.vertices.size());
    }
    state.counters["vertices"] = static_cast<double>(painter.vertices.size());
    state.counters["ops"] = static_cast<double>(chart.model().ops.size());
}
BENCHMARK(BM_Paint)->Unit(benchmark::kMillisecond);

}  // namespace
