#pragma once
// The rows of a data answer held compactly: every node, cell and text of one answer in a few flat
// arrays, each distinct text stored once. A million-row answer costs about 64 bytes a row here,
// against several hundred as a tree of nodes each owning its cells.
//
// Read through views that stay valid while the answer lives:
//   for (RowRef row : answer.rows) {
//       use(row.label());
//       if (auto cell = row.cells().find("qty"); cell != row.cells().end()) use(cell->second);
//       for (RowRef child : row.children()) ...
//   }
// Built from nodes in RowNode form (hand-made answers, the mock engine), or by a decoder through
// RowStoreBuilder straight from a reply.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "dataview/dataview/model/cell_map.hpp"

namespace velmar::dataview {

struct RowNode;

// A stored cell's value: a number or a view of its text in the store.
using CellView = std::variant<double, std::string_view>;
CellValue to_value(const CellView& view);

// An array that grows without moving what it holds: a vector up to one block, then blocks of
// that size. A large answer so never holds its arrays twice while they grow, nor more than a
// block of spare room each; a small one costs what a vector does.
template <class T>
class BlockArray {
public:
    static constexpr std::size_t kShift = 12;
    static constexpr std::size_t kBlock = std::size_t{1} << kShift;

    BlockArray() = default;
    BlockArray(BlockArray&& other) noexcept { *this = std::move(other); }
    BlockArray& operator=(BlockArray&& other) noexcept {
        head_ = std::move(other.head_);
        head_room_ = std::exchange(other.head_room_, 0);
        blocks_ = std::move(other.blocks_);
        next_ = std::exchange(other.next_, nullptr);
        limit_ = std::exchange(other.limit_, nullptr);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    T& operator[](std::size_t at) noexcept { return at < kBlock ? head_[at] : blocks_[(at >> kShift) - 1][at & (kBlock - 1)]; }
    const T& operator[](std::size_t at) const noexcept {
        return at < kBlock ? head_[at] : blocks_[(at >> kShift) - 1][at & (kBlock - 1)];
    }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    T& back() noexcept { return next_[-1]; }
    // A decoder pushes a few items a row: one compare and one store, the room made elsewhere.
    void push_back(const T& value) {
        if (next_ == limit_) [[unlikely]] make_room();
        *next_++ = value;
        ++size_;
    }
    void append(const T* first, std::size_t count) {
        while (count > 0) {
            if (next_ == limit_) make_room();
            const std::size_t step = std::min(count, static_cast<std::size_t>(limit_ - next_));
            std::copy_n(first, step, next_);
            next_ += step;
            size_ += step;
            first += step;
            count -= step;
        }
    }
    void grow_to(std::size_t count) {
        while (size_ < count) push_back(T{});
    }

private:
    // Room for one more: the head doubled up to a block, then a block of its own.
    void make_room() {
        if (size_ < kBlock) {
            const std::size_t grown = std::min(kBlock, std::max<std::size_t>(16, head_room_ * 2));
            Storage head = fresh(grown);
            std::copy_n(head_.get(), size_, head.get());
            head_ = std::move(head);
            head_room_ = grown;
            next_ = head_.get() + size_;
            limit_ = head_.get() + grown;
        } else {
            blocks_.push_back(fresh(kBlock));
            next_ = blocks_.back().get();
            limit_ = next_ + kBlock;
        }
    }

    // Room for items that are written before they are read: left unset, not zeroed first (the
    // items are plain values, so the storage holds them as soon as they are written).
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    struct Free {
        void operator()(T* items) const noexcept { ::operator delete(static_cast<void*>(items)); }
    };
    using Storage = std::unique_ptr<T[], Free>;
    static Storage fresh(std::size_t count) { return Storage(static_cast<T*>(::operator new(count * sizeof(T)))); }

    Storage head_;
    std::size_t head_room_ = 0;
    std::vector<Storage> blocks_;
    T* next_ = nullptr;  // where the next item goes, in the head or the last block
    T* limit_ = nullptr;
    std::size_t size_ = 0;
};

class RowStore {
public:
    struct Node {
        std::uint32_t label = 0;  // a text
        std::uint32_t first_child = 0;
        std::uint32_t child_count = 0;
        std::uint32_t first_cell = 0;
        std::uint32_t cell_count = 0;
        std::uint32_t first_pivot = 0;
        std::uint32_t pivot_count = 0;
    };
    struct Pivot {
        std::uint32_t key = 0;  // a text
        std::uint32_t first_cell = 0;
        std::uint32_t cell_count = 0;
    };
    // A cell's column is a text; this bit on it marks a value that is a text rather than a number.
    static constexpr std::uint32_t kTextValue = 0x8000'0000u;

