// The table's tree model at scale: building a grouped tree with its caches and visible-row
// index, and answering the rows in view after a collapse. The window work should follow the
// tree's depth and the logarithm of its width, not the number of rows.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/cold_run.hpp"
#include "ui/table_model/row_index.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace {

using velmar::table::Grouping;
using velmar::table::kRootNode;
using velmar::table::NodeId;
using velmar::table::PathSet;
using velmar::table::RowAt;
using velmar::table::RowIndex;
using velmar::table::TableColumn;
using velmar::table::TableValue;
using velmar::table::TotalKind;
using velmar::table::TreeRows;

struct Trade {
    int desk;    // 10 values
    int book;    // 20 values
    int trader;  // 50 values: 10,000 innermost groups
    std::int64_t id;
    double pnl;
};

std::vector<Trade> make_trades(std::int64_t count) {
    std::mt19937_64 random(42);
    std::vector<Trade> trades;
    trades.reserve(static_cast<std::size_t>(count));
    for (std::int64_t id = 0; id < count; ++id) {
        trades.push_back(Trade{static_cast<int>(random() % 10), static_cast<int>(random() % 20),
                               static_cast<int>(random() % 50), id, static_cast<double>(random() % 20000) / 100.0});
    }
    return trades;
}

TreeRows<Trade> make_tree() {
    return TreeRows<Trade>(
        {{"Desk", [](const Trade& t) { return TableValue::integer(t.desk); }},
         {"Book", [](const Trade& t) { return TableValue::integer(t.book); }},
         {"Trader", [](const Trade& t) { return TableValue::integer(t.trader); }}},
        {{"id", [](const Trade& t) { return std::optional{TableValue::integer(t.id)}; }},
         {"pnl", [](const Trade& t) { return std::optional{TableValue::real(t.pnl)}; }, TotalKind::kSum}});
}

// Trees are built once per size and kept for the query benchmarks.
const TreeRows<Trade>& shared_tree(std::int64_t rows) {
    static std::map<std::int64_t, TreeRows<Trade>> trees;
    auto found = trees.find(rows);
    if (found == trees.end()) {
        TreeRows<Trade> tree = make_tree();
        tree.insert_rows(make_trades(rows));
        tree.build_caches();
        found = trees.emplace(rows, std::move(tree)).first;
    }
    return found->second;
}

void BM_BuildTreeAndIndex(benchmark::State& state) {
    const std::vector<Trade> trades = make_trades(state.range(0));
    const auto build = [&] {
        TreeRows<Trade> tree = make_tree();
        tree.insert_rows(trades);
        tree.build_caches();
        const RowIndex index = RowIndex::build(tree, PathSet{}, std::nullopt);
        benchmark::DoNotOptimize(index.visible());
    };
    velmar::bench::run_cold(state, build);
    for (auto _ : state) build();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Five runs of three builds each, reported as their median and spread: on a shared machine a
// single run of a memory-bound build moves by a third from one start to the next.
BENCHMARK(BM_BuildTreeAndIndex)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RecomputeTotals(benchmark::State& state) {
    TreeRows<Trade> tree = make_tree();
    tree.insert_rows(make_trades(state.range(0)));
    velmar::bench::run_cold(state, [&] { tree.recompute_totals(); });
    for (auto _ : state) {
        tree.recompute_totals();
        benchmark::DoNotOptimize(tree.group_cells(kRootNode).data());
    }
}
BENCHMARK(BM_RecomputeTotals)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// Heap bytes in use (the arenas' and the mapped blocks'), and the resident set.
double heap_bytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}
double resident_bytes() {
    long pages = 0, resident = 0;
    if (std::FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(file);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// A grouped table of the caller's trades as a pane builds it: the rows filed under three
// groupings, the totals, the caches and the visible-row index. Arg 1 is how the table takes
// them: 0 lent (copied, and the totals call each column's getter once a cell, as before), 1
// given up (moved in whole, and the totals read each column in one loop). Each iteration runs
// in a child process of its own, so no tree's kept arrays from an earlier build serve it: the
// child builds once cold (cold_ms; added_mb, the heap the table holds above the caller's rows;
// resident_mb, the resident set it adds) and then again as a rebuild would (the timed figure).
// A column read a cell at a time, as its reader's own column loop would not.
struct CellAtATime final : velmar::table::ColumnReader<Trade> {
    explicit CellAtATime(std::shared_ptr<const velmar::table::ColumnReader<Trade>> inner) : inner(std::move(inner)) {}
    std::optional<TableValue> value(const Trade& row) const override { return inner->value(row); }
    std::shared_ptr<const velmar::table::ColumnReader<Trade>> inner;
};

struct GroupedBuild {
    double cold_seconds = 0, warm_seconds = 0, added_mb = 0, resident_mb = 0;
};

GroupedBuild build_grouped(std::int64_t count, bool given) {
    GroupedBuild out;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<Trade> trades = make_trades(count);
        const double heap_before = heap_bytes(), resident_before = resident_bytes();
        const auto started = std::chrono::steady_clock::now();
        TreeRows<Trade> tree = make_tree();
        if (given) {
            tree.insert_rows(std::move(trades));
        } else {
            // The columns as a table without column loops reads them.
            const TreeRows<Trade> model = make_tree();
            std::vector<TableColumn<Trade>> columns(model.columns().begin(), model.columns().end());
            for (TableColumn<Trade>& column : columns) {
                if (column.reader) column.reader = std::make_shared<const CellAtATime>(column.reader);
            }
            tree = TreeRows<Trade>(std::vector<Grouping<Trade>>(model.groupings().begin(), model.groupings().end()),
                                   std::move(columns));
            tree.insert_rows(trades);
        }
        tree.recompute_totals();
        tree.build_caches();
        const RowIndex index = RowIndex::build(tree, PathSet{}, std::nullopt);
        benchmark::DoNotOptimize(index.visible());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (pass == 0) {
            out.cold_seconds = seconds;
            out.added_mb = (heap_bytes() - heap_before) / 1e6;
            out.resident_mb = (resident_bytes() - resident_before) / 1e6;
        } else {
            out.warm_seconds = seconds;
        }
    }
    return out;
}

void BM_BuildGroupedTable(benchmark::State& state) {
    std::vector<double> warm, cold, added, resident;
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            const GroupedBuild built = build_grouped(state.range(0), state.range(1) != 0);
            const bool written = ::write(fds[1], &built, sizeof built) == static_cast<ssize_t>(sizeof built);
            ::_exit(written ? 0 : 1);
        }
        ::close(fds[1]);
        GroupedBuild built;
        const bool read = child > 0 && ::read(fds[0], &built, sizeof built) == static_cast<ssize_t>(sizeof built);
        ::close(fds[0]);
        if (child > 0) ::waitpid(child, nullptr, 0);
        if (!read) {
            state.SkipWithError("the build's child process reported nothing");
            break;
        }
        state.SetIterationTime(built.warm_seconds);
        warm.push_back(built.warm_seconds * 1000.0);
        cold.push_back(built.cold_seconds * 1000.0);
        added.push_back(built.added_mb);
        resident.push_back(built.resident_mb);
    }
    if (warm.empty()) return;
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["median_ms"] = median(warm);
    state.counters["cold_ms"] = median(cold);
    state.counters["added_mb"] = median(added);
    state.counters["resident_mb"] = median(resident);
}
BENCHMARK(BM_BuildGroupedTable)->Args({1'000'000, 0})->Args({1'000'000, 1})->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(5);

