/*
 * Turns asset objects into typed records, reading either a json::Value tree or document nodes
 * through the same templates; the text_of and elements_of overloads hide the difference between
 * the two. Both asset decoders read the id first, because later version errors quote it, and then
 * the sorted version list. A missing id or a malformed version fails the asset, while other
 * missing fields become empty text or 0. decode_asset sorts its result into four outcomes, whereas
 * decode_capability_asset accepts any type and an empty version list. decode_asset_list applies
 * the latter to each array element and keeps failures beside successes.
 */
#include "net/protocol/records/asset_records.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include <fmt/core.h>

#include "base/json/document.hpp"

namespace velmar::protocol {
namespace {

constexpr std::size_t kExcerptCharacters = 120;

// The few reads both trees need, named alike.
std::optional<std::string_view> text_of(const json::Value* value) {
    // An absent key (null pointer) and a value that is not text both come out as nullopt, so
    // callers handle the two cases as one.
    const auto text = value != nullptr ? value->as_string() : std::nullopt;
    return text.has_value() ? std::optional<std::string_view>(*text) : std::nullopt;
}
std::optional<std::string_view> text_of(const json::DocNode* node) {
    return node != nullptr ? node->as_string() : std::nullopt;
}
std::span<const json::Value> elements_of(const json::Value* value) {
    // A missing or non-array value gives an empty span, so a loop over it runs zero times and an
    // asset without "versions" reads like one with an empty list.
    const json::Array* array = value != nullptr ? value->as_array() : nullptr;
    return array != nullptr ? std::span<const json::Value>(*array) : std::span<const json::Value>();
}
std::span<const json::DocNode> elements_of(const json::DocNode* node) {
    return node != nullptr ? node->elements() : std::span<const json::DocNode>();
}

// Returns an owned copy, so a record does not depend on the lifetime of the tree it was read from.
template <class Tree>
std::string text_or_empty(const Tree& object, std::string_view key) {
    return std::string(text_of(object.find(key)).value_or(std::string_view()));
}

// Leaves the meaning of a missing integer to the caller: read_asset_id makes it an error, the
// other callers substitute 0.
template <class Tree>
std::optional<std::int64_t> integer_at(const Tree& object, std::string_view key) {
    const Tree* value = object.find(key);
    return value != nullptr ? value->as_i64() : std::nullopt;
}

// Steps shared by both asset decoders: the id, then the version list sorted by version.
template <class Tree>
std::expected<std::int64_t, std::string> read_asset_id(const Tree& asset) {
    // The test is for presence, not value, so an id of 0 is accepted.
    if (auto id = integer_at(asset, "id")) return *id;
    return std::unexpected("asset without id: " + body_excerpt(asset));
}

// One malformed version number fails the whole list, but an entry with no number at all is
// skipped. Versions 2, null and 1 therefore give a list of 1 and 2.
template <class Tree>
std::expected<std::vector<AssetVersion>, std::string> read_versions(const Tree& asset, std::int64_t id) {
    std::vector<AssetVersion> versions;
    for (const Tree& entry : elements_of(asset.find("versions"))) {
        const Tree* version = entry.find("version");
        if (version == nullptr || version->is_null()) continue;
        const auto number = version->as_u64();
        // The range is checked before the cast below, which would otherwise wrap: 4294967295 is
        // the largest version accepted, and 4294967296 would turn into 0.
        if (!number || *number > std::numeric_limits<std::uint32_t>::max())
            return std::unexpected(fmt::format("asset {}: malformed version {}", id, json::write(*version)));
        versions.push_back({static_cast<std::uint32_t>(*number), integer_at(entry, "id").value_or(0),
                            integer_at(entry, "createdBy").value_or(0), integer_at(entry, "createdAt").value_or(0),
                            text_or_empty(entry, "payload")});
    }
    // Entries with equal version numbers are all kept, and the stable sort leaves them in array
    // order.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const AssetVersion& a, const AssetVersion& b) { return a.version < b.version; });
    return versions;
}

}  // namespace

template <class Tree>
AssetDecode decode_asset(const Tree& asset) {
    auto id = read_asset_id(asset);
    if (!id) return AssetFailed{std::move(id.error())};
    const std::optional<std::string_view> type_text = text_of(asset.find("type"));
    // An empty optional compares unequal to the literal, so a missing type also ends here, with an
    // empty word. The test comes before the versions are read, so a malformed version in another
    // kind of asset is not reported as a failure.
    if (type_text != "DASHBOARD") return NotDashboard{std::string(type_text.value_or(std::string_view())), *id};

    auto versions = read_versions(asset, *id);
    if (!versions) return AssetFailed{std::move(versions.error())};
    // This return upholds the rule that a DashboardAsset has at least one version.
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

// The type word is stored unchecked, and may be empty; a caller that wants only the known kinds
// has to test it with is_capability_kind.
template <class Tree>
std::expected<CapabilityAsset, std::string> decode_capability_asset(const Tree& asset) {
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
    auto parsed = json::Document::parse(body);
    // Text that does not parse and valid JSON with another root give the same error.
    if (!parsed || !parsed->root().is_array()) return std::unexpected("asset list body is not a JSON array");
    AssetList list;
    for (const json::DocNode& element : parsed->root().elements()) {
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
    const auto type_text = type != nullptr ? type->as_string() : std::nullopt;
    // A payloadType that is present but not text gets this same error.
    if (!type_text) return std::unexpected("payload without payloadType");
    if (*type_text != "DASHBOARD") return std::unexpected("payloadType '" + std::string(*type_text) + "' is not DASHBOARD");
    const json::Value* layout = payload.find("layout");
    if (layout == nullptr) return std::unexpected("DASHBOARD payload without layout");
    return *layout;
}

bool is_capability_kind(std::string_view word) {
    // The size must match the number of words: a larger one would leave empty entries, and the
    // empty word would then count as a kind.
    constexpr std::array<std::string_view, 9> kKinds = {
        "ROLE", "AGENT", "SKILL", "PROMPT", "TEMPLATE", "SPECIALIST", "RECORD_SPEC", "DATA_SCHEMA",
        "SESSION_CONFIGURATION"};
    return std::find(kKinds.begin(), kKinds.end(), word) != kKinds.end();
}

template <class Tree>
std::string body_excerpt(const Tree& value) {
    // The whole value is written out before the cut, so the cost grows with the value, not with
    // the excerpt.
    std::string text = json::write(value);
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte
        // character such as C3 A9 counts once.
        const bool starts_character = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
        // The count goes up only on a starting byte. The 121st such byte finds it at 120 and the
        // text is cut just before it, so no character is split and a text of exactly 120 stays
        // whole.
        if (starts_character && characters++ == kExcerptCharacters) {
            text.resize(at);
            break;
        }
    }
    return text;
}

// The template bodies are visible only in this source file, so other sources can link against just
// the tree types instantiated here.
template AssetDecode decode_asset(const json::Value&);
template AssetDecode decode_asset(const json::DocNode&);
template std::expected<CapabilityAsset, std::string> decode_capability_asset(const json::Value&);
template std::expected<CapabilityAsset, std::string> decode_capability_asset(const json::DocNode&);
template std::string body_excerpt(const json::Value&);
template std::string body_excerpt(const json::DocNode&);

}  // namespace velmar::protocol
