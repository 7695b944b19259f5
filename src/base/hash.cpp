#include "base/hash.hpp"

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
    // Top up a partial word byte by byte, then take whole words straight from the text.
    while (tail_bytes_ != 0 && left != 0) {
        write_u8(static_cast<std::uint8_t>(*at++));
        --left;
    }
    while (left >= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
        absorb(word);
        length_ += 8;
        at += 8;
        left -= 8;
    }
    while (left-- != 0) write_u8(static_cast<std::uint8_t>(*at++));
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
