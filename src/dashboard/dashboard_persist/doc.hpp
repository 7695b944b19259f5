#pragma once
// The shared half of a dashboard: a format number, the layout tree of splits and panels with
// their tabs, each component's shared configuration by instance id, and the keys this client
// does not know, kept so that they survive a round trip. Plain values; a copy is deep.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/reader.hpp"
#include "base/json/value.hpp"

namespace velmar::dashboard_persist {

class PrettyWriter;

// Keys in ascending byte order, each once.
using JsonMap = std::map<std::string, json::Value, std::less<>>;

// Same keys, values compared with json::equal_ignoring_order.
bool json_maps_equal(const JsonMap& a, const JsonMap& b);

inline constexpr std::uint32_t kCurrentFormat = 1;

// "h": children side by side, `a` left; "v": stacked, `a` on top.
enum class SplitAxis : std::uint8_t { kH, kV };

struct TabDef {
    std::string title;
    std::string type_id;      // the component kind, "dataview.v1"
    std::string instance_id;  // the key of the component's entry in `config`
    JsonMap extra;

    friend bool operator==(const TabDef& a, const TabDef& b);
};

struct Node;

// A deep-copying owner of one child node.
class NodeBox {
public:
    NodeBox();
    NodeBox(Node node);
    NodeBox(const NodeBox& other);
    NodeBox(NodeBox&&) noexcept = default;
    NodeBox& operator=(const NodeBox& other);
    NodeBox& operator=(NodeBox&&) noexcept = default;
    ~NodeBox();
    Node& operator*() { return *node_; }
    const Node& operator*() const { return *node_; }
    Node* operator->() { return node_.get(); }
    const Node* operator->() const { return node_.get(); }

private:
    std::unique_ptr<Node> node_;
};

struct Split {
    SplitAxis axis = SplitAxis::kH;
    float fraction = 0.5f;  // the share of the extent given to `a`
    NodeBox a;
    NodeBox b;
    JsonMap extra;
};

struct Panel {
    std::vector<TabDef> tabs;  // display order
    JsonMap extra;
};

struct Node {
    std::variant<Split, Panel> item;

    Split* split() { return std::get_if<Split>(&item); }
    const Split* split() const { return std::get_if<Split>(&item); }
    Panel* panel() { return std::get_if<Panel>(&item); }
    const Panel* panel() const { return std::get_if<Panel>(&item); }

    // The pane path ("", "a", "ba", ...) of every panel under this node, depth first.
    std::vector<std::string> panel_paths() const;

    // Fractions compare as floats: 0.0 equals -0.0, a NaN equals nothing.
    friend bool operator==(const Node& a, const Node& b);
};

struct DocParseError {
    enum class Kind : std::uint8_t { kFutureFormat, kMalformed };
    Kind kind = Kind::kMalformed;
    std::uint32_t format = 0;  // kFutureFormat
    std::string message;       // kMalformed: the reader's text with line and column

    friend bool operator==(const DocParseError&, const DocParseError&) = default;
};

struct DashboardViewState;

struct DefinitionDoc {
    std::uint32_t format = kCurrentFormat;
    std::optional<Node> root;
    JsonMap config;  // instance id to the component's shared configuration
    JsonMap extra;

    // Refuses a newer format before looking at the layout, then reads the document.
    static std::expected<DefinitionDoc, DocParseError> parse(std::string_view text);
    std::string to_json_pretty() const;

    const json::Value* config_for(const TabDef& tab) const;
    json::Value* config_for(const TabDef& tab);  // the same lookup, for a caller that rewrites it
    // Every tab in tree order, `a` before `b`; empty without a root.
    std::vector<const TabDef*> tabs() const;

    // Moves into the tree each fraction whose path names a split; true when any moved.
    bool adopt_fractions(std::map<std::string, float, std::less<>>& fractions);
    DefinitionDoc with_fractions(const DashboardViewState& view) const;
    // The document with the view's fractions in it, and the view without them.
    std::pair<DefinitionDoc, DashboardViewState> apply_view(const DashboardViewState& view) const;

    friend bool operator==(const DefinitionDoc& a, const DefinitionDoc& b);
    // True when the two are not equal: the dirtiness test of a dashboard.
    static bool differs(const DefinitionDoc& a, const DefinitionDoc& b) { return !(a == b); }
};

// What a panel's record keeps of its dashboard, as stored and as shown: the shared half.
using TabRecord = DefinitionDoc;

// The document where it is a value inside a larger record: same keys and rules, no format probe.
json::Result<DefinitionDoc> read_doc(json::Reader& in);
void write_doc(PrettyWriter& out, const DefinitionDoc& doc);
// A map of kept JSON values ("config", "foreign_personal"): an object, a repeated key keeps its
// last value; `expected` names it in an "invalid type" text.
json::Result<JsonMap> read_json_map(json::Reader& in, std::string_view expected);
void write_json_map(PrettyWriter& out, const JsonMap& map);

// Form for record fields holding a document.
struct DocForm {
    static json::Result<DefinitionDoc> read(json::Reader& in) { return read_doc(in); }
};

// Letters a and b naming a node of a layout tree; the empty text is the root.
struct PanePath {
    static std::optional<std::string> parse(std::string_view text);
};

}  // namespace velmar::dashboard_persist