    std::string_view text(std::uint32_t id) const noexcept { return texts[id]; }
    std::string_view cell_column(std::uint32_t cell) const noexcept { return text(cell_columns[cell] & ~kTextValue); }
    // Inline: a build reads it once a cell of a million-row answer.
    CellView cell_value(std::uint32_t cell) const noexcept {
        const std::uint64_t bits = cell_values[cell];
        if ((cell_columns[cell] & kTextValue) != 0) return text(static_cast<std::uint32_t>(bits));
        double number;
        std::memcpy(&number, &bits, sizeof number);
        return number;
    }

    BlockArray<Node> nodes;
    BlockArray<std::uint32_t> cell_columns;
    BlockArray<std::uint64_t> cell_values;  // a number's bits or a text
    BlockArray<Pivot> pivots;
    BlockArray<std::string_view> texts;  // views of the byte blocks
    std::vector<std::unique_ptr<char[]>> text_blocks;
    std::size_t text_block_bytes = 0;  // of all blocks
    std::uint32_t first_top = 0;
    std::uint32_t top_count = 0;
};

// One cell as the views give it, in the member names of a map's entry.
struct CellEntry {
    std::string_view first;
    CellView second;
};

// A node's cells in column-id order; reads like the CellMap it was made from.
class CellsRef {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CellEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CellEntry;
        struct Arrow {
            CellEntry entry;
            const CellEntry* operator->() const noexcept { return &entry; }
        };
        iterator() = default;
        iterator(const RowStore* store, std::uint32_t at) noexcept : store_(store), at_(at) {}
        CellEntry operator*() const noexcept { return {store_->cell_column(at_), store_->cell_value(at_)}; }
        // The value alone, for a reader that knows the column by its text number.
        CellView value() const noexcept { return store_->cell_value(at_); }
        Arrow operator->() const noexcept { return {**this}; }
        iterator& operator++() noexcept { ++at_; return *this; }
        iterator operator++(int) noexcept { iterator was = *this; ++at_; return was; }
        iterator& operator+=(difference_type step) noexcept { at_ = static_cast<std::uint32_t>(at_ + step); return *this; }
        iterator operator+(difference_type step) const noexcept { iterator out = *this; return out += step; }
        difference_type operator-(const iterator& other) const noexcept {
            return static_cast<difference_type>(at_) - static_cast<difference_type>(other.at_);
        }
        bool operator==(const iterator& other) const noexcept { return at_ == other.at_; }
        std::uint32_t index() const noexcept { return at_; }
        // The column's id as a text number of the store: equal numbers, equal ids.
        std::uint32_t column_text() const noexcept { return store_->cell_columns[at_] & ~RowStore::kTextValue; }

    private:
        const RowStore* store_ = nullptr;
        std::uint32_t at_ = 0;
    };
    using const_iterator = iterator;

