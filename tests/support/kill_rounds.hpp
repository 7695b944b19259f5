#pragma once
// Kill rounds over the save probe (tests/e2e/save_probe.cpp): each round starts the probe
// saving every file over and over, kills it with SIGKILL at a random moment, and reads every file
// back the way the client does. A file is "old" when it still holds the version the previous
// round left, "new" when it holds a later one, "corrupt" when it cannot be read or holds a
// version never written. The end-to-end test runs 200 rounds, the benchmark 1,000.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace velmar::test_support {

struct KillTally {
    int rounds = 0;
    int kills = 0;          // rounds in which the probe was still running when killed
    int files_checked = 0;  // files read back, over all rounds
    int old_versions = 0;
    int new_versions = 0;
    int corrupt = 0;
    std::vector<std::string> failures;  // "round N: <file> unreadable: <why>", the first few
};

namespace kill_rounds_detail {

inline int spawn_and_wait(const std::vector<std::string>& args, std::string* out,
                          std::optional<std::chrono::microseconds> kill_after, bool* killed) {
    int pipe_fds[2];
    if (out != nullptr && ::pipe(pipe_fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    }
    // The probe's own lines (the capture's announcement, each round) are not the test's.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (out != nullptr) ::close(pipe_fds[1]);
    if (spawned != 0) {
        if (out != nullptr) ::close(pipe_fds[0]);
        return -1;
    }
    if (kill_after) {
        std::this_thread::sleep_for(*kill_after);
        *killed = ::waitpid(pid, nullptr, WNOHANG) == 0;
        ::kill(pid, SIGKILL);
    }
    if (out != nullptr) {
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
            out->append(buffer, static_cast<std::size_t>(got));
        ::close(pipe_fds[0]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace kill_rounds_detail

// `probe` is the save probe's path; `folder` an empty folder of its own. Kill moments are drawn
// uniformly from [0, `longest`].
inline KillTally run_kill_rounds(const std::string& probe, const std::filesystem::path& folder, int rounds,
                                 std::chrono::microseconds longest, std::uint64_t seed) {
    using namespace kill_rounds_detail;
    KillTally tally;
    std::mt19937_64 random(seed);
    std::map<std::string, std::uint64_t> last;  // each file's version after the previous round
    for (int round = 0; round < rounds; ++round) {
        // Versions of round r start at r * 10^9: a version below it is one an earlier round wrote.
        const std::uint64_t first = static_cast<std::uint64_t>(round + 1) * 1'000'000'000ull;
        const std::chrono::microseconds after(static_cast<std::int64_t>(random() % (longest.count() + 1)));
        bool killed = false;
        spawn_and_wait({probe, "write", folder.string(), std::to_string(first)}, nullptr, after, &killed);
        std::string report;
        spawn_and_wait({probe, "check", folder.string()}, &report, std::nullopt, nullptr);
        ++tally.rounds;
        tally.kills += killed ? 1 : 0;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t space = line.find(' ');
            const std::string name = line.substr(0, space);
            const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
            const bool ever_written = last.contains(name);
            // Before the first save of a file completes there is nothing to read yet.
            if (!ever_written && rest == "unreadable: missing") continue;
            ++tally.files_checked;
            if (rest.starts_with("unreadable: ")) {
                ++tally.corrupt;
                if (tally.failures.size() < 5) tally.failures.push_back("round " + std::to_string(round) + ": " + line);
                continue;
            }
            const std::uint64_t version = std::stoull(rest);
            const bool is_old = ever_written && version == last[name];
            const bool is_new = version >= first;
            if (is_old) ++tally.old_versions;
            else if (is_new) ++tally.new_versions;
            else {
                ++tally.corrupt;
                if (tally.failures.size() < 5)
                    tally.failures.push_back("round " + std::to_string(round) + ": " + line + " (never written)");
            }
            last[name] = version;
        }
    }
    return tally;
}

}  // namespace velmar::test_support
