/*
 * Draws square images from textures keyed by image and pixel side, and notes the ones it lacks. A
 * draw that finds no texture records a request instead; store uploads the pixels, remembers the
 * texture and settles that request. Requests are tracked per key and side, but work in flight per
 * key alone.
 */
#include "paint/render_core/image_cache.hpp"

#include <algorithm>
#include <random>

#include "paint/render_core/layout_helpers.hpp"
#include "paint/render_core/renderers.hpp"

namespace velmar::render_core {

namespace {

// A per-process seed, so that hashing keys chosen from outside cannot be steered.
std::uint64_t process_seed() {
    // Drawn once and then fixed for the process: a changed seed would make stored keys impossible
    // to find.
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device();
    }();
    return seed;
}

}  // namespace

std::size_t ImageRequestHash::operator()(const ImageRequest& request) const noexcept {
    std::uint64_t hash = process_seed() ^ (request.key * 0x9E3779B97F4A7C15ull);
    hash ^= (std::uint64_t{request.side} + 0x632BE59BD9B4E019ull) + (hash << 6) + (hash >> 2);
    hash ^= hash >> 31;
    return static_cast<std::size_t>(hash * 0xBF58476D1CE4E5B9ull);
}

std::optional<std::uint32_t> ImageCache::get(std::uint64_t key, std::uint32_t side) const {
    const auto found = textures_.find({key, side});
    if (found == textures_.end()) return std::nullopt;
    return found->second;
}

void ImageCache::draw(QuadList& quads, std::uint64_t key, RectF rect, float corner_radius, float scale, float opacity) {
    // The shorter edge decides the side, and get matches it exactly, so an image stored at another
    // side is not used.
    const std::uint32_t side = scale_px(std::min(rect.width, rect.height), scale);
    if (const auto texture = get(key, side)) {
        const RectF square = snap_square(rect, scale);
        quads.push(square, {corner_radius, corner_radius, corner_radius, corner_radius},
                   {1, 1, 1, std::clamp(opacity, 0.0f, 1.0f)}, true, *texture);
        return;
    }
    // While a key is in flight, no other side of it is requested either.
    if (in_flight_.contains(key)) return;
    requested_.insert({key, side});
}

bool ImageCache::store(const Uploader& upload, std::uint64_t key, std::span<const std::uint8_t> rgba, std::uint32_t side) {
    if (side == 0) return false;
    const std::uint64_t needed = std::uint64_t{side} * side;
    // The first test keeps needed * 4 from wrapping: a side of 2^31 needs 2^62 pixels, and four
    // times that would wrap to 0 and let any buffer pass.
    if (needed > std::uint64_t{UINT64_MAX} / 4 || rgba.size() < needed * 4) return false;
    const auto existing = get(key, side);
    // An existing texture is passed on for replacement, and bytes beyond the square are cut off.
    // The returned id is stored in both cases.
    const std::uint32_t id = upload(rgba.first(needed * 4), side, existing.has_value(), existing.value_or(0));
    textures_[{key, side}] = id;
    in_flight_.erase(key);
    // Only this side is settled; requests for other sides of the key remain.
    requested_.erase({key, side});
    return true;
}

bool ImageCache::store(Quads& quads, std::uint64_t key, std::span<const std::uint8_t> rgba, std::uint32_t side) {
    return store(
        [&quads](std::span<const std::uint8_t> pixels, std::uint32_t square, bool replace, std::uint32_t index) {
            return quads.upload_image(pixels, square, square, replace, index);
        },
        key, rgba, side);
}

// Drops the requests for all sides but keeps the textures, so a later draw that misses can ask
// again.
void ImageCache::forget(std::uint64_t key) {
    in_flight_.erase(key);
    std::erase_if(requested_, [key](const ImageRequest& request) { return request.key == key; });
}

}  // namespace velmar::render_core
