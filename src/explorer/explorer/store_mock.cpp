/*
 * Keeps the versions of an asset in one vector, oldest first, and works out answers against it at
 * the time of the request, then holds them back in an outbox. A request takes a job number, queues
 * its answer and returns the number; pump later moves due answers to `ready`, where the caller
 * matches them by job. Version numbers run from 1 without gaps, so the vector's size is the latest
 * number and version n sits at index n - 1. Removing an entry from the middle would break load and
 * the conflict check in save.
 */
#include "explorer/explorer/store_mock.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "base/log_line.hpp"

namespace velmar::explorer {

std::string error_text(const AssetStoreError& error) {
    if (const auto* conflict = std::get_if<StoreConflict>(&error)) {
        return fmt::format("Conflict {{ latest: {} }}", conflict->latest);
    }
    return std::holds_alternative<StoreNotFound>(error) ? "NotFound" : "Unavailable";
}

ExplorerStore::ExplorerStore(std::string user, const Clock& clock) : user_(std::move(user)), clock_(clock) {}

void ExplorerStore::seed_asset(const std::string& id, std::string author, std::uint64_t at, std::string payload) {
    assets_[id] = {StoreVersion{std::move(author), 1, at, std::move(payload)}};
}

void ExplorerStore::seed_version(const std::string& id, std::string author, std::uint64_t at, std::string payload) {
    auto found = assets_.find(id);
    if (found == assets_.end()) {
        log::line("explorer", fmt::format("explorer-store mock: seed_version({}) ignored — unknown asset", id));
        return;
    }
    auto& versions = found->second;
    versions.push_back(StoreVersion{std::move(author), versions.size() + 1, at, std::move(payload)});
    // Goes past the outbox, so the change is visible without a pump and can come ahead of answers
    // queued earlier.
    ready.emplace_back(ChangedAnswer{id});
}

std::uint64_t ExplorerStore::history(const std::string& id) {
    const std::uint64_t job = next_job();
    auto found = assets_.find(id);
    if (found == assets_.end()) {
        queue(HistoryAnswer{job, AssetStoreError{StoreNotFound{}}});
        return job;
    }
    std::vector<VersionInfo> infos;
    infos.reserve(found->second.size());
    for (auto version = found->second.rbegin(); version != found->second.rend(); ++version) {
        infos.push_back(VersionInfo{version->author, version->version, version->at});
    }
    queue(HistoryAnswer{job, std::move(infos)});
    return job;
}

std::uint64_t ExplorerStore::load(const std::string& id, bool pinned, std::uint64_t version) {
    const std::uint64_t job = next_job();
    auto found = assets_.find(id);
    if (found == assets_.end()) {
        queue(LoadedAnswer{job, version, AssetStoreError{StoreNotFound{}}});
        return job;
    }
    const auto& versions = found->second;
    // With three versions stored, an unpinned load picks 3, while a pinned 0 or 4 falls outside
    // the range and is answered with NotFound under that number.
    const std::uint64_t chosen = pinned ? version : versions.size();
    if (chosen >= 1 && chosen <= versions.size()) {
        queue(LoadedAnswer{job, chosen, versions[chosen - 1].payload});
    } else {
        queue(LoadedAnswer{job, chosen, AssetStoreError{StoreNotFound{}}});
    }
    return job;
}

std::uint64_t ExplorerStore::save(const std::string& id, std::uint64_t base_version, std::string payload) {
    const std::uint64_t job = next_job();
    auto found = assets_.find(id);
    if (found == assets_.end()) {
        queue(SavedAnswer{job, AssetStoreError{StoreNotFound{}}});
        return job;
    }
    auto& versions = found->second;
    const std::uint64_t latest = versions.size();
    // A save must build on the latest version: with three stored, base 2 stores nothing and
    // reports a conflict with latest 3, and base 3 creates version 4.
    if (base_version != latest) {
        queue(SavedAnswer{job, AssetStoreError{StoreConflict{latest}}});
        return job;
    }
    // Before the first pump the store has no time of its own; date the save now, not 1970.
    const std::uint64_t at = pumped_ ? clock_ms_ : epoch_millis(clock_.wall_now());
    versions.push_back(StoreVersion{user_, latest + 1, at, std::move(payload)});
    queue(SavedAnswer{job, VersionInfo{user_, latest + 1, at}});
    // Queued behind the SavedAnswer with the same delay, so one pump delivers both and the save's
    // own answer comes first.
    queue(ChangedAnswer{id});
    return job;
}

void ExplorerStore::pump(std::uint64_t now) {
    clock_ms_ = now;
    pumped_ = true;
    std::size_t kept = 0;
    // Compacts in place: `kept` never passes the entry being read, so waiting answers slide
    // forward in order. A delay of 1 is due at this pump; a delay of 2 drops to 1 and waits for
    // the next.
    for (Pending& pending : outbox_) {
        if (pending.delay >= 2) {
            --pending.delay;
            // An entry already in its place is left alone, since moving it onto itself could lose
            // its contents.
            if (&outbox_[kept] != &pending) outbox_[kept] = std::move(pending);
            ++kept;
        } else {
            ready.push_back(std::move(pending.answer));
        }
    }
    outbox_.erase(outbox_.begin() + static_cast<std::ptrdiff_t>(kept), outbox_.end());
}

}  // namespace velmar::explorer
