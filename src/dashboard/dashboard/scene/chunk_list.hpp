#pragma once
// A list whose elements sit in fixed chunks of 64 shared between copies: copying a list copies
// the chunks' pointers, and writing an element first copies its chunk when another list holds
// it (copy on write). The viewer keeps one list from frame to frame and writes only the
// elements that changed; each scene it publishes shares the chunks nothing changed in, so
// comparing or releasing two scenes can skip the chunks they share.
//
//   ChunkList<Pose> poses;  poses.resize(n);
//   if (!(poses[i] == pose)) poses.edit(i) = pose;  // copies that chunk only if shared
//   const bool same = poses.shares_chunk(other, c);  // chunk c is the same in both lists
//
// Reads are like a vector's ([], size, range-for). A chunk is never written while another
// list holds it, so chunks cross threads as immutable values. Each chunk has a serial, new
// whenever it is made or written, so a cache may key on it without holding the chunk.
#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace velmar::dashboard {

// The next chunk serial; serials start at 1, so 0 names no chunk.
std::uint64_t next_chunk_serial();

template <class T>
class ChunkList {
public:
    static constexpr std::size_t kChunk = 64;

    struct Chunk {
        std::array<T, kChunk> items{};  // past the list's end: default values
        std::uint64_t serial = next_chunk_serial();
        // Whether the chunk's elements all equal themselves (a NaN does not): 0 not yet known,
        // 1 yes, 2 no. Worked out by the first comparison that meets the chunk in two lists.
        mutable std::atomic<std::uint8_t> self_equal{0};

