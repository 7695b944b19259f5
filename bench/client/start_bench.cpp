// Start-up time: spawns the client on SDL's offscreen driver with the mock services and times
// from the spawn to its "[app] first frame presented" line; then closes it (SIGTERM) untimed.
#include <benchmark/benchmark.h>

#include "app/velmar_client/init/init.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Seconds from spawn to the first presented frame; negative when the client never got there.
double time_to_first_frame(const std::filesystem::path& home) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.starts_with("SDL_VIDEODRIVER=") || text.starts_with("VELMAR_LIVE=") || text.starts_with("XDG_DATA_HOME="))
            continue;
        entries.push_back(text);
    }
    entries.push_back("SDL_VIDEODRIVER=offscreen");
    entries.push_back("VELMAR_LIVE=0");
    entries.push_back("XDG_DATA_HOME=" + home.string());
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // VELMAR_BENCH_CLIENT names another build of the client, to time two builds in one run.
    const char* other = std::getenv("VELMAR_BENCH_CLIENT");
    std::string program = other != nullptr && *other != '\0' ? other : VELMAR_CLIENT_BINARY;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const auto started = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return -1;
    }
    std::string err;
    double seconds = -1;
    char buffer[4096];
    while (std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
        pollfd entry{fds[0], POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0) continue;
        const auto got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        err.append(buffer, static_cast<std::size_t>(got));
        if (err.find("[app] first frame presented") != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            break;
        }
    }
    ::kill(pid, SIGTERM);
    while (::read(fds[0], buffer, sizeof buffer) > 0) {
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return seconds;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    const auto home = std::filesystem::temp_directory_path() / ("velmar-start-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    for (auto _ : state) {
        const double seconds = time_to_first_frame(home);
        if (seconds < 0) {
            state.SkipWithError("the client presented no frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

namespace {

// The App's own initialisation over the mock arms, without a window or a renderer: the part of
// start-up the App adds on top of the shell's window and GPU.
void BM_AppInitMock(benchmark::State& state) {
    using namespace velmar::velmar_client;
    InitHooks hooks;
    hooks.lookup = [](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "VELMAR_LIVE") return "0";
        return std::nullopt;
    };
    std::size_t lines = 0;
    hooks.say = [&lines](const std::string&) { ++lines; };
    for (auto _ : state) {
        App app{velmar::platform::Waker{}, nullptr, nullptr};
        auto seed = init_app(app, hooks);
        if (!seed) {
            state.SkipWithError(seed.error().text.c_str());
            break;
        }
        benchmark::DoNotOptimize(seed);
    }
    state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AppInitMock)->Unit(benchmark::kMicrosecond);

}  // namespace
