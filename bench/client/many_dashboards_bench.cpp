// Start-up with many dashboards: the demo store duplicated to 125, 1,000 and 10,000 dashboards by
// a replay folder (DASH_REPLAY=<folder>:N), the real client on SDL's offscreen driver on one core
// of the software renderer, timed from the spawn to its "[app] first frame presented" line. The
// time must grow no faster than the dashboards: within 1 s at 1,000 and 2 s at 10,000. Each size
// runs five times; the counters give the median and the dashboards the ring opened.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Spawns the client on the replay of `folder` duplicated to `count`, reads its standard error to
// the first frame (or `limit`), then ends it untimed.
Run start_once(const fs::path& folder, std::size_t count, const fs::path& home, std::chrono::seconds limit) {
    std::vector<std::string> entries;
    constexpr std::string_view kOwn[] = {"SDL_VIDEODRIVER=", "VELMAR_LIVE=", "XDG_DATA_HOME=", "DASH_REPLAY=",
                                         "LP_NUM_THREADS="};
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
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    Run run;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::string program = VELMAR_CLIENT_BINARY;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const Clock::time_point started = Clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return run;
    }
    constexpr std::string_view kFirstFrame = "[app] first frame presented";
    const Clock::time_point until = started + limit;
    while (Clock::now() < until) {
        pollfd entry{fds[0], POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        run.err.append(buffer, static_cast<std::size_t>(got));
        if (run.err.find(kFirstFrame) != std::string::npos) {
            run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
            break;
        }
    }
    ::kill(pid, SIGTERM);
    // The pipe is drained while the client closes, so that its last lines never block it.
    for (char buffer[4096]; ::read(fds[0], buffer, sizeof buffer) > 0;) {}
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return run;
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
    const fs::path replay = dir.path() / "replay";
    fs::create_directories(replay);
    if (!velmar::dashboard_persist::seed_corpus().store().save(replay / "mock-store.json")) {
        state.SkipWithError("the demo store could not be written");
        return;
    }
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
BENCHMARK(BM_StartWithManyDashboards)->Arg(125)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
