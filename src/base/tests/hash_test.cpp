/*
 * Checks SipHasher13 in two steps: known inputs must give fixed hashes, then the same bytes fed in
 * different pieces must give the same hash. The second step compares hashers only with each other,
 * so it relies on the first for the actual values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "base/hash.hpp"

namespace velmar {
namespace {

TEST(SipHash13, MatchesReferenceVectors) {
    // Zero keys, as the fingerprint uses them.
    std::string counting;
    // Bytes 0 to 63 give one input of eight whole words, and its 15-byte prefix ends one byte
    // short of a word.
    for (int byte = 0; byte < 64; ++byte) counting.push_back(static_cast<char>(byte));
    const std::pair<std::string, std::uint64_t> kCases[] = {
        {"a", 0x407448d2b89b1813ull},
        {"abcdefgh", 0x3f7b849c0b8e35eaull},
        {counting.substr(0, 15), 0xf30eb725bb91c9eaull},
        {counting, 0x75e05fd5bbc870c6ull},
    };
    for (const auto& [bytes, expected] : kCases) {
        SipHasher13 hasher(0, 0);
        hasher.write(bytes);
        EXPECT_EQ(hasher.finish(), expected) << bytes.size();
    }
}

TEST(SipHash13, PiecesHashLikeTheWholeStream) {
    SipHasher13 whole(0, 0);
    // The explicit length of 18 is 8 + 9 + 1 bytes. The literal is split after \x08 because the
    // hex escape would otherwise swallow the letters that follow.
    whole.write(std::string("\x01\x02\x03\x04\x05\x06\x07\x08" "abcdefghi\xFF", 18));
    SipHasher13 pieces(0, 0);
    pieces.write_u64(0x0807060504030201ull);  // little-endian
    // Seven bytes leave a partial word; the "h" of the next write completes it and the "i" starts
    // another.
    pieces.write("abcdefg");
    pieces.write("hi");
    pieces.write_u8(0xFF);
    EXPECT_EQ(pieces.finish(), whole.finish());

    // Every split of the text, and a word written after every length of partial word.
    std::string counting;
    for (int byte = 0; byte < 40; ++byte) counting.push_back(static_cast<char>(byte + 1));
    SipHasher13 all(0, 0);
    all.write(counting);
    // The bound is inclusive, so cut 0 tests an empty first write and cut 40 an empty second one.
    for (std::size_t cut = 0; cut <= counting.size(); ++cut) {
        SipHasher13 split(0, 0);
        split.write(std::string_view(counting).substr(0, cut));
        split.write(std::string_view(counting).substr(cut));
        EXPECT_EQ(split.finish(), all.finish()) << cut;
    }
    for (std::size_t lead = 0; lead < 8; ++lead) {
        SipHasher13 bytes(0, 0);
        SipHasher13 word(0, 0);
        bytes.write(std::string_view(counting).substr(0, lead + 8));
        word.write(std::string_view(counting).substr(0, lead));
        std::uint64_t value = 0;
        // Builds the word little-endian from the eight bytes after the lead: for lead 0, bytes 1
        // to 8 give 0x0807060504030201.
        for (std::size_t at = 0; at < 8; ++at) value |= std::uint64_t(std::uint8_t(counting[lead + at])) << (8 * at);
        word.write_u64(value);
        EXPECT_EQ(word.finish(), bytes.finish()) << lead;
    }
}

}  // namespace
}  // namespace velmar
