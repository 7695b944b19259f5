#pragma once
// The in-memory asset store behind the asset slot's mock arm: version histories by asset id,
// history, load and save answered like the live service (a job number at once, the answer a
// pump later), and a Changed answer for every new version. Frame thread only; nothing persists.
//
//   ExplorerStore store("demo");
//   store.seed_asset("role/x", "system", 1785196800000, text);
//   const std::uint64_t job = store.load("role/x", false, 0);
//   store.pump(now_ms);
//   for (StoreAnswer& answer : std::exchange(store.ready, {})) ...
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/clock.hpp"

namespace velmar::explorer {

struct StoreVersion {
    std::string author;
    std::uint64_t version = 0;  // from 1
    std::uint64_t at = 0;       // milliseconds since the Unix epoch
    std::string payload;
};

struct VersionInfo {
    std::string author;
    std::uint64_t version = 0;
    std::uint64_t at = 0;
    friend bool operator==(const VersionInfo&, const VersionInfo&) = default;
};

struct StoreConflict {
    std::uint64_t latest = 0;
    friend bool operator==(const StoreConflict&, const StoreConflict&) = default;
};
struct StoreNotFound {
    friend bool operator==(const StoreNotFound&, const StoreNotFound&) = default;
};
struct StoreUnavailable {
    friend bool operator==(const StoreUnavailable&, const StoreUnavailable&) = default;
};
using AssetStoreError = std::variant<StoreConflict, StoreNotFound, StoreUnavailable>;

// "Conflict { latest: 3 }", "NotFound", "Unavailable": what the slot shows after
// "The store couldn't answer: ".
std::string error_text(const AssetStoreError& error);

template <class T>
using StoreResult = std::variant<T, AssetStoreError>;

struct HistoryAnswer {
    std::uint64_t job = 0;
    StoreResult<std::vector<VersionInfo>> result;  // newest first
    friend bool operator==(const HistoryAnswer&, const HistoryAnswer&) = default;
};
struct LoadedAnswer {
    std::uint64_t job = 0;
    std::uint64_t version = 0;  // the one answered: requested, or the latest when unpinned
    StoreResult<std::string> result;
    friend bool operator==(const LoadedAnswer&, const LoadedAnswer&) = default;
};
struct SavedAnswer {
    std::uint64_t job = 0;
    StoreResult<VersionInfo> result;
    friend bool operator==(const SavedAnswer&, const SavedAnswer&) = default;
};
struct ChangedAnswer {
    std::string id;  // the asset has a new version
    friend bool operator==(const ChangedAnswer&, const ChangedAnswer&) = default;
};
using StoreAnswer = std::variant<HistoryAnswer, LoadedAnswer, SavedAnswer, ChangedAnswer>;

class ExplorerStore {
public:
    // `clock` dates a save made before the first pump; the pump's time dates the others.
    explicit ExplorerStore(std::string user, const Clock& clock = system_clock_source());

    // The asset's history becomes exactly this one version. No job, no answer.
    void seed_asset(const std::string& id, std::string author, std::uint64_t at, std::string payload);
    // Appends a version and a Changed answer straight to `ready`; an unknown id is refused with a
    // line on standard error.
    void seed_version(const std::string& id, std::string author, std::uint64_t at, std::string payload);

    // Whether the store has a version of the asset, so that opening it can be answered.
    bool holds(const std::string& id) const { return assets_.contains(id); }
    std::uint64_t history(const std::string& id);
    std::uint64_t load(const std::string& id, bool pinned, std::uint64_t version);
    std::uint64_t save(const std::string& id, std::uint64_t base_version, std::string payload);

    // `now`: wall-clock milliseconds since the Unix epoch. Moves due answers to `ready`.
    void pump(std::uint64_t now);

    std::vector<StoreAnswer> ready;  // due answers; the slot takes the list whole

    const std::string& user() const noexcept { return user_; }
    std::uint64_t clock() const noexcept { return clock_ms_; }

private:
    struct Pending {
        std::uint32_t delay = 0;
        StoreAnswer answer;
    };
    std::uint64_t next_job() { return ++next_job_; }
    void queue(StoreAnswer answer) { outbox_.push_back(Pending{delay_, std::move(answer)}); }

    std::string user_;
    const Clock& clock_;
    std::vector<Pending> outbox_;
    std::unordered_map<std::string, std::vector<StoreVersion>> assets_;
    std::uint64_t next_job_ = 0;
    std::uint64_t clock_ms_ = 0;
    bool pumped_ = false;
    std::uint32_t delay_ = 1;  // pumps an answer waits
};

}  // namespace velmar::explorer
