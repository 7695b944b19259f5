#pragma once
// Which two publications of a scheduled data feed "Show changes" compares. Built off the frame
// thread from an immutable event snapshot and adopted only while it still matches the session's
// snapshot, so lookups never answer from an index built for other events.
//
//   FeedBuild built = FeedIndex::build(session.events(), session.feed_index(), stamp);  // worker
//   session.adopt_feed_index(std::move(built));                                         // frame thread
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hub/hub/live_records.hpp"

namespace velmar::hub {

class HubSession;

struct IndexStamp {
    std::uint64_t epoch = 0;
    std::uint64_t revision = 0;
    friend bool operator==(const IndexStamp&, const IndexStamp&) = default;
};

struct FeedKey {
    std::string route;  // the event's channel key
    std::string topic;
    friend auto operator<=>(const FeedKey&, const FeedKey&) = default;
};

struct FeedItem {
    std::string id;
    std::uint64_t position = 0;  // index in the snapshot the index was built from
    std::int64_t time = 0;
};

struct FeedEntry {
    std::vector<FeedItem> items;  // the two latest publications at most, oldest first
    std::string label;
};

struct FeedTopic {
    std::string topic;
    std::string label;
    std::size_t items = 0;
};

struct FeedBuild;

class FeedIndex {
public:
    static FeedBuild build(std::shared_ptr<const EventSnapshot> snapshot, std::shared_ptr<const FeedIndex> previous,
                           IndexStamp stamp);

    // Both answer nothing while the session's adopted index is not built for its current events.
    static std::optional<std::pair<std::shared_ptr<const TranscriptEvent>, std::shared_ptr<const TranscriptEvent>>>
    pair(const HubSession& session, std::string_view route, std::string_view topic);
    static std::vector<FeedTopic> topics(const HubSession& session, std::string_view route);

    const std::map<FeedKey, FeedEntry>& entries() const noexcept { return entries_; }

private:
    std::map<FeedKey, FeedEntry> entries_;
};

struct FeedBuild {
    std::shared_ptr<const EventSnapshot> snapshot;
    std::shared_ptr<const FeedIndex> index;
    IndexStamp stamp;
    bool changed = false;
};

}  // namespace velmar::hub