// Collapses one book (a second-level group) and answers the 60 rows in the middle of the view.
void BM_WindowAfterCollapse(benchmark::State& state) {
    const TreeRows<Trade>& tree = shared_tree(state.range(0));
    const RowIndex base = RowIndex::build(tree, PathSet{}, std::nullopt);
    std::vector<NodeId> books;
    for (NodeId desk : tree.children(kRootNode)) {
        for (NodeId book : tree.children(desk)) books.push_back(book);
    }
    std::vector<RowAt> window;
    window.reserve(60);
    std::size_t next = 0;
    for (auto _ : state) {
        RowIndex index = base;
        index.collapse(tree, books[next++ % books.size()]);
        index.window(tree, index.visible() / 2, 60, window);
        benchmark::DoNotOptimize(window.data());
    }
    state.counters["rows"] = static_cast<double>(tree.size(kRootNode) - 1);
}
BENCHMARK(BM_WindowAfterCollapse)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// The same window with 200 groups already collapsed: the query cost follows the index's
// binary searches, not the rows.
void BM_WindowWithManyCollapses(benchmark::State& state) {
    const TreeRows<Trade>& tree = shared_tree(state.range(0));
    RowIndex index = RowIndex::build(tree, PathSet{}, std::nullopt);
    std::mt19937 random(3);
    std::vector<NodeId> groups;
    for (NodeId node = 1; node < tree.node_count(); ++node) {
        if (tree.is_group(node) && tree.depth(node) == 3) groups.push_back(node);
    }
    std::shuffle(groups.begin(), groups.end(), random);
    for (std::size_t k = 0; k < 200 && k < groups.size(); ++k) index.collapse(tree, groups[k]);
    std::vector<RowAt> window;
    std::uint64_t first = 0;
    for (auto _ : state) {
        first = (first + 7919) % index.visible();
        index.window(tree, first, 60, window);
        benchmark::DoNotOptimize(window.data());
    }
}
BENCHMARK(BM_WindowWithManyCollapses)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_RowOf(benchmark::State& state) {
    const TreeRows<Trade>& tree = shared_tree(state.range(0));
    RowIndex index = RowIndex::build(tree, PathSet{}, std::nullopt);
    index.collapse(tree, tree.children(kRootNode)[1]);
    NodeId node = 1;
    for (auto _ : state) {
        node = static_cast<NodeId>((node + 104729) % tree.node_count());
        benchmark::DoNotOptimize(index.row_of(tree, node));
    }
}
BENCHMARK(BM_RowOf)->Arg(10'000)->Arg(1'000'000);

}  // namespace