        Chunk() = default;
        Chunk(const Chunk& other) : items(other.items) {}
        Chunk& operator=(const Chunk&) = delete;
    };

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const ChunkList* list, std::size_t index) : list_(list), index_(index) {}
        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        reference operator[](difference_type n) const { return (*list_)[index_ + n]; }
        const_iterator& operator++() { ++index_; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++index_; return was; }
        const_iterator& operator--() { --index_; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --index_; return was; }
        const_iterator& operator+=(difference_type n) { index_ += n; return *this; }
        const_iterator& operator-=(difference_type n) { index_ -= n; return *this; }
        friend const_iterator operator+(const_iterator at, difference_type n) { return at += n; }
        friend const_iterator operator+(difference_type n, const_iterator at) { return at += n; }
        friend const_iterator operator-(const_iterator at, difference_type n) { return at -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.index_ <=> b.index_; }

    private:
        const ChunkList* list_ = nullptr;
        std::size_t index_ = 0;
    };
    // Over a list that is not const: each element reached is written (edit), so its chunk is
    // copied first when shared. Reads over a shared list go through the const one.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        iterator() = default;
        iterator(ChunkList* list, std::size_t index) : list_(list), index_(index) {}
        reference operator*() const { return list_->edit(index_); }
        pointer operator->() const { return &list_->edit(index_); }
        iterator& operator++() { ++index_; return *this; }
        iterator operator++(int) { iterator was = *this; ++index_; return was; }
        friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }

    private:
        ChunkList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    ChunkList() = default;
    ChunkList(std::initializer_list<T> items) {
        for (const T& item : items) push_back(item);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](std::size_t index) const {
        assert(index < size_ && "a chunk list is read below its size");
        return chunks_[index / kChunk]->items[index % kChunk];
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }

    // The element to write; its chunk is copied first when another list holds it.
    T& edit(std::size_t index) {
        assert(index < size_ && "a chunk list is written below its size");
        return own(index / kChunk).items[index % kChunk];
    }
    // As edit(): a write through [] on a list that is not const copies a shared chunk first.
    T& operator[](std::size_t index) { return edit(index); }

    void push_back(T item) {
        if (size_ % kChunk == 0) chunks_.push_back(std::make_shared<Chunk>());
        own(size_ / kChunk).items[size_ % kChunk] = std::move(item);
        ++size_;
    }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        push_back(T(std::forward<Args>(args)...));
        return edit(size_ - 1);
    }
    void reserve(std::size_t count) { chunks_.reserve((count + kChunk - 1) / kChunk); }
    void clear() {
        chunks_.clear();
        size_ = 0;
    }
    // Grows with copies of `value` or drops the elements past `count`; the dropped ones are let
    // go at once (a chunk kept in part holds default values past the end).
    void resize(std::size_t count, const T& value = T{}) {
        if (count < size_) {
            chunks_.resize((count + kChunk - 1) / kChunk);
            if (count % kChunk != 0) {
                Chunk& tail = own(count / kChunk);
                for (std::size_t slot = count % kChunk; slot < kChunk && slot < size_ - count / kChunk * kChunk; ++slot)
                    tail.items[slot] = T{};
            }
            size_ = count;
            return;
        }
        const T fill = value;  // `value` may be an element of this list
        while (size_ < count) push_back(fill);
    }

    // Removes the element at `index`, and moves the element at `from` to `to` with the ones
    // between shifted by one (as a vector's erase and insert would): both copy the chunks from
    // there on.
    void erase(std::size_t index) {
        if (index >= size_) return;
        for (std::size_t at = index; at + 1 < size_; ++at) edit(at) = std::as_const(*this)[at + 1];
        resize(size_ - 1);
    }
    void move(std::size_t from, std::size_t to) {
        if (from >= size_ || to >= size_ || from == to) return;
        T entry = std::as_const(*this)[from];
        for (std::size_t at = from; at < to; ++at) edit(at) = std::as_const(*this)[at + 1];
        for (std::size_t at = from; at > to; --at) edit(at) = std::as_const(*this)[at - 1];
        edit(to) = std::move(entry);
    }

    // The chunks, for walks that skip what two lists share.
    std::size_t chunk_count() const { return chunks_.size(); }
    // The elements of chunk `c` (the last may hold fewer than kChunk).
    std::size_t chunk_size(std::size_t c) const { return c + 1 < chunks_.size() ? kChunk : size_ - c * kChunk; }
    const Chunk& chunk(std::size_t c) const { return *chunks_[c]; }
    std::uint64_t chunk_serial(std::size_t c) const { return chunks_[c]->serial; }
    // Whether chunk `c` of this list is chunk `c` of `other`: then their elements there are equal
    // values (the same ones).
    bool shares_chunk(const ChunkList& other, std::size_t c) const {
        return c < chunks_.size() && c < other.chunks_.size() && chunks_[c] == other.chunks_[c];
    }
    // Chunk `c`'s address: the same in every list that shares it.
    const void* chunk_identity(std::size_t c) const { return chunks_[c].get(); }

    // Element by element with T's ==; a shared chunk is equal without reading it, unless it
    // holds an element unequal to itself.
    friend bool operator==(const ChunkList& a, const ChunkList& b) {
        if (a.size_ != b.size_) return false;
        for (std::size_t c = 0; c < a.chunks_.size(); ++c) {
            const std::size_t count = a.chunk_size(c);
            const Chunk& x = *a.chunks_[c];
            const Chunk& y = *b.chunks_[c];
            if (&x == &y) {
                if (!chunk_self_equal(x)) return false;
                continue;
            }
            for (std::size_t slot = 0; slot < count; ++slot)
                if (!(x.items[slot] == y.items[slot])) return false;
        }
        return true;
    }

    // Whether every element of the chunk equals itself, worked out once (past the list's end the
    // chunk holds default values, which do).
    static bool chunk_self_equal(const Chunk& chunk) {
        std::uint8_t known = chunk.self_equal.load(std::memory_order_relaxed);
        if (known == 0) {
            known = 1;
            for (std::size_t slot = 0; slot < kChunk; ++slot)
                if (!(chunk.items[slot] == chunk.items[slot])) known = 2;
            chunk.self_equal.store(known, std::memory_order_relaxed);
        }
        return known == 1;
    }

private:
    // Chunk `c`, copied first unless this list alone holds it; either way it gets a new serial.
    Chunk& own(std::size_t c) {
        std::shared_ptr<Chunk>& held = chunks_[c];
        if (held.use_count() != 1) {
            held = std::make_shared<Chunk>(*held);
        } else {
            // The other holders' last reads came before they let go (their release of the
            // count); this fence orders our writes after those reads.
            std::atomic_thread_fence(std::memory_order_acquire);
            held->serial = next_chunk_serial();
            held->self_equal.store(0, std::memory_order_relaxed);
        }
        return *held;
    }

    std::vector<std::shared_ptr<Chunk>> chunks_;
    std::size_t size_ = 0;
};

}  // namespace velmar::dashboard
