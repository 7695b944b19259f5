#pragma once
// The keys of a large object or mapping as it is read, so that a repeated key is found in constant time.
// Open addressing over (hash, member) pairs: the keys themselves stay where the reader keeps
// them and are read back through `key_at` only to confirm a hash match. A node-based map with
// a copy of every key cost an allocation a member and a cache miss a probe, which made objects
// of millions of members read slower per byte the larger they were.
//
//   KeyIndex index;
//   const std::size_t found = index.find_or_add(name, count, [&](std::size_t member) { return key_of(member); });
//   if (found != count) { /* a repeat of member `found` */ }
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmar {

// A 64-bit hash of a key, eight bytes a step, seeded once a process: texts cannot be chosen
// ahead to collide in every run.
std::uint64_t key_hash(std::string_view key) noexcept;

class KeyIndex {
public:
    // The member holding `key`, or `next` (the new member's number) after recording it there.
    template <class KeyAt>
    std::size_t find_or_add(std::string_view key, std::size_t next, KeyAt&& key_at) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        const std::uint32_t tag = static_cast<std::uint32_t>(key_hash(key)) | 1u;  // 0 marks an empty slot
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = home(tag);; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.tag == 0) {
                slot = Slot{tag, static_cast<std::uint32_t>(next)};
                ++size_;
                return next;
            }
            if (slot.tag == tag && std::string_view(key_at(slot.member)) == key) return slot.member;
        }
    }

    std::size_t size() const noexcept { return size_; }

private:
    // Eight bytes a slot (an object counts its members in 32 bits, as a document does): the
    // table of a million keys stays small enough to be read at memory speed.
    struct Slot {
        std::uint32_t tag = 0;  // 32 bits of the key's hash, never 0
        std::uint32_t member = 0;
    };

    // The slot a tag starts from: its top bits after a multiply, so a growth places every tag
    // again without reading a key.
    std::size_t home(std::uint32_t tag) const noexcept {
        return static_cast<std::size_t>((std::uint64_t{tag} * 0x9e3779b97f4a7c15ull) >> shift_);
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots_.size()));
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.tag == 0) continue;
            std::size_t at = home(slot.tag);
            while (slots_[at].tag != 0) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    unsigned shift_ = 64;
};

}  // namespace velmar
