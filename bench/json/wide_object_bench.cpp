// One JSON object of many members, at four sizes that double (about 12, 25, 51 and 103 MB):
// reading it must stay linear in its size, in the owning tree and in the arena document, so the
// time per megabyte (shown as bytes per second) should hold from one size to the next. The same
// members as one YAML block mapping go through the template reader. The repeated-key check is
// what used to grow faster than the text.
#include <malloc.h>

#include <algorithm>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/key_index.hpp"
#include "ui/tree_template/yaml.hpp"

namespace {

namespace json = velmar::json;

// Every size reads into memory the run has touched before: no block is handed back to the
// system, and none is mapped on its own (blocks past the largest threshold malloc allows, 32 MB,
// would be, and each iteration of the larger sizes would fault in fresh pages the smaller ones
// never pay for).
const bool kHeapKept = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_MAX, 0);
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

// The same members as a block mapping of the template subset, each key with its two fields
// nested below it, about as many bytes as the JSON text of the same size.
const std::string& wide_mapping(std::int64_t megabytes) {
    static std::map<std::int64_t, std::string> made;
    std::string& text = made[megabytes];
    if (!text.empty()) return text;
    const std::size_t size = static_cast<std::size_t>(megabytes) * 1000 * 1000;
    text.reserve(size + 64);
    for (std::uint64_t member = 0; text.size() < size; ++member)
        fmt::format_to(std::back_inserter(text), "position-{:07}:\n  qty: {}\n  px: '1.5'\n", member, member % 9973);
    return text;
}

void BM_WideMappingYaml(benchmark::State& state) {
    const std::string& text = wide_mapping(state.range(0));
    for (auto _ : state) {
        auto doc = velmar::treechart::parse_yaml(text);
        if (!doc) state.SkipWithError("the mapping did not read");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WideMappingYaml)->Arg(12)->Arg(25)->Arg(51)->Arg(103)->Unit(benchmark::kMillisecond)->Iterations(3);

// Yardsticks of what the machine does at these sizes, without the reader. The keys of the same
// object put into the repeated-key index alone, in their order.
void BM_WideObjectKeysIndexed(benchmark::State& state) {
    const std::string& text = wide_object(state.range(0));
    std::vector<std::string_view> keys;
    for (std::size_t at = text.find("\"position-"); at != std::string::npos; at = text.find("\"position-", at + 20))
        keys.push_back(std::string_view(text).substr(at + 1, 16));
    for (auto _ : state) {
        velmar::KeyIndex index;
        for (std::size_t member = 0; member < keys.size(); ++member)
            if (index.find_or_add(keys[member], member, [&](std::size_t at) { return keys[at]; }) != member)
                state.SkipWithError("a key repeated");
        benchmark::DoNotOptimize(index);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WideObjectKeysIndexed)->Arg(12)->Arg(25)->Arg(51)->Arg(103)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sixteen-byte nodes pushed onto a vector that doubles, two a member, as a reader's stack of a
// wide object grows; then copied once into a block of their size, as a document closes it.
void BM_WideObjectNodesPushed(benchmark::State& state) {
    const std::string& text = wide_object(state.range(0));
    const std::size_t members = static_cast<std::size_t>(std::count(text.begin(), text.end(), ':')) / 3;
    struct Node {
        std::uint64_t low, high;
    };
    for (auto _ : state) {
        std::vector<Node> stack;
        for (std::size_t member = 0; member < 2 * members; ++member) stack.push_back({member, ~member});
        std::vector<Node> arena(stack.begin(), stack.end());
        benchmark::DoNotOptimize(arena.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WideObjectNodesPushed)->Arg(12)->Arg(25)->Arg(51)->Arg(103)->Unit(benchmark::kMillisecond)->Iterations(3);

// A copy of the text itself into fresh memory: the page faults and bandwidth of its size.
void BM_WideObjectCopied(benchmark::State& state) {
    const std::string& text = wide_object(state.range(0));
    for (auto _ : state) {
        std::string copy(text);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WideObjectCopied)->Arg(12)->Arg(25)->Arg(51)->Arg(103)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
