/*
 * Groups completed data-request events by channel and topic, keeps the two latest of each group,
 * and looks them up again for a session. `build` works only on its arguments and reports whether
 * the result differs from the previous index. `pair` and `topics` read the session's adopted
 * index, whose items refer to events by position, so both first check that it is current.
 */
#include "hub/hub/feed_index.hpp"

#include <algorithm>

#include "hub/hub/session.hpp"
#include "net/pipeline/scheduled.hpp"

namespace velmar::hub {
namespace {

bool is_data_request(const std::optional<std::string>& tool) {
    return tool && (*tool == "seamRequestData" || *tool == "scriptRequestData" || *tool == "Brix:dataview:requestData");
}

// Positions and labels are left out: positions shift whenever events land before them.
bool same_entries(const FeedIndex& a, const FeedIndex& b) {
    // Equal sizes let both maps be walked in step without `other` running past the end. Labels can
    // be left out because they follow from the topic and the item count, which are compared.
    if (a.entries().size() != b.entries().size()) return false;
    auto other = b.entries().begin();
    for (const auto& [key, entry] : a.entries()) {
        const auto& [other_key, other_entry] = *other++;
        if (key != other_key || entry.items.size() != other_entry.items.size()) return false;
        for (std::size_t at = 0; at < entry.items.size(); ++at)
            if (entry.items[at].id != other_entry.items[at].id || entry.items[at].time != other_entry.items[at].time)
                return false;
    }
    return true;
}

}  // namespace

FeedBuild FeedIndex::build(std::shared_ptr<const EventSnapshot> snapshot, std::shared_ptr<const FeedIndex> previous,
                           IndexStamp stamp) {
    auto index = std::make_shared<FeedIndex>();
    for (std::uint64_t position = 0; position < snapshot->size(); ++position) {
        const TranscriptEvent& event = *(*snapshot)[position];
        if (event.kind != static_cast<std::uint8_t>(TranscriptEventKind::kScheduled) || !event.complete ||
            !is_data_request(event.tool))
            continue;
        // The group is created only after the filter above, so each entry holds at least one item.
        std::vector<FeedItem>& items = index->entries_[FeedKey{event.channel, pipeline::json_topic(event.request)}].items;
        items.push_back(FeedItem{event.id, position, event.time});
        std::stable_sort(items.begin(), items.end(), [](const FeedItem& a, const FeedItem& b) {
            return a.time != b.time ? a.time < b.time : a.id < b.id;
        });
        // Sorting before the erase drops the oldest, whatever the snapshot's order: times 10 and
        // 30 followed by 20 sort to 10, 20, 30 and leave 20 and 30. Equal times are ordered by id.
        if (items.size() == 3) items.erase(items.begin());
    }
    for (auto& [key, entry] : index->entries_)
        entry.label = entry.items.size() == 2 ? "Show changes · " + key.topic
                                              : "Show changes · " + key.topic + " — two events needed";
    const bool changed = !previous || !same_entries(*index, *previous);
    previous.reset();  // the worker lets go of the old index as soon as it is compared
    // The new index is handed over even when `changed` is false, because its positions may differ
    // from those of the previous one.
    return FeedBuild{std::move(snapshot), std::move(index), stamp, changed};
}

std::optional<std::pair<std::shared_ptr<const TranscriptEvent>, std::shared_ptr<const TranscriptEvent>>>
FeedIndex::pair(const HubSession& session, std::string_view route, std::string_view topic) {
    if (!session.index_current()) return std::nullopt;
    const auto& entries = session.feed_index()->entries_;
    const auto found = entries.find(FeedKey{std::string(route), std::string(topic)});
    // A comparison needs both events, so a topic with a single publication yields nothing here
    // although `topics` lists it.
    if (found == entries.end() || found->second.items.size() != 2) return std::nullopt;
    const EventSnapshot& events = *session.events();
    const auto& items = found->second.items;
    if (items[0].position >= events.size() || items[1].position >= events.size()) return std::nullopt;
    // The older event comes first, following the order of the items.
    return std::pair{events[items[0].position], events[items[1].position]};
}

std::vector<FeedTopic> FeedIndex::topics(const HubSession& session, std::string_view route) {
    std::vector<FeedTopic> topics;
    if (!session.index_current()) return topics;
    // The map is ordered by route and then topic, so the result is sorted by topic.
    for (const auto& [key, entry] : session.feed_index()->entries_)
        if (key.route == route) topics.push_back(FeedTopic{key.topic, entry.label, entry.items.size()});
    return topics;
}

}  // namespace velmar::hub
