// Streaming a long reply: a 1 MB markdown document appended in 64-byte pieces, as a transcript
// receives it. Reports the total time per reply and the slowest single piece.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ui/markdown/body.hpp"
#include "ui/markdown_model/tree.hpp"

namespace {

using namespace velmar::markdown;

// 1,048,576 bytes is a whole multiple of 64, so a full reply makes 16,384 pieces with no short one
// at the end.
constexpr std::size_t kReplyBytes = 1 << 20;
constexpr std::size_t kPieceBytes = 64;

// Cycles through the six sections, writing the running section number into each placeholder, until
// the text has reached kReplyBytes. All of it is ASCII, so neither the final cut nor a 64-byte
// piece can split a multi-byte character.
std::string make_reply() {
    const std::string sections[] = {
        "## Position summary {}\n\nThe book is **long** duration with *modest* convexity; see "
        "[the risk note](https://example.invalid/risk/{}) and `dv01` by bucket.\nA second line of the same "
        "paragraph keeps going for a while so that wrapping has work to do.\n\n",
        "| Bucket | DV01 | Change |\n|:---|---:|:---:|\n| 2y | 1,204 | +3% |\n| 5y | 8,311 | -1% |\n"
        "| 10y | 12,977 | ~~0%~~ |\n\n",
        "- first point with `code`\n- second point\n  - nested detail {}\n- [x] checked task\n\n",
        "```sql\nSELECT book, SUM(dv01) FROM risk\nWHERE date = '2026-01-{}'\nGROUP BY book;\n```\n\n",
        "> Quoted commentary from the desk, with a ![chart](https://example.invalid/{}.png) inline.\n\n",
        "1. step one\n2. step two\n3. step three\n\n---\n\n",
    };
    std::string reply;
    for (std::size_t section = 0; reply.size() < kReplyBytes; ++section) {
        std::string text = sections[section % std::size(sections)];
        // The search restarts from the front after each replacement and ends because digits never
        // form a new "{}". Both placeholders of one section get the same number: the seventh
        // section reads "Position summary 6" and links to "risk/6".
        for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, std::to_string(section));
        reply += text;
    }
    // The last section usually overshoots, so the text may stop in the middle of a construct,
    // which is left for finish() to deal with.
    reply.resize(kReplyBytes);
    return reply;
}

// Built on the first call and kept until the program exits, so views into it stay valid. Both
// benchmarks call it before their loops, which keeps the building out of the timings.
const std::string& reply() {
    static const std::string text = make_reply();
    return text;
}

// The width depends on the size alone (16 gives 8.8, whatever the text), so layout figures hold no
// real font measuring.
class FixedAdvance : public FontSystem {
public:
    float advance(std::string_view, const FontFace&, float size) const override { return size * 0.55f; }
};

using Clock = std::chrono::steady_clock;

void BM_TreeAppend(benchmark::State& state) {
    const std::string& text = reply();
    double worst_ns = 0, worst_p99_ns = 0;
    std::vector<double> pieces_ns;
    // One slot more than the 16,384 pieces, so recording a time never reallocates between two
    // measurements.
    pieces_ns.reserve(text.size() / kPieceBytes + 1);
    for (auto _ : state) {
        MarkdownTree tree;
        TreeEvents events;
        pieces_ns.clear();
        for (std::size_t at = 0; at < text.size(); at += kPieceBytes) {
            const auto start = Clock::now();
            tree.push_text(std::string_view(text).substr(at, kPieceBytes), events);
            // Cleared before the clock is read again, so dropping the events counts towards the
            // piece that raised them.
            events.clear();
            pieces_ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        }
        // For 16,384 pieces this is index 16,220. After nth_element that slot holds what a full
        // sort would put there and nothing behind it is smaller, so the maximum needs a search of
        // the last 164 entries only.
        const auto p99 = pieces_ns.begin() + static_cast<std::ptrdiff_t>(pieces_ns.size() * 99 / 100);
        std::nth_element(pieces_ns.begin(), p99, pieces_ns.end());
        // Both figures keep the worst reply: the percentile is taken within each iteration, not
        // over all pieces pooled.
        worst_p99_ns = std::max(worst_p99_ns, *p99);
        worst_ns = std::max(worst_ns, *std::max_element(p99, pieces_ns.end()));
        tree.finish(events);
        benchmark::DoNotOptimize(tree.node_count());
        if (tree.consumed() != text.size()) state.SkipWithError("every byte is parsed exactly once");
    }
    state.counters["worst_piece_us"] = worst_ns / 1000.0;
    state.counters["p99_piece_us"] = worst_p99_ns / 1000.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TreeAppend)->Unit(benchmark::kMillisecond);

// The body as the transcript drives it: append a piece, lay out, as each frame would. The rate
// should not fall with the reply's length: only the changed end is shaped and placed again. The
// first reply runs untimed (its page faults are reported as cold_ms) and dropping a finished body
// is left out, so the figure is the steady cost of appending.
struct StreamTimes {
    // push_ns and layout_ns are sums over all the pieces streamed into the same object; worst_ns
    // is the largest push plus layout of a single piece.
    double push_ns = 0, layout_ns = 0, worst_ns = 0;
};

void stream_reply(MarkdownBody& body, std::string_view text, const FontSystem& fonts, StreamTimes& times) {
    for (std::size_t at = 0; at < text.size(); at += kPieceBytes) {
        const auto start = Clock::now();
        body.push_text(text.substr(at, kPieceBytes));
        const auto pushed = Clock::now();
        body.layout(720.0f, fonts);
        const auto laid = Clock::now();
        times.push_ns += std::chrono::duration<double, std::nano>(pushed - start).count();
        times.layout_ns += std::chrono::duration<double, std::nano>(laid - pushed).count();
        times.worst_ns = std::max(times.worst_ns, std::chrono::duration<double, std::nano>(laid - start).count());
    }
    // The closing finish and layout count in the iteration's time but in none of the StreamTimes
    // figures.
    body.finish();
    benchmark::DoNotOptimize(body.layout(720.0f, fonts));
}

void BM_BodyStreamAndLayout(benchmark::State& state) {
    // Shorter sizes are prefixes of the same reply, so 16 KB (256 pieces) and 1 MB start with
    // identical content.
    const std::string text = reply().substr(0, static_cast<std::size_t>(state.range(0)));
    const auto style = std::make_shared<const MarkdownStyle>(MarkdownStyle::light());
    const FixedAdvance fonts;
    const auto cold_start = Clock::now();
    {
        // These times are thrown away. The scope closes before the clock is read below, so cold_ms
        // includes destroying the body.
        StreamTimes cold;
        MarkdownBody body(style);
        stream_reply(body, text, fonts, cold);
    }
    state.counters["cold_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - cold_start).count();
    StreamTimes times;
    for (auto _ : state) {
        // The optional lets the body be destroyed by reset() while timing is paused; a plain local
        // would be destroyed with the clock running.
        std::optional<MarkdownBody> body(std::in_place, style);
        stream_reply(*body, text, fonts, times);
        state.PauseTiming();
        body.reset();
        state.ResumeTiming();
    }
    // The sums span every timed reply and are divided to give milliseconds per reply. The worst
    // piece is a maximum, so it is not divided.
    const double replies = static_cast<double>(state.iterations());
    state.counters["worst_piece_us"] = times.worst_ns / 1000.0;
    state.counters["push_ms"] = times.push_ns / replies / 1e6;
    state.counters["layout_ms"] = times.layout_ns / replies / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BodyStreamAndLayout)
    ->Unit(benchmark::kMillisecond)->Arg(16 << 10)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)
    ->MinTime(2.0);

}  // namespace
