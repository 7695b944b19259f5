// The client's writers under kill -9: 200 rounds of the save probe killed at random moments, and
// every file afterwards the old or the new version, readable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/kill_rounds.hpp"

namespace {

using namespace std::chrono_literals;

TEST(DurableFiles, EveryFileIsTheOldOrTheNewVersionAfterAKill) {
    const auto folder = std::filesystem::temp_directory_path() / ("velmar-kill-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const velmar::test_support::KillTally tally =
        velmar::test_support::run_kill_rounds(SAVE_PROBE_BINARY, folder, 200, 150ms, 125);
    std::filesystem::remove_all(folder);
    for (const std::string& failure : tally.failures) ADD_FAILURE() << failure;
    EXPECT_EQ(tally.corrupt, 0);
    EXPECT_GT(tally.kills, 0);
    EXPECT_GT(tally.new_versions, 0);
    std::printf("kill rounds: %d, killed while saving: %d, files checked: %d, old %d, new %d, corrupt %d\n",
                tally.rounds, tally.kills, tally.files_checked, tally.old_versions, tally.new_versions, tally.corrupt);
}

}  // namespace
