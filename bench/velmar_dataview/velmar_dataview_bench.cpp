// Decoding a large data answer as a REST worker does it: the tool envelope read, the service's
// tree document read and converted into a DataReply. A tree of 1,000,000 leaf rows under 100
// groups, three columns (a text, a whole number and a fraction), about 40 MB of envelope; and
// one of 100,000 rows.
#include <malloc.h>

#include <map>
#include <string>
#include <thread>
#include <atomic>
#include <chrono>
#include <optional>

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include "base/json/document.hpp"
#include "base/json/string_in_place.hpp"
#include "base/json/value.hpp"
#include "dataview/velmar_dataview/machine/decode.hpp"
#include "dataview/velmar_dataview/machine/tree_stream.hpp"
#include "dataview/velmar_dataview/records/answer_records.hpp"
#include "dataview/velmar_dataview/records/catalogue_records.hpp"

namespace {

namespace dv = velmar::velmar_dataview;
namespace session = velmar::session;

constexpr int kGroups = 100;

// Freed memory stays in the process between iterations, so the figures measure the decoder and
// not the kernel's page faults.
const bool kHeapKept = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return true;
}();

// Bytes the heap holds for live allocations, large mapped blocks included.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

const std::string& document(int rows_per_group) {
    static std::map<int, std::string> texts;
    auto [at, made] = texts.try_emplace(rows_per_group);
    if (!made) return at->second;
    at->second = [&] {
        std::string document = R"({"tree":{"columns":[{"id":"book","returnType":"STRING"},)"
                               R"({"id":"qty","returnType":"LONG"},{"id":"price","returnType":"DOUBLE"}],)"
                               R"("root":{"aggregates":["all",null,null],"children":{)";
        for (int group = 0; group < kGroups; ++group) {
            if (group > 0) document += ',';
            fmt::format_to(std::back_inserter(document), R"("G{}":{{"aggregates":["G{}",{},{}.5],"leaves":[)", group,
                           group, group * 1000, group);
            for (int row = 0; row < rows_per_group; ++row) {
                if (row > 0) document += ',';
                fmt::format_to(std::back_inserter(document), R"({{"values":["B{}",{},{}.25]}})", row % 977, row,
                               row % 10'000);
            }
            document += "]}";
        }
        document += R"(}}},"metadata":{"warningMessages":[]}})";
        return document;
    }();
    return at->second;
}

const std::string& envelope(int rows_per_group) {
    static std::map<int, std::string> bodies;
    auto [at, made] = bodies.try_emplace(rows_per_group);
    if (!made) return at->second;
    std::string& out = at->second;
    out = R"({"response":{"text":)";
    velmar::json::write_string(document(rows_per_group), out);
    out += "}}";
    return out;
}

// The heap's high-water mark above `base`, sampled by a thread while the work runs.
class PeakHeap {
public:
    explicit PeakHeap(std::size_t base) : base_(base), thread_([this] {
        while (!stop_.load()) {
            const std::size_t now = heap_in_use();
            if (now > peak_) peak_ = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }) {}
    // The peak above the base, the heap at the end included.
    std::size_t finish() {
        stop_ = true;
        thread_.join();
        peak_ = std::max(peak_, heap_in_use());
        return peak_ > base_ ? peak_ - base_ : 0;
    }

private:
    std::size_t base_;
    std::size_t peak_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_DecodeTreeReply(benchmark::State& state) {
    const int per_group = static_cast<int>(state.range(0)) / kGroups;
    const double kRows = static_cast<double>(state.range(0));
    const std::string& body = envelope(per_group);
    std::size_t rows = 0;
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        session::RestReply reply{session::RestReply::Reply{200, body}};
        std::optional<PeakHeap> peak;
        const std::size_t base = heap_in_use();
        if (first) peak.emplace(base);
        state.ResumeTiming();
        dv::DataReply decoded = dv::decode_data(dv::RequestId{1}, std::move(reply), nullptr);
        state.PauseTiming();
        if (first) {
            // Working memory while the reply is read, and what the rows hold once made, each
            // as a multiple of the reply's size (the reply's own text not counted).
            const double size = static_cast<double>(body.size());
            state.counters["peak_x"] = static_cast<double>(peak->finish()) / size;
            state.counters["rows_x"] = static_cast<double>(heap_in_use() - base) / size;
            first = false;
        }
        state.ResumeTiming();
        const auto& tree = std::get<dv::DataReply::Tree>(decoded.form).answer;
        rows = tree.rows.size() * tree.rows.front().children().size();
        state.PauseTiming();
        { dv::DataReply dropped = std::move(decoded); }  // the retirement thread's work, not the worker's
        state.ResumeTiming();
    }
    if (rows != static_cast<std::size_t>(kRows)) state.SkipWithError("the tree lost rows");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
    state.counters["rows"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["envelope_MB"] = static_cast<double>(body.size()) / 1e6;
}
BENCHMARK(BM_DecodeTreeReply)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The share of the records reader alone: the tree document read into the service's records.
void BM_ReadTreeDocument(benchmark::State& state) {
    const double kRows = double{kGroups} * 10'000;
    const std::string& text = document(10'000);
    for (auto _ : state) {
        auto read = dv::read_document<dv::DataServiceResponseDto>(text);
        if (!read) state.SkipWithError("unreadable");
        state.PauseTiming();
        { auto dropped = std::move(read); }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["rows"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadTreeDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);


// The decode's steps apart, on the million-row reply: the tool envelope read into the answer's
// text, and that text read into the arena document.
void BM_DecodeEnvelopeOnly(benchmark::State& state) {
    const std::string& body = envelope(10'000);
    for (auto _ : state) {
        dv::ToolOutcome outcome = dv::describe_tool_failure(200, body);
        if (!std::holds_alternative<dv::ToolText>(outcome)) state.SkipWithError("no text");
        state.PauseTiming();
        { auto dropped = std::move(outcome); }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_DecodeEnvelopeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The answer's text taken out of the million-row envelope where it stands, as the decode takes
// it: its string checked, then its escapes resolved over the envelope's own bytes.
void BM_AnswerInPlace(benchmark::State& state) {
    const std::string& body = envelope(10'000);
    const std::size_t quote = body.find('"', body.find(':', body.find(R"("text")")));
    std::string text;
    for (auto _ : state) {
        state.PauseTiming();
        text = body;
        state.ResumeTiming();
        const auto end = velmar::json::string_end(text, quote);
        if (!end) state.SkipWithError("the answer does not read");
        text.resize(velmar::json::resolve_in_place(text, quote, *end));
        benchmark::DoNotOptimize(text.data());
    }
    if (text != document(10'000)) state.SkipWithError("the answer resolved to other bytes");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_AnswerInPlace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The answer's text read in the one pass into its rows, as the decode does once the text is out
// of its envelope: the decode's figure less this one is the envelope's share.
void BM_TreeStreamOnly(benchmark::State& state) {
    const std::string& text = document(10'000);
    for (auto _ : state) {
        auto read = dv::read_tree_stream(text);
        if (!read || !read->tree) state.SkipWithError("not read in one pass");
        state.PauseTiming();
        { auto dropped = std::move(read); }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TreeStreamOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_AnswerDocumentOnly(benchmark::State& state) {
    const std::string& text = document(10'000);
    for (auto _ : state) {
        auto doc = velmar::json::Document::parse(text);
        if (!doc) state.SkipWithError("unreadable");
        state.PauseTiming();
        { auto dropped = std::move(doc); }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_AnswerDocumentOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

