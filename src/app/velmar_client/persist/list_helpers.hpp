#pragma once
// Lists the persistence host turns into other lists while it runs its flows: another user's
// dashboards for a visit, a dashboard's versions for the history dialog, the dashboards of a
// replay corpus, and an open dashboard's components for its live view. Each keeps its input's
// order; only the live view keeps anything between calls, in the cache its caller owns.
//
//   auto theirs = visit_filter(std::move(listing), "ana@example.org");
//   auto tabs = live_components(pane.tabs, owner_key, cache);   // configs parsed once per text
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "dashboard/dashboard_persist/reconcile.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"
#include "ui/docking/panel.hpp"

namespace velmar::principals {
class Directory;
}

namespace velmar::velmar_client {

// Removes every element whose leading key (its `first`, or the member `leading` names) equals
// `key`, the others keeping their order; a list with no such element is left as it was.
template <class List, class Key, class Leading>
void remove_by_key(List& list, const Key& key, Leading leading) {
    std::erase_if(list, [&key, leading](const auto& element) { return std::invoke(leading, element) == key; });
}
template <class List, class Key>
void remove_by_key(List& list, const Key& key) {
    std::erase_if(list, [&key](const auto& element) { return element.first == key; });
}

// One row of the history dialog.
struct HistoryRow {
    std::uint64_t avatar_key_hash = 0;  // of the author as a user
    std::string label;                  // the author's display name, else the author id
    std::string time;                   // UTC, "2024-03-07 09:05"
    std::uint32_t version = 0;
    bool has_photo = false;
    bool operator==(const HistoryRow&) const = default;
};

// A tab as its pane reports it; the halves are shared texts, the same object while unchanged.
using ComponentSnapshot = docking::TabRecord;
// A tab of the live view: the config parsed, the personal half passed on only when it changed.
using LiveComponent = dashboard_persist::LiveTab;

// Reuse across calls, keyed by (owner key, instance id).
struct LiveCache {
    using Key = std::pair<std::uint64_t, std::string>;
    std::map<Key, std::pair<docking::SavedHalf, json::Value>> parsed_configs;
    std::map<Key, docking::SavedHalf> personal_texts;
    std::set<Key> seen_keys;
};

// The rows the user owns (an exact match of the owner id).
std::vector<dashboard_persist::ListingSummary> visit_filter(std::vector<dashboard_persist::ListingSummary> rows,
                                                              std::string_view user_id);
std::vector<HistoryRow> history_rows(std::vector<dashboard_persist::VersionInfo> versions,
                                     const principals::Directory& directory);
// The ids of the rows the user may read (their own, the organisation's and those granted to them
// alone), in order: a replay opens these, never a placeholder for a dashboard the store would refuse.
std::vector<std::string> replay_ids(std::vector<dashboard_persist::ListingSummary> rows, std::string_view user_id,
                                    const std::set<std::string, std::less<>>& granted = {});
// Without a cache every config is parsed and every personal half passed on.
std::vector<LiveComponent> live_components(std::vector<ComponentSnapshot> snapshots);
std::vector<LiveComponent> live_components(std::vector<ComponentSnapshot> snapshots, std::uint64_t owner_key,
                                           LiveCache& cache);
// The owner key of a stored dashboard's tabs in the cache.
std::uint64_t live_owner_key(std::string_view doc_id);
// The dashboard's stored personal values were replaced wholesale: nothing passed on under its key
// may be left out any more.
void forget_owner(LiveCache& cache, std::uint64_t owner_key);

}  // namespace velmar::velmar_client
