/*
 * Moves avatar tiles between a feed and the people the windows read, in both directions. The
 * windows' queued asks are filtered against what the feed and the people hold before a request
 * goes out, and arriving tiles and photo-less keys are folded into the people's avatars. Both
 * directions share the record of the side handed per key, so a tile handed out earlier also
 * silences later asks for the same or a smaller side.
 */
#include "app/velmar_client/slots/people_handover.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/velmar_client/slots/demo_users.hpp"

namespace velmar::velmar_client {

bool PeopleHandover::ask_for_windows(identity::AvatarFeed& feed, identity::UserSource& source, DemoUsers& people) {
    std::vector<identity::TileRequest> wanted;
    // The exchange empties the list, so an ask is looked at once; one filtered out here is not
    // kept for a later pump.
    for (const auto& [key, side] : std::exchange(people.tile_asks, {})) {
        if (side == 0 || feed.no_photo_keys().contains(key) || feed.tiles().contains({key, side})) continue;
        if (const auto held = handed_.find(key); held != handed_.end() && held->second >= side) continue;
        if (std::ranges::any_of(wanted, [&](const identity::TileRequest& one) { return one.key.value == key && one.side == side; }))
            continue;
        wanted.push_back({principals::AvatarKey{key}, side});
    }
    return feed.request_tiles(source, wanted);
}

bool PeopleHandover::hand(const identity::AvatarFeed& feed, DemoUsers& people) {
    bool handed_out = false;
    for (const std::uint64_t key : feed.no_photo_keys()) {
        people.avatars.erase(key);
        handed_.erase(key);
        if (told_no_photo_.insert(key).second) handed_out = true;
    }
    for (const auto& [sized, image] : feed.tiles()) {
        const auto handed = handed_.find(sized.key);
        // Sides 32, 64 and 48 of one key end at 64, whatever order the feed lists them in.
        if (handed != handed_.end() && handed->second > sized.side) continue;
        if (handed != handed_.end() && handed->second == sized.side && people.avatars.contains(sized.key)) continue;
        // A picture the people held before any hand-over (the demo's full photos) stays while it
        // is larger: a small tile in its place would be drawn upscaled in every larger avatar.
        if (handed == handed_.end())
            if (const auto held = people.avatars.find(sized.key); held != people.avatars.end() && held->second.side > sized.side) {
                // Recording the larger side ends later asks up to it as well: a held picture of
                // side 256 covers an ask for 64.
                handed_.emplace(sized.key, held->second.side);
                continue;
            }
        people.avatars.insert_or_assign(sized.key, image);
        handed_.insert_or_assign(sized.key, sized.side);
        handed_out = true;
    }
    return handed_out;
}

}  // namespace velmar::velmar_client
