// Reading speed of the JSON toolkit on a reply-like document of about 32 MB: a schedule listing
// whose entries carry texts with escapes and non-ASCII letters, integers, fractions and nested
// parameter objects. RapidJSON's DOM reads the same text in the same run, as the yardstick.
#include <malloc.h>

#include <string>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "base/json/json.hpp"
#include "net/protocol/records/backend_records.hpp"
#include "support/cold_run.hpp"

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

// Bytes the heap holds for live allocations, large mapped blocks included.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_ParseTree(benchmark::State& state) {
    const std::string& text = listing();
    velmar::bench::run_cold(state, [&] {
        const std::size_t before = heap_in_use();
        auto value = json::parse(text);
        // What the tree holds once read, as a multiple of the document's size.
        state.counters["memory_x"] =
            static_cast<double>(heap_in_use() - before) / static_cast<double>(text.size());
        benchmark::DoNotOptimize(value);
    });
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

// The same text into the arena document: nodes and strings in two arenas.
void BM_ParseDocument(benchmark::State& state) {
    const std::string& text = listing();
    velmar::bench::run_cold(state, [&] {
        const std::size_t before = heap_in_use();
        auto doc = json::Document::parse(text);
        state.counters["memory_x"] =
            static_cast<double>(heap_in_use() - before) / static_cast<double>(text.size());
        benchmark::DoNotOptimize(doc);
    });
    for (auto _ : state) {
        auto doc = json::Document::parse(text);
        if (!doc) state.SkipWithError(doc.error().text().c_str());
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        doc = std::unexpected(json::Error{});
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

// RapidJSON's DOM with its own pool allocator: strings copied out of the text, as ours are.
void BM_RapidJsonDom(benchmark::State& state) {
    const std::string& text = listing();
    velmar::bench::run_cold(state, [&] {
        const std::size_t before = heap_in_use();
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        state.counters["memory_x"] =
            static_cast<double>(heap_in_use() - before) / static_cast<double>(text.size());
        benchmark::DoNotOptimize(document);
    });
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        if (document.HasParseError()) state.SkipWithError("RapidJSON refused the listing");
        benchmark::DoNotOptimize(document);
        state.PauseTiming();
        document = rapidjson::Document();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);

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
    velmar::bench::run_cold(state, [&] { benchmark::DoNotOptimize(velmar::protocol::read_schedule_listing(text)); });
    for (auto _ : state) {
        auto entries = velmar::protocol::read_schedule_listing(text);
        if (!entries) state.SkipWithError(entries.error().text().c_str());
        benchmark::DoNotOptimize(entries);
        state.PauseTiming();  // freed apart, as RapidJSON's DOM is; BM_FreeRecords measures it
        entries = std::unexpected(json::Error{});
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

void BM_FreeRecords(benchmark::State& state) {
    const std::string& text = listing();
    for (auto _ : state) {
        state.PauseTiming();
        auto entries = velmar::protocol::read_schedule_listing(text);
        state.ResumeTiming();
        entries = std::unexpected(json::Error{});
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FreeRecords)->Unit(benchmark::kMillisecond);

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
