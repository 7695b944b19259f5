// One JSON object of many members, at four sizes that double (about 12, 25, 51 and 103 MB):
// reading it must stay linear in its size, in the owning tree and in the arena document, so the
// time per megabyte (shown as bytes per second) should hold from one size to the next. The
// repeated-key check is what used to grow faster than the text.
#include <malloc.h>

#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "base/json/json.hpp"

namespace {

namespace json = velmar::json;

const bool kHeapKept = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return true;
}();

// An object of `megabytes` MB of members such as "position-0001234":{"qty":1234,"px":"1.5"}.
// With `keyed` false, the same members' values in an array of as many bytes: the yardstick of
// what the text costs without the keys.
const std::string& wide_object(std::int64_t megabytes, bool keyed = true) {
    static std::map<std::pair<std::int64_t, bool>, std::string> made;
    std::string& text = made[{megabytes, keyed}];
    if (!text.empty()) return text;
    const std::size_t size = static_cast<std::size_t>(megabytes) * 1000 * 1000;
    text.reserve(size + 64);
    text += keyed ? '{' : '[';
    for (std::uint64_t member = 0; text.size() < size; ++member) {
        if (member > 0) text += ',';
        if (keyed) fmt::format_to(std::back_inserter(text), R"("position-{:07}":)", member);
        else text += R"("position-value-x",)";
        fmt::format_to(std::back_inserter(text), R"({{"qty":{},"px":"1.5"}})", member % 9973);
    }
    text += keyed ? '}' : ']';
    return text;
}

void BM_WideObjectTree(benchmark::State& state) {
    const std::string& text = wide_object(state.range(0));
    for (auto _ : state) {
        auto tree = json::parse(text);
        if (!tree) state.SkipWithError("the object did not read");
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WideObjectTree)->Arg(12)->Arg(25)->Arg(51)->Arg(103)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WideObjectDocument(benchmark::State& state) {
    const std::string& text = wide_object(state.range(0));
    for (auto _ : state) {
        auto doc = json::Document::parse(text);
        if (!doc) state.SkipWithError("the object did not read");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WideObjectDocument)->Arg(12)->Arg(25)->Arg(51)->Arg(103)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WideArrayDocument(benchmark::State& state) {
    const std::string& text = wide_object(state.range(0), false);
    for (auto _ : state) {
        auto doc = json::Document::parse(text);
        if (!doc) state.SkipWithError("the array did not read");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WideArrayDocument)->Arg(12)->Arg(25)->Arg(51)->Arg(103)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
