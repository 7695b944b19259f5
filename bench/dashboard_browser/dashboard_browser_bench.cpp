// The browser's work per keystroke over 10,000 dashboards: the search text changes, the rows
// are filtered and sorted again and handed to the list table. Typing a query character by
// character, then clearing it; and a sort column change over the whole listing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dashboard/dashboard_browser/browser.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace {

using namespace velmar;
using dashboard_browser::Browser;
using dashboard_browser::BrowserKey;
using dashboard_browser::BrowserRow;

std::vector<BrowserRow> listing(std::size_t count) {
    static const char* const kWords[] = {"Rates", "Credit", "FX", "Equity", "Desk", "Risk", "Book", "Flow",
                                         "Macro", "Basis", "Curve", "Vol", "Ñandú", "Überblick", "Élan"};
    static const char* const kOwners[] = {"Ada Byron", "Grace Hopper", "Alan Turing", "Edsger Dijkstra", "Me"};
    std::vector<BrowserRow> rows;
    rows.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        BrowserRow row;
        row.id = "d-" + std::to_string(index);
        row.name = std::string(kWords[index % 15]) + " " + kWords[(index / 15) % 15] + " " + std::to_string(index);
        row.owner = kOwners[index % 5];
        row.mine = index % 5 == 4;
        row.detail = index % 3 == 0 ? std::string("Morning view of the ") + kWords[(index / 7) % 15] + " book" : "";
        row.modified_ms = 1'781'000'000'000 + (index * 7919) % 100'000'000;
        row.modified_text = dashboard_browser::utc_minute_text(row.modified_ms);
        row.latest_version = static_cast<std::uint32_t>(index % 9 + 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

constexpr std::string_view kQuery = "rates desk";
constexpr dashboard_browser::Rect kHost{0, 0, 1600, 900};

// One iteration: one keystroke (a character typed, or the whole query erased after the last).
void BM_FilterSortPerKeystroke(benchmark::State& state) {
    Browser browser(dashboard_browser::BrowserStyle{}, ui_paint::testing_fonts::fonts());
    browser.set_rows(listing(static_cast<std::size_t>(state.range(0))));
    browser.set_open(true);
    std::size_t typed = 0;
    for (auto _ : state) {
        if (typed < kQuery.size()) {
            browser.insert_text(kQuery.substr(typed++, 1));
        } else {
            for (; typed > 0; --typed) browser.key(BrowserKey::kBackspace, false, false);
        }
        browser.move_selection(0);  // the event's search sync: trim, filter, sort, table view
        benchmark::DoNotOptimize(browser.listed_rows().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilterSortPerKeystroke)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_SortColumnChange(benchmark::State& state) {
    Browser browser(dashboard_browser::BrowserStyle{}, ui_paint::testing_fonts::fonts());
    browser.set_rows(listing(static_cast<std::size_t>(state.range(0))));
    constexpr std::string_view kTitles[] = {"Owner", "Modified", "Sharing", "Name"};
    std::size_t next = 0;
    for (auto _ : state) {
        browser.on_table_event(table::HeaderClicked{std::string(kTitles[next++ % 4])});
        benchmark::DoNotOptimize(browser.listed_rows().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortColumnChange)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
