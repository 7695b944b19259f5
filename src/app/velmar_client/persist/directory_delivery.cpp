#include "app/velmar_client/persist/directory_delivery.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "access/identity/mock_users.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

std::uint32_t avatar_tile_px(float scale) {
    const float product = 40.0f * scale;
    if (!(product > 0.0f)) return 1;  // negative, zero or not a number
    if (product > 4294967040.0f) return std::numeric_limits<std::uint32_t>::max();
    const auto rounded = static_cast<std::uint32_t>(std::round(product));
    return rounded == 0 ? 1 : rounded;
}

std::unique_ptr<identity::MockUsers> offline_user_source(const DemoUsers* people) {
    // Answers come some pumps after the question, as over a network; while they are on their way
    // the pump comes back a frame period later.
    auto source = std::make_unique<identity::MockUsers>();
    if (!people) return source;
    for (const principals::User& user : people->directory.entries()) {
        source->upsert_user(user);
        if (const auto photo = people->avatars.find(principals::AvatarKey::of(user.principal).value);
            photo != people->avatars.end())
            source->set_photo(user.principal, photo->second);
    }
    return source;
}

DirectoryDelivery::DirectoryDelivery(std::unique_ptr<identity::MockUsers> source, DemoUsers* people)
    : source_(std::move(source)), people_(people) {}

DirectoryDelivery::~DirectoryDelivery() = default;

bool DirectoryDelivery::set_signed_in_avatar(const std::string& user_id) {
    if (!source_) return false;
    source_->set_me(principals::PrincipalId::user(user_id));
    source_->refresh();
    known_principal_ = user_id;
    return true;
}

DeliveryStep DirectoryDelivery::step(const std::optional<std::string>& user_id, float scale) {
    DeliveryStep out;
    if (!source_) return out;
    // The first question waits for the signed-in user, so the answers carry their record.
    if (!started_ && user_id) {
        source_->refresh();
        started_ = true;
    }
    if (user_id && user_id != known_principal_) set_signed_in_avatar(*user_id);
    // One ingest a pump; what it brought goes to the windows before anything new is asked.
    out.delivered = feed_.ingest(*source_);
    // The windows draw from the people: a new tile or a person found without a photo goes there.
    if (out.delivered && people_ && handover_.hand(feed_, *people_)) {
        ++people_->revision;
        if (ui_shell::perf_recording()) ui_shell::perf_mark("live.users.delivered", 1);
    }
    // Readers hear of a directory once per change, not once per pump.
    if (feed_.change_count() != delivered_generation_) {
        out.new_directory = true;
        // The tiles of everyone listed, at the size the panes draw them: known photos now, the
        // unknown ones once the source says whether there is one.
        const std::uint32_t side = avatar_tile_px(scale);
        std::vector<identity::TileRequest> wanted;
        for (const principals::User& user : feed_.directory().entries())
            if (user.photo == principals::PhotoState::kPresent)
                wanted.push_back({principals::AvatarKey::of(user.principal), side});
        feed_.request_tiles(*source_, wanted);
        feed_.prefetch(*source_, side);
        delivered_generation_ = feed_.change_count();
    }
    // The tiles the windows asked for since the last pump.
    if (people_ && started_) handover_.ask_for_windows(feed_, *source_, *people_);
    out.busy = source_->busy();
    if (people_) people_->source_busy = out.busy;
    if (out.busy && ui_shell::perf_recording()) ui_shell::perf_mark("live.users.busy", 1);
    return out;
}

}  // namespace velmar::velmar_client
