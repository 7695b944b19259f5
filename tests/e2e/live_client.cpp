/*
 * Starts the client as a child process with a composed environment and gathers its standard error
 * through a pipe. A reader thread appends to one buffer under a lock and wakes waiting callers, so
 * tests can follow the log while the client runs. The exit status is collected once and kept, and
 * later calls answer from it. Shutdown signals or waits for the child first and joins the reader
 * afterwards, since the reader ends when the pipe does.
 */
#include "tests/e2e/live_client.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace velmar::e2e {

using namespace std::chrono_literals;

LiveClient::LiveClient(const std::filesystem::path& home,
                       const std::map<std::string, std::optional<std::string>>& env) {
    std::filesystem::create_directories(home);
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // Splits at the first equals sign, so "A=b=c" gives A the value "b=c".
        if (const auto equals = text.find('='); equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Dropped before the caller's values are laid on, so a setting in the developer's shell cannot
    // leak in while a test can still set the same name.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DASH_WINDOW", "DASH_GOLDEN_HOLD", "SPDLOG_LEVEL", "DASH_REPLAY",
                             "DASH_CAPTURE", "DASH_REPLAY_HTTP", "DASH_CAPTURE_PASSIVE", "IMPERSONATE"})
        variables.erase(name);
    variables["SDL_VIDEODRIVER"] = "offscreen";
    variables["XDG_DATA_HOME"] = home.string();
    variables["VELMAR_LIVE"] = "1";
    variables["VELMAR_ENV"] = "UAT";
    variables["DASH_TODAY"] = "20240315";
    variables["TZ"] = "UTC";
    for (const auto& [name, value] : env) {
        if (value) variables[name] = *value;
        else variables.erase(name);
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    // These pointers look into the strings of entries, which must be complete by now and outlive
    // the spawn; the list has to end with a null.
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int fds[2];
    // Close-on-exec applies to both ends, but the copy made on standard error stays open in the
    // child. The parent must close its own write end after the spawn, or the reader would never
    // see end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the client's standard error";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // The backends' sockets in this process are opened without close-on-exec: the client must
    // not hold their listeners or their connections.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    std::string program = VELMAR_CLIENT_BINARY;
    char* argv[] = {program.data(), nullptr};
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawn returns its error number. With pid_ back at -1, closing sends no signal and
    // wait_exit gives -1.
    if (spawned != 0) {
        ::close(fds[0]);
        pid_ = -1;
        ADD_FAILURE() << "cannot start " << program;
        return;
    }
    reader_ = std::thread([this, fd = fds[0]] { read_loop(fd); });
}

LiveClient::~LiveClient() {
    if (pid_ > 0 && !exit_code_) close(20s);
    // running() can collect the exit without joining, and destroying a joinable thread would
    // terminate the test process.
    if (reader_.joinable()) reader_.join();
}

void LiveClient::read_loop(int fd) {
    char buffer[4096];
    for (;;) {
        const auto got = ::read(fd, buffer, sizeof buffer);
        // Zero means the write ends are closed; a read error ends the loop too.
        if (got <= 0) break;
        std::lock_guard hold(lock_);
        err_.append(buffer, static_cast<std::size_t>(got));
        grew_.notify_all();
    }
    ::close(fd);
    std::lock_guard hold(lock_);
    ended_ = true;
    grew_.notify_all();
}

bool LiveClient::wait_for(std::string_view text, std::chrono::seconds limit) {
    std::unique_lock hold(lock_);
    // The end of the output also wakes the wait, so the text is looked up again to tell the two
    // apart.
    return grew_.wait_for(hold, limit, [&] { return err_.find(text) != std::string::npos || ended_; }) &&
           err_.find(text) != std::string::npos;
}

std::string LiveClient::err() const {
    std::lock_guard hold(lock_);
    return err_;
}

int LiveClient::close(std::chrono::seconds limit) {
    // The close button stands from the window's first picture on; a quit signal before it ends
    // the process at once. The picture is drawn on the render thread, so it may still be on its way.
    wait_for("[app] first frame presented", std::chrono::seconds(30));
    if (pid_ > 0 && !exit_code_) ::kill(pid_, SIGTERM);
    return wait_exit(limit);
}

bool LiveClient::running() {
    if (exit_code_ || pid_ <= 0) return false;
    int status = 0;
    // Zero means still running. A match reaps the child, so its status must be stored here.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    // An exit with 3 gives 3; death by signal 9 gives 137.
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

void LiveClient::kill() {
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exit_code_ = 128 + SIGKILL;
    if (reader_.joinable()) reader_.join();
}

int LiveClient::wait_exit(std::chrono::seconds limit) {
    if (exit_code_) return *exit_code_;
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the client did not end within " << limit.count() << " s";
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Joining drains the pipe, so err() then holds the last lines too.
    if (reader_.joinable()) reader_.join();
    return *exit_code_;
}

}  // namespace velmar::e2e
