// Frame intervals of a turning ring: the real client on its mock arm, on an X server of the
// bench's own (Xvfb, Mesa's software renderer), 1600x900. A person's Space starts the ring turning
// with the pointer off the window. Drawn on their own thread (the default), the client's pacing
// trace (DASH_PACING_TRACE) records 600 presented spin frames after 120 of warm-up, and the bench
// reads the intervals between their presents from the file; drawn on the frame thread
// (DASH_RENDER_INLINE=1), 30 s of the frame thread's late-frame lines (DASH_PERF=1) give them.
//
// Counters: median_ms, p95_ms and max_ms of the present-to-present intervals, fps (1000 / median),
// frames (intervals measured), and frame_cpu_ms and render_cpu_ms: the CPU of the frame thread and
// of "dashboard-render" from Space to the trace's end, over the frames of that time (from
// /proc/<pid>/task; Mesa's own raster threads are not counted); process_cpu_ms: the whole
// process's CPU over the same frames, Mesa's raster threads included; load: the 1-minute load
// average as the ring started. The "Without" runs leave a part of the ring's draw out, to show
// where a frame's CPU goes. The "WithManyDashboards" runs turn a ring of the demo store duplicated
// to 1,000 and 10,000 dashboards by a replay folder (DASH_REPLAY=<folder>:N), once every one of
// them has joined the ring: it must turn at the rate of the demo's few.
#include <benchmark/benchmark.h>

#include "bench/client/x_client.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "tests/e2e/x_person.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1600, kHeight = 900;

// The client with the pacing trace and the perf lines on, drawn on its own thread or inline.
class Client : public velmar::bench::XClient {
public:
    Client(const std::string& display, const std::filesystem::path& home, const std::filesystem::path& trace, bool inline_draw,
           std::string_view skips, const std::string& replay)
        : XClient(display, home, settings(trace, inline_draw, skips, replay)) {}

private:
    static std::vector<std::string> settings(const std::filesystem::path& trace, bool inline_draw, std::string_view skips,
                                             const std::string& replay) {
        std::vector<std::string> out{"DASH_PACING_TRACE=" + trace.string(),
                                     std::string("DASH_WINDOW=") + std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                     "SPDLOG_LEVEL=warn,velmar_client::ui=debug",  // the "[ui]" lines tell what the window shows
                                     "DASH_PERF=1"};
        if (inline_draw) out.push_back("DASH_RENDER_INLINE=1");
        if (!skips.empty()) out.push_back("DASH_AB=" + std::string(skips));
        if (!replay.empty()) out.push_back("DASH_REPLAY=" + replay);
        return out;
    }
};

// The presents of the trace's presented spin rows, in microseconds.
std::vector<double> spin_presents(const std::filesystem::path& trace) {
    std::ifstream in(trace);
    std::vector<double> presents;
    std::vector<std::string> header;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('#')) continue;
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        if (line.ends_with(',')) cells.emplace_back();
        if (header.empty()) {
            header = cells;
            continue;
        }
        const auto column = [&](std::string_view name) -> std::string {
            const auto at = std::find(header.begin(), header.end(), name);
            const auto index = static_cast<std::size_t>(at - header.begin());
            return at == header.end() || index >= cells.size() ? std::string() : cells[index];
        };
        if (column("presented") != "true" || column("live") != "spin") continue;
        std::string stamp = column("present_end_us");
        if (stamp.empty()) stamp = column("after_draw_us");
        if (!stamp.empty()) presents.push_back(std::stod(stamp));
    }
    return presents;
}

