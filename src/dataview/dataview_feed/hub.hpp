#pragma once
// The one data-service arm and the one live-feed connection shared by every hosted data view.
// The hub drains each view's feed adapter's outboxes into the arm and the feed host, remembers
// who asked what, and files the answers into per-view inboxes that it delivers to the adapters,
// with the service's request ids replaced by the adapters' own. The first adapter drained for a
// request key owns it; commands from another adapter under that key are refused. Frame thread
// only; the owner pumps the arm itself.
//
//   each pump:  for (FeedAdapter* view : views) { hub.drain_commands(arm, *view); hub.drain_feed_commands(feed, *view); }
//               hub.route_replies(arm);  hub.route_feed(feed);
//               for (FeedAdapter* view : views) changed |= hub.deliver(*view);
//               for (const std::string& key : gone) hub.retire_view(arm, key);
//               hub.flush_unfollows(feed);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dataview/dataview_feed/commands.hpp"
#include "dataview/velmar_dataview/arm/data_service.hpp"

namespace velmar::dataview_feed {

class FeedAdapter;

class DataViewHub {
public:
    // True when the adapter may act for its request key; the first to ask claims it.
    bool claim(FeedAdapter& adapter);
    void drain_commands(velmar_dataview::DataServiceArm& arm, FeedAdapter& adapter);
    void drain_feed_commands(FeedHost& feed, FeedAdapter& adapter);
    void route_replies(velmar_dataview::DataServiceArm& arm);
    void route_feed(FeedHost& feed);
    // Hands the adapter its inbox; true when any handler reported a change.
    bool deliver(FeedAdapter& adapter);
    // The view left its host: its lanes are cancelled at the arm and it is forgotten.
    void retire_view(velmar_dataview::DataServiceArm& arm, std::string_view request_key);
    // Forgets the view without calling the arm; addresses it was the last to follow are
    // unfollowed at the next flush.
    void forget_view(std::string_view request_key);
    void flush_unfollows(FeedHost& feed);

    // The request keys an answer, an event or a feed update waits under until `deliver`.
    template <typename Visit>
    void visit_waiting(Visit&& visit) const {
        for (const auto& entry : inboxes_) visit(std::string_view(entry.first));
    }
    bool has_waiting() const { return !inboxes_.empty(); }

    std::uint64_t forwarded() const { return forwarded_; }
    std::uint32_t unrouted() const { return unrouted_; }
    std::uint32_t refused() const { return refused_; }

private:
    using ServiceId = velmar_dataview::RequestId;
    struct Asked {
        ServiceId service;
        AdapterRequestId adapter = 0;
    };
    struct Lane {
        std::string owner;
        Asked current;
        std::optional<Asked> previous;
    };
    struct CatalogueAsk {
        std::string request_key;
        AdapterRequestId adapter = 0;
    };
    struct Inbox {
        std::vector<velmar_dataview::DataViewEvent> events;
        std::vector<velmar_dataview::DataReply> replies;
        std::vector<FeedUpdate> feed_updates;
    };
    // The maps hash under SipHash-1-3 keys drawn once a process: view keys and addresses come
    // from stored dashboards, so no input steers the maps' buckets.
    struct SeededHash {
        std::size_t operator()(std::string_view key) const noexcept;
        std::size_t operator()(std::uint64_t key) const noexcept;
        std::size_t operator()(const FeedAddress& address) const noexcept;
    };

    // Removes the key from the address's subscribers; true when none is left.
    bool release_feed(const FeedAddress& address, std::string_view request_key);
    void refuse(FeedAdapter& adapter, std::size_t count, std::string_view what);
    void forward(velmar_dataview::DataServiceArm& arm, FeedAdapter& adapter, DataCommand& command);

    std::vector<FeedAddress> pending_unfollows_;
    std::unordered_map<std::string, std::uint64_t, SeededHash> claims_;
    std::unordered_map<std::uint64_t, CatalogueAsk, SeededHash> catalogue_;  // by service request id
    std::unordered_map<std::string, Lane, SeededHash> lanes_;
    std::unordered_map<std::string, Inbox, SeededHash> inboxes_;
    std::unordered_map<FeedAddress, std::vector<std::string>, SeededHash> subscriptions_;
    std::uint64_t last_consumer_id_ = 0;
    std::uint64_t forwarded_ = 0;
    std::uint32_t unrouted_ = 0;
    std::uint32_t refused_ = 0;
};

}  // namespace velmar::dataview_feed
