/*
 * Builds the flat row store and reads it back. The builder interns each text, appends cells and
 * pivots for one node at a time, and lays siblings side by side, so a node needs only a first
 * index and a count for each kind of content. finish hands the store over as read-only, and Rows
 * shares it. The views find cells through those index ranges, and the to_ functions copy them back
 * into owning nodes and maps.
 */
#include "dataview/dataview/model/row_store.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "dataview/dataview/model/view_data.hpp"

namespace velmar::dataview {

// Copies the text, so the result does not depend on the store's lifetime.
CellValue to_value(const CellView& view) {
    if (const double* number = std::get_if<double>(&view)) return *number;
    return std::string(std::get<std::string_view>(view));
}

CellsRef::iterator CellsRef::find(std::string_view id) const noexcept {
    // Binary search over the half-open range [low, high) of store-wide cell indexes; it relies on
    // cells having been appended in id order. An empty range returns end() without touching the
    // store.
    std::uint32_t low = first_, high = first_ + count_;
    while (low < high) {  // cells are in column-id order
        const std::uint32_t middle = low + (high - low) / 2;
        const int order = store_->cell_column(middle).compare(id);
        if (order == 0) return {store_, middle};
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return end();
}

CellView CellsRef::at(std::string_view id) const {
    const iterator found = find(id);
    if (found == end()) throw std::out_of_range("CellsRef::at");
    return found->second;
}

CellMap CellsRef::to_map() const {
    CellMap out;
    out.reserve(count_);
    for (const CellEntry cell : *this) out.append_in_order(std::string(cell.first), to_value(cell.second));
    return out;
}

PivotCellsRef::Entry PivotCellsRef::iterator::operator*() const noexcept {
    const RowStore::Pivot& pivot = store_->pivots[at_];
    return {store_->text(pivot.key), CellsRef(store_, pivot.first_cell, pivot.cell_count)};
}

PivotCellsRef::iterator PivotCellsRef::find(std::string_view key) const noexcept {
    // A linear scan, so its cost grows with the number of pivot keys.
    for (iterator at = begin(); at != end(); ++at) {
        if (at->first == key) return at;
    }
    return end();
}

CellsRef PivotCellsRef::at(std::string_view key) const {
    const iterator found = find(key);
    if (found == end()) throw std::out_of_range("PivotCellsRef::at");
    return found->second;
}

RowNode RowRef::to_node() const {
    RowNode out;
    out.label = std::string(label());
    // Recurses once per tree level through to_nodes.
    out.children = children().to_nodes();
    out.cells = cells().to_map();
    for (const PivotCellsRef::Entry entry : pivot_cells()) out.pivot_cells.emplace(entry.first, entry.second.to_map());
    return out;
}

std::vector<RowNode> RowRange::to_nodes() const {
    std::vector<RowNode> out;
    out.reserve(count_);
    for (const RowRef row : *this) out.push_back(row.to_node());
    return out;
}

namespace {

std::shared_ptr<const RowStore> store_of(const std::vector<RowNode>& nodes) {
    RowStoreBuilder builder;
    const auto count = static_cast<std::uint32_t>(nodes.size());
    // The top nodes are reserved together before any is filled, because fill appends descendants
    // and would otherwise separate them.
    const std::uint32_t first = builder.add_nodes(count);
    for (std::uint32_t at = 0; at < count; ++at) builder.fill(first + at, nodes[at]);
    return builder.finish(first, count);
}

const std::shared_ptr<const RowStore>& empty_store() {
    // Created once and shared by the empty answers.
    static const std::shared_ptr<const RowStore> store = std::make_shared<const RowStore>();
    return store;
}

}  // namespace

Rows::Rows() : store_(empty_store()) {}
Rows::Rows(std::vector<RowNode> nodes) : store_(nodes.empty() ? empty_store() : store_of(nodes)) {}
Rows::Rows(std::initializer_list<RowNode> nodes) : Rows(std::vector<RowNode>(nodes)) {}
// A null store is replaced, since range() reads through the pointer without testing it.
Rows::Rows(std::shared_ptr<const RowStore> store) : store_(store ? std::move(store) : empty_store()) {}

RowStoreBuilder::RowStoreBuilder() : store_(std::make_shared<RowStore>()) {
    text("");  // text 0: the label of a node given none
}

// `slot` must be the free slot where the probe for this text ended. The table holds id + 1 because
// 0 marks a free slot.
std::uint32_t RowStoreBuilder::add_text(std::size_t slot, std::string_view text) {
    const auto id = static_cast<std::uint32_t>(store_->texts.size());
    store_->texts.push_back(keep(text));
    slots_[slot] = id + 1;
    ++used_;
    return id;
}

// Sizes are powers of two, starting at 64, so the mask can stand in for a modulo. With 32 texts
// held in 64 slots, the next lookup, even of a known text, grows the table to 128.
std::uint32_t RowStoreBuilder::grow_and_add(std::string_view text) {
    std::vector<std::uint32_t> grown(std::max<std::size_t>(64, slots_.size() * 2), 0);
    const std::size_t mask = grown.size() - 1;
    for (const std::uint32_t slot : slots_) {
        if (slot == 0) continue;
        // Held texts are distinct, so rehashing needs only a free slot and no comparison.
        std::size_t at = hash_of(store_->text(slot - 1)) & mask;
        while (grown[at] != 0) at = (at + 1) & mask;
        grown[at] = slot;
    }
    slots_ = std::move(grown);
    return this->text(text);
}

// Text blocks double from 256 bytes up to 1 MB; a longer text has a block of its own.
std::string_view RowStoreBuilder::keep(std::string_view text) {
    // An empty text takes no storage; returning here also avoids back() on an empty block list.
    if (text.empty()) return {};
    RowStore& store = *store_;
    if (text.size() > text_room_) {
        constexpr std::size_t kLargest = std::size_t{1} << 20;
        // The size follows the bytes allocated so far, giving 256, 256, 512, 1024 and so on. Room
        // left in the previous block is given up, and older blocks stay put, so the views in
        // `texts` remain valid.
        const std::size_t block = std::max(text.size(), std::clamp<std::size_t>(store.text_block_bytes, 256, kLargest));
        store.text_blocks.push_back(std::make_unique_for_overwrite<char[]>(block));
        store.text_block_bytes += block;
        text_room_ = block;
        last_block_ = block;
    }
    // The first unused byte: a 256-byte block with 200 left continues at offset 56.
    char* const at = store.text_blocks.back().get() + (last_block_ - text_room_);
    std::memcpy(at, text.data(), text.size());
    text_room_ -= text.size();
    return {at, text.size()};
}

std::uint32_t RowStoreBuilder::add_nodes(std::uint32_t count) {
    const auto first = static_cast<std::uint32_t>(store_->nodes.size());
    store_->nodes.grow_to(first + count);
    return first;
}

// Nodes are copied as they stand, so the indexes inside them must already refer to this store.
std::uint32_t RowStoreBuilder::add_block(const RowStore::Node* first, std::size_t count) {
    const auto at = static_cast<std::uint32_t>(store_->nodes.size());
    store_->nodes.append(first, count);
    return at;
}

// One open start is remembered, so a node's cells must be ended before another node's begin.
void RowStoreBuilder::begin_cells(std::uint32_t node_index) {
    open_cells_ = static_cast<std::uint32_t>(store_->cell_columns.size());
    store_->nodes[node_index].first_cell = open_cells_;
}

void RowStoreBuilder::add_cell(std::uint32_t column, const CellValue& value) {
    if (const double* number = std::get_if<double>(&value)) {
        add_number(column, *number);
    } else {
        add_text(column, text(std::get<std::string>(value)));
    }
}

void RowStoreBuilder::end_cells(std::uint32_t node_index) {
    store_->nodes[node_index].cell_count = static_cast<std::uint32_t>(store_->cell_columns.size()) - open_cells_;
}

// Call it after end_cells: pivot cells go into the same arrays and would otherwise be counted as
// the node's own.
void RowStoreBuilder::begin_pivot(std::uint32_t node_index) {
    open_pivots_ = static_cast<std::uint32_t>(store_->pivots.size());
    store_->nodes[node_index].first_pivot = open_pivots_;
}

void RowStoreBuilder::add_pivot_key(std::uint32_t key) {
    // A new key closes the block before it: keys opened at cells 10 and 13 give the first a count
    // of 3. The test keeps a node's first key from altering the previous node's last pivot.
    if (store_->pivots.size() > open_pivots_) {
        RowStore::Pivot& last = store_->pivots.back();
        last.cell_count = static_cast<std::uint32_t>(store_->cell_columns.size()) - last.first_cell;
    }
    store_->pivots.push_back({key, static_cast<std::uint32_t>(store_->cell_columns.size()), 0});
}

void RowStoreBuilder::end_pivot(std::uint32_t node_index) {
    RowStore::Node& node = store_->nodes[node_index];
    node.pivot_count = static_cast<std::uint32_t>(store_->pivots.size()) - node.first_pivot;
    // No further key will close the last block, so it is closed here. Without keys, back() would
    // not be this node's pivot.
    if (node.pivot_count != 0) {
        RowStore::Pivot& last = store_->pivots.back();
        last.cell_count = static_cast<std::uint32_t>(store_->cell_columns.size()) - last.first_cell;
    }
}

void RowStoreBuilder::fill(std::uint32_t node_index, const RowNode& node) {
    const std::uint32_t label = text(node.label);
    begin_cells(node_index);
    for (const auto& [id, value] : node.cells) add_cell(text(id), value);  // a CellMap is in id order
    end_cells(node_index);
    begin_pivot(node_index);
    for (const auto& [key, cells] : node.pivot_cells) {  // a std::map: ascending keys
        add_pivot_key(text(key));
        for (const auto& [id, value] : cells) add_cell(text(id), value);
    }
    end_pivot(node_index);
    const auto count = static_cast<std::uint32_t>(node.children.size());
    const std::uint32_t first = add_nodes(count);
    // Taken only after add_nodes, because growing the array's first block moves its items. The
    // recursion below may grow it again, so it goes by index.
    RowStore::Node& filled = store_->nodes[node_index];
    filled.label = label;
    filled.first_child = first;
    filled.child_count = count;
    for (std::uint32_t at = 0; at < count; ++at) fill(first + at, node.children[at]);
}

// Moves the store out, so the builder cannot be used afterwards. The hash table served only the
// building and is released.
std::shared_ptr<const RowStore> RowStoreBuilder::finish(std::uint32_t first_top, std::uint32_t top_count) {
    store_->first_top = first_top;
    store_->top_count = top_count;
    slots_ = {};
    return std::move(store_);
}

}  // namespace velmar::dataview
