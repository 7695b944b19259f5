#pragma once
// A row's cells keyed by column id: a handful of entries kept sorted by id in one vector, so a
// row costs one allocation instead of one per cell. Reads like the std::map it replaces
// (find, at, operator[], emplace, insert_or_assign, erase; iteration in id order).
#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmar::dataview {

using CellValue = std::variant<double, std::string>;  // a number or a text

class CellMap {
public:
    using key_type = std::string;
    using mapped_type = CellValue;
    using value_type = std::pair<std::string, CellValue>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;
    using size_type = std::size_t;

    CellMap() = default;
    CellMap(std::initializer_list<value_type> cells) {
        entries_.reserve(cells.size());
        for (const value_type& cell : cells) emplace(cell.first, cell.second);  // the first of a repeat wins
    }
    template <class It>
    CellMap(It first, It last) {
        for (; first != last; ++first) emplace(first->first, first->second);
    }

    iterator begin() noexcept { return entries_.begin(); }
    iterator end() noexcept { return entries_.end(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    bool empty() const noexcept { return entries_.empty(); }
    size_type size() const noexcept { return entries_.size(); }
    void clear() noexcept { entries_.clear(); }
    void reserve(size_type count) { entries_.reserve(count); }
    void swap(CellMap& other) noexcept { entries_.swap(other.entries_); }

    iterator find(std::string_view key) noexcept {
        auto at = lower(key);
        return at != entries_.end() && at->first == key ? at : entries_.end();
    }
    const_iterator find(std::string_view key) const noexcept { return const_cast<CellMap*>(this)->find(key); }
    bool contains(std::string_view key) const noexcept { return find(key) != end(); }
    size_type count(std::string_view key) const noexcept { return contains(key) ? 1 : 0; }
    CellValue& at(std::string_view key) {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("CellMap::at");
        return it->second;
    }
    const CellValue& at(std::string_view key) const { return const_cast<CellMap*>(this)->at(key); }
    CellValue& operator[](std::string_view key) { return emplace(key, CellValue()).first->second; }

    // As std::map: an id already present keeps its cell.
    template <class K, class V>
    std::pair<iterator, bool> emplace(K&& key, V&& value) {
        const std::string_view id(key);
        auto at = append_point(id);
        if (at != entries_.end() && at->first == id) return {at, false};
        at = entries_.emplace(at, std::string(std::forward<K>(key)), CellValue(std::forward<V>(value)));
        return {at, true};
    }
    std::pair<iterator, bool> insert(value_type cell) {
        return emplace(std::move(cell.first), std::move(cell.second));
    }
    template <class K, class V>
    std::pair<iterator, bool> insert_or_assign(K&& key, V&& value) {
        const std::string_view id(key);
        auto at = append_point(id);
        if (at != entries_.end() && at->first == id) {
            at->second = std::forward<V>(value);
            return {at, false};
        }
        at = entries_.emplace(at, std::string(std::forward<K>(key)), CellValue(std::forward<V>(value)));
        return {at, true};
    }
    // Appends a cell whose id sorts after every id held, without a search: for builders that
    // know their ids' order.
    template <class K, class V>
    void append_in_order(K&& key, V&& value) {
        assert((entries_.empty() || std::string_view(entries_.back().first) < std::string_view(key)) &&
               "cells are appended in id order");
        entries_.emplace_back(std::forward<K>(key), std::forward<V>(value));
    }
    size_type erase(std::string_view key) {
        auto it = find(key);
        if (it == end()) return 0;
        entries_.erase(it);
        return 1;
    }
    iterator erase(const_iterator at) { return entries_.erase(at); }

    friend bool operator==(const CellMap&, const CellMap&) = default;

private:
    iterator lower(std::string_view key) noexcept {
        return std::lower_bound(entries_.begin(), entries_.end(), key,
                                [](const value_type& cell, std::string_view id) { return std::string_view(cell.first) < id; });
    }
    // Rows are mostly filled in id order: the end is tried before a search.
    iterator append_point(std::string_view key) noexcept {
        if (entries_.empty() || std::string_view(entries_.back().first) < key) return entries_.end();
        return lower(key);
    }

    std::vector<value_type> entries_;
};

}  // namespace velmar::dataview
