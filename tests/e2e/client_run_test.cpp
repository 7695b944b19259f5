// Starts the real client under SDL's offscreen driver, lets it present its first frame, asks it
// to close (SIGTERM closes the main window, as its close button does) and checks what it said
// and how it ended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/virtual_display.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct ClientOutcome {
    std::string err;
    std::string log;  // the log file's content
    int exit_code = -1;
    bool saw_frame = false;
    std::optional<std::chrono::steady_clock::time_point> terminated_at;  // when `terminate_after` signalled
    std::chrono::steady_clock::time_point ended_at;
};

struct RunOptions {
    std::map<std::string, std::optional<std::string>> env;  // nothing: unset
    bool stderr_socket = false;        // standard error is a socket instead of a pipe
    bool close_after_frame = false;    // the reader goes away before the client is asked to close
    std::optional<rlim_t> file_limit;  // RLIMIT_FSIZE of the client, in bytes
    std::string close_again_on;        // a text after which the client is asked to close once more
    // Asked again and again while the client is up after its first frame, until it says it has
    // what it waited for or `first_frame_wait` passes; then the client is asked to close.
    std::function<bool()> at_first_frame;
    std::chrono::milliseconds first_frame_wait{30000};
    std::chrono::seconds limit = 60s;
    std::filesystem::path home;  // the client's data folder, kept after the run (else a fresh one, removed)
    std::optional<std::chrono::milliseconds> terminate_after;  // SIGTERM this long after the start, frame or not
};

// Runs the client with extra environment entries until it presents a frame (then sends SIGTERM)
// or ends by itself; gives up after the time limit.
ClientOutcome run_client_with(const RunOptions& options) {
    const auto home = options.home.empty()
                          ? std::filesystem::temp_directory_path() / ("velmar-e2e-" + std::to_string(::getpid()))
                          : options.home;
    std::filesystem::create_directories(home);
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const char* name : {"DASH_WINDOW", "DASH_CTL_THREADS", "DASH_DATA_PREP_LIMIT", "CHAT_URL", "REST_URL", "DISPLAY",
                             "WAYLAND_DISPLAY", "SPDLOG_LEVEL"})
        variables.erase(name);
    variables["SDL_VIDEODRIVER"] = "offscreen";
    variables["XDG_DATA_HOME"] = home.string();
    variables["VELMAR_LIVE"] = "0";
    for (const auto& [name, value] : options.env) {
        if (value) variables[name] = *value;
        else variables.erase(name);
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int fds[2];
    if (options.stderr_socket) EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    else EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());  // a stray relative "logs" would show here
    std::string program = VELMAR_CLIENT_BINARY;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    // The child inherits the limit; this process writes no file while it is lowered.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    if (options.file_limit) {
        rlimit lowered = saved;
        lowered.rlim_cur = *options.file_limit;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    if (options.file_limit) ::setrlimit(RLIMIT_FSIZE, &saved);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    ClientOutcome run;
    if (spawned != 0) {
        ::close(fds[0]);
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + options.limit;
    bool signalled = false, closed_again = false;
    int reader = fds[0];
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        if (reader < 0) {
            // Nothing to read from: wait for the client to end by itself.
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(50ms);
            continue;
        }
        pollfd entry{reader, POLLIN, 0};
        if (::poll(&entry, 1, options.terminate_after ? 5 : 200) > 0) {
            const auto got = ::read(reader, buffer, sizeof buffer);
            if (got <= 0) break;  // the client closed its end: it has ended
            run.err.append(buffer, static_cast<std::size_t>(got));
        }
        if (!signalled && options.terminate_after && std::chrono::steady_clock::now() >= started + *options.terminate_after) {
            ::kill(pid, SIGTERM);
            signalled = true;
            run.terminated_at = std::chrono::steady_clock::now();
        }
        if (!signalled && run.err.find("[app] first frame presented") != std::string::npos) {
            run.saw_frame = true;
            if (options.at_first_frame) {
                // Stderr is still drained meanwhile, so the client never blocks on a full pipe.
                const auto given_up = std::chrono::steady_clock::now() + options.first_frame_wait;
                while (!options.at_first_frame() && std::chrono::steady_clock::now() < given_up) {
                    pollfd more{reader, POLLIN, 0};
                    if (::poll(&more, 1, 20) <= 0) continue;
                    const auto got = ::read(reader, buffer, sizeof buffer);
                    if (got <= 0) break;
                    run.err.append(buffer, static_cast<std::size_t>(got));
                }
            }
            if (options.close_after_frame) {
                ::close(reader);
                reader = -1;
            }
            // A run told when to signal is signalled then, even when its first frame comes sooner.
            if (!options.terminate_after) {
                ::kill(pid, SIGTERM);
                signalled = true;
            }
        }
        if (signalled && !closed_again && !options.close_again_on.empty() &&
            run.err.find(options.close_again_on) != std::string::npos) {
            ::kill(pid, SIGTERM);
            closed_again = true;
        }
    }
    if (reader >= 0) ::close(reader);
    if (run.exit_code < 0) {
        int status = 0;
        if (std::chrono::steady_clock::now() >= deadline) ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.ended_at = std::chrono::steady_clock::now();
    std::ifstream log_file(home / "velmar-client" / "logs" / "application_rCURRENT.log", std::ios::binary);
    run.log.assign(std::istreambuf_iterator<char>(log_file), {});
    if (options.home.empty()) std::filesystem::remove_all(home);
    return run;
}

