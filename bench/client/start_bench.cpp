// Start-up time: spawns the client on SDL's offscreen driver with the mock services and times
// from the spawn to its "[app] first frame presented" line; then closes it (SIGTERM) untimed.
#include <benchmark/benchmark.h>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/init.hpp"
#include "bench/client/x_client.hpp"
#include "tests/e2e/x_person.hpp"
#include "tests/support/dashboard_world.hpp"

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
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// A client spawned on SDL's offscreen driver with the mock services, its standard error on a pipe.
struct Spawned {
    pid_t pid = 0;
    int err = -1;
    std::chrono::steady_clock::time_point started;
    std::string text;  // what it wrote so far
};

// `live` (entries "NAME=value") puts the client on its live arm with those settings instead.
std::optional<Spawned> spawn_client(const std::filesystem::path& home, const std::vector<std::string>& live = {}) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.starts_with("SDL_VIDEODRIVER=") || text.starts_with("VELMAR_LIVE=") || text.starts_with("XDG_DATA_HOME="))
            continue;
        if (std::any_of(live.begin(), live.end(), [&](const std::string& own) { return text.starts_with(own.substr(0, own.find('=') + 1)); }))
            continue;
        entries.push_back(text);
    }
    entries.push_back("SDL_VIDEODRIVER=offscreen");
    entries.push_back(live.empty() ? "VELMAR_LIVE=0" : "VELMAR_LIVE=1");
    entries.push_back("XDG_DATA_HOME=" + home.string());
    entries.insert(entries.end(), live.begin(), live.end());
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // VELMAR_BENCH_CLIENT names another build of the client, to time two builds in one run.
    const char* other = std::getenv("VELMAR_BENCH_CLIENT");
    std::string program = other != nullptr && *other != '\0' ? other : VELMAR_CLIENT_BINARY;
    char* argv[] = {program.data(), nullptr};
    Spawned out;
    out.started = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&out.pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    out.err = fds[0];
    return out;
}

// Reads what the client writes until `line` appears (true) or `until` passes; an empty line
// reads until then.
bool read_until(Spawned& client, std::string_view line, std::chrono::steady_clock::time_point until) {
    if (!line.empty() && client.text.find(line) != std::string::npos) return true;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
        pollfd entry{client.err, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0) continue;
        const auto got = ::read(client.err, buffer, sizeof buffer);
        if (got <= 0) return false;
        client.text.append(buffer, static_cast<std::size_t>(got));
        if (!line.empty() && client.text.find(line) != std::string::npos) return true;
    }
    return false;
}

void stop_client(Spawned& client) {
    ::kill(client.pid, SIGTERM);
    char buffer[4096];
    while (::read(client.err, buffer, sizeof buffer) > 0) {
    }
    ::close(client.err);
    int status = 0;
    ::waitpid(client.pid, &status, 0);
}

// Seconds from spawn to the first presented frame; negative when the client never got there.
double time_to_first_frame(const std::filesystem::path& home) {
    auto client = spawn_client(home);
    if (!client) return -1;
    double seconds = -1;
    if (read_until(*client, "[app] first frame presented", client->started + std::chrono::seconds(30)))
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - client->started).count();
    stop_client(*client);
    return seconds;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    const auto home = std::filesystem::temp_directory_path() / ("velmar-start-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = time_to_first_frame(home);
        if (seconds < 0) {
            state.SkipWithError("the client presented no frame");
            break;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    std::filesystem::remove_all(home);
    if (times.empty()) return;
    // The mean carries the first start's seeding of a fresh home and a loaded machine's outliers.
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    const double median = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    state.counters["median_ms"] = median * 1000.0;
    state.counters["min_ms"] = times.front() * 1000.0;
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Whether a picture already shows what the settled one does: every colour channel within
// kNear levels of it at all but kStray of the pixels (X's 32-bit pixels, the fourth byte unused).
// A data view's rows and their text stand far further off until they are drawn; the fade-in's
// last steps over them, and the ring's plates, stay near.
bool near_settled(const std::vector<char>& picture, const std::vector<char>& settled) {
    constexpr int kNear = 48;
    constexpr double kStray = 0.0005;
    if (picture.size() != settled.size() || picture.empty()) return false;
    std::size_t off = 0;
    for (std::size_t pixel = 0; pixel + 4 <= picture.size(); pixel += 4) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const int a = static_cast<unsigned char>(picture[pixel + channel]);
            const int b = static_cast<unsigned char>(settled[pixel + channel]);
            if (std::abs(a - b) > kNear) {
                ++off;
                break;
            }
        }
    }
    return static_cast<double>(off) <= kStray * static_cast<double>(picture.size() / 4);
}

