#pragma once
// The people the client shows, delivered once a pump on the offline arm: the user source is
// started once the signed-in user is known, told who is signed in, drained into the avatar feed,
// and a directory that changed goes to its readers once per change, with the avatar tiles
// prepared at the root window's size. The tiles and the photo-less people go to the App's people,
// which the windows draw from, and the tiles the windows asked for are requested. Frame thread only.
//
//   DirectoryDelivery delivery(offline_user_source(app.users.get()), app.users.get());
//   const DeliveryStep step = delivery.step(host.signed_in_user(), root_scale);
//   if (step.new_directory) browser_rows.refresh(&delivery.directory());
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "access/identity/avatar_feed.hpp"
#include "access/identity/mock_users.hpp"
#include "app/velmar_client/slots/people_handover.hpp"

namespace velmar::velmar_client {

struct DemoUsers;

struct DeliveryStep {
    bool delivered = false;      // entries or tiles moved: what shows people repaints
    bool new_directory = false;  // the directory's records changed since the last step
    bool busy = false;           // questions or answers still on their way
};

// Avatar tiles are drawn 40 logical pixels a side: the side in physical pixels at `scale`,
// rounded half away from zero, at least 1 (a negative or non-numeric product counts as 0).
std::uint32_t avatar_tile_px(float scale);

// The offline user source over the demo people (their pictures included); empty without them.
std::unique_ptr<identity::MockUsers> offline_user_source(const DemoUsers* people);

class DirectoryDelivery {
public:
    // `people` (may be null) receive the tiles and give the windows' tile asks.
    explicit DirectoryDelivery(std::unique_ptr<identity::MockUsers> source, DemoUsers* people = nullptr);
    ~DirectoryDelivery();

    // One pump: `user_id` is the signed-in user, none while unknown; `scale` the root window's.
    DeliveryStep step(const std::optional<std::string>& user_id, float scale);

    // The signed-in user becomes the source's own, replacing the last one, and the directory is
    // asked again; `step` calls it whenever the user id it is given moves. True when asked.
    bool set_signed_in_avatar(const std::string& user_id);

    const principals::Directory& directory() const { return feed_.directory(); }
    const identity::AvatarFeed& feed() const { return feed_; }
    const std::optional<std::string>& known_principal() const { return known_principal_; }

private:
    std::unique_ptr<identity::MockUsers> source_;
    DemoUsers* people_ = nullptr;
    identity::AvatarFeed feed_;
    PeopleHandover handover_;
    bool started_ = false;
    std::optional<std::string> known_principal_;
    std::uint64_t delivered_generation_ = 0;
};

}  // namespace velmar::velmar_client
