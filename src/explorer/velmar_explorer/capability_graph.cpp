/*
 * Turns capability assets and catalogue tools into the nodes and edges of the explorer's graph. A
 * builder made for a single call first indexes the assets by name and version id, then adds asset
 * nodes, then tool nodes, and last reads each current payload for edges. That order matters: the
 * edge rules look names up in the indexes, and a node id that is already present keeps its first
 * form. Text helpers beside the builder derive titles, folders and skill references from names and
 * payload text. The result is plain lists, which the last function hands to the explorer model.
 */
#include "explorer/velmar_explorer/capability_graph.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <utility>

#include <utf8proc.h>

#include "base/decimal.hpp"
#include "base/json/reader.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "explorer/velmar_explorer/asset_ids.hpp"
#include "explorer/velmar_explorer/vocabulary.hpp"

namespace velmar::velmar_explorer {
namespace {

using enum CapabilityRelation;

using protocol::CapabilityAsset;

// Used when an agent states no configuration. It is a bare name, and agent_edges puts "config/" in
// front of it to form the edge's target id.
constexpr std::string_view kDefaultConfiguration = "System/Default/Multi Action";

// A full stop, quote, bracket or space is not a path character, so punctuation after a path in
// running prose ends the path.
bool is_path_char(char c) { return unicode::is_ascii_alnum(c) || c == '-' || c == '_' || c == '/'; }

// Returns a view into the caller's text, unchanged when the prefix is absent, so calls can be
// nested to try a longer prefix before a shorter one.
std::string_view strip_prefix(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

// "+12", "-3", "42"; nothing else, and only within the signed 64-bit range.
std::optional<std::int64_t> parse_i64(std::string_view text) { return parse_decimal<std::int64_t>(text); }

// The current payload: the held one when it belongs to the head version.
const json::Value* current_payload(const CapabilityAsset& asset) {
    const auto& held = asset.payload.content;
    if (!held) return nullptr;
    // The last entry of the version list counts as the head, so the list must run from oldest to
    // newest. An asset with no versions has head 0, and only content marked version 0 then
    // matches. Held content of an older version yields null, and the asset gets no edges from it.
    const std::uint32_t head = asset.versions.empty() ? 0 : asset.versions.back().version;
    return held->version == head ? &held->value : nullptr;
}

// Accepts a null object, so the result of current_payload or find can be passed straight in. A
// missing member and a member that is not a string both give nothing.
std::optional<std::string_view> string_at(const json::Value* object, std::string_view key) {
    const json::Value* member = object ? object->find(key) : nullptr;
    return member ? member->as_string() : std::nullopt;
}

// The title's first character through the full upper-case mapping (ß gives SS).
void append_capitalised(std::string& out, std::string_view piece) {
    const utf8::Decoded first = utf8::decode(piece, 0);
    if (first.length == 0) {  // not UTF-8: leave the bytes as they are
        out += piece;
        return;
    }
    // utf8proc_toupper maps one code point to one code point, so letters whose upper case is
    // several letters need this table. A piece starting with U+FB01 gets "FI" followed by the rest
    // of its bytes.
    static constexpr std::pair<char32_t, std::string_view> kSpecial[] = {
        {0x00DF, "SS"}, {0xFB00, "FF"}, {0xFB01, "FI"}, {0xFB02, "FL"},
        {0xFB03, "FFI"}, {0xFB04, "FFL"}, {0xFB05, "ST"}, {0xFB06, "ST"},
    };
    const auto special = std::find_if(std::begin(kSpecial), std::end(kSpecial),
                                      [&](const auto& entry) { return entry.first == first.code_point; });
    if (special != std::end(kSpecial)) {
        out += special->second;
    } else {
        utf8::append(out, static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(first.code_point))));
    }
    // The rest starts after the decoded length, not after one byte, so a first letter of several
    // bytes is not cut in half. Its case is left as it was.
    out += piece.substr(first.length);
}

// "system/role/writer" gives "writer", while "system/ops/triage" gives "ops / triage". The role
// branch returns early, so slashes left in a role's path stay unspaced.
std::string role_or_skill_title(std::string_view name) {
    const std::string_view rest = strip_prefix(name, "system/");
    if (rest.starts_with("role/")) return std::string(rest.substr(5));
    std::string title;
    for (char c : rest) {
        if (c == '/') {
            title += " / ";
        } else {
            title += c;
        }
    }
    return title;
}

std::string_view kind_group(std::string_view kind) {
    if (kind == "AGENT") return "Agents";
    if (kind == "SPECIALIST") return "Specialists";
    if (kind == "ROLE") return "Roles";
    if (kind == "SKILL") return "Skills";
    if (kind == "PROMPT") return "Playbooks";
    if (kind == "SESSION_CONFIGURATION") return "Configurations";
    if (kind == "TEMPLATE") return "Templates";
    return "Data";  // RECORD_SPEC, DATA_SCHEMA
}

// Builds "<root>/<group>[/<directories>]". The role "system/role/ops/lead" has rest "ops/lead" and
// lands in "System/Roles/ops"; the agent "Library/sales/intake" lands in "Library/Agents/sales".
// The last segment is the asset's own name and never becomes part of the folder.
std::string asset_folder(std::string_view kind, std::string_view name) {
    const std::string_view first_segment = name.substr(0, name.find('/'));
    // The comparison is case-sensitive and looks at the whole first segment. A name that starts
    // with neither word, or has no slash at all, goes under "System".
    const std::string_view root =
        (first_segment == "Library" || first_segment == "Users") ? first_segment : std::string_view("System");
    std::string_view rest = name;
    if (kind == "SKILL") {
        rest = strip_prefix(name, "system/");
    } else if (kind == "ROLE") {
        rest = strip_prefix(strip_prefix(name, "system/role/"), "system/");
    }
    // The slash is tested too, so that a name such as "Systematic/x" keeps its first segment
    // instead of losing the six letters that match the root.
    if (rest.starts_with(root) && rest.substr(root.size()).starts_with('/')) rest.remove_prefix(root.size() + 1);
    std::string folder(root);
    folder += '/';
    folder += kind_group(kind);
    if (const auto slash = rest.rfind('/'); slash != std::string_view::npos) {
        folder += '/';
        folder += rest.substr(0, slash);
    }
    return folder;
}

// Has to cover the same nine words that GraphBuilder::build passes over, because asset_node
// dereferences the result without a test. A new kind needs an entry here, in that list and in
// asset_id_path.
std::optional<explorer::KindId> node_kind(std::string_view kind) {
    if (kind == "AGENT") return kAgentKind;
    if (kind == "SPECIALIST") return kSpecialistKind;
    if (kind == "ROLE") return kRoleKind;
    if (kind == "SKILL") return kSkillKind;
    if (kind == "PROMPT") return kPromptKind;
    if (kind == "RECORD_SPEC") return kRecordSpecKind;
    if (kind == "SESSION_CONFIGURATION") return kConfigurationKind;
    if (kind == "TEMPLATE") return kTemplateKind;
    if (kind == "DATA_SCHEMA") return kDataSchemaKind;
    return std::nullopt;
}

// Adds references in reading order: the schema's own, then those under its properties, then those
// down its "items" chain. Names already in refs are skipped, including any the caller put there.
// The depth counts both kinds of nesting: with the root at 1, its items are at 2 and a property of
// those items is at 3.
void collect_refs(const json::Value* schema, std::vector<std::string>& refs, int depth) {
    const auto add = [&refs](std::string_view ref) {
        if (std::find(refs.begin(), refs.end(), ref) == refs.end()) refs.emplace_back(ref);
    };
    // "items" chains and "properties" both nest; payloads built in code have no reader's limit.
    for (; schema != nullptr && schema->is_object() && depth <= json::kMaxDepth; ++depth) {
        if (const auto ref = string_at(schema, "ref")) add(*ref);
        if (const auto ref = string_at(schema, "$ref"); ref && ref->starts_with("asset:")) {
            // Drops the six characters of "asset:", so "asset:Orders" adds "Orders". A "$ref" of
            // another form is ignored, while a plain "ref" is taken as it stands.
            add(std::string_view(*ref).substr(6));
        }
        if (const json::Value* properties = schema->find("properties")) {
            if (const json::Object* members = properties->as_object()) {
                for (const json::Member& member : *members) collect_refs(&member.value, refs, depth + 1);
            }
        }
        // A missing "items" gives null and one that is not an object fails the loop's test, so
        // either ends the walk.
        schema = schema->find("items");
    }
}

// Holds views of the assets and tools and a reference to the writable set, so all three must
// outlive the builder. build moves the lists out, so one builder serves one call.
class GraphBuilder {
public:
    GraphBuilder(std::span<const CapabilityAsset> assets, std::span<const ToolEntry> tools,
                 const std::unordered_set<std::int64_t>& writable)
        : assets_(assets), tools_(tools), writable_(writable) {}

