/*
 * Sizes the items of a strip and provides two hash functions. measure turns a label's width into
 * an item's extent, and room gives the width the header leaves for items. splitmix mixes one
 * 64-bit value, while siphash13 hashes a string through SipState. Nothing here keeps state between
 * calls.
 */
#include "ui/ui_core/splits/drag_box.hpp"

#include <bit>
#include <cstring>

namespace velmar::ui_core::drag_strip {

float measure(float label_width, const StripStyle& style, bool capped) noexcept {
    // The label is rounded up before the fixed parts are added, so 50.2 counts as 51; the cap
    // applies to the whole sum.
    const float extent = std::ceil(label_width) + style.left_inset + style.right_inset + style.close_gap +
                         style.close_size + 1.0f;
    return capped ? std::min(extent, style.max_item_width) : extent;
}

float room(const Rect& header, const StripStyle& style) noexcept {
    return std::max(header.width - style.header_margins - style.header_buttons_width, 0.0f);
}

// Each step is reversible, so distinct inputs keep distinct results; 0 stays 0.
std::uint64_t splitmix(std::uint64_t value) noexcept {
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ull;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebull;
    value ^= value >> 31;
    return value;
}

namespace {
struct SipState {
    std::uint64_t v0 = 0x736f6d6570736575ull, v1 = 0x646f72616e646f6dull;
    std::uint64_t v2 = 0x6c7967656e657261ull, v3 = 0x7465646279746573ull;
    void round() noexcept {
        v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
        v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
    }
    void absorb(std::uint64_t word) noexcept {
        v3 ^= word;
        round();
        v0 ^= word;
    }
};
}  // namespace

std::uint64_t siphash13(std::string_view bytes) noexcept {
    SipState state;  // keys 0: the initial words are the constants themselves
    const std::size_t whole = bytes.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        std::uint64_t word = 0;
        // Reading from byte 7 down puts the first byte lowest, whatever the machine's byte order.
        for (int byte = 7; byte >= 0; --byte) word = (word << 8) | static_cast<unsigned char>(bytes[at + byte]);
        state.absorb(word);
    }
    // The last word holds the length modulo 256 above the 0 to 7 leftover bytes. It is absorbed
    // even with nothing left over, so trailing zero bytes still change the input.
    std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xff) << 56;
    for (std::size_t at = whole; at < bytes.size(); ++at)
        last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at])) << (8 * (at - whole));
    state.absorb(last);
    state.v2 ^= 0xff;
    for (int pass = 0; pass < 3; ++pass) state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace velmar::ui_core::drag_strip
