#pragma once
// The offline arm of the wire feed: the same operations and records as the live client over an
// in-memory list seeded with demo feeds, whose fires are evaluated by the data-view mock. Every
// answer waits for the next pump, as a live answer would; followed live subscriptions fire every
// `kFirePeriodMs`. Frame thread only; writes no log lines.
//
//   WireMock mock;
//   const std::uint64_t asked = mock.publish_now(id);
//   mock.pump(now_ms);
//   for (FeedUpdate& update : mock.take_updates()) model.apply(std::move(update));  // Done for `asked`
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feeds/velmar_wire/feed_event.hpp"
#include "feeds/velmar_wire/feed_update.hpp"
#include "feeds/velmar_wire/wire_feed.hpp"

namespace velmar::velmar_dataview {
class MockService;
}

namespace velmar::velmar_wire {

using feed_service::NewSignal;
using feed_service::NewSubscription;

class WireMock final : public WireFeedOps {
public:
    static constexpr std::int64_t kFirePeriodMs = 4000;
    static constexpr std::string_view kToday = "20260913";  // the demo data's as-of date

    WireMock();
    ~WireMock() override;
    WireMock(WireMock&&) noexcept;
    WireMock& operator=(WireMock&&) noexcept;

    static std::vector<FeedEntry> seed_feeds();
    static std::vector<std::pair<std::string, std::string>> seed_channels();  // (channel id, label)

    // Each returns its request number, 1 for the first, matched by Done and Created updates.
    std::uint64_t refresh() override;
    std::uint64_t publish_now(std::string_view id) override;
    std::uint64_t create_signal(const NewSignal& form) override;
    std::uint64_t create_subscription(const NewSubscription& form) override;
    std::uint64_t cancel_schedule(std::string_view id) override;

    void follow(const FeedAddress& address);
    void unfollow(const FeedAddress& address);

    // Releases the answers queued before it and fires the followed live feeds when due; returns
    // when the next periodic fire is due.
    std::optional<std::int64_t> pump(std::int64_t now_ms) override;
    std::vector<FeedUpdate> take_updates() override;
    std::vector<FeedEvent> take_fires();
    bool has_queued() const { return !updates_.empty() || !events_.empty(); }
    bool has_work() const override { return has_queued(); }
    // When the followed live feeds fire next (Unix milliseconds); none while none is followed.
    std::optional<std::int64_t> next_fire() const { return next_wake_; }

    // The two retained fires of a feed, older first, once it has fired twice.
    std::optional<std::pair<FeedFire, FeedFire>> snapshot(const FeedAddress& address) const;
    // (topic, retained fires) of every feed of the channel that has fired, in topic order.
    std::vector<std::pair<std::string, std::uint64_t>> view_for(std::string_view channel) const;

    const std::vector<FeedEntry>& entries() const { return entries_; }

private:
    struct AddressLess {
        bool operator()(const FeedAddress& a, const FeedAddress& b) const noexcept { return address_less(a, b); }
    };
    template <class T>
    struct Queued {
        T item;
        std::uint32_t countdown = 0;
    };

    std::uint64_t next_request() { return ++request_counter_; }
    void queue_update(FeedUpdate update) { updates_.push_back({std::move(update), kQueueDelay}); }
    void queue_event(FeedEvent event) { events_.push_back({std::move(event), kQueueDelay}); }
    void queue_listing();
    // The entry with the id; without one, answers the request NotFound and returns the end.
    std::vector<FeedEntry>::iterator find_or_answer_missing(std::string_view id, std::uint64_t request);
    const FeedEntry* publisher(const FeedAddress& address) const;
    bool is_followed(const FeedAddress& address) const;
    void fire(const FeedAddress& address);
    std::optional<FeedFire> evaluate(const dataview::DataViewSpec& spec);
    void recompute_timer();

    static constexpr std::uint32_t kQueueDelay = 1;

    std::optional<std::int64_t> next_wake_;
    std::vector<FeedEntry> entries_;
    std::vector<FeedAddress> followed_;
    std::unique_ptr<velmar_dataview::MockService> data_service_;
    std::deque<Queued<FeedUpdate>> updates_;
    std::deque<Queued<FeedEvent>> events_;
    std::map<FeedAddress, std::deque<FeedFire>, AddressLess> history_;
    std::uint64_t request_counter_ = 0;
    std::uint64_t feed_counter_ = 0;
    std::uint64_t fire_counter_ = 0;
    std::int64_t now_ = 0;
    bool ready_sent_ = false;
};

}  // namespace velmar::velmar_wire