    CellsRef() = default;
    CellsRef(const RowStore* store, std::uint32_t first, std::uint32_t count) noexcept
        : store_(store), first_(first), count_(count) {}
    iterator begin() const noexcept { return {store_, first_}; }
    iterator end() const noexcept { return {store_, first_ + count_}; }
    bool empty() const noexcept { return count_ == 0; }
    std::size_t size() const noexcept { return count_; }
    iterator find(std::string_view id) const noexcept;
    bool contains(std::string_view id) const noexcept { return find(id) != end(); }
    std::size_t count(std::string_view id) const noexcept { return contains(id) ? 1 : 0; }
    CellView at(std::string_view id) const;  // std::out_of_range when absent
    CellMap to_map() const;

private:
    const RowStore* store_ = nullptr;
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 0;
};

// A pivot row's cells by pivot key, in ascending key order.
class PivotCellsRef {
public:
    struct Entry {
        std::string_view first;
        CellsRef second;
    };
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Entry;
        struct Arrow {
            Entry entry;
            const Entry* operator->() const noexcept { return &entry; }
        };
        iterator() = default;
        iterator(const RowStore* store, std::uint32_t at) noexcept : store_(store), at_(at) {}
        Entry operator*() const noexcept;
        Arrow operator->() const noexcept { return {**this}; }
        iterator& operator++() noexcept { ++at_; return *this; }
        iterator operator++(int) noexcept { iterator was = *this; ++at_; return was; }
        bool operator==(const iterator& other) const noexcept { return at_ == other.at_; }

    private:
        const RowStore* store_ = nullptr;
        std::uint32_t at_ = 0;
    };
    using const_iterator = iterator;

    PivotCellsRef() = default;
    PivotCellsRef(const RowStore* store, std::uint32_t first, std::uint32_t count) noexcept
        : store_(store), first_(first), count_(count) {}
    iterator begin() const noexcept { return {store_, first_}; }
    iterator end() const noexcept { return {store_, first_ + count_}; }
    bool empty() const noexcept { return count_ == 0; }
    std::size_t size() const noexcept { return count_; }
    iterator find(std::string_view key) const noexcept;
    CellsRef at(std::string_view key) const;  // std::out_of_range when absent

private:
    const RowStore* store_ = nullptr;
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 0;
};

class RowRange;

// One node of an answer: its label, its cells (and a pivot row's cells by key), its children.
class RowRef {
public:
    RowRef() = default;
    RowRef(const RowStore* store, std::uint32_t index) noexcept : store_(store), index_(index) {}
    std::string_view label() const noexcept { return store_->text(node().label); }
    // The label as a text number of the store: within one answer, equal numbers, equal labels.
    std::uint32_t label_text() const noexcept { return node().label; }
    RowRange children() const noexcept;
    CellsRef cells() const noexcept { return {store_, node().first_cell, node().cell_count}; }
    PivotCellsRef pivot_cells() const noexcept { return {store_, node().first_pivot, node().pivot_count}; }
    RowNode to_node() const;  // an owning copy of the node and everything below it
    // The node's place in its store: equal for the same node of the same answer.
    std::uint32_t index() const noexcept { return index_; }
    bool operator==(const RowRef& other) const noexcept { return store_ == other.store_ && index_ == other.index_; }

private:
    const RowStore::Node& node() const noexcept { return store_->nodes[index_]; }
    const RowStore* store_ = nullptr;
    std::uint32_t index_ = 0;
};

// Siblings, in order.
class RowRange {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = RowRef;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = RowRef;
        iterator() = default;
        iterator(const RowStore* store, std::uint32_t at) noexcept : store_(store), at_(at) {}
        RowRef operator*() const noexcept { return {store_, at_}; }
        iterator& operator++() noexcept { ++at_; return *this; }
        iterator operator++(int) noexcept { iterator was = *this; ++at_; return was; }
        iterator& operator+=(difference_type step) noexcept { at_ = static_cast<std::uint32_t>(at_ + step); return *this; }
        iterator operator+(difference_type step) const noexcept { iterator out = *this; return out += step; }
        difference_type operator-(const iterator& other) const noexcept {
            return static_cast<difference_type>(at_) - static_cast<difference_type>(other.at_);
        }
        bool operator==(const iterator& other) const noexcept { return at_ == other.at_; }

