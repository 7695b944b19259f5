// Reading speed of the JSON toolkit on a reply-like document of about 32 MB: a schedule listing
// whose entries carry texts with escapes and non-ASCII letters, integers, fractions and nested
// parameter objects.
#include <malloc.h>

#include <string>

#include <benchmark/benchmark.h>

#include "base/json/json.hpp"
#include "net/protocol/records/backend_records.hpp"

namespace {

namespace json = velmar::json;

// Keep freed memory in the process between iterations: on virtual machines where a page fault
// costs microseconds, glibc handing the heap top back to the system after every tree would
// make the figures measure the kernel instead of the reader.
const bool kHeapKept = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc accepts
    return true;
}();

const std::string& listing() {
    static const std::string text = [] {
        std::string out = "[";
        for (int entry = 0; out.size() < 32u * 1024 * 1024; ++entry) {
            if (entry > 0) out += ",\n";
            const std::string id = std::to_string(entry);
            out += R"({"scheduledCall":{"scheduleId":"sched-)" + id +
                   R"(","call":{"serviceName":"market.prices","parameters":{"symbols":["ACME","GLOBEX","INITECH"],"window":{"from":1718000000000,"to":1718086400000},"precision":0.0001,"label":"Zürich \u00e9t\u00e9 \"close\"","limit":250}},"frequency":"CRON","destinationChannelId":"chan-)" +
                   id + R"(","eventProperties":{"severity":"info","ratio":1.50,"tags":["a","b",null,true,false]},"frequencyProperties":{"cron":"*/5 * * * *"},"userId":)" +
                   std::to_string(1000 + entry) + R"(},"nextTriggerTimestamp":)" +
                   std::to_string(1718000000000LL + entry) +
                   R"(,"infoStatus":"OK","infoText":"next run in 5 minutes; last run took 1.25 s","unknownExtra":{"deep":[[1,2],[3,{"x":"y"}]]}})";
        }
        out += "]";
        return out;
    }();
    return text;
}

void BM_ParseTree(benchmark::State& state) {
    const std::string& text = listing();
    for (auto _ : state) {
        auto value = json::parse(text);
        if (!value) state.SkipWithError(value.error().text().c_str());
        benchmark::DoNotOptimize(value);
        state.PauseTiming();  // freeing the tree is measured by BM_FreeTree
        value = json::Value();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseTree)->Unit(benchmark::kMillisecond);

void BM_FreeTree(benchmark::State& state) {
    const std::string& text = listing();
    for (auto _ : state) {
        state.PauseTiming();
        auto value = json::parse(text);
        state.ResumeTiming();
        value = json::Value();
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FreeTree)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
    const std::string& text = listing();
    for (auto _ : state) {
        auto entries = velmar::protocol::read_schedule_listing(text);
        if (!entries) state.SkipWithError(entries.error().text().c_str());
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

void BM_Validate(benchmark::State& state) {  // the skipping parse behind RawJson
    const std::string& text = listing();
    for (auto _ : state) {
        json::Reader in(text);
        auto ok = in.skip();
        if (!ok) state.SkipWithError(ok.error().text().c_str());
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond);

void BM_WriteCompact(benchmark::State& state) {
    const json::Value value = *json::parse(listing());
    std::string out;
    for (auto _ : state) {
        out.clear();
        json::write(value, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);

}  // namespace
