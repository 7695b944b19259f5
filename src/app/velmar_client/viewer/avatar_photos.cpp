#include "app/velmar_client/viewer/avatar_photos.hpp"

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

std::size_t deliver_avatar_photos(dashboard_view::Stage& stage, AvatarCache& cache, const DemoUsers& users,
                                  const ImagePost& post) {
    const auto requests = stage.take_content_requests();
    if (requests.empty()) return 0;
    dashboard_view::Chrome& chrome = stage.chrome();
    const std::optional<std::string_view> identity_id =
        chrome.user_id ? std::optional<std::string_view>(*chrome.user_id) : std::nullopt;
    const AvatarCache::FetchFn fetch = [&users](principals::AvatarKey key, std::uint32_t side) {
        return users.avatar(key, side);
    };
    std::size_t delivered = 0;
    for (const auto& [hash, pixels] : requests) {
        const std::optional<std::uint64_t> source = avatar_picture_key(users, hash, identity_id);
        if (!source) continue;
        // The cache holds the picture at the side the renderer draws it at, so a repeat ask (a
        // new theme, a resize back) costs no second resample. The rail's avatar is drawn from the
        // renderer's image table at exactly the device pixels it covers, not through the glyph
        // ladder's rungs.
        if (!post_picture(cache, fetch, principals::AvatarKey{*source}, pixels, hash, post))
            continue;
        chrome.photo_delivered(hash, pixels);
        ++delivered;
    }
    if (delivered > 0) stage.mark_chrome_dirty();
    return delivered;
}

std::size_t evict_avatar_photos(dashboard_view::Stage& stage, const DemoUsers& users, std::uint64_t& seen) {
    if (std::exchange(seen, users.revision) == users.revision) return 0;
    dashboard_view::Chrome& chrome = stage.chrome();
    const std::optional<std::string_view> identity_id =
        chrome.user_id ? std::optional<std::string_view>(*chrome.user_id) : std::nullopt;
    std::vector<std::uint64_t> gone;
    for (const std::uint64_t hash : chrome.avatar_marks)
        if (!avatar_picture_key(users, hash, identity_id)) gone.push_back(hash);
    for (const std::uint64_t hash : gone) chrome.photo_evicted(hash);
    if (!gone.empty()) stage.mark_chrome_dirty();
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