    private:
        const RowStore* store_ = nullptr;
        std::uint32_t at_ = 0;
    };
    using const_iterator = iterator;

    RowRange() = default;
    RowRange(const RowStore* store, std::uint32_t first, std::uint32_t count) noexcept
        : store_(store), first_(first), count_(count) {}
    iterator begin() const noexcept { return {store_, first_}; }
    iterator end() const noexcept { return {store_, first_ + count_}; }
    bool empty() const noexcept { return count_ == 0; }
    std::size_t size() const noexcept { return count_; }
    RowRef operator[](std::size_t at) const noexcept { return {store_, static_cast<std::uint32_t>(first_ + at)}; }
    RowRef front() const noexcept { return (*this)[0]; }
    RowRef back() const noexcept { return (*this)[count_ - 1]; }
    std::vector<RowNode> to_nodes() const;

private:
    const RowStore* store_ = nullptr;
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 0;
};

inline RowRange RowRef::children() const noexcept { return {store_, node().first_child, node().child_count}; }

// An answer's top-level rows and the store they live in; copies share the store.
class Rows {
public:
    Rows();
    Rows(std::vector<RowNode> nodes);  // NOLINT: an answer is written as its list of nodes
    Rows(std::initializer_list<RowNode> nodes);
    explicit Rows(std::shared_ptr<const RowStore> store);

    RowRange range() const noexcept { return {store_.get(), store_->first_top, store_->top_count}; }
    RowRange::iterator begin() const noexcept { return range().begin(); }
    RowRange::iterator end() const noexcept { return range().end(); }
    bool empty() const noexcept { return store_->top_count == 0; }
    std::size_t size() const noexcept { return store_->top_count; }
    RowRef operator[](std::size_t at) const noexcept { return range()[at]; }
    RowRef front() const noexcept { return range().front(); }
    RowRef back() const noexcept { return range().back(); }
    operator RowRange() const noexcept { return range(); }  // NOLINT
    std::vector<RowNode> to_nodes() const { return range().to_nodes(); }
    const RowStore& store() const noexcept { return *store_; }

private:
    std::shared_ptr<const RowStore> store_;
};

// Fills a store: texts (each distinct one kept once), then nodes in blocks of siblings, each
// node's cells appended while it is the one being filled.
class RowStoreBuilder {
public:
    RowStoreBuilder();
    // The text's number, kept on first sight. Inline: a decoder asks once a text cell.
    [[gnu::always_inline]] std::uint32_t text(std::string_view text) {
        if ((used_ + 1) * 2 <= slots_.size()) [[likely]] {  // keeps the table at most half full
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t at = hash_of(text) & mask;; at = (at + 1) & mask) {
                const std::uint32_t slot = slots_[at];
                if (slot == 0) return add_text(at, text);
                if (same_text(store_->texts[slot - 1], text)) return slot - 1;
            }
        }
        return grow_and_add(text);
    }
    // `count` sibling nodes in a row; the index of the first.
    std::uint32_t add_nodes(std::uint32_t count);
    RowStore::Node& node(std::uint32_t index) { return store_->nodes[index]; }

    // A node's cells, appended in column-id order between begin_cells and end_cells.
    void begin_cells(std::uint32_t node_index);
    void add_number(std::uint32_t column, double value) {
        store_->cell_columns.push_back(column);
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof value);
        __builtin_memcpy(&bits, &value, sizeof bits);
        store_->cell_values.push_back(bits);
    }
    void add_text(std::uint32_t column, std::uint32_t text_id) {
        store_->cell_columns.push_back(column | RowStore::kTextValue);
        store_->cell_values.push_back(text_id);
    }
    void add_cell(std::uint32_t column, const CellValue& value);
    void end_cells(std::uint32_t node_index);
    // The node's pivot cells: one block a key, keys in ascending order.
    void begin_pivot(std::uint32_t node_index);
    void add_pivot_key(std::uint32_t key);  // the cells that follow belong to it
    void end_pivot(std::uint32_t node_index);
    // For decoders that gather a block of siblings before placing it: the cells appended so far,
    // and a block of nodes made elsewhere (the index of its first).
    std::uint32_t cell_count() const noexcept { return static_cast<std::uint32_t>(store_->cell_columns.size()); }
    std::uint32_t add_block(const RowStore::Node* first, std::size_t count);
    void add_node(const RowStore::Node& node) { store_->nodes.push_back(node); }  // after the last
    std::uint32_t node_count() const noexcept { return static_cast<std::uint32_t>(store_->nodes.size()); }
    // Fills a node, its cells and everything below it from a RowNode.
    void fill(std::uint32_t node_index, const RowNode& node);

    std::shared_ptr<const RowStore> finish(std::uint32_t first_top, std::uint32_t top_count);

