#pragma once
// What every dashboard store arm (the offline mock store, the live service) hands to the
// persistence host: an operation returns its job number at once and is answered later by one
// `StoreReply` carrying it; `ChangedReply` tells that a dashboard's stored state changed.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dashboard/dashboard_persist/doc.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"

namespace velmar::dashboard_persist {

using JobId = std::uint64_t;

// Who besides the owner may list and open a dashboard.
enum class Visibility : std::uint8_t { kPrivate, kOrganisation };

struct DashboardSummary {
    DashboardDocId id;
    std::string owner;
    std::string owner_name;  // the owner id when no display name is known
    std::string name;
    std::string description;
    std::uint64_t created = 0;  // milliseconds since the Unix epoch
    std::uint64_t updated = 0;
    std::uint32_t latest = 0;   // 0 without versions
    Visibility visibility = Visibility::kPrivate;

    // The time a listing row shows: when its latest version was saved.
    std::uint64_t time() const { return updated; }
    // The summary of a dashboard the user is about to write under `name`: every other field empty.
    static DashboardSummary fresh(std::string name, std::string user) {
        DashboardSummary summary;
        summary.owner = std::move(user);
        summary.name = std::move(name);
        return summary;
    }
    friend bool operator==(const DashboardSummary&, const DashboardSummary&) = default;
};

// One row of a listing as the persistence host and the browser read it.
using ListingSummary = DashboardSummary;

struct VersionInfo {
    std::string created_by;
    std::uint64_t created = 0;
    std::uint32_t number = 0;  // from 1, oldest first
    friend bool operator==(const VersionInfo&, const VersionInfo&) = default;
};

struct LoadedDashboard {
    DashboardSummary summary;
    DefinitionDoc doc;
    JsonMap foreign_personal;
    std::uint32_t version = 0;
};

struct DashboardError {
    enum class Kind : std::uint8_t {
        kNameExists, kConflict, kNotFound, kPermissionDenied, kFormatError, kUnsupportedLayout, kUnavailable,
        kUnsupported,
    };
    Kind kind = Kind::kUnavailable;
    DashboardDocId existing_id;  // kNameExists
    std::uint32_t latest = 0;    // kNameExists, kConflict

    static DashboardError name_exists(DashboardDocId id, std::uint32_t latest) {
        return {Kind::kNameExists, std::move(id), latest};
    }
    static DashboardError conflict(std::uint32_t latest) { return {Kind::kConflict, {}, latest}; }
    static DashboardError of(Kind kind) { return {kind, {}, 0}; }
    // The variant's name with its fields: "NameExists { existing_id: \"d-1\", latest: 2 }".
    std::string describe() const;
    // The sentence a dialog shows for the error.
    std::string_view reason() const;
    friend bool operator==(const DashboardError&, const DashboardError&) = default;
};

// The variant's name alone: "NameExists", "FormatError".
std::string_view kind_name(DashboardError::Kind kind);

template <class T>
using StoreResult = std::expected<T, DashboardError>;

struct ListingReply { JobId job = 0; StoreResult<std::vector<DashboardSummary>> result; };
struct LoadedReply { JobId job = 0; StoreResult<LoadedDashboard> result; };
struct HistoryReply { JobId job = 0; StoreResult<std::vector<VersionInfo>> result; };
struct CreatedReply { JobId job = 0; StoreResult<DashboardSummary> result; };
struct SavedReply { JobId job = 0; StoreResult<VersionInfo> result; };
struct MetaReply { JobId job = 0; StoreResult<void> result; };
struct ChangedReply { DashboardDocId id; };
using StoreReply =
    std::variant<ListingReply, LoadedReply, HistoryReply, CreatedReply, SavedReply, MetaReply, ChangedReply>;

}  // namespace velmar::dashboard_persist
