#pragma once
// One keyed table of the event store: rows by key, and every key once in the order it was first
// inserted (a key removed and inserted again goes to the end), so a whole table reads in a
// stable order without sorting. Each counted write is kept, in call order, as a pending write
// (a put with a copy of its row, or a removal) until the next commit drains them.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace velmar::event_store {

// Stops the program: a key listed in a table's key order has no row. Only writes change tables,
// and they keep both in step, so this is a broken invariant, not an error to handle.
[[noreturn]] void no_entry_found_for_key();

template <class K, class R, class Hash = std::hash<K>>
class StoreTable {
public:
    using Key = K;
    using Row = R;
    // A pending write: the row as it was put, with the names of the columns the writer says it
    // changed (none: the writer does not say), or the key that lost its row.
    struct Put {
        K key;
        R row;
        std::vector<std::string> changed;
        friend bool operator==(const Put&, const Put&) = default;
    };
    struct Removed {
        K key;
        friend bool operator==(const Removed&, const Removed&) = default;
    };
    using PendingWrite = std::variant<Put, Removed>;

    // Inserts or replaces; always makes one pending write, also for an equal row.
    void upsert(K key, R row, std::vector<std::string> changed = {}) {
        auto found = rows_.find(key);
        if (found == rows_.end()) {
            key_order_.push_back(key);
            pending_.push_back(Put{key, row, std::move(changed)});
            rows_.emplace(std::move(key), std::move(row));
        } else {
            pending_.push_back(Put{std::move(key), row, std::move(changed)});
            found->second = std::move(row);
        }
    }

    // Makes one pending write only when the key had a row.
    void remove(const K& key) {
        if (rows_.erase(key) == 0) return;
        key_order_.erase(std::find(key_order_.begin(), key_order_.end(), key));
        pending_.push_back(Removed{key});
    }

    const R* find(const K& key) const {
        auto found = rows_.find(key);
        return found == rows_.end() ? nullptr : &found->second;
    }
    std::size_t size() const noexcept { return key_order_.size(); }
    bool empty() const noexcept { return key_order_.empty(); }
    const std::vector<K>& key_order() const noexcept { return key_order_; }
    std::uint64_t pending() const noexcept { return pending_.size(); }
    // The writes since the last commit, in the order they were made.
    const std::vector<PendingWrite>& pending_writes() const noexcept { return pending_; }
    std::uint64_t commits() const noexcept { return commits_; }

    // Copies of every (key, row) pair, in key order.
    std::vector<std::pair<K, R>> lookup_all() const {
        std::vector<std::pair<K, R>> pairs;
        pairs.reserve(key_order_.size());
        for (const K& key : key_order_) {
            const R* row = find(key);
            if (row == nullptr) no_entry_found_for_key();
            pairs.emplace_back(key, *row);
        }
        return pairs;
    }

    // Closes the batch: true (and counted as a commit) when the table had pending writes.
    bool commit() {
        if (pending_.empty()) return false;
        ++commits_;
        pending_.clear();
        return true;
    }

private:
    std::vector<K> key_order_;
    std::vector<PendingWrite> pending_;
    std::unordered_map<K, R, Hash> rows_;
    std::uint64_t commits_ = 0;
};

}  // namespace velmar::event_store
