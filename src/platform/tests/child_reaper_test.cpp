/*
 * Runs real child processes against ChildReaper: ended children must vanish from /proc, and a
 * running child must outlive the reaper that adopted it.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/process/child_reaper.hpp"
#include "tests/support/fixtures.hpp"

extern char** environ;

using namespace velmar::platform;
using namespace std::chrono_literals;

namespace {

pid_t spawn(std::string program, std::string argument) {
    // argv needs writable char pointers, so both strings are taken by value and stay alive through
    // the spawn call.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    return pid;
}

// A zombie keeps its /proc entry until someone collects it.
bool collected(pid_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }

}  // namespace

TEST(ChildReaper, CollectsChildrenThatEnd) {
    ChildReaper reaper;
    const pid_t quick = spawn("true", "");
    const pid_t slower = spawn("sleep", "0.2");
    reaper.adopt(quick);
    reaper.adopt(slower);
    velmar::test_support::wait_until([&] { return collected(quick) && collected(slower); });
    EXPECT_TRUE(collected(quick));
    EXPECT_TRUE(collected(slower));
}

TEST(ChildReaper, DroppingItLeavesARunningChildAlone) {
    const pid_t sleeper = spawn("sleep", "1000");
    {
        ChildReaper reaper;
        reaper.adopt(sleeper);
    }  // must not wait for the child
    // Signal 0 delivers nothing; it only asks whether the process still exists.
    EXPECT_EQ(::kill(sleeper, 0), 0);
    ::kill(sleeper, SIGKILL);
    // waitpid returns the pid only if nobody has collected the child yet, so this also shows that
    // the reaper left it alone.
    int status = 0;
    EXPECT_EQ(::waitpid(sleeper, &status, 0), sleeper);
}
