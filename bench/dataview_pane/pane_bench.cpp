// The data-view pane from a decoded answer to its first painted frame: the staged build of a
// large tree answer (as the worker runs it), the pane's adoption with its status texts, the
// frame step (labels, layout, the table's prepare) and the chrome and table paint into a
// painter. The build and the frame are also reported apart (ms).
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "platform/fonts.hpp"

namespace velmar::dataview_pane {
namespace {

constexpr const char* kMeasures[] = {"qty", "price", "notional", "pnl", "weight"};

platform::FontSystem& fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

// Bytes the heap has handed out, large blocks mapped on their own included.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// `leaves` rows under 50 funds x 100 strategies.
dataview::SharedViewData make_answer(std::int64_t leaves) {
    dataview::TreeAnswer answer;
    std::vector<dataview::RowNode> funds;
    const std::int64_t per_strategy = std::max<std::int64_t>(leaves / 5000, 1);
    std::int64_t leaf = 0;
    for (int fund = 0; fund < 50 && leaf < leaves; ++fund) {
        dataview::RowNode fund_node{"Fund " + std::to_string(fund), {}, {}, {}};
        for (int strategy = 0; strategy < 100 && leaf < leaves; ++strategy) {
            dataview::RowNode strategy_node{"Strategy " + std::to_string(strategy), {}, {}, {}};
            strategy_node.children.reserve(per_strategy);
            for (std::int64_t at = 0; at < per_strategy && leaf < leaves; ++at, ++leaf) {
                dataview::RowNode node{"Instrument " + std::to_string(at), {}, {}, {}};
                for (int measure = 0; measure < 5; ++measure)
                    node.cells.emplace(kMeasures[measure], static_cast<double>(leaf % 997) * (measure + 1) + 0.25);
                strategy_node.children.push_back(std::move(node));
            }
            fund_node.children.push_back(std::move(strategy_node));
        }
        funds.push_back(std::move(fund_node));
    }
    answer.rows = std::move(funds);
    return std::make_shared<const dataview::ViewData>(dataview::ViewData{std::move(answer)});
}

dataview::DataViewSpec make_spec() {
    dataview::DataViewSpec spec;
    spec.name = "Positions";
    spec.data_spec.type = "Position";
    for (const char* grouping : {"fund", "strategy", "instrument"})
        spec.row_groupings.push_back(dataview::FieldSpec::from_id(grouping));
    for (const char* measure : kMeasures) {
        dataview::FieldSpec column = dataview::FieldSpec::from_id(measure);
        column.format = "DP2";
        column.aggregation_type = dataview::AggregationType(dataview::AggregationWords::Known::kSum);
        spec.columns.push_back(std::move(column));
    }
    return spec;
}

void BM_AnswerToFirstFrame(benchmark::State& state) {
    // The client installs its fonts as it starts, long before a reply lands: not the answer's cost.
    fonts();
    FeedSnapshot snapshot;
    snapshot.title = "Positions";
    snapshot.answer_spec = make_spec();
    snapshot.answer_data = make_answer(state.range(0));
    // The answer is written as nodes and then stored; what the nodes held goes back to the
    // system, so that the first build faults in fresh memory as in a new process.
    malloc_trim(0);
    snapshot.data_generation = 1;
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const table::TablePalette palette = table::table_palette_for_theme(theme);
    const ui_icons::IconSet icons = ui_icons::IconSet::build();
    double build_ms = 0.0, frame_ms = 0.0, first_ms = -1.0, held_mb = 0.0;
    for (auto _ : state) {
        const std::size_t heap_before = heap_in_use();
        const auto started = std::chrono::steady_clock::now();
        dataview::BuildInputs inputs;
        inputs.answer = snapshot.answer_data;
        inputs.spec = *snapshot.answer_spec;
        inputs.generation = snapshot.data_generation;
        auto built = std::make_shared<const dataview::BuiltView>(dataview::build_view(inputs));
        const auto built_at = std::chrono::steady_clock::now();

        std::optional<DataViewPane> held(std::in_place, fonts());
        DataViewPane& pane = *held;
        pane.rect = {0, 0, 1280, 800};
        RetireList retired = pane.compose_status(std::move(built), snapshot, {});
        pane.frame(fonts(), palette, theme, 1.0f);
        ui_paint::Painter painter;
        ui_paint::Records records;
        ui_paint::PainterSink chrome(painter, records, icons, {0, 0}, {0, 0, 1280, 800});
        pane.paint_chrome(chrome, theme);
        const ui_paint::Rect area = pane.table_rect();
        ui_paint::PainterSink table(painter, records, icons, {area.x, area.y}, area);
        pane.draw_table(table, theme);
        const auto painted_at = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(records);
        // What the built view and the pane hold once the first frame is painted: the table's
        // arena and cells are most of it. Later builds reuse the arrays the first one let go.
        if (first_ms < 0) held_mb = static_cast<double>(heap_in_use() - heap_before) / (1024.0 * 1024.0);

        build_ms += std::chrono::duration<double, std::milli>(built_at - started).count();
        frame_ms += std::chrono::duration<double, std::milli>(painted_at - built_at).count();
        // The first answer of its size in the process: the heap still grows and faults in pages.
        if (first_ms < 0) first_ms = std::chrono::duration<double, std::milli>(painted_at - started).count();
        state.PauseTiming();  // dropping a million rows is the retirement thread's cost
        retired = {};
        held.reset();
        state.ResumeTiming();
    }
    state.counters["build_ms"] = build_ms / static_cast<double>(state.iterations());
    state.counters["adopt_and_frame_ms"] = frame_ms / static_cast<double>(state.iterations());
    state.counters["first_ms"] = first_ms;
    if (state.iterations() > 1) {
        state.counters["later_ms"] = (build_ms + frame_ms - first_ms) / static_cast<double>(state.iterations() - 1);
    }
    state.counters["held_mb"] = held_mb;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The million first: its first_ms is then the first answer of the process, as a desk's first
// large reply meets it (run it alone with --benchmark_filter=BM_AnswerToFirstFrame/1000000 for a
// fresh process a figure); its later iterations show what a rebuild costs.
BENCHMARK(BM_AnswerToFirstFrame)->Arg(1'000'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace velmar::dataview_pane
