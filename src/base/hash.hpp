#pragma once
// SipHash-1-3 over a byte stream, fed piece by piece: the fingerprints of the table's row tree and
// of the explorer's configuration. Stable within a run and across runs; not a keyed MAC unless
// given secret keys.
#include <cstdint>
#include <string_view>

namespace velmar {

class SipHasher13 {
public:
    SipHasher13(std::uint64_t key0, std::uint64_t key1);
    void write(std::string_view bytes);
    void write_u64(std::uint64_t value);  // little-endian
    void write_u8(std::uint8_t value);
    std::uint64_t finish() const;

private:
    void absorb(std::uint64_t word);
    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;   // bytes not yet forming a whole word, little-endian
    unsigned tail_bytes_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace velmar
