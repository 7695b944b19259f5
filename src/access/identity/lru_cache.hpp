#pragma once
// A map that holds at most `capacity` entries and drops the least recently used one to make room.
// Photos and tiles live in these so that a long session with many people stays bounded; a dropped
// entry is simply asked for again.
//
//   LruCache<std::uint64_t, AvatarImage> photos(256);
//   photos.put(key, std::move(image));
//   if (const AvatarImage* held = photos.find(key)) ...;   // also marks it as just used
#include <cassert>
#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace velmar::identity {

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
public:
    explicit LruCache(std::size_t capacity) : capacity_(capacity) {
        assert(capacity > 0 && "a cache holds at least one entry");
    }

    // The value under `key`, marked as the most recently used; null when absent.
    Value* find(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, found->second);
        return &found->second->second;
    }
    bool contains(const Key& key) const { return index_.contains(key); }

    // Stores or replaces; the least recently used entry goes when the cache is full.
    void put(const Key& key, Value value) {
        if (Value* held = find(key)) {
            *held = std::move(value);
            return;
        }
        if (index_.size() == capacity_) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        order_.emplace_front(key, std::move(value));
        index_.emplace(key, order_.begin());
    }
    bool erase(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return false;
        order_.erase(found->second);
        index_.erase(found);
        return true;
    }

    std::size_t size() const { return index_.size(); }
    std::size_t capacity() const { return capacity_; }
    // Most recently used first; iterating does not count as use.
    auto begin() const { return order_.begin(); }
    auto end() const { return order_.end(); }

private:
    std::size_t capacity_;
    std::list<std::pair<Key, Value>> order_;  // front: most recently used
    std::unordered_map<Key, typename std::list<std::pair<Key, Value>>::iterator, Hash> index_;
};

}  // namespace velmar::identity
