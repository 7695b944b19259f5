/*
 * Checks the background record writer by its outward behaviour: a newer record replaces one still
 * pending, a failed or throwing write leaves the writer usable and raises a flag that take_failed
 * clears, and destruction finishes pending work. Each test submits records, lets the writer finish
 * through wait_idle or by destroying it, then looks at the files, the said lines or the flag.
 * WriterSaid collects the lines under a lock, since they may arrive from the writer's thread while
 * the test reads.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

#include "app/velmar_client/slots/record_writer.hpp"

namespace velmar::velmar_client {
namespace {

using dashboard_persist::DashboardUserState;
namespace fs = std::filesystem;

DashboardUserState record_with_theme(std::string theme) {
    DashboardUserState record;
    record.theme = std::move(theme);
    return record;
}

// Lines the writer said, read from the test thread.
struct WriterSaid {
    // Taken for the append and for the read. The callback made by fn points at this object, so it
    // has to outlive the writer; the tests that use it declare it first.
    std::mutex lock;
    std::vector<std::string> lines;
    RecordWriter::SayFn fn() {
        return [this](std::string_view line) {
            std::lock_guard guard(lock);
            lines.emplace_back(line);
        };
    }
    std::vector<std::string> taken() {
        std::lock_guard guard(lock);
        // Hands over the collected lines and leaves the list empty, so a later call returns what
        // was said since this one.
        return std::exchange(lines, {});
    }
};

class RecordWriterTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and sibling tests out of one
        // another's folders.
        folder_ = fs::temp_directory_path() / fmt::format("velmar-record-writer-{}-{}", ::getpid(),
                                                          testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(RecordWriterTest, AFailedWriteIsReportedOnceAndTheNextHandOverWritesAgain) {
    WriterSaid said;
    const RecordWriter writer = RecordWriter::spawn({}, said.fn());
    EXPECT_FALSE(writer.take_failed());
    writer.wait_idle();  // nothing pending, nothing running: returns at once

    // A file where the folder should be: the folder cannot be created.
    const fs::path blocker = folder_ / "blocker";
    std::ofstream(blocker) << "not a folder";
    writer.submit(blocker / "dashboards" / "workspace.json", record_with_theme("Dusk"));
    writer.wait_idle();
    const auto lines = said.taken();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[persist] RECORD WRITE FAILED (" + (blocker / "dashboards").string() + ": "))
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with(") -- the next dirty tick writes again")) << lines[0];
    EXPECT_TRUE(writer.take_failed());
    // The call above cleared the flag, so one failure is not reported twice.
    EXPECT_FALSE(writer.take_failed());

    const fs::path target = folder_ / "dashboards" / "workspace.json";
    writer.submit(target, record_with_theme("Dusk"));
    writer.wait_idle();
    EXPECT_TRUE(said.taken().empty());
    EXPECT_FALSE(writer.take_failed());
    const auto loaded = DashboardUserState::load(target);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, record_with_theme("Dusk"));
    // A single entry means that the write left no helper file beside workspace.json.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(RecordWriterTest, OnlyTheNewestPendingRecordIsWrittenAndAPanicIsSurvived) {
    std::mutex lock;
    std::condition_variable changed;
    bool first_started = false, release_first = false;
    std::vector<std::string> written;
    const auto write = [&](const fs::path&, const DashboardUserState& record) -> std::expected<void, FileReplaceError> {
        std::unique_lock guard(lock);
        if (written.empty() && !first_started) {
            first_started = true;
            changed.notify_all();
            // Holds the first write open until the test has submitted two more. The wait gives up
            // the lock while it sleeps, so the test can take it to read first_started and set
            // release_first.
            changed.wait(guard, [&] { return release_first; });
        }
        written.push_back(*record.theme);
        if (*record.theme == "boom") throw std::runtime_error("disk on fire");
        return {};
    };
    WriterSaid said;
    const RecordWriter writer = RecordWriter::spawn(write, said.fn());
    writer.submit(folder_ / "workspace.json", record_with_theme("first"));
    {
        // Without this wait, "second" could replace "first" before its write began, and the
        // expected list would depend on timing.
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return first_started; });
    }
    // While the first write runs, two more arrive: only the newer is written after it.
    writer.submit(folder_ / "workspace.json", record_with_theme("second"));
    writer.submit(folder_ / "workspace.json", record_with_theme("third"));
    {
        std::lock_guard guard(lock);
        release_first = true;
    }
    changed.notify_all();
    writer.wait_idle();
    // No write is running once wait_idle has returned, so the vector is read here without the
    // lock.
    EXPECT_EQ(written, (std::vector<std::string>{"first", "third"}));
    EXPECT_FALSE(writer.take_failed());

    writer.submit(folder_ / "workspace.json", record_with_theme("boom"));
    writer.wait_idle();
    EXPECT_EQ(said.taken(), std::vector<std::string>{"[persist] RECORD WRITE PANICKED -- the next dirty tick writes again"});
    EXPECT_TRUE(writer.take_failed());
    writer.submit(folder_ / "workspace.json", record_with_theme("after"));
    writer.wait_idle();
    EXPECT_EQ(written.back(), "after");
    EXPECT_FALSE(writer.take_failed());
}

TEST_F(RecordWriterTest, DroppingTheWriterWritesWhatIsPendingAndJoinsItsThread) {
    const fs::path target = folder_ / "dashboards" / "workspace.json";
    {
        const RecordWriter writer = RecordWriter::spawn();
        writer.submit(target, record_with_theme("Dawn"));
    }
    // The writer went out of scope without wait_idle, so the file is there only if the destructor
    // let the write finish.
    const auto loaded = DashboardUserState::load(target);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, record_with_theme("Dawn"));
}

}  // namespace
}  // namespace velmar::velmar_client
