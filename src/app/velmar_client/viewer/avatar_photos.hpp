#pragma once
// Delivery of the stages' avatar photos. A chrome asks for the signed-in user's photo by the
// avatar's hash and pixel size; each ask is fetched once through the App's avatar cache from the
// user directory and handed to the renderer under that hash. Every dashboard window draws from
// the renderer's one image table, so each delivered photo, and each one the people let go of, is
// announced to every window's stage: the next chrome pass of any of them draws the photo over the
// tint at that size. A person the directory holds no picture for keeps the initials. Frame thread
// only.
//
//   deliver_avatar_photos(stages, *app.avatars, *app.users,
//                         [&](std::uint64_t id, auto image) { renderer.add_image(id, std::move(image)); });
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar::dashboard_view {
class Stage;
}
namespace velmar::dashboard_gfx {
struct ImageBlob;
}

namespace velmar::velmar_client {

class AvatarCache;
struct DemoUsers;

// Gives the renderer an image under its id; the renderer keys it by the image's side as well.
using ImagePost = std::function<void(std::uint64_t id, std::shared_ptr<const dashboard_gfx::ImageBlob> image)>;

// The side the renderer looks an image up at when it is drawn `pixels` wide on screen: images
// are kept on the same size ladder as glyphs.
std::uint32_t renderer_image_side(std::uint32_t pixels);

// The directory's picture that stands for avatar `hash`: the person's own; else, for the hash of
// the chrome's identity `identity_id` when the directory does not know that id (the chrome names
// the signed-in user by the arm they came in on), the directory's signed-in user's. None when
// there is no picture: the avatar keeps its initials.
std::optional<std::uint64_t> avatar_picture_key(const DemoUsers& users, std::uint64_t hash,
                                                std::optional<std::string_view> identity_id);

// Serves every photo request the stages left since the last call, each (hash, pixels) once, and
// announces each photo handed to the renderer to every stage; returns how many were handed. Every
// stage's chrome is marked dirty when any was.
std::size_t deliver_avatar_photos(std::span<dashboard_view::Stage* const> stages, AvatarCache& cache,
                                  const DemoUsers& users, const ImagePost& post);

// The directory's side of a hand-over (its revision moved past `seen`): every photo a stage holds
// as delivered whose picture the people no longer hold for any stage's identity is announced
// evicted to every stage, so the avatar shows its initials and asks again. Returns how many
// photos were; every chrome is marked dirty then.
std::size_t evict_avatar_photos(std::span<dashboard_view::Stage* const> stages, const DemoUsers& users,
                                std::uint64_t& seen);

// Hands the renderer the directory's picture of avatar `hash` at the side it draws `pixels` wide,
// unless `handed` says it holds it already; true once the renderer holds it. False while the
// directory has no picture for it.
bool hand_photo(std::uint64_t hash, std::uint32_t pixels, AvatarCache& cache, const DemoUsers& users,
                const ImagePost& post, std::set<std::pair<std::uint64_t, std::uint32_t>>& handed);

// The photos a deck page painted (avatar hash, device pixels), each handed to the renderer once
// at its size while the directory holds a picture for it; `handed` remembers what was. Returns
// how many were handed: the page shows them at its next frame.
std::size_t deliver_page_photos(const std::vector<std::pair<std::uint64_t, std::uint32_t>>& asks, AvatarCache& cache,
                                const DemoUsers& users, const ImagePost& post,
                                std::set<std::pair<std::uint64_t, std::uint32_t>>& handed);

}  // namespace velmar::velmar_client
