// Reliability of the local files under a hard kill: a child process runs 200 saves through the
// persistence host (a new version of a dashboard and a changed workspace record each) and is
// killed with SIGKILL at a random moment. Every file left behind must read back, byte for byte,
// as one of the contents the run writes: the old one or the new one, never a torn mix.
// CI runs two rounds; VELMAR_KILL_ROUNDS asks for more.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/velmar_client/persist/host_step.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/tests/persist_fake_stage.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

namespace dp = dashboard_persist;
constexpr int kSaves = 200;

// The same saves in the same order wherever it runs, so that the parent knows every content
// the child can write.
struct SaveRun {
    ManualClock clock{std::chrono::system_clock::time_point(std::chrono::milliseconds(1'790'000'000'000))};
    testing_persist::FakeStage stage;
    std::unique_ptr<PersistHost> host;
    PanelId panel = 0;

    SaveRun() {
        PersistServices services;
        services.clock = &clock;
        services.say = [](std::string_view) {};
        services.stage = &stage;
        host = PersistHost::open_mock("KILL", std::move(services));
        host->browser_request({BrowserRequest::Kind::kOpen, "d-1"});
        run_persist_pass(*host, stage);
        run_persist_pass(*host, stage);
        panel = host->records().begin()->first;
        host->reconcile_all(stage.stage(), true);
        host->wait_for_writer();
    }
    void save(int number, int progress = -1) {
        stage.panel(panel).retitle_first_tab(fmt::format("v{}", number));
        host->note_theme(fmt::format("t{}", number));
        clock.advance(std::chrono::milliseconds(1100));  // past the handoff debounce
        host->reconcile_all(stage.stage(), false);
        host->save_panel(panel);
        run_persist_pass(*host, stage);
        run_persist_pass(*host, stage);
        // Tells the parent how far the run got, so that kills spread over the whole run.
        const char byte = 1;
        if (progress >= 0 && ::write(progress, &byte, 1) != 1) ::_exit(3);
    }
    std::filesystem::path store_file() const { return host->store_file(); }
    std::filesystem::path workspace_file() const { return host->workspace_path(); }
};

TEST(PersistKill, FilesReadBackWholeAfterAKillDuringSaves) {
    // Every content the run writes, in a run that is not killed.
    std::set<std::string> stores, records;
    {
        // The contents do not depend on the folder: memory-backed when there is one, as fsync
        // dominates the run otherwise.
        std::optional<std::string> tmp_dir;
        if (const char* tmp = std::getenv("TMPDIR")) tmp_dir = tmp;
        if (::access("/dev/shm", W_OK) == 0) tmp_dir = "/dev/shm";
        test_support::ScopedEnv tmp("TMPDIR", tmp_dir);
        test_support::TempDir data;
        test_support::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
        SaveRun run;
        stores.insert(testing_persist::read_file(run.store_file()));
        records.insert(testing_persist::read_file(run.workspace_file()));
        for (int number = 1; number <= kSaves; ++number) {
            run.save(number);
            run.host->wait_for_writer();
            stores.insert(testing_persist::read_file(run.store_file()));
            records.insert(testing_persist::read_file(run.workspace_file()));
        }
        ASSERT_EQ(stores.size(), kSaves + 1u) << "each save writes a new store";
        ASSERT_EQ(records.size(), kSaves + 1u) << "each save hands over a new record";
    }

    int rounds = 2;
    if (const char* asked = std::getenv("VELMAR_KILL_ROUNDS")) rounds = std::max(1, std::atoi(asked));
    std::mt19937_64 random(std::random_device{}());
    for (int round = 0; round < rounds; ++round) {
        test_support::TempDir data;
        test_support::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
        // After a random number of finished saves, a random part of the next one in.
        const int after = std::uniform_int_distribution<int>(0, kSaves - 1)(random);
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20'000)(random));
        SCOPED_TRACE(fmt::format("round {}: killed {} us after save {} of {}", round, delay.count(), after, kSaves));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            SaveRun run;
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
            for (int number = 1; number <= kSaves; ++number) run.save(number, ready[1]);
            run.host->wait_for_writer();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        for (int seen = 0; seen <= after; ++seen) ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child stopped early";
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(ready[0]);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

        const std::filesystem::path folder = data.path() / "VELMAR_KILL";
        EXPECT_TRUE(stores.contains(testing_persist::read_file(folder / "mock-store.json"))) << "the store is torn";
        EXPECT_TRUE(records.contains(testing_persist::read_file(folder / "desk.head" / "workspace.json"))) << "the record is torn";
        // And the next start reads both.
        testing_persist::FakeStage stage;
        std::vector<std::string> lines;
        PersistServices services;
        services.say = [&](std::string_view line) { lines.emplace_back(line); };
        services.stage = &stage;
        auto host = PersistHost::open_mock("KILL", std::move(services));
        EXPECT_EQ(lines.front(), "[persist] corpus loaded from " + (folder / "mock-store.json").string());
        EXPECT_EQ(host->workspace().open.size(), 1u);
    }
}

}  // namespace
}  // namespace velmar::velmar_client
