#pragma once
// The frame thread's side of the user directory: drains the user source each pump, folds its
// answers into the principal directory and the tile store, and asks for the tiles the panes
// want. A principal whose tile has not come, or who has no photo, is drawn with initials.
//
//   if (feed.ingest(source)) hand_tiles_to_windows(feed.tiles(), feed.no_photo_keys());
//   if (feed.change_count() != before) feed.prefetch(source, side);
//   feed.request_tiles(source, collected_requests);
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "access/identity/user_source.hpp"
#include "access/principals/directory.hpp"

namespace velmar::identity {

struct TileRequest {
    principals::AvatarKey key;
    std::uint32_t side = 0;
};

struct SizedKey {
    std::uint64_t key = 0;
    std::uint32_t side = 0;
    friend bool operator==(const SizedKey&, const SizedKey&) = default;
};
struct SizedKeyHash {
    std::size_t operator()(const SizedKey& sized) const noexcept {
        return std::hash<std::uint64_t>{}(sized.key * 0x9E3779B97F4A7C15ull ^ sized.side);
    }
};

// "NotAuthenticated", "PermissionDenied", "Unavailable(\"...\")", "Malformed(\"...\")".
std::string describe(const principals::UserError& error);

class AvatarFeed {
public:
    // Tiles only grow or are replaced for the run: a face once shown is never fetched again.
    using TileCache = std::unordered_map<SizedKey, principals::AvatarImage, SizedKeyHash>;

    // Drains the source and applies its answers in order; true when the directory or the tiles changed.
    bool ingest(UserSource& source);
    // Asks, at `side`, for the photo of every listed user whose photo state is still unknown.
    void prefetch(UserSource& source, std::uint32_t side);
    // Asks for each pair that is neither refused nor pending; true when anything was asked.
    bool request_tiles(UserSource& source, std::span<const TileRequest> requests);

    const TileCache& tiles() const { return tiles_; }
    const std::unordered_set<std::uint64_t>& no_photo_keys() const { return no_photo_; }
    const principals::Directory& directory() const { return directory_; }
    std::uint64_t change_count() const { return change_count_; }

private:
    struct Pending {
        std::uint64_t ticket;
        SizedKey wanted;
    };
    bool is_pending(SizedKey wanted) const;
    void ask(UserSource& source, principals::AvatarKey key, std::uint32_t side);

    principals::Directory directory_;
    TileCache tiles_;
    std::unordered_set<std::uint64_t> no_photo_;
    std::unordered_set<std::uint64_t> refused_;  // failed fetches; tried again after the next listing
    std::vector<Pending> pending_;               // one per outstanding tile: a scan is cheapest
    std::uint64_t change_count_ = 0;
};

}  // namespace velmar::identity