ClientOutcome run_client(const std::map<std::string, std::optional<std::string>>& env) {
    return run_client_with(RunOptions{.env = env});
}

bool has(const ClientOutcome& run, const std::string& text) { return run.err.find(text) != std::string::npos; }

}  // namespace

TEST(ClientRun, StartsPresentsAndClosesCleanly) {
    const ClientOutcome run = run_client({{"DASH_CTL_THREADS", "99"}});
    SCOPED_TRACE(run.err);
    EXPECT_TRUE(run.saw_frame);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(has(run, "WARN  [velmar_client] velmar-client 0.2.3 (UAT) -- logging to "));
    // The build's app-path.txt puts the log under the application-data folder.
    EXPECT_TRUE(has(run, "/velmar-client/logs\n"));
    EXPECT_NE(run.log.find("velmar-client 0.2.3 (UAT) -- logging to "), std::string::npos);
    EXPECT_TRUE(has(run, "[app] binary built 0 min(s) ago") || has(run, "[app] binary built "));
    EXPECT_TRUE(has(run, "(s) ago -- if that is older than your last edit, the run is STALE\n"));
    EXPECT_TRUE(has(run, "[ctl] 8 control-plane thread(s) (the fed shells' pump jobs; DASH_CTL_THREADS=n, 1..=8)\n"));
    EXPECT_TRUE(has(run, "[ui-shell] surface created (1600x900), requesting adapter...\n"));
    EXPECT_TRUE(has(run, "[app] init complete — entering event loop\n"));
    EXPECT_TRUE(has(run, "[app] close flow complete -- exiting\n"));
}

TEST(ClientRun, SmallWindowIsHeldToItsMinimum) {
    const ClientOutcome run = run_client({{"DASH_WINDOW", "100X50"}});
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(has(run, "[ui-shell] surface created (200x150)"));
    EXPECT_TRUE(has(run, "[ctl] 2 control-plane thread(s)"));
}

TEST(ClientRun, RefusalsEndWithStatusOne) {
    const std::pair<std::map<std::string, std::optional<std::string>>, std::string> kCases[] = {
        {{{"DASH_DATA_PREP_LIMIT", "0"}},
         "DASH_DATA_PREP_LIMIT must be -1 (unlimited) or an integer in 1..=128; unset defaults to 4"},
        {{{"REST_URL", "http://backend.example.net"}}, "REST_URL must use TLS"},
        {{{"REST_URL", "ws://127.0.0.1:1"}}, "REST_URL has the unsupported scheme \"ws\" (https, or http to the loopback)"},
        {{{"CHAT_URL", "ws://evil.example\\@127.0.0.1/chat"}}, "CHAT_URL must use TLS"},
        // No display and no windowless driver asked for: nothing the user could see.
        {{{"SDL_VIDEODRIVER", std::nullopt}}, "event loop: no display to open a window on"},
    };
    for (const auto& [extra, text] : kCases) {
        const ClientOutcome run = run_client(extra);
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_FALSE(run.saw_frame);
        EXPECT_TRUE(has(run, "ERROR [velmar_client] " + text));
    }
}

