#include "app/velmar_client/slots/live_users.hpp"

#include <fmt/format.h>

#include "access/identity/avatar_feed.hpp"
#include "access/velmar_user/user_service.hpp"
#include "app/velmar_client/slots/demo_users.hpp"

namespace velmar::velmar_client {

LiveUsers::LiveUsers(std::unique_ptr<velmar_user::UserService> service, Say say)
    : service_(std::move(service)), say_(std::move(say)) {}

LiveUsers::~LiveUsers() = default;

bool LiveUsers::drain(bool signed_in, DemoUsers& people) {
    if (!service_) return false;
    if (!started_ && signed_in) {
        service_->activate();
        started_ = true;
    }
    service_->drain();
    bool changed = false;
    for (principals::UserAnswer& answer : service_->take_answers()) {
        if (auto* failed = std::get_if<principals::FailedAnswer>(&answer)) {
            if (say_) say_(fmt::format("[avatars] the user service refused a request: {}", identity::describe(failed->error)));
            continue;
        }
        // A photo that arrives or goes changes the directory's people too: the hub's authors and
        // members, the hosts and the sharing rows read whether a person has one.
        if (auto* tile = std::get_if<principals::TileAnswer>(&answer)) {
            if (people.directory.apply(answer)) people.revision = ++revision_;
            people.avatars.insert_or_assign(tile->key.value, std::move(tile->image));
            changed = true;
            continue;
        }
        if (auto* none = std::get_if<principals::NoPhotoAnswer>(&answer)) {
            if (people.directory.apply(answer)) {
                people.revision = ++revision_;
                changed = true;
            }
            changed |= people.avatars.erase(none->key.value) > 0;
            continue;
        }
        if (!people.directory.apply(answer)) continue;
        changed = true;
        people.revision = ++revision_;
        // Every listed person's photo, once; the service answers a pair it was asked for only once.
        for (const principals::User& user : people.directory.entries())
            service_->request_photo(principals::AvatarKey::of(user.principal), kPhotoSide);
    }
    if (changed) service_->drain();  // the photo requests go out now, not at the next drain
    return changed;
}

void LiveUsers::change_identity(std::string_view user, DemoUsers& people) {
    const bool first = !identity_;
    if (identity_ == user) {
        // The same user reported again (a reconnection): the listing is asked afresh, the people
        // and photos held stay until it answers.
        if (started_ && service_) service_->refresh();
        return;
    }
    identity_ = std::string(user);
    if (first || !service_) return;
    people.directory = principals::Directory{};
    people.avatars.clear();
    people.revision = ++revision_;
    if (started_) service_->refresh();
}

bool LiveUsers::busy() const { return service_ && service_->busy(); }

}  // namespace velmar::velmar_client