    CapabilityLists build() {
        index_assets();
        // One pass over the assets for each kind groups the nodes by kind in this order and keeps
        // the listing order inside a kind. Assets of any other kind get no node, which is what
        // lets asset_node dereference its lookups.
        for (std::string_view kind : {"SPECIALIST", "AGENT", "ROLE", "SKILL", "PROMPT", "SESSION_CONFIGURATION",
                                      "TEMPLATE", "RECORD_SPEC", "DATA_SCHEMA"}) {
            for (const CapabilityAsset& asset : assets_) {
                if (asset.type == kind) add_node(asset_node(asset));
            }
        }
        // Catalogue tools go in before any agent's payload is read, so a granted tool that is in
        // the catalogue keeps its group as subtitle. A group that is blank after trimming becomes
        // "tool".
        for (const ToolEntry& tool : tools_) {
            add_tool_node("tool/" + tool.name, tool.name,
                          unicode::trim_ascii(tool.group).empty() ? std::string("tool") : tool.group, tool_folder(tool.name));
        }
        for (const CapabilityAsset& asset : assets_) {
            const json::Value* payload = current_payload(asset);
            auto id = asset_id_path(asset.type, asset.name);
            if (payload == nullptr || !id) continue;
            asset_edges(asset, *id, *payload);
        }
        // lists_ is a member, so without the move the return would copy both vectors.
        return std::move(lists_);
    }

private:
    // Must run before asset_edges, whose rules can point at assets that come later in the listing.
    void index_assets() {
        for (const CapabilityAsset& asset : assets_) {
            const std::string_view kind = asset.type;
            if (kind == "ROLE" || kind == "SKILL") {
                loadable_.insert(asset.name);
            } else if (kind == "PROMPT" || kind == "TEMPLATE") {
                auto& versions = kind == "PROMPT" ? prompt_versions_ : template_versions_;
                // Every version is indexed, not just the head, so a payload pinned to an older
                // version still resolves to the asset's name.
                for (const protocol::AssetVersion& version : asset.versions) versions[version.id] = asset.name;
            } else if (kind == "SPECIALIST") {
                // A specialist with no current payload, or with another delivery word, joins
                // neither list and so is never offered as a delegate.
                if (const auto delivery = string_at(current_payload(asset), "delivery")) {
                    if (*delivery == "headless") headless_.push_back(asset.name);
                    if (*delivery == "handover") handover_.push_back(asset.name);
                }
            } else if (kind == "RECORD_SPEC") {
                record_specs_.insert(asset.name);
            }
        }
    }

