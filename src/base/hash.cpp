#include "base/hash.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velmar {
namespace {

struct State {
    std::uint64_t v0, v1, v2, v3;
    void round() {
        v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
        v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
    }
};

// Up to seven bytes as the low bytes of a little-endian word.
std::uint64_t partial_word(const char* at, std::size_t count) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Two loads that may overlap, not a copy of a length known only at run time.
        if (count >= 4) {
            std::uint32_t low = 0, high = 0;
            std::memcpy(&low, at, 4);
            std::memcpy(&high, at + count - 4, 4);
            word = low | (std::uint64_t{high} << (8 * (count - 4)));
        } else if (count > 0) {
            word = std::uint64_t{static_cast<std::uint8_t>(at[0])} |
                   std::uint64_t{static_cast<std::uint8_t>(at[count / 2])} << (8 * (count / 2)) |
                   std::uint64_t{static_cast<std::uint8_t>(at[count - 1])} << (8 * (count - 1));
        }
    } else {
        for (std::size_t byte = 0; byte < count; ++byte)
            word |= std::uint64_t{static_cast<std::uint8_t>(at[byte])} << (8 * byte);
    }
    return word;
}

}  // namespace

SipHasher13::SipHasher13(std::uint64_t key0, std::uint64_t key1)
    : v0_(key0 ^ 0x736f6d6570736575ull),
      v1_(key1 ^ 0x646f72616e646f6dull),
      v2_(key0 ^ 0x6c7967656e657261ull),
      v3_(key1 ^ 0x7465646279746573ull) {}

void SipHasher13::absorb(std::uint64_t word) {
    State state{v0_, v1_, v2_, v3_};
    state.v3 ^= word;
    state.round();
    state.v0 ^= word;
    v0_ = state.v0; v1_ = state.v1; v2_ = state.v2; v3_ = state.v3;
}

void SipHasher13::write_u8(std::uint8_t value) {
    tail_ |= std::uint64_t{value} << (8 * tail_bytes_);
    ++length_;
    if (++tail_bytes_ == 8) {
        absorb(tail_);
        tail_ = 0;
        tail_bytes_ = 0;
    }
}

void SipHasher13::write(std::string_view bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    length_ += left;
    // Short texts after a partial word are most of what a tree's hashes read: the partial word
    // is topped up and the rest kept in one step each, not a byte at a time.
    if (tail_bytes_ != 0) {
        const std::size_t take = std::min<std::size_t>(8 - tail_bytes_, left);
        tail_ |= partial_word(at, take) << (8 * tail_bytes_);
        tail_bytes_ += static_cast<unsigned>(take);
        at += take;
        left -= take;
        if (tail_bytes_ < 8) return;
        absorb(tail_);
        tail_ = 0;
        tail_bytes_ = 0;
    }
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
        absorb(word);
    }
    tail_ = partial_word(at, left);
    tail_bytes_ = static_cast<unsigned>(left);
}

void SipHasher13::write_u64(std::uint64_t value) {
    length_ += 8;
    if (tail_bytes_ == 0) {
        absorb(value);
        return;
    }
    // The word straddles the partial one: its low bytes complete it, its high bytes start the next.
    const unsigned shift = 8 * tail_bytes_;
    absorb(tail_ | (value << shift));
    tail_ = value >> (64 - shift);
}

std::uint64_t SipHasher13::finish() const {
    State state{v0_, v1_, v2_, v3_};
    const std::uint64_t last = tail_ | (length_ << 56);
    state.v3 ^= last;
    state.round();
    state.v0 ^= last;
    state.v2 ^= 0xff;
    state.round();
    state.round();
    state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace velmar
