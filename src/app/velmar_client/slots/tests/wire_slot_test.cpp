/*
 * Drives the slot through fakes whose public fields a test sets before a call and reads after it.
 * The slot takes ownership of the fake model, so a test that needs it later keeps a raw pointer or
 * reference, while the live client is shared through a shared_ptr. On the live arm a landing pumps
 * the model, takes the raw frames, decodes them inline or on a pool and hands them back by number.
 * With a pool this takes two landings: one submits the jobs, a later one collects their results.
 * Two tests also build a slot with mock_wire_slot, which brings its own offline feed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <stdexcept>

#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/wire_slot.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

class FakeWireModel final : public WireModel {
public:
    // Returns the value just assigned, so every pump reports a change and the backend is left
    // untouched.
    bool pump(WireBackend&, std::uint64_t) override { return pumped = true; }
    // The exchange empties the field, which keeps the model's rule that a key is handed over once;
    // a test sets it again for a second landing.
    std::optional<std::string> take_handover_key() override { return std::exchange(handover, std::nullopt); }
    std::span<const WireEntry> entries() const override { return list; }
    const NamePairs& names() const override { return pairs; }
    bool busy() const override { return is_busy; }
    std::optional<std::string> next_run_label(const WireEntry& wire_entry, std::uint64_t now_ms,
                                              std::string_view) const override {
        // An untitled entry yields no label, which lets a test check that the slot leaves such an
        // entry out of the map. The zone is ignored, so expected labels do not depend on the
        // machine's time zone.
        if (wire_entry.title.empty()) return std::nullopt;
        return wire_entry.title + " @" + std::to_string(now_ms);
    }
    void replace_next_runs(std::unordered_map<std::string, std::string> labels) override { runs = std::move(labels); }
    std::optional<std::int64_t> command_deadline_ms() const override { return command_due; }

    bool pumped = false, is_busy = false;
    std::optional<std::int64_t> command_due;
    std::optional<std::string> handover;
    std::vector<WireEntry> list;
    NamePairs pairs;
    std::unordered_map<std::string, std::string> runs;
};

// Only the busy flag and one seeded view are faked; following, fires and publication times keep
// the do-nothing defaults of WireBackend.
class FakeWireOffline final : public WireBackend {
public:
    bool is_busy() const override { return queued; }
    std::optional<dataview::DataViewSpec> view_for(std::string_view key) const override {
        if (key != "sig-1") return std::nullopt;
        dataview::DataViewSpec spec;
        spec.name = "Seeded";
        return spec;
    }
    bool queued = false;
};

// Hands out its frames in rounds, as a client whose landed frames queue more.
class FakeWireLive final : public LiveWireArm {
public:
    bool is_busy() const override { return false; }
    std::optional<dataview::DataViewSpec> view_for(std::string_view) const override { return std::nullopt; }
    std::vector<RawFeedFrame> take_outputs() override {
        // The empty result is what ends the slot's inline loop, which keeps asking until a round
        // brings nothing.
        if (rounds.empty()) return {};
        auto next = std::move(rounds.front());
        rounds.erase(rounds.begin());
        return next;
    }
    void land_decoded(std::uint64_t number, DecodeResult frame) override {
        std::lock_guard guard(lock);
        numbers.push_back(number);
        // Three outcomes stay distinguishable: an error text when no frame came back at all,
        // "failed" for a frame that carries a failed fire, and "decoded" for the rest.
        if (!frame) landed.push_back(frame.error());
        else landed.push_back(std::holds_alternative<feed_service::DecodedFrame::Failed>(frame->value) ? "failed" : "decoded");
    }
    feed_service::DocumentDecoder document_decoder() const override {
        // The flag is copied into the decoder, so a job on the pool thread reads its own copy and
        // not the fake. Set `throws` before the landing that fetches the decoder.
        return [throws = throws](std::string_view) -> std::optional<feed_service::DataDocument> {
            if (throws) throw std::runtime_error("bad column");
            return std::nullopt;
        };
    }
    bool results_waiting() const override { return waiting; }
    bool throws = false;
    bool waiting = false;
    std::vector<std::vector<RawFeedFrame>> rounds;
    std::mutex lock;
    std::vector<std::string> landed;
    std::vector<std::uint64_t> numbers;  // each frame lands under the number it was handed out with
};

// Defaults to an entry that passes the slot's filters: not removed, with a value, recurring, and
// of publication kind 0. A test then spoils one property at a time.
WireEntry wire_entry(std::string key, std::string channel, std::string title, std::uint8_t kind = 0) {
    return WireEntry{std::move(key), false, true, true, kind, std::move(channel), std::move(title)};
}

// Builds an offline slot and keeps raw pointers to the fakes it gave away. They stay valid as long
// as the slot's record lives. The slot sits in an optional because WireSlot has no default
// constructor and can only come from its factories.
struct WireFixture {
    WireFixture() {
        auto owned = std::make_unique<FakeWireModel>();
        // The pointer has to be taken before the move below, which leaves `owned` null.
        model = owned.get();
        auto backend = std::make_unique<FakeWireOffline>();
        offline = backend.get();
        slot.emplace(WireSlot::mock(std::move(owned), std::move(backend)));
    }
    FakeWireModel* model = nullptr;
    FakeWireOffline* offline = nullptr;
    std::optional<WireSlot> slot;
};

// Each entry tests one rule: sub-2 repeats the title of sub-1, sub-4 has kind 2, which is above
// the limit of 1, "gone" is removed, "empty" has no value, and sig-1 and sub-5 belong to another
// channel. Only "Curve" and "Fly" remain, in model order.
TEST(WireSlot, ThePublishingFeedsOfAChannel) {
    WireFixture f;
    WireEntry removed = wire_entry("gone", "c/rates", "Curve");
    removed.removed = true;
    WireEntry empty = wire_entry("empty", "c/rates", "Empty");
    empty.has_value = false;
    f.model->list = {wire_entry("sig-1", "c/fx", ""), wire_entry("sub-1", "c/rates", "Curve"),
                     wire_entry("sub-2", "c/rates", "Curve"),
                     wire_entry("sub-3", "c/rates", "Fly"), wire_entry("sub-4", "c/rates", "Report", 2), removed, empty,
                     wire_entry("sub-5", "c/fx", "Spot")};
    f.model->pairs = {{"c/rates", "Rates desk"}};
    // The first half of each pair is the channel id, not the display text "Rates desk" held in the
    // name pairs.
    EXPECT_EQ(f.slot->feeds_publishing("c/rates"),
              (std::vector<std::pair<std::string, std::string>>{{"c/rates", "Curve"}, {"c/rates", "Fly"}}));

    // Labels follow different rules from the list above: they are keyed by entry, so equal titles
    // do not merge, and removed or valueless entries still count. Eight entries give seven labels,
    // as the untitled sig-1 has none.
    f.slot->refresh_next_runs(60'000);
    EXPECT_EQ(f.model->runs, (std::unordered_map<std::string, std::string>{
                                 {"sub-1", "Curve @60000"}, {"sub-2", "Curve @60000"}, {"sub-3", "Fly @60000"},
                                 {"sub-4", "Report @60000"}, {"gone", "Curve @60000"}, {"empty", "Empty @60000"},
                                 {"sub-5", "Spot @60000"}}));
}

TEST(WireSlot, AHandedOverKeyLandsAndAShownFeedIsPromoted) {
    WireFixture f;
    WireEntry removed = wire_entry("gone", "c/x", "Old");
    removed.removed = true;
    f.model->list = {wire_entry("sub-1", "c/rates", "Curve"), removed};
    f.model->handover = "sub-1";
    f.slot->land_decoded(1);
    f.model->handover = "gone";  // lands, but a removed feed is not promoted
    f.slot->land_decoded(2);
    EXPECT_EQ(f.slot->take_landed_key(), "gone");  // the second landing replaced the first key
    EXPECT_EQ(f.slot->take_landed_key(), std::nullopt);
    // Two keys landed but only one promotion was queued, so the next take finds the queue empty.
    EXPECT_EQ(f.slot->take_promotion(), (std::pair<std::string, std::string>{"c/rates", "Curve"}));
    EXPECT_EQ(f.slot->take_promotion(), std::nullopt);

    const auto now = std::chrono::steady_clock::time_point{} + 1s;
    EXPECT_FALSE(f.slot->tick());
    EXPECT_FALSE(f.slot->next_deadline(now, 0ns));
    // Only the model turns busy here while the offline queue stays empty, so either source alone
    // must be enough. With a zero period the deadline is 16.667 ms after `now`.
    f.model->is_busy = true;
    EXPECT_TRUE(f.slot->tick());
    EXPECT_EQ(f.slot->next_deadline(now, 0ns), now + 16'667'000ns);
}

TEST(WireSlot, LiveFramesDecodeInlineUntilNoneArePendingAndWarnOnce) {
    test_support::LogCapture log;
    auto live = std::make_shared<FakeWireLive>();
    WireSlot slot = WireSlot::go_live(std::make_unique<FakeWireModel>(), live, [](std::string_view) {});
    // The second round becomes available only after the first was taken. A landing that asked once
    // would stop at two frames instead of three.
    live->rounds = {{{1, "not a frame"}, {2, "nor this"}}, {{3, "still not"}}};
    slot.land_decoded(1);
    // Texts that are no feed run still decode (as such) and land, every round of them.
    EXPECT_EQ(live->landed, (std::vector<std::string>(3, "decoded")));
    EXPECT_EQ(live->numbers, (std::vector<std::uint64_t>{1, 2, 3}));
    // Another landing with a frame and still no pool: the frame count grows to four, while the
    // warning count below has to stay at one.
    live->rounds = {{{4, "again"}}};
    slot.land_decoded(2);
    EXPECT_EQ(live->landed.size(), 4u);
    EXPECT_EQ(log.matching("no worker pool").size(), 1u);
    EXPECT_FALSE(slot.next_deadline({}, 0ns));  // live: no deadline of its own
}

// A decoder that throws, inline or on the pool, still lands its frame's number as a failed fire.
TEST(WireSlot, AThrowingDecoderLandsAFailedFireOnEitherPath) {
    // The exception comes from the document decoder, so the frame must be a complete run whose
    // decoding reaches that decoder.
    const std::string fire =
        R"({"channelId":"c1","event":{"eventTypeId":"ScheduledMcpComplete","routingDetails":{"sourceId":"system",)"
        R"("timestamp":1700,"eventId":"e9"},"result":"tree:1","success":true,"scheduleId":"s1",)"
        R"("request":{"serviceName":"seamRequestData"},"properties":{"topic":"prices"}}})";
    for (const bool on_pool : {false, true}) {
        SCOPED_TRACE(on_pool ? "on the pool" : "inline");
        test_support::LogCapture log;
        auto live = std::make_shared<FakeWireLive>();
        live->throws = true;
        WireSlot slot = WireSlot::go_live(std::make_unique<FakeWireModel>(), live, [](std::string_view) {});
        std::shared_ptr<ui_shell::WorkerPool> pool;
        // The pool must be attached before the landing, because the slot picks the inline or pool
        // path at each landing by whether it holds one.
        if (on_pool) {
            pool = ui_shell::WorkerPool::start(1, "wire-test", [] {});
            slot.set_worker(pool);
        }
        live->rounds = {{{7, fire}}};
        slot.land_decoded(1);
        if (pool) {
            // The pool has one worker, and the test takes the sentinel's run as the sign that the
            // decode job submitted before it has finished. The timeout turns a stuck pool into a
            // failure, not a hang.
            std::promise<void> drained;
            pool->submit(ui_shell::PoolJob{std::nullopt, "sentinel",
                                           [&drained](const ui_shell::WakeHook&) { drained.set_value(); }, {}});
            ASSERT_EQ(drained.get_future().wait_for(10s), std::future_status::ready);
            // The first landing only submitted the job; this one empties the mailbox into the live
            // client.
            slot.land_decoded(2);
        }
        // "failed" shows that the throw was turned into a frame value inside the decode. Had the
        // job itself failed, the slot's panic text would stand here.
        EXPECT_EQ(live->landed, (std::vector<std::string>{"failed"}));
        EXPECT_EQ(live->numbers, (std::vector<std::uint64_t>{7}));
    }
}

TEST(WireSlot, LiveFramesDecodeOnThePoolAndLandAtTheNextStep) {
    auto live = std::make_shared<FakeWireLive>();
    WireSlot slot = WireSlot::go_live(std::make_unique<FakeWireModel>(), live, [](std::string_view) {});
    auto pool = ui_shell::WorkerPool::start(1, "wire-test", [] {});
    slot.set_worker(pool);
    live->rounds = {{{1, "a"}, {2, "b"}}};
    slot.land_decoded(1);
    std::promise<void> drained;
    pool->submit(
        ui_shell::PoolJob{std::nullopt, "sentinel", [&drained](const ui_shell::WakeHook&) { drained.set_value(); }, {}});
    ASSERT_EQ(drained.get_future().wait_for(10s), std::future_status::ready);
    // Decoding is over, yet nothing has landed: finished results wait in the mailbox, and the live
    // client is called only from a landing.
    EXPECT_TRUE(live->landed.empty());
    slot.land_decoded(2);
    EXPECT_EQ(live->landed.size(), 2u);
    // Sorted first, so the check does not depend on which job finished first.
    std::ranges::sort(live->numbers);
    EXPECT_EQ(live->numbers, (std::vector<std::uint64_t>{1, 2}));
}

// The offline feed publishes a followed live feed by itself: the frame loop's wire timer reads
// when, and the live arm has no such timer.
TEST(WireSlot, TheNextPublicationIsTheOfflineFeedsNextFire) {
    constexpr std::uint64_t kNow = 1'800'000'000'000;
    std::unique_ptr<WireSlot> slot = mock_wire_slot(nullptr);
    // The reference points into the feed the slot owns, so `slot` must outlive it.
    velmar_wire::WireMock& feed = *slot_offline_feed(*slot);
    slot->land_decoded(kNow);
    EXPECT_FALSE(slot->next_publication()) << "nothing followed";
    // Looks for a feed with a live schedule and a view spec, the kind this test follows to get a
    // publication date.
    const auto live = std::ranges::find_if(feed.entries(), [](const feed_service::FeedEntry& entry) {
        return std::holds_alternative<feed_service::FeedSchedule::Live>(entry.schedule.value) && entry.spec;
    });
    ASSERT_NE(live, feed.entries().end());
    feed.follow(live->address);
    slot->land_decoded(kNow);  // the model pumps the feed: it fires and dates the next fire
    // The feed fired at kNow, so its next fire is due one period later; unfollowing it takes the
    // date away again.
    EXPECT_EQ(slot->next_publication(), static_cast<std::int64_t>(kNow) + velmar_wire::WireMock::kFirePeriodMs);
    feed.unfollow(live->address);
    EXPECT_FALSE(slot->next_publication());

    WireSlot live_slot = WireSlot::go_live(std::make_unique<FakeWireModel>(), std::make_shared<FakeWireLive>(), [](std::string_view) {});
    EXPECT_FALSE(live_slot.next_publication());
}

// On the live arm an unanswered subscribe times out at its deadline, so the wire timer falls due
// then even on an idle client.
TEST(WireSlot, TheWireTimerFallsDueAtTheFeedsCommandDeadline) {
    auto model = std::make_unique<FakeWireModel>();
    FakeWireModel& held = *model;
    WireSlot slot = WireSlot::go_live(std::move(model), std::make_shared<FakeWireLive>(), [](std::string_view) {});
    EXPECT_FALSE(slot.next_due_ms());
    // The live arm has no publication of its own, so the command deadline alone decides the due
    // time.
    held.command_due = 1'800'000'030'000;
    EXPECT_EQ(slot.next_due_ms(), held.command_due);
}

// The wire step marks landed results the live client still holds; the offline feed holds none.
TEST(WireSlot, OnlyTheLiveClientHasLandedResultsWaiting) {
    auto live = std::make_shared<FakeWireLive>();
    WireSlot slot = WireSlot::go_live(std::make_unique<FakeWireModel>(), live, [](std::string_view) {});
    EXPECT_FALSE(slot.results_waiting());
    // Changing the flag after the slot was built shows that the slot asks the client at each call
    // and keeps no copy.
    live->waiting = true;
    EXPECT_TRUE(slot.results_waiting());
    EXPECT_FALSE(mock_wire_slot(nullptr)->results_waiting());
}

}  // namespace
}  // namespace velmar::velmar_client