    // Expects one of the nine capability kinds, since both optional lookups inside are
    // dereferenced directly. The payload may be null: an agent or specialist then keeps an empty
    // subtitle, while one whose payload names no delivery shows "worker".
    CapabilityNode asset_node(const CapabilityAsset& asset) const {
        const std::string_view kind = asset.type;
        const json::Value* payload = current_payload(asset);
        CapabilityNode node;
        node.id = *asset_id_path(kind, asset.name);
        const bool role_or_skill = kind == "ROLE" || kind == "SKILL";
        node.title = role_or_skill ? role_or_skill_title(asset.name) : title_words(asset.name);
        if (role_or_skill) {
            node.subtitle = asset.description;
        } else if (kind == "AGENT" || kind == "SPECIALIST") {
            if (payload != nullptr) {
                const auto delivery = string_at(payload, "delivery");
                node.subtitle = delivery ? *delivery : std::string("worker");
            }
            node.badge = "SYSTEM";
        } else if (kind == "PROMPT") {
            node.subtitle = "playbook";
        } else if (kind == "SESSION_CONFIGURATION") {
            node.subtitle = "configuration";
        } else if (kind == "TEMPLATE") {
            node.subtitle = "template";
        } else if (kind == "RECORD_SPEC") {
            node.subtitle = "collection";
        } else {
            node.subtitle = "schema";
        }
        node.folder = asset_folder(kind, asset.name);
        if (kind == "SKILL") {
            if (const auto layer = string_at(payload, "layer")) node.tag = *layer;
        }
        node.kind = *node_kind(kind);
        // The writable set is keyed by the asset's numeric id, not by the node's text id.
        node.writable = writable_.contains(asset.id);
        return node;
    }

