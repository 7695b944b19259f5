#pragma once
// The live user directory: the user service over its REST pool, started once the session is
// signed in, drained through the avatar feed, whose directory and tiles become the App's people
// (the directory and the photos by avatar key) that the rail, the hub and the sharing rows read.
// Frame thread only.
//
//   LiveUsers users(velmar_user::UserService::start(pool));
//   if (users.drain(session.is_authenticated(), *app.users, avatar_tile_px(scale))) ...repaint what shows people...;
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "access/identity/avatar_feed.hpp"
#include "app/velmar_client/slots/people_handover.hpp"

namespace velmar::velmar_user {
class UserService;
}

namespace velmar::velmar_client {

struct DemoUsers;

class LiveUsers {
public:
    explicit LiveUsers(std::unique_ptr<velmar_user::UserService> service);
    ~LiveUsers();

    // Starts the service at the first drain that is signed in; folds in what it answered since.
    // After a change of the directory the photos still unknown are asked for as tiles of
    // `photo_side` pixels (the root window's avatar size). True when the people changed.
    bool drain(bool signed_in, DemoUsers& people, std::uint32_t photo_side);
    // Another user signed in: the previous one's people and photos go, and the service asks again.
    // The same user reported again (a reconnection): the service asks again, keeping what it has.
    void change_identity(std::string_view user, DemoUsers& people);
    bool busy() const;
    // Whether the last drain that changed the people handed out a photo tile or told of a person
    // without one.
    bool handed_out() const noexcept { return handed_out_; }
    // Moves whenever the directory's people change.
    std::uint64_t revision() const noexcept { return revision_; }

private:
    // The tiles the windows asked for at sides the people do not hold yet.
    void ask_for_windows(DemoUsers& people);
    // Hands the feed's directory, tiles and photo-less keys to the App's people.
    void deliver(DemoUsers& people, bool new_directory);
    // What an ingest brought: to the people, and on a new directory the tiles it lists asked for.
    void hand_on(DemoUsers& people, bool new_directory, std::uint32_t photo_side);

    std::unique_ptr<velmar_user::UserService> service_;
    identity::AvatarFeed feed_;
    std::uint64_t seen_changes_ = 0;                          // the feed's change count at the last delivery
    PeopleHandover handover_;
    bool handed_out_ = false;
    bool users_started_ = false;  // set once, at the first signed-in drain; never reset
    std::optional<std::string> identity_;
    std::uint64_t revision_ = 0;
};

}  // namespace velmar::velmar_client
