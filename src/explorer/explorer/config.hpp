#pragma once
// The explorer's configuration: everything particular to one asset graph (node and edge kinds,
// lint rules, menu actions, fixed folders). Hosts build it in code; the fingerprint tells whether
// a prepared view was derived under the configuration an explorer holds.
//
//   const ExplorerConfig config = host_config();
//   if (view.fingerprint != config.fingerprint()) return;  // prepared under another configuration
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmar::explorer {

using KindId = std::uint64_t;      // index into ExplorerConfig::kinds; may be out of range
using EdgeKindId = std::uint64_t;  // index into ExplorerConfig::edge_kinds; may be out of range

enum class PayloadKind : std::uint8_t { kPlainText = 0, kMarkdown = 1, kYaml = 2, kTree = 3, kData = 4 };
// Combined per node with a bitwise or, so an error wins over a warning.
enum class Severity : std::uint8_t { kWarning = 0, kError = 1 };

// 8-bit sRGB channels and a float alpha, as the painting layer's colour has them; the explorer's
// view hands them over field by field.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0;
    float a = 1.0f;
    bool operator==(const Rgba&) const = default;
};

struct InkTriple {
    Rgba fill;        // card background
    Rgba fill_hover;  // background under the pointer
    Rgba ink;         // text and icon
    friend bool operator==(const InkTriple&, const InkTriple&) = default;
};

struct KindInk {
    InkTriple light;
    InkTriple dark;
    friend bool operator==(const KindInk&, const KindInk&) = default;
};

struct KindSpec {
    std::string key;      // "AGENT"
    std::string display;  // "Agent"
    std::optional<std::string> icon;
    KindInk ink;
    bool entry_point = false;  // preferred as a prepared view's default focus
    bool editable = false;     // editing also needs the node's own writable flag
    PayloadKind payload = PayloadKind::kPlainText;
};

struct EdgeKindSpec {
    std::string key;       // "COMPOSES"
    std::string outgoing;  // read from the source: "Composes"
    std::string incoming;  // read from the target: "Composed by"
    bool dashed = false;
    bool deep = false;                  // followed transitively in the ego graph
    std::optional<KindId> deep_from;    // followed transitively only from nodes of this kind
    bool spine = false;                 // kept when the ego graph is restricted to the spine
};

// A lint rule: every node of `node_kind` needs an incoming edge of one of `any_of`.
struct RequiredIncoming {
    KindId node_kind = 0;
    std::optional<std::string> exempt_tag;
    std::vector<EdgeKindId> any_of;  // empty: every non-exempt node of the kind is reported
    std::string heading;
    Severity severity = Severity::kWarning;
};

struct AppliesLeaf {
    std::vector<KindId> kinds;  // empty: every asset row
    friend bool operator==(const AppliesLeaf&, const AppliesLeaf&) = default;
};
struct AppliesFolder {
    friend bool operator==(const AppliesFolder&, const AppliesFolder&) = default;
};
struct AppliesBoth {
    friend bool operator==(const AppliesBoth&, const AppliesBoth&) = default;
};
using Applies = std::variant<AppliesLeaf, AppliesFolder, AppliesBoth>;

// A navigator row a menu is built for: an asset row (with its node's kind when the model has the
// node) or a folder row. `path` is the asset's folder, or the folder itself.
struct MenuTarget {
    bool folder = false;
    std::optional<KindId> kind;
    std::string_view path;
};

struct MenuItem {
    std::string id;
    std::string label;
    std::string icon;
    bool enabled = false;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuAction {
    std::string id;     // the verb handed to the host: "launch", "edit", ...
    std::string label;  // "Share…"
    Applies applies;
    std::string icon;
    std::function<bool(std::string_view folder_path)> enabled_if;  // empty: always enabled
    bool hide_if_inapplicable = false;

    // The entry this action makes in the menu of `target`, or nothing when it is hidden there.
    std::optional<MenuItem> menu_item(const MenuTarget& target) const;
};

struct ExplorerConfig {
    std::vector<KindSpec> kinds;
    std::vector<EdgeKindSpec> edge_kinds;
    std::vector<RequiredIncoming> lint;
    std::vector<MenuAction> menu;
    bool auto_fit = false;
    std::vector<std::string> skeleton;  // folders that always exist in the navigator
    std::string spine_label;

    // A copy of the kind at `id`, or the neutral "?" kind for an id out of range.
    KindSpec kind_spec(KindId id) const;
    // Every field in declared order; of a menu action only its id, label and applies.
    std::string debug_text() const;
    // SipHash-1-3 (zero keys) of the debug text followed by one 0xFF byte; stable within a run.
    std::uint64_t fingerprint() const;
};

// The kind that stands in for a kind id beyond the configuration.
KindSpec fallback_kind();

}  // namespace velmar::explorer
