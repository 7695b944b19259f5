// Start-up with many dashboards: the demo store duplicated to 125, 1,000 and 10,000 dashboards by
// a replay folder (DASH_REPLAY=<folder>:N), the real client on SDL's offscreen driver on one core
// of the software renderer, timed from the spawn to its "[app] first frame presented" line. The
// time must grow no faster than the dashboards: within 1 s at 1,000 and 2 s at 10,000. Each size
// runs five times; the counters give the median and the dashboards the ring opened. A second
// benchmark reads the frame rate while the rest of the dashboards join the ring.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/client/proc_cpu.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "tests/support/fixtures.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    std::optional<double> seconds;  // to the first frame
    std::string err;
};

// The client this bench built, or another one named by VELMAR_CLIENT_UNDER_BENCH (an older
// build, for figures before and after a change from one run of the bench).
std::string client_binary() {
    const char* other = std::getenv("VELMAR_CLIENT_UNDER_BENCH");
    return other && *other ? std::string(other) : std::string(VELMAR_CLIENT_BINARY);
}

// What a run read while the ring filled: each root frame count the client said ("[ui] frames
// drawn=N") and each panel count of the ring ("[ui] ring panels=N"), with the time it came.
struct FillRun {
    std::optional<double> first_frame;  // seconds from the spawn
    std::optional<double> whole_at;     // when the ring first held every dashboard
    std::vector<std::pair<double, double>> frames, panels;  // (seconds, value)
    // CPU seconds of the process, its frame thread and its render thread, and the frames drawn,
    // once the ring had settled and again at the end: what a frame of the whole ring costs.
    struct Cpu {
        double process = 0, frame = 0, render = 0, frames = 0, at = 0;
    };
    std::optional<Cpu> settled_cpu, end_cpu;
    double full_end = 0;  // when the whole ring's figures end: five seconds after it was whole
    // When the shown panels facing the eye last ran out of ones with no picture yet: the legible
    // ones (drawn tall enough to show a row) and all of them; none while some are still owed.
    std::optional<double> legible_drawn, facing_drawn;
    // Resident memory five seconds after the ring was whole, at the end (every facing panel
    // drawn), and its peak over the run.
    double rss_mib = -1, drawn_rss_mib = -1, peak_rss_mib = -1;
    std::string err;
};

FillRun::Cpu read_cpu(pid_t pid, double frames, double at) {
    return {velmar::bench::stat_cpu_seconds("/proc/" + std::to_string(pid) + "/stat"),
            velmar::bench::thread_cpu_seconds(pid), velmar::bench::thread_cpu_seconds(pid, "dashboard-rende"), frames, at};
}

// The environment of a run on the replay of `folder` duplicated to `count`.
std::vector<std::string> run_environment(const fs::path& folder, std::size_t count, const fs::path& home,
                                         bool ui_lines) {
    std::vector<std::string> entries;
    constexpr std::string_view kOwn[] = {"SDL_VIDEODRIVER=", "VELMAR_LIVE=", "XDG_DATA_HOME=", "DASH_REPLAY=",
                                         "LP_NUM_THREADS=", "SPDLOG_LEVEL="};
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text = *entry;
        if (std::none_of(std::begin(kOwn), std::end(kOwn), [&](std::string_view own) { return text.starts_with(own); }))
            entries.emplace_back(text);
    }
    entries.push_back("SDL_VIDEODRIVER=offscreen");
    entries.push_back("VELMAR_LIVE=0");
    entries.push_back("LP_NUM_THREADS=1");
    entries.push_back("XDG_DATA_HOME=" + home.string());
    entries.push_back("DASH_REPLAY=" + folder.string() + ":" + std::to_string(count));
    if (ui_lines) entries.push_back("SPDLOG_LEVEL=warn,velmar_client::ui=debug");
    return entries;
}

// A client spawned with its standard error on a pipe, and when it started.
struct Spawned {
    pid_t pid = 0;
    int err_fd = -1;
    Clock::time_point started;
};

