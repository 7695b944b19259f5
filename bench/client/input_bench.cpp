// Input to the first presented frame that shows it: the real client on its mock arm on an X
// server of the bench's own (Xvfb, Mesa's software renderer), 1600x900. The pointer moves onto a
// rail entry and off the window in turn (XTEST), and the bench reads the window's pixels back
// from the X server until the entry's highlight has changed: the time from the motion to the
// first picture that shows it. The ring stands still in one benchmark and turns (Space) in the
// other; there a strip across the ring changes with every presented frame, which gives the frame
// interval and how many frames came between the motion and its answer.
//
// Counters: median_ms, p95_ms and max_ms of the answers, answered and missed (no answer within
// 2 s); on the still ring pulse_frames (the median over the display's 16.7 ms); on the turning
// ring interval_ms (the median frame interval), frames (the median answer over it),
// frames_between (the median count of frames presented after the motion without its answer) and
// next_frame_share (the share of motions the first frame after them answered).
#include <benchmark/benchmark.h>

#include "bench/client/x_client.hpp"
#include "tests/e2e/x_person.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using velmar::bench::Box;
using velmar::bench::XClient;
using velmar::bench::XProbe;

constexpr int kWidth = 1600, kHeight = 900;
constexpr int kMotions = 40;
constexpr double kPulseMs = 1000.0 / 60.0;

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Waits until the boxes keep their pixels for `quiet`; false if that never happens by `until`.
bool wait_still(XProbe& probe, const std::vector<Box>& boxes, std::chrono::milliseconds quiet, Clock::time_point until) {
    std::vector<std::vector<char>> last;
    for (const Box& box : boxes) last.push_back(probe.pixels(box));
    auto since = Clock::now();
    while (Clock::now() < until) {
        std::this_thread::sleep_for(5ms);
        bool changed = false;
        for (std::size_t index = 0; index < boxes.size(); ++index) {
            std::vector<char> now = probe.pixels(boxes[index]);
            if (now != last[index]) {
                changed = true;
                last[index] = std::move(now);
            }
        }
        if (changed) since = Clock::now();
        else if (Clock::now() - since >= quiet) return true;
    }
    return false;
}