TEST(ClientRun, LevelOffSilencesTheBannerAndTheRefusal) {
    const ClientOutcome run = run_client({{"SPDLOG_LEVEL", "off"}, {"DASH_DATA_PREP_LIMIT", "200"}});
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_FALSE(has(run, "velmar-client 0.2.3 (UAT)"));
    EXPECT_FALSE(has(run, "DASH_DATA_PREP_LIMIT must be"));
    EXPECT_TRUE(has(run, "[app] binary built "));  // not a log record: always written
}

TEST(ClientRun, ClosedStandardErrorDoesNotEndTheClient) {
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "socket" : "pipe");
        // The reader leaves after the first frame; the client still writes its closing lines.
        const ClientOutcome run = run_client_with(RunOptions{.stderr_socket = socket, .close_after_frame = true});
        EXPECT_TRUE(run.saw_frame);
        EXPECT_EQ(run.exit_code, 0);
    }
}

TEST(ClientRun, LogFileSizeLimitIsReportedOnceAndTheClientGoesOn) {
    const ClientOutcome run =
        run_client_with(RunOptions{.env = {{"SPDLOG_LEVEL", "info"}},
                                   .file_limit = rlim_t{64},
                                   // The workspace record cannot be written either: the first close
                                   // is refused with a notice, and closing again leaves.
                                   .close_again_on = "flow is ABORTED: Saving the workspace record failed"});
    SCOPED_TRACE(run.err);
    EXPECT_TRUE(run.saw_frame);
    EXPECT_EQ(run.exit_code, 0);
    const std::string report = "cannot write the log file ";
    const auto first = run.err.find(report);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(run.err.find(report, first + 1), std::string::npos);  // once, however many lines fail
    EXPECT_NE(run.err.find("File too large"), std::string::npos);
    EXPECT_LE(run.log.size(), 64u);
    EXPECT_TRUE(has(run, "INFO  [platform] [shell] undecorated drop shadows"));  // later lines still reach stderr
}

namespace {


// The UTF-8 window names (_NET_WM_NAME) of the top-level windows on the display.
std::vector<std::string> window_names(const std::string& display_name) {
    std::vector<std::string> names;
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return names;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    const Atom name_atom = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned index = 0; index < count; ++index) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[index], name_atom, 0, 1024, False, utf8, &type, &format, &items, &after,
                                   &data) == Success && data) {
                if (type == utf8) names.emplace_back(reinterpret_cast<const char*>(data), items);
                XFree(data);
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return names;
}

}  // namespace

