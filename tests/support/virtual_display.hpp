#pragma once
// An X server of a test's own: Xvfb on the first free display, ended with the object. Header
// only, so that the benches that drive the client on X use it too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace velmar::test_support {

class VirtualDisplay {
public:
    // `screen` is Xvfb's screen geometry, "WIDTHxHEIGHTxDEPTH". No name when none could be started.
    explicit VirtualDisplay(const std::string& screen);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
};

inline VirtualDisplay::VirtualDisplay(const std::string& screen) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string args[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", screen};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    char digit = 0;
    pollfd entry{fds[0], POLLIN, 0};
    while (started && ::poll(&entry, 1, 10'000) > 0 && ::read(fds[0], &digit, 1) == 1 && digit != '\n') number += digit;
    ::close(fds[0]);
    if (!started) pid_ = 0;
    if (!number.empty()) name_ = ":" + number;
}

inline VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace velmar::test_support