void answer_input(benchmark::State& state, bool turning) {
    const auto base = std::filesystem::temp_directory_path() / ("velmar-input-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "home");
    for (auto _ : state) {
        // The screen is larger than the window, so the pointer can rest off it: a hovered panel holds the ring.
        velmar::e2e::VirtualDisplay x_server(std::to_string(kWidth + 320) + "x" + std::to_string(kHeight + 300) + "x24");
        if (x_server.name().empty()) {
            state.SkipWithError("no X server could be started (Xvfb)");
            break;
        }
        velmar::e2e::Person person(x_server.name());
        XProbe probe(x_server.name());
        if (!person.ready()) {
            state.SkipWithError("the X server offers no XTEST");
            break;
        }
        XClient client(x_server.name(), base / "home",
                       {"DASH_WINDOW=" + std::to_string(kWidth) + "x" + std::to_string(kHeight), "SPDLOG_LEVEL=warn,velmar_client::ui=debug"});
        if (!client.started() || !client.read_until("[app] first frame presented", Clock::now() + 90s) ||
            !client.read_until("[ui] rail ", Clock::now() + 30s)) {
            state.SkipWithError("the client presented no frame or drew no rail");
            break;
        }
        const auto found = Clock::now() + 30s;
        while (!(person.find_window("dashboard \u2014 ", true) && probe.find("dashboard \u2014 ")) && Clock::now() < found)
            std::this_thread::sleep_for(100ms);
        const auto places = velmar::e2e::rail_places(client.err());
        const auto hub = places.find("Hub");
        if (hub == places.end()) {
            state.SkipWithError("the client's window or its rail's Hub entry was not found");
            break;
        }
        const auto [hub_x, hub_y] = hub->second;
        const Box entry{std::max(hub_x - 34, 0), std::max(hub_y - 30, 0), 68, 60};
        const Box strip{kWidth / 5, kHeight / 2, kWidth * 3 / 5, 3};  // across the ring's front
        const int away_x = kWidth + 150, away_y = kHeight + 150;
        probe.move(away_x, away_y);
        if (!wait_still(probe, {entry, strip}, 1000ms, Clock::now() + 90s)) {
            state.SkipWithError("the client's picture never stood still after start-up");
            break;
        }
        if (turning) {
            // A press on the empty ring above the dashboards gives the window the keys; then the
            // pointer leaves the window and Space turns the ring.
            person.click(kWidth / 2, 72);
            person.move(away_x, away_y);
            person.key(XK_space);
            const std::vector<char> still = probe.pixels(strip);
            const auto turned = Clock::now() + 30s;
            while (probe.pixels(strip) == still && Clock::now() < turned) std::this_thread::sleep_for(5ms);
            if (probe.pixels(strip) == still) {
                state.SkipWithError("the ring did not turn");
                break;
            }
        }
        std::vector<double> answers, between, intervals;
        int missed = 0;
        for (int motion = 0; motion < kMotions; ++motion) {
            // The entry's highlight (and a tooltip) settle before each motion; the ring keeps turning.
            if (!wait_still(probe, {entry}, 300ms, Clock::now() + 30s)) {
                ++missed;
                continue;
            }
            const bool onto = motion % 2 == 0;
            const std::vector<char> before = probe.pixels(entry);
            std::vector<char> ring = probe.pixels(strip);
            std::optional<Clock::time_point> last_frame;
            int frames = 0;
            const auto from = Clock::now();
            if (onto) probe.move(hub_x, hub_y);
            else probe.move(away_x, away_y);
            std::optional<double> answer;
            while (!answer && Clock::now() - from < 2s) {
                // The strip first: a frame that lands between the two reads counts as answering.
                std::vector<char> next = turning ? probe.pixels(strip) : ring;
                const auto now = Clock::now();
                const std::vector<char> seen = probe.pixels(entry);
                const bool answered = !seen.empty() && seen != before;
                if (!next.empty() && next != ring) {
                    ring = std::move(next);
                    if (last_frame) intervals.push_back(std::chrono::duration<double, std::milli>(now - *last_frame).count());
                    last_frame = now;
                    if (!answered) ++frames;
                }
                if (answered) answer = std::chrono::duration<double, std::milli>(now - from).count();
                else std::this_thread::sleep_for(200us);
            }
            if (!answer) {
                ++missed;
                continue;
            }
            answers.push_back(*answer);
            between.push_back(frames);
        }
        probe.move(away_x, away_y);
        if (answers.size() < kMotions / 2) {
            state.SkipWithError("the rail's entry did not answer the pointer");
            break;
        }
        const double median = percentile(answers, 0.5);
        state.counters["median_ms"] = median;
        state.counters["p95_ms"] = percentile(answers, 0.95);
        state.counters["max_ms"] = *std::max_element(answers.begin(), answers.end());
        state.counters["answered"] = static_cast<double>(answers.size());
        state.counters["missed"] = missed;
        if (turning && !intervals.empty()) {
            const double interval = percentile(intervals, 0.5);
            state.counters["interval_ms"] = interval;
            state.counters["frames"] = median / interval;
            state.counters["frames_between"] = percentile(between, 0.5);
            state.counters["next_frame_share"] =
                static_cast<double>(std::count(between.begin(), between.end(), 0.0)) / static_cast<double>(between.size());
        } else {
            state.counters["pulse_frames"] = median / kPulseMs;
        }
        state.SetIterationTime(median / 1000.0);
    }
    std::filesystem::remove_all(base);
}

void BM_InputOnStillRing(benchmark::State& state) { answer_input(state, false); }
void BM_InputOnTurningRing(benchmark::State& state) { answer_input(state, true); }
BENCHMARK(BM_InputOnStillRing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InputOnTurningRing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
