// Decoding a large data answer as a REST worker does it: the tool envelope read, the service's
// tree document read and converted into a DataReply. A tree of 1,000,000 leaf rows under 100
// groups, three columns (a text, a whole number and a fraction), about 40 MB of envelope.
#include <malloc.h>

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include "base/json/value.hpp"
#include "dataview/velmar_dataview/lib/decode.hpp"
#include "dataview/velmar_dataview/records/answer_records.hpp"
#include "dataview/velmar_dataview/records/catalogue_records.hpp"

namespace {

namespace dv = velmar::velmar_dataview;
namespace session = velmar::session;

constexpr int kGroups = 100;
constexpr int kRowsPerGroup = 10'000;
constexpr double kRows = double{kGroups} * kRowsPerGroup;

// Freed memory stays in the process between iterations, so the figures measure the decoder and
// not the kernel's page faults.
const bool kHeapKept = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return true;
}();

const std::string& document() {
    static const std::string text = [] {
        std::string document = R"({"tree":{"columns":[{"id":"book","returnType":"STRING"},)"
                               R"({"id":"qty","returnType":"LONG"},{"id":"price","returnType":"DOUBLE"}],)"
                               R"("root":{"aggregates":["all",null,null],"children":{)";
        for (int group = 0; group < kGroups; ++group) {
            if (group > 0) document += ',';
            fmt::format_to(std::back_inserter(document), R"("G{}":{{"aggregates":["G{}",{},{}.5],"leaves":[)", group,
                           group, group * 1000, group);
            for (int row = 0; row < kRowsPerGroup; ++row) {
                if (row > 0) document += ',';
                fmt::format_to(std::back_inserter(document), R"({{"values":["B{}",{},{}.25]}})", row % 977, row,
                               row % 10'000);
            }
            document += "]}";
        }
        document += R"(}}},"metadata":{"warningMessages":[]}})";
        return document;
    }();
    return text;
}

const std::string& envelope() {
    static const std::string body = [] {
        std::string out = R"({"response":{"text":)";
        velmar::json::write_string(document(), out);
        out += "}}";
        return out;
    }();
    return body;
}

void BM_DecodeTreeReply(benchmark::State& state) {
    const std::string& body = envelope();
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session::RestReply reply{session::RestReply::Reply{200, body}};
        state.ResumeTiming();
        dv::DataReply decoded = dv::decode_data(dv::RequestId{1}, std::move(reply), nullptr);
        const auto& tree = std::get<dv::DataReply::Tree>(decoded.form).answer;
        rows = tree.rows.size() * tree.rows.front().children.size();
        state.PauseTiming();
        { dv::DataReply dropped = std::move(decoded); }  // the retirement thread's work, not the worker's
        state.ResumeTiming();
    }
    if (rows != static_cast<std::size_t>(kRows)) state.SkipWithError("the tree lost rows");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
    state.counters["rows"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["envelope_MB"] = static_cast<double>(body.size()) / 1e6;
}
BENCHMARK(BM_DecodeTreeReply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The share of the records reader alone: the tree document read into the service's records.
void BM_ReadTreeDocument(benchmark::State& state) {
    const std::string& text = document();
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

}  // namespace
