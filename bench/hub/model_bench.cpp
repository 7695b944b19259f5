// Folding a large transcript into the pane's model: a hub of 40 channels whose selected channel
// holds a quarter of 100,000 entries. Every build walks the transcript once a channel for each
// count, so the figure grows with channels times entries.
#include <benchmark/benchmark.h>

#include "hub/hub/live_records.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/state.hpp"
#include "hub/hub/transcript.hpp"

namespace {

using namespace velmar;
using namespace velmar::hub;

struct Hub {
    Transcript transcript;
    std::vector<HubChannelEntry> channels;
    std::vector<HubMember> directory;
    HubMember me{principals::PrincipalId::user("ana@desk.io"), "Ana", std::nullopt, true, false};
    HubState state;
    KindTable kinds = transcript_kinds();
    std::vector<ChannelActivity> activity;
};

Hub make_hub(std::uint64_t entries, std::uint64_t channel_count) {
    Hub hub;
    for (std::uint64_t id = 1; id <= channel_count; ++id) {
        hub.channels.push_back({"channel " + std::to_string(id), {hub.me.key}, std::nullopt, id, false, ChannelKind::kChannel});
        hub.state.mark_read(id, 1000 * static_cast<std::int64_t>(entries / 2), 0);
    }
    for (std::uint64_t id = 1; id <= entries; ++id) {
        // A quarter in channel 1, the rest spread over the others.
        const std::uint64_t channel = id % 4 == 0 ? 1 : 2 + id % (channel_count - 1);
        const std::string text = id % 97 == 0 ? "cc @ana about the fills" : "the desk moved the book " + std::to_string(id);
        hub.transcript.upsert(TranscriptEntry::make(id, channel, 1000 * static_cast<std::int64_t>(id), kind::kMessage, text));
    }
    return hub;
}

void BM_BuildModel(benchmark::State& bench) {
    const Hub hub = make_hub(static_cast<std::uint64_t>(bench.range(0)), 40);
    for (auto _ : bench) {
        HubModel model = HubModel::build(
            {hub.transcript, hub.channels, hub.directory, hub.me, hub.state, std::uint64_t{1}, hub.kinds, hub.activity});
        benchmark::DoNotOptimize(model.entries.data());
    }
    bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(BM_BuildModel)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