std::optional<Spawned> spawn_client(std::vector<std::string> entries) {
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::string program = client_binary();
    char* argv[] = {program.data(), nullptr};
    Spawned client;
    client.err_fd = fds[0];
    client.started = Clock::now();
    const int spawned = posix_spawn(&client.pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    return client;
}

// Ends the client; the pipe is drained while it closes, so that its last lines never block it.
void end_client(const Spawned& client) {
    ::kill(client.pid, SIGTERM);
    for (char buffer[4096]; ::read(client.err_fd, buffer, sizeof buffer) > 0;) {}
    ::close(client.err_fd);
    ::waitpid(client.pid, nullptr, 0);
}

// Spawns the client with the "[ui]" lines on and reads them until the ring has held `whole`
// panels for five seconds and every panel it faces has its first picture (or `limit`), then ends it.
FillRun fill_once(const fs::path& folder, std::size_t count, const fs::path& home, std::chrono::seconds limit) {
    FillRun run;
    const std::optional<Spawned> client = spawn_client(run_environment(folder, count, home, true));
    if (!client) return run;
    const int err_fd = client->err_fd;
    const Clock::time_point started = client->started;
    const auto number_after = [](std::string_view line, std::string_view key) -> std::optional<double> {
        const std::size_t at = line.find(key);
        if (at == std::string_view::npos) return std::nullopt;
        return std::strtod(std::string(line.substr(at + key.size(), 24)).c_str(), nullptr);
    };
    std::size_t parsed = 0;
    bool pictures_seen = false;  // a client that says nothing of its first pictures is not waited for
    std::optional<double> whole_at;
    double expected = 0.0;
    while (Clock::now() < started + limit) {
        pollfd entry{err_fd, POLLIN, 0};
        if (::poll(&entry, 1, 100) > 0) {
            char buffer[8192];
            const ssize_t got = ::read(err_fd, buffer, sizeof buffer);
            if (got <= 0) break;
            run.err.append(buffer, static_cast<std::size_t>(got));
        }
        const double now = std::chrono::duration<double>(Clock::now() - started).count();
        for (std::size_t end = run.err.find('\n', parsed); end != std::string::npos; end = run.err.find('\n', parsed)) {
            const std::string_view line(run.err.data() + parsed, end - parsed);
            parsed = end + 1;
            if (!run.first_frame && line.find("[app] first frame presented") != std::string_view::npos) run.first_frame = now;
            if (const auto opened = number_after(line, "[persist] replay: ")) expected = *opened;
            if (const auto frames = number_after(line, "[ui] frames drawn=")) run.frames.emplace_back(now, *frames);
            if (const auto legible = number_after(line, "[viewer] first pictures owed: ")) {
                const double facing = number_after(line, " legible and ").value_or(1.0);
                if (*legible > 0.0) run.legible_drawn.reset();
                else if (!run.legible_drawn) run.legible_drawn = now;
                if (facing > 0.0) run.facing_drawn.reset();
                else if (!run.facing_drawn) run.facing_drawn = now;
                pictures_seen = true;
            }
            if (const auto panels = number_after(line, "[ui] ring panels=")) {
                run.panels.emplace_back(now, *panels);
                if (expected > 0.0 && *panels >= expected && !whole_at) whole_at = now;
            }
        }
        const double frames_now = run.frames.empty() ? 0.0 : run.frames.back().second;
        if (whole_at && run.first_frame && !run.settled_cpu && now >= std::max(*whole_at, *run.first_frame + 2.0))
            run.settled_cpu = read_cpu(client->pid, frames_now, now);
        if (whole_at && now - *whole_at > 5.0 && run.full_end == 0) {
            run.full_end = now;
            if (run.settled_cpu) run.end_cpu = read_cpu(client->pid, frames_now, now);
            run.rss_mib = velmar::bench::status_mebibytes(client->pid, "VmRSS");
        }
        if (run.full_end > 0 && (!pictures_seen || (run.legible_drawn && run.facing_drawn))) break;
    }
    if (run.full_end == 0) run.rss_mib = velmar::bench::status_mebibytes(client->pid, "VmRSS");
    run.drawn_rss_mib = velmar::bench::status_mebibytes(client->pid, "VmRSS");
    run.peak_rss_mib = velmar::bench::status_mebibytes(client->pid, "VmHWM");
    end_client(*client);
    run.whole_at = whole_at;
    return run;
}

// What a run saw of a ring left at rest: when the first frame came and when the client went quiet
// (seconds from the spawn), its resident memory then and its peak, and whether it was stopped for
// passing the memory limit.
struct RestRun {
    std::optional<double> first_frame, quiet_at;
    double rss_mib = -1, peak_rss_mib = -1;
    bool over_limit = false;
};

constexpr double kRestMemoryLimitMib = 12.0 * 1024.0;

// Spawns the client and leaves it alone until it goes quiet: two seconds in a row in which the
// process used less than a tenth of a core (after its first frame), or `limit`, or its resident
// memory passing kRestMemoryLimitMib; then ends it.
RestRun rest_once(const fs::path& folder, std::size_t count, const fs::path& home, std::chrono::seconds limit) {
    RestRun run;
    const std::optional<Spawned> client = spawn_client(run_environment(folder, count, home, false));
    if (!client) return run;
    const std::string stat = "/proc/" + std::to_string(client->pid) + "/stat";
    std::string err;
    std::optional<std::pair<double, double>> window;  // (seconds, process CPU) at the window's start
    while (Clock::now() < client->started + limit) {
        pollfd entry{client->err_fd, POLLIN, 0};
        if (::poll(&entry, 1, 100) > 0) {
            char buffer[8192];
            const ssize_t got = ::read(client->err_fd, buffer, sizeof buffer);
            if (got <= 0) break;
            if (!run.first_frame) err.append(buffer, static_cast<std::size_t>(got));
        }
        const double now = std::chrono::duration<double>(Clock::now() - client->started).count();
        if (!run.first_frame && err.find("[app] first frame presented") != std::string::npos) run.first_frame = now;
        if (velmar::bench::status_mebibytes(client->pid, "VmRSS") > kRestMemoryLimitMib) {
            run.over_limit = true;
            break;
        }
        if (!run.first_frame) continue;
        const double cpu = velmar::bench::stat_cpu_seconds(stat);
        if (!window) window = std::pair{now, cpu};
        if (now - window->first < 2.0) continue;
        if ((cpu - window->second) / (now - window->first) < 0.1) {
            run.quiet_at = now;
            break;
        }
        window = std::pair{now, cpu};
    }
    run.rss_mib = velmar::bench::status_mebibytes(client->pid, "VmRSS");
    run.peak_rss_mib = velmar::bench::status_mebibytes(client->pid, "VmHWM");
    end_client(*client);
    return run;
}

// Spawns the client on the replay of `folder` duplicated to `count`, reads its standard error to
// the first frame (or `limit`), then ends it untimed.
Run start_once(const fs::path& folder, std::size_t count, const fs::path& home, std::chrono::seconds limit) {
    Run run;
    const std::optional<Spawned> client = spawn_client(run_environment(folder, count, home, false));
    if (!client) return run;
    const int err_fd = client->err_fd;
    const Clock::time_point started = client->started;
    constexpr std::string_view kFirstFrame = "[app] first frame presented";
    const Clock::time_point until = started + limit;
    while (Clock::now() < until) {
        pollfd entry{err_fd, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(err_fd, buffer, sizeof buffer);
        if (got <= 0) break;
        run.err.append(buffer, static_cast<std::size_t>(got));
        if (run.err.find(kFirstFrame) != std::string::npos) {
            run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
            break;
        }
    }
    end_client(*client);
    return run;
}

// A replay folder in `dir` holding the demo store; none, and the benchmark told, when it cannot be written.
std::optional<fs::path> demo_replay(const velmar::test_support::TempDir& dir, benchmark::State& state) {
    const fs::path replay = dir.path() / "replay";
    fs::create_directories(replay);
    if (!velmar::dashboard_persist::seed_corpus().store().save(replay / "mock-store.json")) {
        state.SkipWithError("the demo store could not be written");
        return std::nullopt;
    }
    return replay;
}

double median(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The number the client's "[persist] replay: N dashboard(s)" line gives, or 0.
double opened(const std::string& err) {
    constexpr std::string_view kLine = "[persist] replay: ";
    const std::size_t at = err.find(kLine);
    return at == std::string::npos ? 0.0 : std::stod(err.substr(at + kLine.size()));
}

void BM_StartWithManyDashboards(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    velmar::test_support::TempDir dir;
    const std::optional<fs::path> demo = demo_replay(dir, state);
    if (!demo) return;
    const fs::path& replay = *demo;
    std::vector<double> times;
    double ring = 0.0;
    for (auto _ : state) {
        const fs::path home = dir.path() / ("home-" + std::to_string(times.size()));
        fs::remove_all(replay / "replay-state");
        const Run run = start_once(replay, count, home, std::chrono::seconds(300));
        fs::remove_all(home);
        if (!run.seconds) {
            state.SkipWithError("no first frame within 300 s");
            return;
        }
        state.SetIterationTime(*run.seconds);
        times.push_back(*run.seconds);
        ring = opened(run.err);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1000.0;
    state.counters["on_ring"] = ring;
}
// The ring filling: from the first frame until the ring holds every dashboard, the root frames
// drawn a second (fill_fps, the median over the runs; fill_fps_min the slowest run's) and the
// seconds the filling took (fill_s); the ring must keep turning at its usual rate meanwhile,
// which full_fps gives: the frames a second over the last three seconds or more of the run, once
// the ring is whole and two seconds past the first frame (a client starts with a burst of frames
// while its panels fade in). A ring whole at its first frame has no filling to time. Over the same
// frames, what one costs: the process's CPU (full_cpu_ms, the software renderer's raster threads
// included), its frame thread's (full_frame_ms) and render thread's (full_render_ms), and the
// cores the process kept busy (full_cores): a ring at rest draws only when something changes, so
// a low full_fps at a full_cores well under one is a quiet client, not a slow frame. At the end of
// those frames, the process's resident memory (rss_mib); at the end of the run, its resident memory
// (drawn_rss_mib) and its peak over the run (peak_rss_mib). The run goes on
// until every panel the ring shows facing the eye has its first picture: the seconds from the
// first frame until the last of those drawn tall enough to show a row (16 device px) had one
// (legible_pictures_s), and until the last of all of them had one (facing_pictures_s).
void BM_RingFillsWithManyDashboards(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    velmar::test_support::TempDir dir;
    const std::optional<fs::path> demo = demo_replay(dir, state);
    if (!demo) return;
    const fs::path& replay = *demo;
    std::vector<double> rates, spans, full_rates, frame_cpu, frame_thread, render_thread, busy, rss, peak_rss;
    std::vector<double> legible_pictures, facing_pictures, drawn_rss;
    for (auto _ : state) {
        const fs::path home = dir.path() / ("home-" + std::to_string(rates.size()));
        fs::remove_all(replay / "replay-state");
        const FillRun run = fill_once(replay, count, home, std::chrono::seconds(300));
        fs::remove_all(home);
        if (!run.first_frame || run.panels.empty() || run.frames.size() < 2) {
            state.SkipWithError("the ring was not seen filling within 300 s");
            return;
        }
        // The filling ends with the last change of the ring's panel count.
        const double from = *run.first_frame, to = run.panels.back().first;
        const auto frames_at = [&](double time) {
            double frames = 0.0;
            for (const auto& [at, value] : run.frames)
                if (at <= time) frames = value;
            return frames;
        };
        const double seconds = std::max(to - from, 1e-3);
        state.SetIterationTime(seconds);
        if (run.rss_mib >= 0) rss.push_back(run.rss_mib);
        if (run.peak_rss_mib >= 0) peak_rss.push_back(run.peak_rss_mib);
        if (run.drawn_rss_mib >= 0) drawn_rss.push_back(run.drawn_rss_mib);
        spans.push_back(seconds);
        rates.push_back((frames_at(to) - frames_at(from)) / seconds);
        // The last frame count said by the end of the whole ring's figures.
        std::pair<double, double> last = run.frames.front();
        for (const auto& said : run.frames)
            if (run.full_end == 0 || said.first <= run.full_end) last = said;
        if (const double settled = std::max(run.whole_at.value_or(to), from + 2.0); last.first > settled + 1.0)
            full_rates.push_back((last.second - frames_at(settled)) / (last.first - settled));
        if (run.legible_drawn) legible_pictures.push_back(*run.legible_drawn - from);
        if (run.facing_drawn) facing_pictures.push_back(*run.facing_drawn - from);
        if (run.settled_cpu && run.end_cpu && run.end_cpu->frames > run.settled_cpu->frames &&
            run.end_cpu->at > run.settled_cpu->at) {
            const FillRun::Cpu& from_cpu = *run.settled_cpu;
            const FillRun::Cpu& to_cpu = *run.end_cpu;
            const double frames = to_cpu.frames - from_cpu.frames;
            frame_cpu.push_back((to_cpu.process - from_cpu.process) * 1000.0 / frames);
            frame_thread.push_back((to_cpu.frame - from_cpu.frame) * 1000.0 / frames);
            render_thread.push_back((to_cpu.render - from_cpu.render) * 1000.0 / frames);
            busy.push_back((to_cpu.process - from_cpu.process) / (to_cpu.at - from_cpu.at));
        }
    }
    std::sort(rates.begin(), rates.end());
    std::sort(spans.begin(), spans.end());
    if (spans[spans.size() / 2] > 0.1) {
        state.counters["fill_fps"] = rates[rates.size() / 2];
        state.counters["fill_fps_min"] = rates.front();
    }
    state.counters["fill_s"] = spans[spans.size() / 2];
    std::sort(full_rates.begin(), full_rates.end());
    if (!full_rates.empty()) state.counters["full_fps"] = full_rates[full_rates.size() / 2];
    if (!frame_cpu.empty()) {
        state.counters["full_cpu_ms"] = median(frame_cpu);
        state.counters["full_frame_ms"] = median(frame_thread);
        state.counters["full_render_ms"] = median(render_thread);
        state.counters["full_cores"] = median(busy);
    }
    if (!rss.empty()) state.counters["rss_mib"] = median(rss);
    // Only runs in which every facing panel got its picture within the limit count.
    if (!legible_pictures.empty()) state.counters["legible_pictures_s"] = median(legible_pictures);
    if (!facing_pictures.empty()) state.counters["facing_pictures_s"] = median(facing_pictures);
    if (!peak_rss.empty()) state.counters["peak_rss_mib"] = median(peak_rss);
    if (!drawn_rss.empty()) state.counters["drawn_rss_mib"] = median(drawn_rss);
}
// A ring left at rest after it started: it records what it will record and goes quiet, within
// bounded memory. From the first frame until the client went quiet (rest_s), its resident memory
// then (rest_rss_mib) and its peak (peak_rss_mib), the medians of the runs. A run whose memory
// passes 12 GiB, or that is not quiet within 600 s, fails.
void BM_RingRestsWithManyDashboards(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    velmar::test_support::TempDir dir;
    const std::optional<fs::path> demo = demo_replay(dir, state);
    if (!demo) return;
    const fs::path& replay = *demo;
    std::vector<double> rests, rss, peaks;
    for (auto _ : state) {
        const fs::path home = dir.path() / ("home-" + std::to_string(rests.size()));
        fs::remove_all(replay / "replay-state");
        const RestRun run = rest_once(replay, count, home, std::chrono::seconds(600));
        fs::remove_all(home);
        if (run.over_limit) {
            state.SkipWithError("the ring at rest passed 12 GiB of resident memory");
            return;
        }
        if (!run.first_frame || !run.quiet_at) {
            state.SkipWithError("the ring was not quiet within 600 s");
            return;
        }
        state.SetIterationTime(*run.quiet_at - *run.first_frame);
        rests.push_back(*run.quiet_at - *run.first_frame);
        rss.push_back(run.rss_mib);
        peaks.push_back(run.peak_rss_mib);
    }
    state.counters["rest_s"] = median(rests);
    state.counters["rest_rss_mib"] = median(rss);
    state.counters["peak_rss_mib"] = median(peaks);
}
BENCHMARK(BM_RingRestsWithManyDashboards)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RingFillsWithManyDashboards)->Arg(125)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StartWithManyDashboards)->Arg(125)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
