// The feeds model behind a wire slot's model interface (here a copy of its shape), over the
// offline wire feed: the first pump lists the feeds, entries carry what the slot's menus read,
// a created signal is handed over once, and next-run labels are dated in the asked zone.
#include "feeds/wire_pane/slot_model.hpp"

#include <gtest/gtest.h>

#include "feeds/velmar_wire/wire_mock.hpp"

namespace velmar::wire_pane {
namespace {

// Offers no operations, so the adapter can fetch nothing through it: the feeds in these tests come
// from the WireMock the adapter is built with.
struct SlotWireBackend {
    virtual ~SlotWireBackend() = default;
};
struct SlotWireEntry {
    // The feed's id, by which the tests look the entry up in the model.
    std::string key;
    bool removed = false;
    bool has_value = false;
    // True for a cron schedule, false for a live one.
    bool recurring = false;
    // Above 1 for a signal, 0 or 1 for a subscription.
    std::uint8_t publication_kind = 0;
    std::string channel;
    std::string title;
};
using SlotNames = std::vector<std::pair<std::string, std::string>>;
class SlotWireModel {
public:
    virtual ~SlotWireModel() = default;
    virtual bool pump(SlotWireBackend& backend, std::uint64_t now_ms) = 0;
    virtual std::optional<std::string> take_handover_key() = 0;
    // A view of storage held elsewhere, not a copy: read it before pumping again.
    virtual std::span<const SlotWireEntry> entries() const = 0;
    virtual const SlotNames& names() const = 0;
    virtual bool busy() const = 0;
    virtual std::optional<std::int64_t> command_deadline_ms() const = 0;
    virtual std::optional<std::string> next_run_label(const SlotWireEntry& entry, std::uint64_t now_ms,
                                                      std::string_view zone) const = 0;
    virtual void replace_next_runs(std::unordered_map<std::string, std::string> labels) = 0;
};
// The bundle SlotModel is instantiated with; it lets the adapter implement the interface above
// without naming these types itself.
struct SlotWireTypes {
    using Model = SlotWireModel;
    using Backend = SlotWireBackend;
    using Entry = SlotWireEntry;
    using Names = SlotNames;
};

// Member order matters: the adapter is built from feed, and slot is a reference to the adapter, so
// both must be declared after what they use. Tests drive the interface through slot and reach the
// wire model behind it through adapter.model().
struct SlotModelRig {
    std::shared_ptr<velmar_wire::WireMock> feed = std::make_shared<velmar_wire::WireMock>();
    SlotModel<SlotWireTypes> adapter{feed};
    SlotWireModel& slot = adapter;
    SlotWireBackend backend;
    std::uint64_t now = 1'757'750'000'000;  // 2025-09-13 07:53:20 UTC

    // Pumps until the model is idle; bounded.
    void settle() {
        // Round 0 pumps even when the model is idle, since the first pump is what starts the
        // listing. Each round moves the clock on by 100 ms before pumping, so 20 rounds cover at
        // most 2 seconds. Running out of rounds fails nothing here; a test that needs an idle
        // model checks busy() itself.
        for (int round = 0; round < 20 && (round == 0 || slot.busy()); ++round) slot.pump(backend, now += 100);
    }
};

TEST(WireSlotModel, ListsTheFeedsWithWhatTheSlotReads) {
    SlotModelRig rig;
    // The channel labels are handed to the model directly; names() is expected to return these
    // same pairs.
    rig.adapter.model().set_rows(velmar_wire::WireMock::seed_channels());
    rig.settle();
    EXPECT_FALSE(rig.slot.busy());
    const auto entries = rig.slot.entries();
    ASSERT_EQ(entries.size(), velmar_wire::WireMock::seed_feeds().size());
    EXPECT_EQ(rig.slot.names(), velmar_wire::WireMock::seed_channels());
    // Matched by key, so the order of the slot's entries is not tested.
    for (const feed_service::FeedEntry& feed : rig.adapter.model().entries) {
        SCOPED_TRACE(feed.id);
        const auto entry = std::ranges::find(entries, feed.id, &SlotWireEntry::key);
        ASSERT_NE(entry, entries.end());
        EXPECT_EQ(entry->title, feed.address.topic);
        EXPECT_EQ(entry->channel, feed.address.channel);
        EXPECT_EQ(entry->has_value, feed.spec.has_value());
        EXPECT_EQ(entry->publication_kind > 1, feed.signal);
        EXPECT_EQ(entry->recurring, std::holds_alternative<feed_service::FeedSchedule::Cron>(feed.schedule.value));
    }
}

TEST(WireSlotModel, ACreatedSignalIsHandedOverOnce) {
    SlotModelRig rig;
    // Listing the feeds first shows that entries which merely arrive are not handed over; the key
    // taken later can then only come from the creation.
    rig.settle();
    EXPECT_FALSE(rig.slot.take_handover_key().has_value());
    // The model is busy as soon as it takes the event, before any pump; settle() then carries the
    // request through.
    rig.adapter.model().on_event({wire::WireIntent::CreateSignal{{"ch-risk", "limits", "Limit breaches", "0 0 8 * * ?"}}});
    EXPECT_TRUE(rig.slot.busy());
    rig.settle();
    const std::optional<std::string> key = rig.slot.take_handover_key();
    ASSERT_TRUE(key.has_value());
    EXPECT_NE(rig.adapter.model().find(*key), nullptr);
    EXPECT_FALSE(rig.slot.take_handover_key().has_value());
}

TEST(WireSlotModel, NextRunLabelsAreDatedInTheZone) {
    feed_service::FeedEntry feed;
    feed.schedule = {feed_service::FeedSchedule::Cron{"0 0 7 * * ?"}};
    // 83,200 seconds after the first case's now: 07:53:20 plus 23:06:40 is 07:00 the next day. New
    // York, four hours behind in September, reads 03:00, and Kolkata, five and a half ahead,
    // 12:30.
    feed.next_fire = 1'757'833'200'000;  // 2025-09-14 07:00 UTC, a Sunday
    const struct {
        std::int64_t now;
        std::string_view zone;
        std::optional<std::string> label;
    } kCases[] = {
        {1'757'750'000'000, "UTC", "Sun 14 Sep 07:00"},
        {1'757'750'000'000, "America/New_York", "Sun 14 Sep 03:00"},
        {1'757'750'000'000, "Asia/Kolkata", "Sun 14 Sep 12:30"},
        {1'757'750'000'000, "Nowhere/Else", "Sun 14 Sep 07:00"},  // an unknown zone counts as UTC
        {1'757'833'200'001, "UTC", std::nullopt},                  // the fire has passed
    };
    for (const auto& [now, zone, label] : kCases) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(next_run_label(feed, now, zone), label);
    }
    // next_fire is still set and still ahead, so it is the live schedule alone that leaves the
    // feed without a label.
    feed.schedule = {feed_service::FeedSchedule::Live{}};
    EXPECT_EQ(next_run_label(feed, 1'757'750'000'000, "UTC"), std::nullopt);

    // Through the slot: labels land in the model's next runs.
    SlotModelRig rig;
    rig.settle();
    std::unordered_map<std::string, std::string> labels;
    // Feeds without a label are left out of the map rather than stored with an empty text.
    for (const SlotWireEntry& entry : rig.slot.entries())
        if (auto text = rig.slot.next_run_label(entry, rig.now, "UTC")) labels.emplace(entry.key, *text);
    // Passed as a copy, because the comparison below still needs labels.
    rig.slot.replace_next_runs(labels);
    EXPECT_EQ(rig.adapter.model().next_runs, labels);
}

}  // namespace
}  // namespace velmar::wire_pane
