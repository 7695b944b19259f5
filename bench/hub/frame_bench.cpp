// One frame of the hub pane over a channel of 100,000 entries scrolled to its middle: the model
// build, the transcript sync, layout and painting into a recording sink.
#include <benchmark/benchmark.h>

#include "hub/hub/live_records.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/state.hpp"
#include "hub/hub_pane/pane.hpp"
#include "platform/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace {

using namespace velmar;

// The comma expression installs the fonts and yields true, so the static's initialisation runs the
// install exactly once, on the first call.
platform::FontSystem& bench_fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

// All entries go to channel 1, the id of the only channel listed and the one passed to the model
// build, so the whole transcript belongs to the shown channel.
void BM_PaneFrameScrolledToMiddle(benchmark::State& bench) {
    const auto count = static_cast<std::uint64_t>(bench.range(0));
    hub::Transcript transcript;
    for (std::uint64_t id = 1; id <= count; ++id) {
        transcript.upsert(hub::TranscriptEntry::make(id, 1, static_cast<std::int64_t>(id) * 1000, hub::kind::kMessage,
                                                     "**Bo** · 09:00\n\nthe desk moved the book " + std::to_string(id)));
    }
    const hub::HubMember me{principals::PrincipalId::user("ana@desk.io"), "Ana", std::nullopt, true, false};
    const std::vector<hub::HubChannelEntry> channels{{"desk", {me.key}, std::nullopt, 1, false, hub::ChannelKind::kChannel}};
    const std::vector<hub::HubMember> directory{me};
    const hub::KindTable kinds = hub::transcript_kinds();
    const std::vector<hub::ChannelActivity> activity;
    hub::HubState state;

    const ui_paint::Theme theme = ui_paint::Theme::light();
    hub_pane::HubPane pane;
    pane.set_theme(theme,
                   std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)));
    const ui_paint::Rect rect{0, 0, 1200, 800};
    // Runs one frame's steps in order: build the model, drain the pane's outputs into the state,
    // then lay out. A change applied here comes after the model was built, so the next frame's
    // model is the first to see it.
    auto frame = [&] {
        pane.update(hub::HubModel::build({transcript, channels, directory, me, state, std::uint64_t{1}, kinds, activity}));
        for (hub::HubPaneOutput& output : pane.take_outputs()) {  // the host applies the read marker
            if (auto* change = std::get_if<hub::HubPaneOutput::Change>(&output.value)) {
                state.apply_change(std::move(change->change));
            }
        }
        pane.layout(rect, bench_fonts(), 1.0f);
    };
    frame();  // the first layout measures every entry once
    const ui_paint::Rect view = pane.transcript_rect();
    // Needs the frame above, since both the rectangle and the scroll offset are read from the
    // laid-out pane. The delta is minus half the current offset: from 1,000,000 it is -500,000.
    pane.scroll({view.x + view.width / 2, view.y + view.height / 2}, -pane.transcript()->scroll() / 2);
    test_support::RecordingSink sink;
    for (auto _ : bench) {
        frame();
        // Clearing before each paint keeps the sink from piling up operations over the iterations.
        sink.clear();
        pane.paint(sink);
        benchmark::DoNotOptimize(sink.ops.size());
    }
}
// The argument is the number of entries, and the iteration count is fixed at 20 rather than chosen
// by the library.
BENCHMARK(BM_PaneFrameScrolledToMiddle)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
