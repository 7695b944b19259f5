// The SQL pane showing a 1,000,000-row result: one frame standing still, and one frame scrolling
// a row at a time (sync, the table's paint step and the pane's paint into the painter). The cost
// of a frame should follow the window, not the result.
#include <benchmark/benchmark.h>

#include <memory>

#include "agentdata/sql_pane/pane.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/painter.hpp"
#include "platform/fonts.hpp"

namespace velmar::sql_pane {
namespace {

constexpr std::int64_t kRows = 1'000'000;

platform::FontSystem& bench_fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

// Answers the one query with the generated page.
class CannedBackend final : public data_seam::DataBackend {
public:
    agentdata::JobId catalog() override { return ++job_; }
    agentdata::JobId describe(const std::string&) override { return ++job_; }
    agentdata::JobId query(const data_seam::StatementRequest&) override {
        agentdata::QueryPage page;
        using K = agentdata::ColumnType::Kind;
        page.columns = {{"id", agentdata::ColumnType::of(K::kInt)},
                        {"customer", agentdata::ColumnType::of(K::kText)},
                        {"region", agentdata::ColumnType::of(K::kText)},
                        {"amount", agentdata::ColumnType::of(K::kFloat)}};
        page.rows.reserve(kRows);
        for (std::int64_t row = 0; row < kRows; ++row) {
            page.rows.push_back({agentdata::Value::integer(row + 1), agentdata::Value::text("Customer " + std::to_string(row % 9973)),
                                 agentdata::Value::text(row % 3 ? "EMEA" : "Americas"),
                                 agentdata::Value::floating(static_cast<double>(row % 1000) * 1.25)});
        }
        page.executed_as = "analyst";
        outcomes_.push_back(agentdata::outcome::Page{std::move(page), ++job_});
        return job_;
    }
    agentdata::JobId explain(const data_seam::StatementRequest&) override { return ++job_; }
    agentdata::JobId execute(const data_seam::ExecuteRequest&) override { return ++job_; }
    agentdata::JobId history(const std::string&, const std::string&, const std::string&) override { return ++job_; }
    void cancel(agentdata::JobId) override {}
    void pump(std::uint64_t) override {}
    std::vector<agentdata::JobOutcome> take_outcomes() override { return std::exchange(outcomes_, {}); }
    bool is_busy() const override { return false; }

private:
    agentdata::JobId job_ = 0;
    std::vector<agentdata::JobOutcome> outcomes_;
};

struct MillionRows {
    CannedBackend backend;
    sql_workspace::SqlWorkspace workspace;
    SqlPane pane{bench_fonts()};
    ui_paint::Theme theme = ui_paint::Theme::light();
    ui_icons::IconSet icons = ui_icons::IconSet::build();

    MillionRows() {
        workspace.set_page_size_override(kRows);
        const TabId tab = workspace.new_tab("sales");
        workspace.run(tab, "SELECT * FROM orders");
        workspace.pump(backend, 0);
        workspace.prepare_pending();
        frame();
    }
    void frame() {
        pane.sync(workspace);
        pane.layout({0.0f, 0.0f, 1280.0f, 800.0f});
        pane.build(theme, 1.0f);
        ui_paint::Painter painter;
        ui_paint::Records records;
        ui_paint::PainterSink chrome(painter, records, icons, {0.0f, 0.0f}, {0.0f, 0.0f, 1280.0f, 800.0f});
        pane.paint_body(chrome, theme);
        const Rect area = pane.table_rect();
        ui_paint::PainterSink grid(painter, records, icons, {area.x, area.y}, area);
        pane.paint_table(grid);
        benchmark::DoNotOptimize(records);
    }
};

MillionRows& million() {
    static MillionRows built;  // the page build takes seconds; once per program
    return built;
}

void BM_FrameStill(benchmark::State& state) {
    MillionRows& rig = million();
    for (auto _ : state) rig.frame();
    state.counters["rows"] = static_cast<double>(rig.pane.shown_row_count());
}
BENCHMARK(BM_FrameStill)->Unit(benchmark::kMicrosecond);

void BM_FrameScrolling(benchmark::State& state) {
    MillionRows& rig = million();
    const Rect area = rig.pane.table_rect();
    float travelled = 0.0f;
    for (auto _ : state) {
        // A row a frame, turning back after 2,000 rows so the window stays in the middle.
        const float step = travelled >= 2000.0f * 24.0f ? -travelled : 24.0f;
        travelled += step;
        rig.pane.scroll(area.x + 10.0f, area.y + 40.0f, step);
        rig.frame();
    }
}
BENCHMARK(BM_FrameScrolling)->Unit(benchmark::kMicrosecond);

// Off the frame thread: a million-row reply turned into the shared page and its table rows, and
// that page sorted by a text column.
void BM_PrepareMillion(benchmark::State& state) {
    CannedBackend backend;
    backend.query({});
    auto outcome = std::get<agentdata::outcome::Page>(backend.take_outcomes().front());
    sql_workspace::SharedPage page;
    for (auto _ : state) page = sql_workspace::ResultSnapshot::build(outcome.page, std::nullopt);
    state.counters["rows"] = static_cast<double>(page->page.rows.size());
}
BENCHMARK(BM_PrepareMillion)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_SortMillion(benchmark::State& state) {
    MillionRows& rig = million();
    const sql_workspace::SharedPage page = rig.workspace.tab_run(*rig.workspace.current_tab())->raw_page;
    for (auto _ : state)
        benchmark::DoNotOptimize(sql_workspace::ResultSnapshot::view(page, sql_workspace::ResultSort{"customer", false}, {}));
}
BENCHMARK(BM_SortMillion)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmar::sql_pane