// The title carries a dash that the "C" locale cannot hold; window managers show it only when
// the UTF-8 name is set.
TEST(ClientRun, WindowTitleReachesTheWindowManagerAsUtf8) {
    velmar::test_support::VirtualDisplay x_server("800x600x24");
    if (x_server.name().empty()) GTEST_SKIP() << "needs Xvfb to read window properties back";
    std::vector<std::string> names;
    RunOptions options{.env = {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", x_server.name()}, {"LC_ALL", "C"}}};
    const auto titled = [](const std::vector<std::string>& shown) {
        return std::any_of(shown.begin(), shown.end(), [](const std::string& name) { return name.starts_with("dashboard \u2014 "); });
    };
    // Waits for the title rather than guessing when the host's first pump has set it.
    options.at_first_frame = [&] {
        names = window_names(x_server.name());
        return titled(names);
    };
    const ClientOutcome run = run_client_with(options);
    SCOPED_TRACE(run.err);
    EXPECT_TRUE(run.saw_frame);
    EXPECT_EQ(run.exit_code, 0);
    // The first title, or the one the host's first pump gave it ("dashboard \u2014 <user>").
    EXPECT_TRUE(titled(names)) << "no window took a \"dashboard \u2014 \" title within 30 s of the first frame: "
                               << testing::PrintToString(names);
}

TEST(ClientRun, InitOverTheMockInOrder) {
    const ClientOutcome run = run_client({});
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.exit_code, 0);
    std::size_t previous = 0;
    for (const char* line : {"[deck] switch motion: push", "[viewer] DIRECT DRAW", "| cuts: pool (M3;",
                             "[app] viewer ready (world restoring from the service)\n",
                             "[access] the team feed is the mock arm", "[app] init complete — entering event loop\n",
                             "[app] first frame presented\n"}) {
        const std::size_t at = run.err.find(line, previous);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line;
        previous = at;
    }
    EXPECT_FALSE(has(run, "[router]"));
}

TEST(ClientRun, OfflineModeConflictsEndWithStatusOne) {
    const std::pair<std::map<std::string, std::optional<std::string>>, std::string> kCases[] = {
        // Printed as they are.
        {{{"DASH_REPLAY_HTTP", "127.0.0.1:9000"}}, "\n[app] DASH_REPLAY_HTTP requires DASH_REPLAY and VELMAR_LIVE=0\n"},
        // Logged at error level.
        {{{"DASH_CAPTURE", "/tmp/capture"}, {"DASH_REPLAY", "/tmp/corpus"}},
         "ERROR [velmar_client] [app] DASH_CAPTURE records the LIVE service's dashboards; set VELMAR_LIVE=1 (or unset "
         "DASH_CAPTURE)"},
    };
    for (const auto& [extra, text] : kCases) {
        const ClientOutcome run = run_client(extra);
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_FALSE(run.saw_frame);
        EXPECT_TRUE(has(run, text));
        EXPECT_FALSE(has(run, "[app] init complete"));
    }
}

TEST(ClientRun, LiveConfigFailureRefusesInsteadOfRunningTheMock) {
    // A file where the environment's identity folder belongs: the session and REST configurations fail.
    const auto home = std::filesystem::temp_directory_path() / ("velmar-e2e-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    std::ofstream(home / "VELMAR_BROKEN") << "not a folder";
    const ClientOutcome run = run_client({{"VELMAR_LIVE", "1"}, {"VELMAR_ENV", "BROKEN"},
                                          {"CHAT_URL", "ws://127.0.0.1:9/ws"}, {"REST_URL", "http://127.0.0.1:9"}});
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_FALSE(run.saw_frame);
    EXPECT_TRUE(has(run, "ERROR [velmar_client] [app] LIVE but the auth config failed: "));
    EXPECT_TRUE(has(run, "ERROR [velmar_client] [app] LIVE but the REST config failed: "));
    EXPECT_TRUE(has(run, "ERROR [velmar_client] [app] refusing to start the MOCK when LIVE was asked for -- VELMAR_LIVE=0 "
                         "runs the mock"));
    EXPECT_FALSE(has(run, "[app] init complete"));
}

namespace {

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry of `folder` whose name starts with `prefix`.
std::vector<std::filesystem::path> named(const std::filesystem::path& folder, const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
}

struct TempHome {
    explicit TempHome(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("velmar-e2e-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempHome() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

}  // namespace

// The stored files the client reads at start: one cut short is never written over by a run and
// a quit; it is set aside under a name that says so, and the line says where.
TEST(ClientRun, AnUnreadableStoredFileIsKeptThroughARunAndAQuit) {
    const TempHome home("stored");
    const ClientOutcome first = run_client_with(RunOptions{.home = home.path});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    std::filesystem::path store;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path))
        if (entry.path().filename() == "mock-store.json") store = entry.path();
    ASSERT_FALSE(store.empty()) << first.err;
    const std::filesystem::path record = store.parent_path() / "desk.head" / "workspace.json";
    if (!std::filesystem::exists(record)) {
        std::filesystem::create_directories(record.parent_path());
        std::ofstream(record) << "{}";
    }
    const std::string corrupt = "{\"users\": [";
    for (const std::filesystem::path& file : {store, record}) {
        SCOPED_TRACE(file.string());
        std::ofstream(file, std::ios::trunc | std::ios::binary) << corrupt;
        const ClientOutcome run = run_client_with(RunOptions{.home = home.path});
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_TRUE(run.saw_frame);
        const auto aside = named(file.parent_path(), file.filename().string() + ".unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(file_text(aside[0]), corrupt);
        EXPECT_TRUE(has(run, ") -- kept as " + aside[0].string() + ";"));
        EXPECT_NE(file_text(file), corrupt);  // what the quit wrote is a fresh file beside it
        std::filesystem::remove(aside[0]);
    }
}

// A replay folder is outside input: a store that would block or never end is refused at once.
TEST(ClientRun, AReplayStoreThatIsNotARegularFileIsRefused) {
    const TempHome home("replay");
    const auto folder = home.path / "corpus";
    std::filesystem::create_directories(folder);
    const std::pair<std::function<void()>, std::string> kCases[] = {
        {[&] { ASSERT_EQ(::mkfifo((folder / "mock-store.json").c_str(), 0600), 0); }, "not a regular file"},
        {[&] { std::filesystem::create_symlink("/dev/zero", folder / "mock-store.json"); }, "not a regular file"},
    };
    for (const auto& [plant, reason] : kCases) {
        SCOPED_TRACE(reason);
        std::filesystem::remove(folder / "mock-store.json");
        plant();
        const auto started = std::chrono::steady_clock::now();
        const ClientOutcome run = run_client({{"DASH_REPLAY", folder.string()}});
        const auto took = std::chrono::duration<double>(run.ended_at - started).count();
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_FALSE(run.saw_frame);
        EXPECT_TRUE(has(run, "the captured corpus " + (folder / "mock-store.json").string() + " is unreadable: " + reason));
        std::printf("replay store refused (%s) in %.3f s\n", reason.c_str(), took);
    }
}

// A replay with its data views served over loopback HTTP: the persistence host keeps the replay's
// dashboard service slot and the server is installed into it before the dashboards ask for data.
// Nothing listens on the port; the client runs, presents and closes all the same.
TEST(ClientRun, AReplayOverLoopbackHttpRunsOnTheHostsServiceSlot) {
    const TempHome home("http-replay");
    ASSERT_EQ(run_client_with(RunOptions{.home = home.path}).exit_code, 0);
    std::filesystem::path store;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path))
        if (entry.path().filename() == "mock-store.json") store = entry.path();
    ASSERT_FALSE(store.empty());
    const auto corpus = home.path / "corpus";
    std::filesystem::create_directories(corpus);
    std::filesystem::copy_file(store, corpus / "mock-store.json");
    const ClientOutcome run = run_client({{"DASH_REPLAY", corpus.string()}, {"DASH_REPLAY_HTTP", "127.0.0.1:9"}});
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.saw_frame);
    EXPECT_TRUE(has(run, "[http-replay] loopback=127.0.0.1:9 "));
    EXPECT_TRUE(has(run, "[app] viewer ready (world restoring from the service)"));
}

// SIGTERM ends the client at any moment of start-up: before the loop serves events it ends the
// process at once (status 128 + 15), after that it closes the window (status 0). A long start-up:
// a replay of the seeded store filled to 20,000 dashboards.
TEST(ClientRun, TerminationIsHonouredAtAnyMomentOfStartUp) {
    const TempHome home("sigterm");
    ASSERT_EQ(run_client_with(RunOptions{.home = home.path}).exit_code, 0);
    std::filesystem::path store;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path))
        if (entry.path().filename() == "mock-store.json") store = entry.path();
    ASSERT_FALSE(store.empty());
    const auto corpus = home.path / "corpus";
    std::filesystem::create_directories(corpus);
    std::filesystem::copy_file(store, corpus / "mock-store.json");
    for (const int after_ms : {0, 30, 100, 300, 1000}) {
        SCOPED_TRACE(after_ms);
        const ClientOutcome run = run_client_with(RunOptions{.env = {{"DASH_REPLAY", corpus.string() + ":20000"}},
                                                             .terminate_after = std::chrono::milliseconds(after_ms)});
        SCOPED_TRACE(run.err);
        ASSERT_TRUE(run.terminated_at.has_value());
        EXPECT_TRUE(run.exit_code == 128 + SIGTERM || run.exit_code == 0) << run.exit_code;
        std::printf("SIGTERM at %d ms: status %d, ended %.3f s after the signal%s\n", after_ms, run.exit_code,
                    std::chrono::duration<double>(run.ended_at - *run.terminated_at).count(),
                    run.saw_frame ? " (after the first frame)" : "");
    }
}
