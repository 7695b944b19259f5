#pragma once
// What an avatar feed holds, handed to the App's people that the windows read: a person's tile
// (the largest side asked for; readers resample it) and the people without a photo, and the
// windows' tile asks passed back to the feed. Both arms, live and offline, hand over through it.
// Frame thread only.
//
//   if (feed.ingest(source) && handover.hand(feed, people)) ...repaint what shows people...;
//   handover.ask_for_windows(feed, source, people);  // after the ingest, once a pump
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "access/identity/avatar_feed.hpp"

namespace velmar::velmar_client {

struct DemoUsers;

class PeopleHandover {
public:
    // Takes the windows' asks and requests the pairs the people hold no tile as large for; true
    // when anything was requested.
    bool ask_for_windows(identity::AvatarFeed& feed, identity::UserSource& source, DemoUsers& people);
    // Hands the feed's tiles and photo-less keys to the people, keeping a larger picture they
    // held before the first hand-over; true when a tile or a photo-less person was new to them.
    bool hand(const identity::AvatarFeed& feed, DemoUsers& people);
    // Another user signed in: nothing is taken as handed any more.
    void clear() {
        handed_.clear();
        told_no_photo_.clear();
    }

private:
    std::unordered_map<std::uint64_t, std::uint32_t> handed_;  // avatar key -> side of the tile people hold
    std::unordered_set<std::uint64_t> told_no_photo_;          // photo-less keys already passed on
};

}  // namespace velmar::velmar_client