// The intervals of the frame thread's "[perf] HOLD frame" and "[perf] LATE frame" lines.
std::vector<double> late_frame_intervals(const std::string& err) {
    std::vector<double> intervals;
    for (const std::string_view kind : {"[perf] HOLD frame: interval ", "[perf] LATE frame: interval "})
        for (std::size_t at = err.find(kind); at != std::string::npos; at = err.find(kind, at + 1))
            intervals.push_back(std::atof(err.c_str() + at + kind.size()));
    return intervals;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// `skips` (the client's DASH_AB names) leaves those parts of the ring's draw out; `dashboards`,
// when not 0, duplicates the demo store to that many and turns the ring once all have joined it,
// or, `settled`, once the ring at rest has also taken the first pictures of every panel it faces.
void turn_the_ring(benchmark::State& state, bool inline_draw, std::string_view skips = {}, std::size_t dashboards = 0,
                   bool settled = false) {
    const auto base = std::filesystem::temp_directory_path() / ("velmar-ring-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "home");
    const auto trace = base / "trace.csv";
    std::string replay;
    if (dashboards > 0) {
        std::filesystem::create_directories(base / "replay");
        if (!velmar::dashboard_persist::seed_corpus().store().save(base / "replay" / "mock-store.json")) {
            state.SkipWithError("the demo store could not be written");
            return;
        }
        replay = (base / "replay").string() + ":" + std::to_string(dashboards);
    }
    for (auto _ : state) {
        // The screen is larger than the window, so the pointer can rest off it: a hovered panel holds the ring.
        velmar::e2e::VirtualDisplay x_server(std::to_string(kWidth + 320) + "x" + std::to_string(kHeight + 300) + "x24");
        if (x_server.name().empty()) {
            state.SkipWithError("no X server could be started (Xvfb)");
            break;
        }
        velmar::e2e::Person person(x_server.name());
        if (!person.ready()) {
            state.SkipWithError("the X server offers no XTEST");
            break;
        }
        std::filesystem::remove_all(base / "replay" / "replay-state");
        Client client(x_server.name(), base / "home", trace, inline_draw, skips, replay);
        if (!client.started() || !client.read_until("[app] first frame presented", Clock::now() + 90s)) {
            state.SkipWithError("the client presented no frame");
            break;
        }
        const auto found = Clock::now() + 10s;
        bool window = false;
        while (!(window = person.find_window("dashboard \u2014 ", true)) && Clock::now() < found)
            std::this_thread::sleep_for(100ms);
        if (!window) {
            for (const std::string& name : person.window_names()) std::fprintf(stderr, "window: %s\n", name.c_str());
            state.SkipWithError("the client's window was not found");
            break;
        }
        if (dashboards > 0) {
            // The replay says how many of its copies it opened; the ring is whole once it holds them all.
            constexpr std::string_view kOpened = "[persist] replay: ";
            const bool said = client.read_until(kOpened, Clock::now() + 60s);
            const std::size_t at = client.err().find(kOpened);
            const long opened = said ? std::atol(client.err().c_str() + at + kOpened.size()) : 0;
            if (opened <= 0 ||
                !client.read_until("[ui] ring panels=" + std::to_string(opened) + " ", Clock::now() + 300s)) {
                state.SkipWithError("the ring did not hold every opened dashboard within 300 s");
                break;
            }
        }
        if (settled) {
            person.move(kWidth + 150, kHeight + 150);  // a hovered panel would hold the ring's first pictures
            if (!client.read_until("[viewer] first pictures owed: 0 legible and 0 facing", Clock::now() + 300s)) {
                state.SkipWithError("the ring at rest did not take its first pictures within 300 s");
                break;
            }
            // Then the rest of what it records at rest (the panels facing away): it is settled once
            // two seconds pass in which the process used less than a tenth of a core.
            const auto quiet_by = Clock::now() + 600s;
            bool quiet = false;
            while (!quiet && Clock::now() < quiet_by) {
                const double from_cpu = client.process_cpu();
                client.read_until("", Clock::now() + 2s);
                quiet = client.process_cpu() - from_cpu < 0.2;
            }
            if (!quiet) {
                state.SkipWithError("the ring at rest was not quiet within 600 s");
                break;
            }
        }
        client.read_until("", Clock::now() + 5s);  // the first cuts land
        // A press on the empty ring above the dashboards gives the window the keys; then the
        // pointer leaves the window and Space turns the ring.
        person.click(kWidth / 2, 72);
        person.move(kWidth + 150, kHeight + 150);
        person.key(XK_space);
        const double cpu_before = client.thread_cpu(), render_before = client.thread_cpu("dashboard-rende");
        const double process_before = client.process_cpu();
        double load = 0;
        std::ifstream("/proc/loadavg") >> load;
        const std::size_t mark = client.err().size();
        const auto from = Clock::now();
        // Drawn on the render thread, the trace holds the presents; drawn on the frame thread
        // (which has no pacing trace), the frame thread's own late-frame lines give the intervals:
        // at these costs every frame misses its pulse and has its line.
        const bool saved = inline_draw ? (client.read_until("", from + 30s), true)
                                       : client.read_until("[pacing-trace] saved", from + (dashboards > 0 ? 300s : 120s));
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        const double cpu = client.thread_cpu() - cpu_before;
        const double render_cpu = client.thread_cpu("dashboard-rende") - render_before;
        const double process_cpu = client.process_cpu() - process_before;
        if (!saved) {
            const std::string& err = client.err();
            std::fprintf(stderr, "%s\n", err.substr(err.size() - std::min<std::size_t>(err.size(), 3000)).c_str());
            state.SkipWithError("the ring did not turn: no trace was saved");
            break;
        }
        std::vector<double> intervals;
        if (inline_draw) {
            intervals = late_frame_intervals(client.err().substr(mark));
        } else {
            std::this_thread::sleep_for(500ms);  // the writer thread finishes the file
            const std::vector<double> presents = spin_presents(trace);
            for (std::size_t index = 1; index < presents.size(); ++index)
                intervals.push_back((presents[index] - presents[index - 1]) / 1000.0);
        }
        if (intervals.size() < 100) {
            state.SkipWithError("the ring did not turn: too few frames");
            break;
        }
        const double median = percentile(intervals, 0.5);
        state.counters["median_ms"] = median;
        state.counters["p95_ms"] = percentile(intervals, 0.95);
        state.counters["max_ms"] = *std::max_element(intervals.begin(), intervals.end());
        state.counters["fps"] = 1000.0 / median;
        state.counters["frames"] = static_cast<double>(intervals.size());
        // The trace keeps 600 frames after 120 of warm-up.
        const auto frames = static_cast<double>(intervals.size() + (inline_draw ? 1 : 121));
        state.counters["frame_cpu_ms"] = cpu * 1000.0 / frames;
        if (!inline_draw) state.counters["render_cpu_ms"] = render_cpu * 1000.0 / frames;
        state.counters["process_cpu_ms"] = process_cpu * 1000.0 / frames;
        state.counters["load"] = load;
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(base);
}

void BM_TurningRingThreaded(benchmark::State& state) { turn_the_ring(state, false); }
void BM_TurningRingInline(benchmark::State& state) { turn_the_ring(state, true); }
BENCHMARK(BM_TurningRingThreaded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TurningRingInline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TurningRingWithManyDashboards(benchmark::State& state) {
    turn_the_ring(state, false, {}, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_TurningRingWithManyDashboards)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same, turned only once every panel the ring faces has its first picture and the client has
// gone quiet: the turn of a ring that has nothing left to record.
void BM_TurningSettledRingWithManyDashboards(benchmark::State& state) {
    turn_the_ring(state, false, {}, static_cast<std::size_t>(state.range(0)), true);
}
BENCHMARK(BM_TurningSettledRingWithManyDashboards)->Arg(1000)->Arg(10000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// Where a turning ring's CPU goes: the threaded run again with one part of the ring's draw left
// out (a measurement switch of the client: the picture is wrong on purpose). A part's share of
// a frame is the full run's process_cpu_ms less this run's; "panels" leaves every part of every
// panel out, which leaves the frame's fixed cost: the backdrop, the window layers, the resolve
// and the present.
void BM_TurningRingWithout(benchmark::State& state, const char* skips) { turn_the_ring(state, false, skips); }
BENCHMARK_CAPTURE(BM_TurningRingWithout, text, "notext")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_TurningRingWithout, rects, "norects")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_TurningRingWithout, grounds, "noground")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_TurningRingWithout, bands, "noband")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_TurningRingWithout, far_side, "nofar")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_TurningRingWithout, panels, "notext,norects,noground,noband,nofar,nopills")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
