/*
 * Turns asset and capability frames into store writes without changing the store itself.
 * asset_event_ingest picks a handler by type name, and the handler parses the text, decodes it
 * and, where needed, compares it with the stored rows. A frame that can't be used ends in a
 * Diagnostic write. Full assets go through row_changed, which carries over a payload stored
 * earlier, while payload frames fill the slot of a row that must already exist. The writes of one
 * frame have to be applied before the next is read, since later frames are judged against the
 * store.
 */
#include "net/pipeline/asset_frames.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>

#include "base/json/document.hpp"
#include "net/protocol/records/asset_records.hpp"

namespace velmar::pipeline {
namespace {

using event_store::StoreWrite;
using Writes = std::vector<StoreWrite>;

Writes asset_diagnostic(std::string text) {
    Writes writes;
    writes.push_back(event_store::Diagnostic{std::move(text)});
    return writes;
}

// Two empty slots are equal, an empty and a filled one are not; a difference in order alone does
// not make two payloads differ.
bool slots_equal(const protocol::PayloadSlot& a, const protocol::PayloadSlot& b) {
    if (!a.content || !b.content) return a.content.has_value() == b.content.has_value();
    return a.content->version == b.content->version && json::equal_ignoring_order(a.content->value, b.content->value);
}

// Keeps the stored payload when its version is still listed, then compares.
template <class Asset, class Table, class SameFields>
bool row_changed(Asset& fresh, const Table& table, SameFields same_fields) {
    // fresh may be changed below, so a caller that gets true must put this same object and not an
    // earlier copy, or the stored payload is lost.
    const Asset* stored = table.find(fresh.id);
    if (stored == nullptr) return true;
    if (stored->payload.content) {
        const std::uint32_t version = stored->payload.content->version;
        const bool listed = std::any_of(fresh.versions.begin(), fresh.versions.end(),
                                        [&](const protocol::AssetVersion& v) { return v.version == version; });
        // With a stored payload of version 3, a fresh list of versions 1 and 3 keeps it. With 1
        // and 4 it does not, and fresh stays with the slot it came with.
        if (listed) fresh.payload = stored->payload;
    }
    // An equal row must answer false, because a table counts every put as a pending write, even
    // one that changes nothing.
    return !(same_fields(fresh, *stored) && fresh.versions == stored->versions &&
             slots_equal(fresh.payload, stored->payload));
}

// Frames are read in place; only a payload that is stored becomes a tree.
std::optional<json::Document> parse(std::string_view text) {
    auto doc = json::Document::parse(text);
    if (!doc) return std::nullopt;
    return std::move(*doc);
}

std::optional<std::int64_t> integer_member(const json::DocNode& body, std::string_view key) {
    const json::DocNode* member = body.find(key);
    return member == nullptr ? std::nullopt : member->as_i64();
}

// "velmar:AssetGone" and "velmar:CapabilityGone": the id is removed whether or not it is stored.
template <class Gone>
Writes gone_frame(std::string_view type_name, std::string_view text) {
    // Text that isn't JSON gets the same diagnostic as a body without an id. No store lookup is
    // needed, as removing an absent key makes no pending write.
    const auto body = parse(text);
    const auto id = body ? integer_member(body->root(), "id") : std::nullopt;
    if (!id) return asset_diagnostic(std::string(type_name) + " without id; dropped");
    Writes writes;
    writes.push_back(Gone{*id});
    return writes;
}

// The checks both payload frames share; the id and version, or the diagnostic that ends the frame.
struct PayloadFrame {
    std::int64_t id = 0;
    std::uint32_t version = 0;
    json::Value payload;
};
// The checks stop at the first failure, so a frame gives one diagnostic at most. Once the id is
// known, the messages name the asset.
std::variant<PayloadFrame, Writes> read_payload_frame(std::string_view type_name, std::string_view text) {
    const std::string type(type_name);
    const auto body = parse(text);
    if (!body) return asset_diagnostic(type + " body is not JSON; dropped");
    const json::DocNode& root = body->root();
    const auto id = integer_member(root, "assetId");
    const json::DocNode* version_value = root.find("version");
    const auto version = version_value == nullptr ? std::nullopt : version_value->as_u64();
    if (!id || !version) return asset_diagnostic(type + " without assetId/version; dropped");
    const std::string asset = type + " for asset " + std::to_string(*id);
    const json::DocNode* payload = root.find("payload");
    if (payload == nullptr) return asset_diagnostic(asset + " without payload; dropped");
    // Rows keep 32-bit versions; a wider one is refused rather than stored cut short.
    if (*version > std::numeric_limits<std::uint32_t>::max())
        return asset_diagnostic(asset + ": version " + std::to_string(*version) + " does not fit 32 bits; dropped");
    // The check above lets 4294967295 pass and refuses 4294967296, so the cast drops no bits. The
    // payload becomes a value of its own because the parsed document ends with this function.
    return PayloadFrame{*id, static_cast<std::uint32_t>(*version), payload->to_value()};
}

Writes asset_frame(std::string_view text, const event_store::EventStore& store) {
    const auto body = parse(text);
    if (!body) return asset_diagnostic("velmar:Asset body is not JSON; dropped");
    protocol::AssetDecode decoded = protocol::decode_asset(body->root());
    if (auto* failed = std::get_if<protocol::AssetFailed>(&decoded))
        return asset_diagnostic("velmar:Asset dropped: " + failed->error);
    // An asset that decodes as something other than a dashboard, or without versions, takes its
    // stored row away; for an unknown id the frame gives neither a write nor a diagnostic.
    if (auto* other = std::get_if<protocol::NotDashboard>(&decoded)) return dashboard_gone_if_known(other->id, store);
    if (auto* bare = std::get_if<protocol::NoVersions>(&decoded)) return dashboard_gone_if_known(bare->id, store);
    auto& asset = std::get<protocol::DashboardAsset>(decoded);
    Writes writes;
    // The comparison has to come before the move, as it may place the stored payload into asset.
    if (dashboard_row_changed(asset, store)) writes.push_back(event_store::DashboardPut{std::move(asset)});
    return writes;
}

// Treats the listing as the complete set of dashboards: new and changed ones are put, and stored
// ids that do not count as listed are removed. An empty array therefore removes every stored
// dashboard.
Writes asset_list_frame(std::string_view text, const event_store::EventStore& store) {
    const auto body = parse(text);
    if (!body || !body->root().is_array()) return asset_diagnostic("velmar:AssetList body is not a JSON array; dropped");
    Writes writes;
    std::unordered_set<std::int64_t> listed;
    for (const json::DocNode& element : body->root().elements()) {
        protocol::AssetDecode decoded = protocol::decode_asset(element);
        if (auto* failed = std::get_if<protocol::AssetFailed>(&decoded)) {
            writes.push_back(event_store::Diagnostic{"asset in listing dropped: " + failed->error});
        } else if (auto* asset = std::get_if<protocol::DashboardAsset>(&decoded)) {
            // The id counts as listed even when the row is unchanged, or the loop below would
            // remove it. Elements that are not dashboards or have no versions match neither branch
            // and do not count.
            listed.insert(asset->id);
            if (dashboard_row_changed(*asset, store)) writes.push_back(event_store::DashboardPut{std::move(*asset)});
        }
    }
    // The removals are only collected here, so the key order stays still while it is walked.
    for (std::int64_t id : store.dashboard.key_order())
        if (!listed.contains(id)) writes.push_back(event_store::DashboardGone{id});
    return writes;
}

Writes asset_payload_frame(std::string_view text, const event_store::EventStore& store) {
    auto frame = read_payload_frame("velmar:AssetPayload", text);
    if (auto* refused = std::get_if<Writes>(&frame)) return std::move(*refused);
    auto& payload = std::get<PayloadFrame>(frame);
    const std::string asset = "velmar:AssetPayload for asset " + std::to_string(payload.id);
    // The layout is checked before the id is looked up, so a bad payload for an unknown asset
    // reports the layout error.
    auto layout = protocol::dashboard_payload_check(payload.payload);
    if (!layout) return asset_diagnostic(asset + ": " + layout.error() + "; dropped");
    // A fill for an unknown id would change nothing in the store; stopping here leaves a
    // diagnostic instead.
    if (store.dashboard.find(payload.id) == nullptr)
        return asset_diagnostic("velmar:AssetPayload for unknown asset " + std::to_string(payload.id) + "; dropped");
    Writes writes;
    writes.push_back(event_store::DashboardPayload{payload.id, payload.version, std::move(*layout)});
    return writes;
}

Writes capability_frame(std::string_view text, const event_store::EventStore& store) {
    const auto body = parse(text);
    if (!body) return asset_diagnostic("velmar:CapabilityAsset body is not JSON; dropped");
    auto asset = protocol::decode_capability_asset(body->root());
    if (!asset) return asset_diagnostic("velmar:CapabilityAsset dropped: " + asset.error());
    Writes writes;
    // A type that isn't a capability kind removes the row stored under that id, if there is one,
    // and otherwise gives no write.
    if (!protocol::is_capability_kind(asset->type)) {
        if (store.capability_asset.find(asset->id) != nullptr) writes.push_back(event_store::CapabilityGone{asset->id});
    } else if (capability_row_changed(*asset, store)) {
        writes.push_back(event_store::CapabilityPut{std::move(*asset)});
    }
    return writes;
}

Writes capability_list_frame(std::string_view text, const event_store::EventStore& store) {
    const auto body = parse(text);
    if (!body || !body->root().is_array())
        return asset_diagnostic("velmar:CapabilityList body is not a JSON array; dropped");
    Writes writes;
    std::unordered_set<std::int64_t> listed;
    for (const json::DocNode& element : body->root().elements()) {
        auto asset = protocol::decode_capability_asset(element);
        if (!asset) {
            writes.push_back(event_store::Diagnostic{"asset in capability listing dropped: " + asset.error()});
        } else if (protocol::is_capability_kind(asset->type)) {
            // Only capability kinds count as listed, so a stored id that now comes with another
            // type falls to the loop below.
            listed.insert(asset->id);
            if (capability_row_changed(*asset, store)) writes.push_back(event_store::CapabilityPut{std::move(*asset)});
        }
    }
    for (std::int64_t id : store.capability_asset.key_order())
        if (!listed.contains(id)) writes.push_back(event_store::CapabilityGone{id});
    return writes;
}

Writes capability_payload_frame(std::string_view text, const event_store::EventStore& store) {
    auto frame = read_payload_frame("velmar:CapabilityPayload", text);
    if (auto* refused = std::get_if<Writes>(&frame)) return std::move(*refused);
    auto& payload = std::get<PayloadFrame>(frame);
    if (store.capability_asset.find(payload.id) == nullptr)
        return asset_diagnostic("velmar:CapabilityPayload for unknown asset " + std::to_string(payload.id) + "; dropped");
    Writes writes;
    // Unlike a dashboard's layout, the content is not checked here; the JSON value goes into the
    // write as it was read.
    writes.push_back(event_store::CapabilityPayload{payload.id, payload.version, std::move(payload.payload)});
    return writes;
}

}  // namespace

// The fields compared here are the row's own; versions and payload are compared in row_changed. A
// field added to the asset has to be added here too, or a change to it alone causes no put.
bool dashboard_row_changed(protocol::DashboardAsset& fresh, const event_store::EventStore& store) {
    return row_changed(fresh, store.dashboard, [](const protocol::DashboardAsset& a, const protocol::DashboardAsset& b) {
        return a.created_by == b.created_by && a.created_at == b.created_at && a.last_modified == b.last_modified &&
               a.id == b.id && a.name == b.name && a.description == b.description;
    });
}

bool capability_row_changed(protocol::CapabilityAsset& fresh, const event_store::EventStore& store) {
    return row_changed(
        fresh, store.capability_asset, [](const protocol::CapabilityAsset& a, const protocol::CapabilityAsset& b) {
            return a.id == b.id && a.type == b.type && a.name == b.name && a.description == b.description;
        });
}

std::vector<StoreWrite> dashboard_gone_if_known(std::int64_t asset_id, const event_store::EventStore& store) {
    Writes writes;
    if (store.dashboard.find(asset_id) != nullptr) writes.push_back(event_store::DashboardGone{asset_id});
    return writes;
}

// An empty optional means that the type name is not one of the eight below; an empty list means
// that the frame was handled and changes nothing. Names match exactly, case included.
std::optional<std::vector<StoreWrite>> asset_event_ingest(std::string_view type_name, std::string_view text,
                                                          const event_store::EventStore& store) {
    if (type_name == "velmar:Asset") return asset_frame(text, store);
    if (type_name == "velmar:AssetList") return asset_list_frame(text, store);
    if (type_name == "velmar:AssetGone") return gone_frame<event_store::DashboardGone>(type_name, text);
    if (type_name == "velmar:AssetPayload") return asset_payload_frame(text, store);
    if (type_name == "velmar:CapabilityAsset") return capability_frame(text, store);
    if (type_name == "velmar:CapabilityList") return capability_list_frame(text, store);
    if (type_name == "velmar:CapabilityGone") return gone_frame<event_store::CapabilityGone>(type_name, text);
    if (type_name == "velmar:CapabilityPayload") return capability_payload_frame(text, store);
    return std::nullopt;
}

}  // namespace velmar::pipeline
