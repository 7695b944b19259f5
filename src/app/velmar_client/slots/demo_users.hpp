#pragma once
// The user directory the client starts with when no backend is there: two fixed people, the
// people of the hub's demo conversation and the access mock's seed users, with the pictures
// the fixtures carry. Whoever has no picture is drawn from their initials on a stable tint.
//
//   DemoUsers users = seed_demo_users();
//   cache.request_missing([&](AvatarKey key, std::uint32_t px) { return users.avatar(key, px); }, requests);
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "access/principals/directory.hpp"

namespace velmar::velmar_client {

struct DemoUsers {
    principals::Directory directory;
    std::unordered_map<std::uint64_t, principals::AvatarImage> avatars;  // by avatar key
    std::uint64_t revision = 0;  // raised with every change the live user service makes to either
    // (avatar key, device pixels) the windows asked to draw since the last drain: a live directory
    // fetches a tile at that side when it holds none as large, so a window at another scale gets
    // its own size rather than a resampled one.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> tile_asks;
    // The offline user source still holds answers on their way: the pump comes back a frame
    // period later to take them.
    bool source_busy = false;

    // The person's picture at `px`: their photo or tile resampled, else a tile in their tint
    // (the painter writes the initials over it).
    principals::AvatarImage avatar(principals::AvatarKey key, std::uint32_t px) const;
};

DemoUsers seed_demo_users();

// Up to two letters: the first of the first and of the last word ("Avery Chen" -> "AC").
std::string initials(std::string_view display);

// The image decoded from its file bytes and resampled to a square of its shorter side; none
// when the bytes are no picture.
std::optional<principals::AvatarImage> decode_photo(std::span<const unsigned char> bytes);
// A square picture resampled to `px` a side.
principals::AvatarImage resample_square(const principals::AvatarImage& image, std::uint32_t px);

}  // namespace velmar::velmar_client
