#include "app/velmar_client/viewer/avatar_photos.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/velmar_client/slots/avatar_cache.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_view/chrome/chrome.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/render_core/glyph_ladder.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace {

// Asks the cache for the picture of `key` at `side` and, once it holds it, hands it to the
// renderer under `hash`; false while it is still on its way.
bool post_picture(AvatarCache& cache, const AvatarCache::FetchFn& fetch, principals::AvatarKey key, std::uint32_t side,
                  std::uint64_t hash, const ImagePost& post) {
    if (cache.request_missing(fetch, {AvatarRequest{key, side}})) ui_shell::perf_mark("live.users.busy", 1);
    const principals::AvatarImage* image = cache.find(key, side);
    if (!image || image->side != side) return false;
    auto blob = std::make_shared<dashboard_gfx::ImageBlob>();
    blob->pixels = image->rgba;
    blob->side = image->side;
    post(hash, std::move(blob));
    return true;
}

std::optional<std::string_view> identity_of(const dashboard_view::Stage& stage) {
    const auto& user_id = stage.chrome().user_id;
    return user_id ? std::optional<std::string_view>(*user_id) : std::nullopt;
}

// The broadcast's mark, and every chrome draws again: what it shows for an avatar may have moved.
void announced(std::span<dashboard_view::Stage* const> stages) {
    ui_shell::perf_mark("live.users.delivered", 1);
    for (dashboard_view::Stage* stage : stages) stage->mark_chrome_dirty();
}

}  // namespace

std::uint32_t renderer_image_side(std::uint32_t pixels) {
    return static_cast<std::uint32_t>(std::lround(render_core::glyph_rung_size_for(static_cast<float>(pixels))));
}

std::optional<std::uint64_t> avatar_picture_key(const DemoUsers& users, std::uint64_t hash,
                                                std::optional<std::string_view> identity_id) {
    if (users.avatars.contains(hash)) return hash;
    if (!identity_id || hash != dashboard_view::user_avatar_hash(*identity_id)) return std::nullopt;
    if (users.directory.user(*identity_id)) return std::nullopt;  // a known person without a picture
    const principals::User* me = users.directory.me();
    if (!me) return std::nullopt;
    const std::uint64_t own = principals::AvatarKey::hash(me->principal);
    if (!users.avatars.contains(own)) return std::nullopt;
    return own;
}

std::size_t deliver_avatar_photos(std::span<dashboard_view::Stage* const> stages, AvatarCache& cache,
                                  const DemoUsers& users, const ImagePost& post) {
    const AvatarCache::FetchFn fetch = [&users](principals::AvatarKey key, std::uint32_t side) {
        return users.avatar(key, side);
    };
    std::set<std::pair<std::uint64_t, std::uint32_t>> served;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> delivered;
    for (dashboard_view::Stage* asking : stages) {
        const std::optional<std::string_view> identity_id = identity_of(*asking);
        for (const auto& request : asking->take_content_requests()) {
            if (!served.insert(request).second) continue;
            const auto& [hash, pixels] = request;
            const std::optional<std::uint64_t> source = avatar_picture_key(users, hash, identity_id);
            if (!source) continue;
            // The cache holds the picture at the side the renderer draws it at, so a repeat ask (a
            // new theme, a resize back) costs no second resample. The rail's avatar is drawn from
            // the renderer's image table at exactly the device pixels it covers, not through the
            // glyph ladder's rungs.
            if (post_picture(cache, fetch, principals::AvatarKey{*source}, pixels, hash, post)) delivered.push_back(request);
        }
    }
    if (delivered.empty()) return 0;
    for (dashboard_view::Stage* stage : stages)
        for (const auto& [hash, pixels] : delivered) stage->photo_delivered(hash, dashboard_view::PhotoDelivery{pixels});
    announced(stages);
    return delivered.size();
}

std::size_t evict_avatar_photos(std::span<dashboard_view::Stage* const> stages, const DemoUsers& users,
                                std::uint64_t& seen) {
    if (std::exchange(seen, users.revision) == users.revision) return 0;
    // A photo stands while any window's identity still gives it a picture: the renderer holds one
    // image under the hash for all of them.
    const auto pictured = [&](std::uint64_t hash) {
        return std::ranges::any_of(stages, [&](const dashboard_view::Stage* stage) {
            return avatar_picture_key(users, hash, identity_of(*stage)).has_value();
        });
    };
    std::set<std::uint64_t> gone;
    for (const dashboard_view::Stage* stage : stages)
        for (const std::uint64_t hash : stage->chrome().avatar_marks)
            if (!gone.contains(hash) && !pictured(hash)) gone.insert(hash);
    if (gone.empty()) return 0;
    for (dashboard_view::Stage* stage : stages)
        for (const std::uint64_t hash : gone) stage->photo_evicted(hash);
    announced(stages);
    return gone.size();
}

bool hand_photo(std::uint64_t hash, std::uint32_t pixels, AvatarCache& cache, const DemoUsers& users,
                const ImagePost& post, std::set<std::pair<std::uint64_t, std::uint32_t>>& handed) {
    const std::uint32_t side = renderer_image_side(pixels);
    if (handed.contains({hash, side})) return true;
    if (!users.avatars.contains(hash)) return false;
    const AvatarCache::FetchFn fetch = [&users](principals::AvatarKey key, std::uint32_t size) {
        return users.avatar(key, size);
    };
    if (!post_picture(cache, fetch, principals::AvatarKey{hash}, side, hash, post)) return false;
    handed.emplace(hash, side);
    return true;
}

std::size_t deliver_page_photos(const std::vector<std::pair<std::uint64_t, std::uint32_t>>& asks, AvatarCache& cache,
                                const DemoUsers& users, const ImagePost& post,
                                std::set<std::pair<std::uint64_t, std::uint32_t>>& handed) {
    std::size_t delivered = 0;
    for (const auto& [hash, pixels] : asks) {
        if (handed.contains({hash, renderer_image_side(pixels)})) continue;
        if (hand_photo(hash, pixels, cache, users, post, handed)) ++delivered;
    }
    return delivered;
}

}  // namespace velmar::velmar_client
