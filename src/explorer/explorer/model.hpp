#pragma once
// The explorer's view of one asset graph: nodes and edges named by text ids, every id interned
// once into a dense 32-bit index. Edges may name ids without a node (broken references, which the
// issues list reports). Immutable once built, so threads share it through a shared_ptr.
//
//   ExplorerModel model = ExplorerModel::build(std::move(nodes), std::move(edges));
//   if (auto at = model.find_node("agent/SYSTEM/wiring"); at && model.slots()[*at].present) ...
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "explorer/explorer/config.hpp"

namespace velmar::explorer {

struct ExplorerNode {
    std::string id;  // "agent/SYSTEM/wiring"
    std::string title;
    std::string subtitle;
    std::string folder;  // "System/Specialists"; also what a menu action's predicate sees
    std::optional<std::string> tag;    // compared with a lint rule's exempt tag
    std::optional<std::string> badge;  // shown after the kind's name in the graph header
    KindId kind = 0;
    bool writable = false;
    friend bool operator==(const ExplorerNode&, const ExplorerNode&) = default;
};

struct ExplorerEdge {
    std::string from;
    std::string to;
    EdgeKindId kind = 0;
    friend bool operator==(const ExplorerEdge&, const ExplorerEdge&) = default;
};

struct IdSlot {
    bool present = false;
    std::uint32_t node = 0;  // position in nodes(), valid only when present
};

struct ModelEdge {
    EdgeKindId kind = 0;
    std::uint32_t from = 0;  // id indices
    std::uint32_t to = 0;
    friend bool operator==(const ModelEdge&, const ModelEdge&) = default;
};

// Rows the Define host keys by id when it prepares its view.
struct MapRow {
    KindId kind = 0;
};
struct ResolveRow {
    std::string title;
    std::string display;  // the kind's display name; empty for a kind out of range
    PayloadKind payload = PayloadKind::kPlainText;
};

class ExplorerModel {
public:
    ExplorerModel() = default;

    // Keeps the first node of every id; interns edge endpoints after the node ids. Never fails.
    static ExplorerModel build(std::vector<ExplorerNode> nodes, std::vector<ExplorerEdge> edges);

    std::optional<std::uint32_t> find_node(std::string_view id) const;
    const std::string& id(std::uint32_t index) const { return ids_[index]; }
    // The index of an id known to be in the model; any other id is a programming error.
    std::uint32_t index_of(std::string_view id) const;
    // The node of an id index, or nullptr when the id names no node.
    const ExplorerNode* node_at(std::uint32_t index) const;

    const std::vector<std::string>& ids() const noexcept { return ids_; }
    const std::vector<ExplorerNode>& nodes() const noexcept { return nodes_; }
    const std::vector<IdSlot>& slots() const noexcept { return slots_; }
    const std::vector<ModelEdge>& edges() const noexcept { return edges_; }

    // Copies for the host's second, read-only model: nodes not writable, edges as texts.
    std::vector<ExplorerNode> node_copies() const;
    std::vector<ExplorerEdge> edge_inputs() const;
    std::unordered_map<std::string, MapRow> map_rows() const;
    std::unordered_map<std::string, ResolveRow> resolve_rows(const ExplorerConfig& config) const;

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept;
    };
    std::uint32_t intern(std::string_view id);

    std::vector<std::string> ids_;
    std::vector<ExplorerNode> nodes_;
    std::vector<IdSlot> slots_;
    std::vector<ModelEdge> edges_;
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> index_;
};

}  // namespace velmar::explorer
