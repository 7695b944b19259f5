// On the live arm no timer pumps the host while its requests are out: the backend's replies wake
// it. A question the host queues by itself (a browser button's rename, describe or delete) has no
// reply coming, so the host asks for the next pump itself until the question is on screen.
#include <gtest/gtest.h>

#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/tests/persist_host_fixture.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"

namespace velmar::velmar_client {
namespace {

namespace dp = dashboard_persist;

// The mock corpus answering as the live arm does.
class LiveCorpus final : public StoreArm {
public:
    StoreArmKind kind() const override { return StoreArmKind::kLive; }
    std::optional<std::string> user_id() const override { return std::string("desk.head"); }
    dp::JobId list() override { return store.list(); }
    dp::JobId load(std::string_view id, dp::VersionRef version) override { return filed(store.load(id, version)); }
    dp::JobId history(std::string_view id) override { return filed(store.history(id)); }
    dp::JobId create(std::string_view name, std::string_view text, dp::DefinitionDoc doc) override {
        return store.create(name, text, std::move(doc));
    }
    dp::JobId save(std::string_view id, std::uint32_t base, dp::DefinitionDoc doc) override {
        return store.save(id, base, std::move(doc));
    }
    dp::JobId rename(std::string_view id, std::string_view name) override { return store.rename(id, name); }
    dp::JobId describe(std::string_view id, std::string_view text) override { return store.set_description(id, text); }
    dp::JobId set_visibility(std::string_view id, dp::Visibility v) override { return store.set_visibility(id, v); }
    dp::JobId delete_doc(std::string_view id) override { return store.delete_doc(id); }
    void pump(std::uint64_t now_ms) override {
        unsent = false;
        store.pump(now_ms);
    }
    // As the live service: a load or history request goes out at the next pump.
    bool awaits_pump() const override { return unsent; }
    dp::JobId filed(dp::JobId job) {
        unsent = true;
        return job;
    }
    bool unsent = false;
    // As the live service with socket commands in flight: their earliest deadline.
    std::optional<std::int64_t> due_ms() const override { return due; }
    std::optional<std::int64_t> due;
    std::vector<dp::StoreReply> take_replies() override { return store.take_replies(); }
    const dp::Store* local_store() const override { return nullptr; }
    bool switch_user(std::string_view) override { return false; }

    dp::MockStore store = dp::seed_corpus();
};

class LiveQuestionTest : public PersistHostTest {
protected:
    void boot_live() {
        PersistServices services;
        services.clock = &clock_;
        services.say = said();
        services.stage = &stage_;
        auto arm = std::make_unique<LiveCorpus>();
        arm_ = arm.get();
        host_ = std::make_unique<PersistHost>(std::move(arm), folder(), folder() / "unused-live-store.json",
                                              std::move(services), false);
        host_->set_browser_open(true);
        for (int pass = 0; pass < 4; ++pass) pump();
    }
    LiveCorpus* arm_ = nullptr;
};

TEST_F(LiveQuestionTest, AQuestionQueuedByABrowserButtonAsksForTheNextPumpUntilItShows) {
    using Kind = BrowserRequest::Kind;
    const auto period = std::chrono::nanoseconds(16'667'000);
    const auto now = std::chrono::steady_clock::time_point{};  // before any timer the host keeps
    for (const Kind kind : {Kind::kRename, Kind::kDescribe, Kind::kDelete}) {
        SCOPED_TRACE(static_cast<int>(kind));
        boot_live();
        ASSERT_FALSE(host_->open_dialog());
        const auto before = host_->next_deadline(now, period);
        host_->browser_request({kind, "d-1"});
        ASSERT_FALSE(host_->open_dialog()) << "the request only queues its question";
        EXPECT_EQ(host_->next_deadline(now, period), now + period);
        ASSERT_TRUE(host_->show_next_dialog());
        EXPECT_EQ(host_->next_deadline(now, period), before) << "an open question waits for the user, not the pump";
        host_.reset();
    }
}

// A browser pick's preview (or its history) is filed after the pump in which the pick was seen:
// the host asks for the next pump, so the request does not wait for the clock's next wake.
TEST_F(LiveQuestionTest, ARequestFiledAfterThePumpAsksForTheNextOne) {
    const auto period = std::chrono::nanoseconds(16'667'000);
    const auto now = std::chrono::steady_clock::time_point{};
    boot_live();
    const auto before = host_->next_deadline(now, period);
    ASSERT_NE(before, now + period) << "a settled host asks for no pump of its own";
    host_->set_wanted_preview(std::pair{dp::DashboardDocId("d-1"), dp::VersionRef::pin(1)});
    EXPECT_EQ(host_->next_deadline(now, period), now + period);
    pump();
    EXPECT_EQ(host_->next_deadline(now, period), before) << "once sent, the reply wakes the host";
    host_->browser_request({BrowserRequest::Kind::kHistory, "d-1"});
    EXPECT_EQ(host_->next_deadline(now, period), now + period);
}

// The store's commands in flight time out at a pump: the host wakes the loop at the earliest
// deadline, which the store keeps on the wall clock; one already past asks for a pump now.
TEST_F(LiveQuestionTest, TheStoresCommandDeadlineWakesTheLoop) {
    const auto period = std::chrono::nanoseconds(16'667'000);
    const auto now = std::chrono::steady_clock::time_point{};
    boot_live();
    const auto before = host_->next_deadline(now, period);
    const auto wall = static_cast<std::int64_t>(epoch_millis(clock_.wall_now()));
    const std::pair<std::int64_t, std::chrono::milliseconds> cases[] = {
        {wall + 4'000, std::chrono::milliseconds(4'000)},
        {wall, std::chrono::milliseconds(0)},
        {wall - 9'000, std::chrono::milliseconds(0)},
    };
    for (const auto& [due, after] : cases) {
        SCOPED_TRACE(due - wall);
        arm_->due = due;
        const auto expected = before && *before < now + after ? *before : now + after;
        EXPECT_EQ(host_->next_deadline(now, period), expected);
    }
    arm_->due.reset();
    EXPECT_EQ(host_->next_deadline(now, period), before);
}

}  // namespace
}  // namespace velmar::velmar_client
