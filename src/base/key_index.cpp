/*
 * Hashes a key by folding it into a running state eight bytes at a time and mixing the result,
 * starting from a seed made once per process out of the clock and a stack address. The values
 * therefore hold only within one run and must not be stored.
 */
#include "base/key_index.hpp"

#include <bit>
#include <chrono>
#include <cstring>

namespace velmar {
namespace {

constexpr std::uint64_t kKeyMultiplier = 0x9e3779b97f4a7c15ull;

std::uint64_t key_mix(std::uint64_t value) noexcept {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdull;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ull;
    value ^= value >> 33;
    return value;
}

std::uint64_t key_seed() noexcept {
    static const std::uint64_t seed = [] {
        const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        const auto place = reinterpret_cast<std::uintptr_t>(&ticks);
        return key_mix(ticks ^ (static_cast<std::uint64_t>(place) * kKeyMultiplier));
    }();
    return seed;
}

}  // namespace

std::uint64_t key_hash(std::string_view key) noexcept {
    // The length goes into the starting state because a short tail is padded with zeros: without
    // it "a" and "a\0" would fold the same word.
    std::uint64_t hash = key_seed() ^ (key.size() * kKeyMultiplier);
    const char* at = key.data();
    std::size_t left = key.size();
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        hash = std::rotl((hash ^ word) * kKeyMultiplier, 29);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, left);
        hash = std::rotl((hash ^ word) * kKeyMultiplier, 29);
    }
    return key_mix(hash);
}

}  // namespace velmar
