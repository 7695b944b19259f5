// The mock database's query evaluation over a 100,000-row table: filter, order and page, each
// through the full request path (paging wrapper, parse, evaluate, delivery at the next pump).
// Also the LIKE matcher alone over a long text with many wildcards.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "agentdata/agentdata/mock_database.hpp"
#include "agentdata/agentdata/sqlish.hpp"
#include "base/clock.hpp"

namespace {

using namespace velmar;
using namespace velmar::agentdata;

constexpr int kRows = 100'000;

MockSeed big_seed() {
    MockSeed seed = mock::seed();
    static constexpr double kHours[] = {0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 7.5};
    static constexpr const char* kNotes[] = {nullptr, "pairing", "review comments", "client call",
                                             nullptr, "spike",   nullptr,           "bug 4412"};
    auto& entries = seed.rows["entry"];
    entries.clear();
    entries.reserve(kRows);
    for (int k = 1; k <= kRows; ++k) {
        Row row;
        row.cells = {{"id", Value::integer(k)},
                     {"person_id", Value::integer((k - 1) % 12 + 1)},
                     {"task_id", Value::integer(7 * (k - 1) % 30 + 1)},
                     {"day", Value::text(fmt::format("2026-{:02}-{:02}", (k * 7919) % 12 + 1, k % 28 + 1))},
                     {"hours", Value::floating(kHours[(k - 1) % 8])},
                     {"note", kNotes[(k - 1) % 8] ? Value::text(kNotes[(k - 1) % 8]) : Value()}};
        entries.push_back(std::move(row));
    }
    return seed;
}

void run_query(benchmark::State& state, std::string_view sql, std::uint64_t offset) {
    MockDatabase db(big_seed(), system_clock_source());
    std::size_t rows = 0;
    for (auto _ : state) {
        db.query("timelog", sql, offset, 100);
        db.pump(0);
        for (const JobOutcome& outcome : db.take_outcomes())
            if (const auto* page = std::get_if<outcome::Page>(&outcome)) rows = page->page.rows.size();
            else if (std::holds_alternative<outcome::Failed>(outcome)) state.SkipWithError("query failed");
    }
    state.counters["page_rows"] = static_cast<double>(rows);
    state.counters["table_rows_per_s"] =
        benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Filter(benchmark::State& state) {
    run_query(state, "SELECT * FROM entry WHERE hours >= 3 AND person_id IN (1, 5, 9)", 0);
}
void BM_FilterLike(benchmark::State& state) {
    run_query(state, "SELECT id, note FROM entry WHERE note ILIKE '%review%' OR note LIKE 'bug%'", 0);
}
void BM_Order(benchmark::State& state) {
    run_query(state, "SELECT * FROM entry ORDER BY day DESC, id", 0);
}
void BM_FilterOrderDeepPage(benchmark::State& state) {
    run_query(state, "SELECT id, day, hours FROM entry WHERE hours > 1 ORDER BY day, hours DESC", 40'000);
}
void BM_WholeTable(benchmark::State& state) { run_query(state, "SELECT * FROM entry", 99'900); }

// A LIKE pattern with many '%' over a long text that fails only at its end: a matcher that tries
// every split grows with the text to the power of the '%' count, a linear one with the text.
void BM_LikeManyPercents(benchmark::State& state) {
    const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(sqlish::like_matches(std::string_view(text), std::string_view("%a%a%a%a%a%a%a%a%a%a%a%a%b")));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Order)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOrderDeepPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikeManyPercents)->RangeMultiplier(4)->Range(1'000, 64'000)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace
