/*
 * Interns text ids into dense indices and answers lookups over the resulting graph. build runs
 * intern over the nodes first and the edge ends second; ids_ and slots_ grow together, so one
 * index is valid in both, while nodes_ is reached through a slot. An id that only edges name has
 * an index but no node, which callers tell apart by the slot's present flag.
 */
#include "explorer/explorer/model.hpp"

#include <functional>
#include <random>

#include "base/hash.hpp"
#include "base/panic.hpp"

namespace velmar::explorer {

namespace {

// Ids come from the server: the index hashes them under a key drawn once per process, so no one
// can craft ids that pile into one bucket.
struct IndexKey {
    std::uint64_t k0, k1;
};
// Drawn on first use and then fixed: every index hashes with this key, so changing it would make
// stored entries unfindable.
const IndexKey& index_key() {
    static const IndexKey key = [] {
        std::random_device source;
        const auto draw = [&] { return (std::uint64_t{source()} << 32) ^ source(); };
        return IndexKey{draw(), draw()};
    }();
    return key;
}

}  // namespace

std::size_t ExplorerModel::TextHash::operator()(std::string_view text) const noexcept {
    const IndexKey& key = index_key();
    SipHasher13 hasher(key.k0, key.k1);
    hasher.write(text);
    hasher.write_u8(0xFF);
    return static_cast<std::size_t>(hasher.finish());
}

// Returns the existing index for a known id; a new one gets the next index and an empty slot.
std::uint32_t ExplorerModel::intern(std::string_view id) {
    if (auto found = index_.find(id); found != index_.end()) return found->second;
    const auto index = static_cast<std::uint32_t>(ids_.size());
    ids_.emplace_back(id);
    index_.emplace(std::string(id), index);
    slots_.push_back(IdSlot{});
    return index;
}

ExplorerModel ExplorerModel::build(std::vector<ExplorerNode> nodes, std::vector<ExplorerEdge> edges) {
    ExplorerModel model;
    model.nodes_.reserve(nodes.size());
    model.ids_.reserve(nodes.size());
    for (ExplorerNode& node : nodes) {
        // Nodes a, b, a get indices 0, 1, 0; the second a finds its slot taken and is dropped,
        // leaving two nodes.
        const std::uint32_t index = model.intern(node.id);
        IdSlot& slot = model.slots_[index];
        if (slot.present) continue;  // the first node of an id wins
        slot.present = true;
        slot.node = static_cast<std::uint32_t>(model.nodes_.size());
        model.nodes_.push_back(std::move(node));
    }
    model.edges_.reserve(edges.size());
    // With those nodes, an edge a→x interns x as index 2 with its slot not present, so node_at(2)
    // gives nullptr.
    for (const ExplorerEdge& edge : edges) {
        const std::uint32_t from = model.intern(edge.from);
        const std::uint32_t to = model.intern(edge.to);
        model.edges_.push_back(ModelEdge{edge.kind, from, to});
    }
    return model;
}

// Also finds ids that only an edge names, so a result does not prove that a node exists.
std::optional<std::uint32_t> ExplorerModel::find_node(std::string_view id) const {
    if (index_.empty()) return std::nullopt;
    if (auto found = index_.find(id); found != index_.end()) return found->second;
    return std::nullopt;
}

std::uint32_t ExplorerModel::index_of(std::string_view id) const {
    auto found = index_.find(id);
    VELMAR_ASSERT(found != index_.end(), "no entry found for key");
    return found->second;
}

const ExplorerNode* ExplorerModel::node_at(std::uint32_t index) const {
    if (index >= slots_.size() || !slots_[index].present) return nullptr;
    return &nodes_[slots_[index].node];
}

std::vector<ExplorerNode> ExplorerModel::node_copies() const {
    std::vector<ExplorerNode> copies = nodes_;
    for (ExplorerNode& node : copies) node.writable = false;
    return copies;
}

// Feeding these edges and node_copies back into build yields the same id indices, because both
// keep the model's order.
std::vector<ExplorerEdge> ExplorerModel::edge_inputs() const {
    std::vector<ExplorerEdge> out;
    out.reserve(edges_.size());
    for (const ModelEdge& edge : edges_) out.push_back(ExplorerEdge{ids_[edge.from], ids_[edge.to], edge.kind});
    return out;
}

std::unordered_map<std::string, MapRow> ExplorerModel::map_rows() const {
    std::unordered_map<std::string, MapRow> rows;
    for (const ExplorerNode& node : nodes_) {
        const IdSlot& slot = slots_[index_of(node.id)];
        rows.insert_or_assign(node.id, MapRow{nodes_[slot.node].kind});
    }
    return rows;
}

// One row per node, none for ids without one. A kind outside the config keeps the empty display
// name and plain text payload.
std::unordered_map<std::string, ResolveRow> ExplorerModel::resolve_rows(const ExplorerConfig& config) const {
    std::unordered_map<std::string, ResolveRow> rows;
    for (const ExplorerNode& node : nodes_) {
        const ExplorerNode& kept = nodes_[slots_[index_of(node.id)].node];
        ResolveRow row{kept.title, {}, PayloadKind::kPlainText};
        if (kept.kind < config.kinds.size()) {
            const KindSpec& kind = config.kinds[static_cast<std::size_t>(kept.kind)];
            row.display = kind.display;
            row.payload = kind.payload;
        }
        rows.insert_or_assign(node.id, std::move(row));
    }
    return rows;
}

}  // namespace velmar::explorer