// Start to the ring's data views drawn, on an X server of the bench's own (Xvfb, 1600x900): the
// window's presented pixels below its top bar (whose clock turns each minute) are read back from
// the X server until they have stood still for 2 s. drawn_ms is the spawn to the last picture
// that changed them, an upper bound of the time the data views' first rows took to reach the
// screen (the window's fade-in runs over its first quarter second on screen, so the last of its
// steps bounds it too); rows_ms the spawn to the first picture near the settled one (the rows
// and their text drawn, see near_settled); first_ms the spawn to the first picture; pictures
// how many different ones came.
void BM_StartToDataViewsDrawn(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kWidth = 1600, kHeight = 900, kTopBar = 64;
    const auto home = std::filesystem::temp_directory_path() / ("velmar-drawn-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    std::vector<double> drawn, first, rows;
    double pictures = 0;
    for (auto _ : state) {
        velmar::e2e::VirtualDisplay x_server(std::to_string(kWidth + 320) + "x" + std::to_string(kHeight + 300) + "x24");
        if (x_server.name().empty()) {
            state.SkipWithError("no X server could be started (Xvfb)");
            break;
        }
        velmar::bench::XProbe probe(x_server.name());
        // The pointer rests off the window (the screen is larger): on the front panel, where the
        // X server puts it, the panel's hover outline would fade in and be timed as its data.
        probe.move(kWidth + 150, kHeight + 150);
        const auto started = Clock::now();
        velmar::bench::XClient client(x_server.name(), home, {"DASH_WINDOW=" + std::to_string(kWidth) + "x" + std::to_string(kHeight)});
        const auto shown = started + std::chrono::seconds(60);
        while (client.started() && !probe.find("dashboard \u2014 ") && Clock::now() < shown) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!client.started() || Clock::now() >= shown) {
            state.SkipWithError("the client's window was never shown");
            break;
        }
        const velmar::bench::Box below{0, kTopBar, kWidth, kHeight - kTopBar};
        const std::vector<char> blank = probe.pixels(below);
        std::vector<char> last = blank;
        std::optional<Clock::time_point> first_at, changed_at;
        std::vector<std::pair<Clock::time_point, std::vector<char>>> pictures_seen;  // every picture, in order
        int seen = 0;
        const auto until = started + std::chrono::seconds(90);
        while (Clock::now() < until && (!changed_at || Clock::now() - *changed_at < std::chrono::seconds(2))) {
            std::vector<char> now = probe.pixels(below);
            const auto at = Clock::now();
            if (!now.empty() && now != last) {
                pictures_seen.emplace_back(at, now);
                last = std::move(now);
                changed_at = at;
                if (!first_at) first_at = at;
                ++seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!changed_at || Clock::now() - *changed_at < std::chrono::seconds(2)) {
            state.SkipWithError("the client's picture never stood still");
            break;
        }
        const auto ms = [&](Clock::time_point at) { return std::chrono::duration<double, std::milli>(at - started).count(); };
        drawn.push_back(ms(*changed_at));
        first.push_back(ms(*first_at));
        const auto near = std::find_if(pictures_seen.begin(), pictures_seen.end(), [&](const auto& picture) { return near_settled(picture.second, last); });
        rows.push_back(ms(near != pictures_seen.end() ? near->first : *changed_at));
        pictures += seen;
        state.SetIterationTime(drawn.back() / 1000.0);
    }
    std::filesystem::remove_all(home);
    if (drawn.empty()) return;
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    };
    state.counters["drawn_ms"] = median(drawn);
    state.counters["drawn_max_ms"] = *std::max_element(drawn.begin(), drawn.end());
    state.counters["first_ms"] = median(first);
    state.counters["rows_ms"] = median(rows);
    state.counters["pictures"] = pictures / static_cast<double>(drawn.size());
}
BENCHMARK(BM_StartToDataViewsDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// CPU seconds (user and system, every thread) from /proc/<pid>/stat.
double cpu_seconds(pid_t pid) { return velmar::bench::stat_cpu_seconds("/proc/" + std::to_string(pid) + "/stat"); }

// A value of /proc/<pid>/status ("Threads", "VmRSS" in kB).
double status_value(pid_t pid, std::string_view key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') return std::stod(line.substr(key.size() + 1));
    return -1;
}

// The settled client doing nothing: after its first frame (and, on the live arm, its sign-in) and
// a settling time, the CPU it uses in a minute (every minute has one clock boundary), its threads
// and resident memory.
void settled_idle(benchmark::State& state, const std::vector<std::string>& live, std::string_view ready) {
    const auto home = std::filesystem::temp_directory_path() / ("velmar-idle-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    constexpr auto kSettle = std::chrono::seconds(20);
    constexpr auto kMeasured = std::chrono::seconds(60);
    for (auto _ : state) {
        auto client = spawn_client(home, live);
        if (!client || !read_until(*client, "[app] first frame presented", client->started + std::chrono::seconds(60)) ||
            !read_until(*client, ready, client->started + std::chrono::seconds(90))) {
            state.SkipWithError(live.empty() ? "the client presented no frame" : "the client presented no frame or never signed in");
            if (client) stop_client(*client);
            break;
        }
        read_until(*client, "", std::chrono::steady_clock::now() + kSettle);
        const double before = cpu_seconds(client->pid);
        const auto from = std::chrono::steady_clock::now();
        read_until(*client, "", from + kMeasured);
        const double used = cpu_seconds(client->pid) - before;
        const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count() / 60.0;
        state.counters["cpu_s_per_min"] = used / minutes;
        state.counters["threads"] = status_value(client->pid, "Threads");
        state.counters["rss_mb"] = status_value(client->pid, "VmRSS") / 1024.0;
        state.SetIterationTime(used);
        stop_client(*client);
    }
    std::filesystem::remove_all(home);
}

void BM_SettledIdle(benchmark::State& state) { settled_idle(state, {}, "[app] first frame presented"); }
BENCHMARK(BM_SettledIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same on the live arm, signed in to the loopback backend (its socket and REST, no dashboards
// of the user's own), which stays connected and quiet while it is measured.
void BM_SettledIdleLive(benchmark::State& state) {
    velmar::test_support::DashboardWorld world;
    settled_idle(state,
                 {"CHAT_URL=" + world.socket->url(), "REST_URL=" + world.rest->base_url(), "VELMAR_ENV=UAT", "DASH_TODAY=20240315", "TZ=UTC"},
                 "[app] connection: Connected \u00b7 UAT");
}
BENCHMARK(BM_SettledIdleLive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
