#include "app/velmar_client/slots/live_users.hpp"

#include <algorithm>
#include <utility>

#include "access/identity/avatar_feed.hpp"
#include "access/velmar_user/user_service.hpp"
#include "app/velmar_client/slots/demo_users.hpp"

namespace velmar::velmar_client {

LiveUsers::LiveUsers(std::unique_ptr<velmar_user::UserService> service) : service_(std::move(service)) {}

LiveUsers::~LiveUsers() = default;

bool LiveUsers::drain(bool signed_in, DemoUsers& people, std::uint32_t photo_side) {
    if (!service_) return false;
    if (!users_started_ && signed_in) {
        service_->activate();
        users_started_ = true;
    }
    const bool moved = feed_.ingest(*service_);
    const bool new_directory = feed_.change_count() != seen_changes_;
    if (moved || new_directory) hand_on(people, new_directory, photo_side);
    // The windows' asks since the last pump; before sign-in they wait.
    if (users_started_) ask_for_windows(people);
    return moved || new_directory;
}

void LiveUsers::hand_on(DemoUsers& people, bool new_directory, std::uint32_t photo_side) {
    deliver(people, new_directory);
    if (new_directory) {
        seen_changes_ = feed_.change_count();
        // Known photos at the size the panes draw them, and the unknown ones once the service says
        // whether there is one; each pair is fetched once.
        std::vector<identity::TileRequest> wanted;
        for (const principals::User& user : feed_.directory().entries())
            if (const auto key = principals::AvatarKey::of(user.principal);
                user.photo == principals::PhotoState::kPresent && !feed_.tiles().contains({key.value, photo_side}))
                wanted.push_back({key, photo_side});
        feed_.request_tiles(*service_, wanted);
        feed_.prefetch(*service_, photo_side);
        service_->drain();  // the photo requests go out now, not at the next drain
    }
}

void LiveUsers::ask_for_windows(DemoUsers& people) {
    if (handover_.ask_for_windows(feed_, *service_, people)) service_->drain();
}

void LiveUsers::deliver(DemoUsers& people, bool new_directory) {
    // A photo that arrives or goes changes the directory's people too: the hub's authors and
    // members, the hosts and the sharing rows read whether a person has one.
    if (new_directory) people.directory = feed_.directory();
    handed_out_ = handover_.hand(feed_, people);
    people.revision = ++revision_;
}

void LiveUsers::change_identity(std::string_view user, DemoUsers& people) {
    const bool first = !identity_;
    if (identity_ == user) {
        // The same user reported again (a reconnection): the listing is asked afresh, the people
        // and photos held stay until it answers.
        if (users_started_ && service_) service_->refresh();
        return;
    }
    identity_ = std::string(user);
    if (first || !service_) return;
    feed_ = identity::AvatarFeed{};
    seen_changes_ = 0;
    handover_.clear();
    people.directory = principals::Directory{};
    people.avatars.clear();
    people.revision = ++revision_;
    if (users_started_) service_->refresh();
}

bool LiveUsers::busy() const { return service_ && service_->busy(); }

}  // namespace velmar::velmar_client