    // Turns one payload into edges by the rules of its kind. Prompts, templates and data schemas
    // match no branch and only receive edges. Members that are missing or of the wrong type are
    // passed over, so a partial payload still yields the edges it does state.
    void asset_edges(const CapabilityAsset& asset, const std::string& from, const json::Value& payload) {
        const std::string_view kind = asset.type;
        if (kind == "ROLE" || kind == "SKILL") {
            if (const json::Array* links = array_at(payload, "links")) {
                for (const json::Value& link : *links) {
                    // Links are taken as target ids as written, without a lookup. Paths found in
                    // the text below are matched against known role and skill names first, because
                    // prose may mention paths that name no asset.
                    if (const auto target = link.as_string()) add_edge(from, std::string(*target), kDrawsOn);
                }
            }
            if (const auto text = string_at(&payload, "text")) {
                for (const std::string& path : find_skill_loads(*text)) {
                    if (loadable_.contains(path) && path != asset.name) add_edge(from, path, kMayLoad);
                }
            }
        } else if (kind == "AGENT" || kind == "SPECIALIST") {
            agent_edges(asset, from, payload);
        } else if (kind == "RECORD_SPEC") {
            if (const json::Value* shape = payload.find("shape")) {
                std::vector<std::string> refs;
                collect_schema_refs(*shape, refs);
                for (const std::string& ref : refs) {
                    // refs holds bare names, and the node id of a record spec adds the
                    // "recordspec/" prefix. A spec that refers to itself gets no edge.
                    if (record_specs_.contains(ref) && ref != asset.name) add_edge(from, "recordspec/" + ref, kReferences);
                }
            }
        } else if (kind == "SESSION_CONFIGURATION") {
            if (auto version = integer_at(payload, "templateVersionId")) {
                if (auto found = template_versions_.find(*version); found != template_versions_.end()) {
                    add_edge(from, "template/" + found->second, kUsesTemplate);
                }
            }
            const json::Value* properties = payload.find("properties");
            if (const json::Object* members = properties ? properties->as_object() : nullptr) {
                for (const json::Member& member : *members) {
                    const auto text = member.value.as_string();
                    if (!text) continue;
                    // A property may hold a version id as text: " 42 " is trimmed and read as 42,
                    // while "42 days" does not parse and is skipped. A property that is a JSON
                    // number is skipped earlier, as it is not a string.
                    const auto version = parse_i64(unicode::trim_ascii(*text));
                    if (!version) continue;
                    // Prompts are tried before templates, so an id present in both maps gives a
                    // prompt edge only.
                    if (auto prompt = prompt_versions_.find(*version); prompt != prompt_versions_.end()) {
                        add_edge(from, "prompt/" + prompt->second, kUsesPrompt);
                    } else if (auto tmpl = template_versions_.find(*version); tmpl != template_versions_.end()) {
                        add_edge(from, "template/" + tmpl->second, kUsesTemplate);
                    }
                }
            }
        }
    }

