/*
 * Turns listing rows, versions and tab snapshots into the lists the host's flows use, taking its
 * inputs by value so that their strings can be moved out. The cached live view works by the
 * identity of shared texts: a config is parsed, or a personal half passed on, when its text object
 * is not the one remembered under the tab's key. The caller owns that cache and calls forget_owner
 * when an owner's remembered personal halves no longer count as passed on.
 */
#include "app/velmar_client/persist/list_helpers.hpp"

#include <cstdio>

#include <fmt/core.h>

#include "access/principals/directory.hpp"
#include "app/velmar_client/persist/browser_rows.hpp"
#include "app/velmar_client/shared/perf_timed.hpp"
#include "base/log_line.hpp"

namespace velmar::velmar_client {
namespace dp = dashboard_persist;
namespace {

// A text that does not parse costs its own component the half and leaves the rest of the view
// standing. `half` serves the log line alone.
std::optional<json::Value> decode_component_half(std::string_view half, const std::string& text) {
    json::Result<json::Value> parsed = json::parse(text);
    if (parsed) return std::move(*parsed);
    log::line("velmar_client::persist",
              fmt::format("[persist] a component's {} half is not JSON ({}) -- treated as absent (degrade, loudly)", half,
                          parsed.error().text()));
    return std::nullopt;
}

// The config through the cache: parsed again only when its text object is a new one.
std::optional<json::Value> cached_config(const LiveCache::Key& key, const docking::SavedHalf& text, LiveCache& cache) {
    // The entry holds on to the shared text it was parsed from, so the comparison is with a text
    // object that still exists.
    const auto found = cache.parsed_configs.find(key);
    if (found != cache.parsed_configs.end() && found->second.first == text) return found->second.second;
    std::optional<json::Value> parsed =
        perf_timed("live_view.parse_config", [&] { return decode_component_half("config", *text); });
    // A failed parse is not stored, so a broken text is parsed and logged again on the next call.
    // An older entry may stay under the key, but it belongs to another text and does not match.
    if (parsed) cache.parsed_configs.insert_or_assign(key, std::pair{text, *parsed});
    return parsed;
}

}  // namespace

std::vector<dp::ListingSummary> visit_filter(std::vector<dp::ListingSummary> rows, std::string_view user_id) {
    std::erase_if(rows, [&](const dp::ListingSummary& row) { return row.owner != user_id; });
    return rows;
}

std::vector<HistoryRow> history_rows(std::vector<dp::VersionInfo> versions, const principals::Directory& directory) {
    std::vector<HistoryRow> rows;
    rows.reserve(versions.size());
    for (dp::VersionInfo& version : versions) {
        const principals::User* author = directory.user(version.created_by);
        // Braced initialisers run left to right, so the hash reads created_by before the label may
        // move it away.
        rows.push_back({principals::AvatarKey::hash(principals::PrincipalKind::kUser, version.created_by),
                        author ? author->display : std::move(version.created_by), saved_time_text(version.created),
                        version.number, author && author->photo == principals::PhotoState::kPresent});
    }
    return rows;
}

std::vector<std::string> replay_ids(std::vector<dp::ListingSummary> rows, std::string_view user_id,
                                    const std::set<std::string, std::less<>>& granted) {
    std::vector<std::string> ids;
    ids.reserve(rows.size());
    for (dp::ListingSummary& row : rows)
        if (row.owner == user_id || row.visibility == dp::Visibility::kOrganisation || granted.contains(row.id))
            ids.push_back(std::move(row.id));
    return ids;
}

// std::hash promises equal results only within one run of the program, so this key suits the
// in-memory cache and must not be stored.
std::uint64_t live_owner_key(std::string_view doc_id) { return std::hash<std::string_view>{}(doc_id); }

void forget_owner(LiveCache& cache, std::uint64_t owner_key) {
    const auto of_owner = [&](const auto& entry) { return entry.first.first == owner_key; };
    // Parsed configs stay, since they remain right for as long as their text object is the same
    // one.
    std::erase_if(cache.personal_texts, of_owner);
}

std::vector<LiveComponent> live_components(std::vector<ComponentSnapshot> snapshots) {
    std::vector<LiveComponent> out;
    out.reserve(snapshots.size());
    for (ComponentSnapshot& snapshot : snapshots) {
        std::optional<json::Value> config = snapshot.config ? decode_component_half("config", *snapshot.config) : std::nullopt;
        out.push_back({std::move(snapshot.title), std::move(snapshot.type_id), std::move(snapshot.instance_id),
                       std::move(config), std::move(snapshot.personal)});
    }
    return out;
}

std::vector<LiveComponent> live_components(std::vector<ComponentSnapshot> snapshots, std::uint64_t owner_key,
                                           LiveCache& cache) {
    std::vector<LiveComponent> out;
    out.reserve(snapshots.size());
    for (ComponentSnapshot& snapshot : snapshots) {
        std::optional<json::Value> config;
        docking::SavedHalf personal = std::move(snapshot.personal);
        // Without an instance id there is no cache key, so the config is parsed and the personal
        // half passed on at every call.
        if (!snapshot.instance_id) {
            if (snapshot.config) config = decode_component_half("config", *snapshot.config);
        } else {
            const LiveCache::Key key{owner_key, *snapshot.instance_id};
            if (snapshot.config) {
                cache.seen_keys.insert(key);
                config = cached_config(key, snapshot.config, cache);
            }
            if (personal) {
                cache.seen_keys.insert(key);
                // A tab met for the first time gets an empty entry here, which differs from the
                // present half, so that half is passed on. Text A, then A again, then B gives A,
                // nothing, B.
                docking::SavedHalf& passed = cache.personal_texts[key];
                // The same text object was passed on before: unchanged, so nothing to pass now.
                if (passed == personal)
                    personal.reset();
                else
                    passed = personal;
            }
        }
        out.push_back({std::move(snapshot.title), std::move(snapshot.type_id), std::move(snapshot.instance_id),
                       std::move(config), std::move(personal)});
    }
    return out;
}

}  // namespace velmar::velmar_client
