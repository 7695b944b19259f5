#pragma once
// Assets, the backend's versioned documents: dashboards and the explorer's capability assets.
// Readers of the asset objects that REST replies and the socket's asset frames carry, and the
// dashboard payload test. All pure; decoders never throw.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/value.hpp"

namespace velmar::protocol {

// One entry of an asset's version list. `payload` is the reference the version's payload is
// fetched by (the "payloadURI" of asset_payload_path()).
struct AssetVersion {
    std::uint32_t version = 0;
    std::int64_t id = 0;
    std::int64_t created_by = 0;
    std::int64_t created_at = 0;
    std::string payload;

    friend bool operator==(const AssetVersion&, const AssetVersion&) = default;
};

// A version's payload once fetched: for a dashboard its layout, for a capability its payload.
struct PayloadSlot {
    struct Filled {
        std::uint32_t version = 0;
        json::Value value;
        friend bool operator==(const Filled&, const Filled&) = default;
    };
    std::optional<Filled> content;  // empty after decoding

    friend bool operator==(const PayloadSlot&, const PayloadSlot&) = default;
};

struct DashboardAsset {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    std::vector<AssetVersion> versions;  // ascending by version, never empty
    std::int64_t created_by = 0;
    std::int64_t created_at = 0;
    std::int64_t last_modified = 0;
    PayloadSlot payload;

    friend bool operator==(const DashboardAsset&, const DashboardAsset&) = default;
};

struct CapabilityAsset {
    std::int64_t id = 0;
    std::string type;  // the asset kind word
    std::string name;
    std::string description;
    std::vector<AssetVersion> versions;  // ascending by version, may be empty
    PayloadSlot payload;

    friend bool operator==(const CapabilityAsset&, const CapabilityAsset&) = default;
};

// What decode_asset makes of one asset object.
struct NotDashboard {
    std::string type;  // empty when missing or not a text
    std::int64_t id = 0;
    friend bool operator==(const NotDashboard&, const NotDashboard&) = default;
};
struct NoVersions {
    std::int64_t id = 0;
    friend bool operator==(const NoVersions&, const NoVersions&) = default;
};
struct AssetFailed {
    std::string error;
    friend bool operator==(const AssetFailed&, const AssetFailed&) = default;
};
using AssetDecode = std::variant<DashboardAsset, NotDashboard, NoVersions, AssetFailed>;

// Each reads a json::Value or a json::DocNode of a document.
template <class Tree>
AssetDecode decode_asset(const Tree& asset);
template <class Tree>
std::expected<CapabilityAsset, std::string> decode_capability_asset(const Tree& asset);

// The records of the elements that decoded and the errors of those that did not, each in array
// order; a bad element never fails the list.
struct AssetList {
    std::vector<CapabilityAsset> assets;
    std::vector<std::string> errors;
};
// Fails with "asset list body is not a JSON array".
std::expected<AssetList, std::string> decode_asset_list(std::string_view body);

// The dashboard's layout (a copy of "layout", null included) or why the payload is not one.
std::expected<json::Value, std::string> dashboard_payload_check(const json::Value& payload);

// True for exactly the capability kinds ("ROLE", "AGENT", "SKILL", "PROMPT", "TEMPLATE",
// "SPECIALIST", "RECORD_SPEC", "DATA_SCHEMA", "SESSION_CONFIGURATION"), case-sensitive.
bool is_capability_kind(std::string_view word);

// The compact JSON of a value cut to its first 120 characters (not bytes), for error texts.
template <class Tree>
std::string body_excerpt(const Tree& value);

}  // namespace velmar::protocol