    // Covers an agent's roles, tools, prompt, configuration and delegates. The tool list is read
    // once and used twice, first for grant edges and later to decide which specialists the agent
    // can reach.
    void agent_edges(const CapabilityAsset& asset, const std::string& from, const json::Value& payload) {
        const json::Value* instructions = payload.find("instructions");
        if (const json::Array* chain = instructions ? array_at(*instructions, "roleChain") : nullptr) {
            for (const json::Value& role : *chain) {
                if (const auto target = role.as_string()) add_edge(from, std::string(*target), kComposes);
            }
        }

        const json::Array* tools = array_at(payload, "tools");
        if (tools != nullptr) {
            for (const json::Value& tool : *tools) {
                const auto name = tool.as_string();
                if (!name) continue;
                std::string id = "tool/" + std::string(*name);
                // Gives a granted tool a node even when the catalogue lacks it, so the edge has an
                // end to land on. For a catalogue tool the call changes nothing.
                add_tool_node(id, std::string(*name), "tool", tool_folder(*name));
                add_edge(from, std::move(id), kGrantsTool);
            }
        } else {
            add_tool_node("tool/*all*", "All tools", "unrestricted grant", "System/Tools");
            add_edge(from, "tool/*all*", kGrantsTool);
        }

        if (auto version = instructions ? integer_at(*instructions, "promptVersionId") : std::nullopt) {
            if (auto found = prompt_versions_.find(*version); found != prompt_versions_.end()) {
                add_edge(from, "prompt/" + found->second, kUsesPrompt);
            }
        }

        const auto configuration = string_at(&payload, "configuration");
        // A missing, non-string or blank configuration counts as none and gives an inherit edge to
        // the default, a different relation from a stated one.
        if (configuration.has_value() && !unicode::trim_ascii(*configuration).empty()) {
            add_edge(from, "config/" + std::string(*configuration), kUsesConfig);
        } else {
            add_edge(from, "config/" + std::string(kDefaultConfiguration), kInheritsConfig);
        }

        // Dereferences tools, so it may run only when the array exists. The "all ||" tests below
        // ensure that by short-circuiting when tools is null.
        const auto names = [tools](std::string_view word) {
            return std::any_of(tools->begin(), tools->end(), [word](const json::Value& tool) {
                const auto name = tool.as_string();
                return name.has_value() && *name == word;
            });
        };
        const bool all = tools == nullptr;
        // Each delivery has its own gate: "runSpecialist" opens the headless specialists and
        // "handOverToSpecialist" the handover ones. An agent granted only the first gets no edges
        // to handover specialists.
        const bool headless = all || names("runSpecialist");
        const bool handover = all || names("handOverToSpecialist");
        const auto delegate = [&](const std::vector<std::string>& candidates) {
            for (const std::string& candidate : candidates) {
                if (candidate != asset.name) add_edge(from, "agent/SYSTEM/" + candidate, kCanDelegate);
            }
        };
        if (headless) delegate(headless_);
        if (handover) delegate(handover_);
    }

    static const json::Array* array_at(const json::Value& object, std::string_view key) {
        const json::Value* member = object.find(key);
        return member ? member->as_array() : nullptr;
    }

    // A JSON number written as a decimal integer within the signed 64-bit range.
    static std::optional<std::int64_t> integer_at(const json::Value& object, std::string_view key) {
        const json::Value* member = object.find(key);
        return member ? member->as_i64() : std::nullopt;
    }

    // The first node with an id wins, and a later duplicate is dropped without notice.
    void add_node(CapabilityNode node) {
        if (!node_ids_.insert(node.id).second) return;
        lists_.nodes.push_back(std::move(node));
    }

    void add_tool_node(std::string id, std::string title, std::string subtitle, std::string folder) {
        if (node_ids_.contains(id)) return;
        CapabilityNode node;
        node.id = std::move(id);
        node.title = std::move(title);
        node.subtitle = std::move(subtitle);
        node.folder = std::move(folder);
        node.kind = kToolKind;
        add_node(std::move(node));
    }

    // Drops a repeat of the same source, target and relation, so rules can add edges freely. Two
    // different relations between the same pair are both kept. The key takes its own copy of the
    // target before that string is moved into the edge. Neither end is checked against the nodes
    // here.
    void add_edge(const std::string& from, std::string to, CapabilityRelation relation) {
        const explorer::EdgeKindId kind = edge_kind_id(relation);
        EdgeKey key{from, to, kind};
        if (!edge_keys_.insert(std::move(key)).second) return;
        lists_.edges.push_back(CapabilityEdge{from, std::move(to), kind});
    }

    struct EdgeKey {
        std::string from;
        std::string to;
        explorer::EdgeKindId kind = 0;
        bool operator==(const EdgeKey&) const = default;
    };
    // The two names get different multipliers so that an edge and its reverse do not hash alike by
    // construction. Collisions only cost time, since equality compares all three fields.
    struct EdgeKeyHash {
        std::size_t operator()(const EdgeKey& key) const noexcept {
            const std::hash<std::string> text;
            return text(key.from) * 31 ^ text(key.to) * 17 ^ static_cast<std::size_t>(key.kind);
        }
    };

    std::span<const CapabilityAsset> assets_;
    std::span<const ToolEntry> tools_;
    const std::unordered_set<std::int64_t>& writable_;

    std::unordered_set<std::string> loadable_;
    std::unordered_set<std::string> record_specs_;
    // Maps from a version id to the name of the asset that owns it, for payloads that refer to a
    // version rather than a name.
    std::unordered_map<std::int64_t, std::string> prompt_versions_;
    std::unordered_map<std::int64_t, std::string> template_versions_;
    std::vector<std::string> headless_;
    std::vector<std::string> handover_;
    std::unordered_set<std::string> node_ids_;
    std::unordered_set<EdgeKey, EdgeKeyHash> edge_keys_;
    CapabilityLists lists_;
};

}  // namespace

