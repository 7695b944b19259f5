#include "net/protocol/records/asset_records.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/core.h>

namespace velmar::protocol {
namespace {

constexpr std::size_t kExcerptCharacters = 120;

std::string text_or_empty(const json::Value& object, std::string_view key) {
    const json::Value* value = object.find(key);
    const std::string* text = value != nullptr ? value->as_string() : nullptr;
    return text != nullptr ? *text : std::string();
}

std::optional<std::int64_t> integer_at(const json::Value& object, std::string_view key) {
    const json::Value* value = object.find(key);
    return value != nullptr ? value->as_i64() : std::nullopt;
}

// Steps shared by both asset decoders: the id, then the version list sorted by version.
std::expected<std::int64_t, std::string> read_asset_id(const json::Value& asset) {
    if (auto id = integer_at(asset, "id")) return *id;
    return std::unexpected("asset without id: " + body_excerpt(asset));
}

std::expected<std::vector<AssetVersion>, std::string> read_versions(const json::Value& asset, std::int64_t id) {
    std::vector<AssetVersion> versions;
    const json::Value* list = asset.find("versions");
    const json::Array* entries = list != nullptr ? list->as_array() : nullptr;
    if (entries == nullptr) return versions;
    for (const json::Value& entry : *entries) {
        const json::Value* version = entry.find("version");
        if (version == nullptr || version->is_null()) continue;
        const auto number = version->as_u64();
        if (!number || *number > std::numeric_limits<std::uint32_t>::max())
            return std::unexpected(fmt::format("asset {}: malformed version {}", id, json::write(*version)));
        versions.push_back({static_cast<std::uint32_t>(*number), integer_at(entry, "id").value_or(0),
                            integer_at(entry, "createdBy").value_or(0), integer_at(entry, "createdAt").value_or(0),
                            text_or_empty(entry, "payload")});
    }
    std::stable_sort(versions.begin(), versions.end(),
                     [](const AssetVersion& a, const AssetVersion& b) { return a.version < b.version; });
    return versions;
}

}  // namespace

AssetDecode decode_asset(const json::Value& asset) {
    auto id = read_asset_id(asset);
    if (!id) return AssetFailed{std::move(id.error())};
    const json::Value* type = asset.find("type");
    const std::string* type_text = type != nullptr ? type->as_string() : nullptr;
    if (type_text == nullptr || *type_text != "DASHBOARD")
        return NotDashboard{type_text != nullptr ? *type_text : std::string(), *id};

    auto versions = read_versions(asset, *id);
    if (!versions) return AssetFailed{std::move(versions.error())};
    if (versions->empty()) return NoVersions{*id};

    DashboardAsset out;
    out.id = *id;
    out.name = text_or_empty(asset, "name");
    out.description = text_or_empty(asset, "description");
    out.versions = std::move(*versions);
    out.created_by = integer_at(asset, "createdBy").value_or(0);
    out.created_at = integer_at(asset, "createdAt").value_or(0);
    out.last_modified = integer_at(asset, "lastModified").value_or(0);
    return out;
}

std::expected<CapabilityAsset, std::string> decode_capability_asset(const json::Value& asset) {
    auto id = read_asset_id(asset);
    if (!id) return std::unexpected(std::move(id.error()));
    auto versions = read_versions(asset, *id);
    if (!versions) return std::unexpected(std::move(versions.error()));
    CapabilityAsset out;
    out.id = *id;
    out.type = text_or_empty(asset, "type");
    out.name = text_or_empty(asset, "name");
    out.description = text_or_empty(asset, "description");
    out.versions = std::move(*versions);
    return out;
}

std::expected<AssetList, std::string> decode_asset_list(std::string_view body) {
    auto parsed = json::parse(body);
    const json::Array* elements = parsed ? parsed->as_array() : nullptr;
    if (elements == nullptr) return std::unexpected("asset list body is not a JSON array");
    AssetList list;
    for (const json::Value& element : *elements) {
        auto asset = decode_capability_asset(element);
        if (asset)
            list.assets.push_back(std::move(*asset));
        else
            list.errors.push_back(std::move(asset.error()));
    }
    return list;
}

std::expected<json::Value, std::string> dashboard_payload_check(const json::Value& payload) {
    const json::Value* type = payload.find("payloadType");
    const std::string* type_text = type != nullptr ? type->as_string() : nullptr;
    if (type_text == nullptr) return std::unexpected("payload without payloadType");
    if (*type_text != "DASHBOARD") return std::unexpected("payloadType '" + *type_text + "' is not DASHBOARD");
    const json::Value* layout = payload.find("layout");
    if (layout == nullptr) return std::unexpected("DASHBOARD payload without layout");
    return *layout;
}

bool is_capability_kind(std::string_view word) {
    constexpr std::array<std::string_view, 9> kKinds = {
        "ROLE", "AGENT", "SKILL", "PROMPT", "TEMPLATE", "SPECIALIST", "RECORD_SPEC", "DATA_SCHEMA",
        "SESSION_CONFIGURATION"};
    return std::find(kKinds.begin(), kKinds.end(), word) != kKinds.end();
}

std::string body_excerpt(const json::Value& value) {
    std::string text = json::write(value);
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool starts_character = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
        if (starts_character && characters++ == kExcerptCharacters) {
            text.resize(at);
            break;
        }
    }
    return text;
}

}  // namespace velmar::protocol