private:
    // Short texts (most labels and cells) hash in two loads and one multiply.
    [[gnu::always_inline]] static std::uint64_t hash_of(std::string_view text) noexcept {
        const auto word = [](const char* at) {
            std::uint64_t out;
            std::memcpy(&out, at, sizeof out);
            return out;
        };
        const auto mix = [](std::uint64_t a, std::uint64_t b) {
            const unsigned __int128 product =
                static_cast<unsigned __int128>(a ^ 0xa0761d6478bd642full) * (b ^ 0xe7037ed1a0b428dbull);
            return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
        };
        const char* const bytes = text.data();
        const std::size_t size = text.size();
        std::uint64_t a = 0, b = 0;
        if (size >= 8) {
            // Whole 16-byte steps, then the last sixteen (or all) bytes, overlapping what was read.
            std::uint64_t seed = size;
            for (std::size_t at = 0; size - at > 16; at += 16) seed = mix(word(bytes + at) ^ seed, word(bytes + at + 8));
            a = word(bytes + size - 8) ^ seed;
            b = word(bytes + (size >= 16 ? size - 16 : 0));
        } else if (size >= 4) {
            std::uint32_t first, last;
            std::memcpy(&first, bytes, sizeof first);
            std::memcpy(&last, bytes + size - 4, sizeof last);
            a = first;
            b = last;
        } else if (size > 0) {
            a = std::uint64_t{static_cast<unsigned char>(bytes[0])} |
                std::uint64_t{static_cast<unsigned char>(bytes[size / 2])} << 8 |
                std::uint64_t{static_cast<unsigned char>(bytes[size - 1])} << 16;
        }
        return mix(a, b ^ size);
    }
    // Texts of up to sixteen bytes compared in two overlapping words each way, without a call.
    [[gnu::always_inline]] static bool same_text(std::string_view kept, std::string_view text) noexcept {
        const std::size_t size = text.size();
        if (kept.size() != size) return false;
        const auto word = [](const char* at) {
            std::uint64_t out;
            std::memcpy(&out, at, sizeof out);
            return out;
        };
        const auto half = [](const char* at) {
            std::uint32_t out;
            std::memcpy(&out, at, sizeof out);
            return out;
        };
        if (size > 16) return std::memcmp(kept.data(), text.data(), size) == 0;
        const char* const a = kept.data();
        const char* const b = text.data();
        if (size >= 8) return ((word(a) ^ word(b)) | (word(a + size - 8) ^ word(b + size - 8))) == 0;
        if (size >= 4) return ((half(a) ^ half(b)) | (half(a + size - 4) ^ half(b + size - 4))) == 0;
        for (std::size_t at = 0; at < size; ++at) {
            if (kept[at] != text[at]) return false;
        }
        return true;
    }
    std::uint32_t add_text(std::size_t slot, std::string_view text);  // a new text at a free slot
    std::uint32_t grow_and_add(std::string_view text);
    std::string_view keep(std::string_view text);  // a copy in the store's text blocks

    std::uint32_t open_cells_ = 0;
    std::size_t text_room_ = 0;   // left in the last text block
    std::size_t last_block_ = 0;  // its size
    std::uint32_t open_pivots_ = 0;
    std::shared_ptr<RowStore> store_;
    std::vector<std::uint32_t> slots_;  // text ids + 1 by hash; 0 is free
    std::size_t used_ = 0;
};

}  // namespace velmar::dataview