// "ops/order-intake" gives "Order Intake". Empty pieces are skipped, so "a--b" gives "A B" with
// one space, and a name ending in "/" gives an empty title.
std::string title_words(std::string_view name) {
    const auto slash = name.rfind('/');
    std::string_view segment = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::string title;
    while (!segment.empty()) {
        const auto dash = segment.find('-');
        const std::string_view piece = segment.substr(0, dash);
        segment = dash == std::string_view::npos ? std::string_view() : segment.substr(dash + 1);
        if (piece.empty()) continue;
        if (!title.empty()) title += ' ';
        append_capitalised(title, piece);
    }
    return title;
}

// "crm/search" gives "System/Tools/crm"; "search" gives "System/Tools".
std::string tool_folder(std::string_view name) {
    std::string folder = "System/Tools";
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) {
        folder += '/';
        folder += name.substr(0, slash);
    }
    return folder;
}

// Scans for paths with a known prefix and keeps those that follow a mention of "loadSkill" closely
// enough. The prefixes match in exact case, the word in any case. In
// loadSkill("system/ops/triage/") the stretch is "system/ops/triage/" and the result
// "system/ops/triage".
std::vector<std::string> find_skill_loads(std::string_view text) {
    static constexpr std::string_view kPrefixes[] = {"system/", "Library/", "Users/"};
    // ASCII lowering keeps the byte length, so an offset found in text is valid in the lowered
    // copy too.
    const std::string lowered = unicode::ascii_lower(text);
    const std::string_view folded = lowered;

    std::vector<std::string> result;
    std::size_t position = 0;
    for (;;) {
        std::size_t occurrence = std::string_view::npos;
        std::string_view prefix;
        for (std::string_view candidate : kPrefixes) {
            const auto found = text.find(candidate, position);
            // npos is the largest value, so a prefix that is not found never wins, and the
            // earliest of the matches is kept.
            if (found < occurrence) {
                occurrence = found;
                prefix = candidate;
            }
        }
        if (occurrence == std::string_view::npos) return result;
        const std::size_t after = occurrence + prefix.size();
        // A prefix with no name after it, such as "system/ " in prose, is not a path. The scan
        // moves on by one byte only, so that a prefix starting inside the skipped one is still
        // seen.
        if (after >= text.size() || !unicode::is_ascii_alnum(text[after])) {
            position = occurrence + 1;
            continue;
        }
        std::size_t stretch_end = after;
        while (stretch_end < text.size() && is_path_char(text[stretch_end])) ++stretch_end;
        // Trailing slashes are cut off. The loop needs no lower bound because the character right
        // after the prefix is known to be alphanumeric.
        std::size_t reference_end = stretch_end;
        while (text[reference_end - 1] == '/') --reference_end;

        // Takes the nearest "loadskill" that ends before the path and allows 200 bytes from its
        // start: with the word at 10, a path at 210 counts and one at 211 does not. One mention
        // can therefore cover several paths in a row.
        const auto load = folded.substr(0, occurrence).rfind("loadskill");
        if (load != std::string_view::npos && load + 200 >= occurrence) {
            const std::string_view reference = text.substr(occurrence, reference_end - occurrence);
            if (std::find(result.begin(), result.end(), reference) == result.end()) result.emplace_back(reference);
        }
        // Resumes after the whole stretch, so "Library/system/x" is one path and its inner
        // "system/" is not read as a second.
        position = stretch_end;
    }
}

void collect_schema_refs(const json::Value& schema, std::vector<std::string>& refs) { collect_refs(&schema, refs, 1); }

CapabilityLists capability_graph_lists(std::span<const protocol::CapabilityAsset> assets,
                                       std::span<const ToolEntry> tools,
                                       const std::unordered_set<std::int64_t>& writable) {
    return GraphBuilder(assets, tools, writable).build();
}

explorer::ExplorerModel build_capability_graph(std::span<const protocol::CapabilityAsset> assets,
                                               std::span<const ToolEntry> tools,
                                               const std::unordered_set<std::int64_t>& writable) {
    CapabilityLists lists = capability_graph_lists(assets, tools, writable);
    return explorer::ExplorerModel::build(std::move(lists.nodes), std::move(lists.edges));
}

}  // namespace velmar::velmar_explorer
