#pragma once
// Square pictures that arrive at run time, kept as textures of a `Quads` renderer: one texture a
// picture and device-pixel size, so each zoom draws sharp. A draw of an uncached size records a
// request; the owner fetches the requested pictures and stores their pixels in a later frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "paint/render_core/geometry.hpp"

namespace velmar::render_core {

class Quads;

struct ImageRequest {
    std::uint64_t key = 0;
    std::uint32_t side = 0;
    bool operator==(const ImageRequest&) const = default;
};
struct ImageRequestHash {
    std::size_t operator()(const ImageRequest& request) const noexcept;
};

class ImageCache {
public:
    // Uploads side x side RGBA pixels, replacing texture `index` when `replace`; gives the id.
    using Uploader = std::function<std::uint32_t(std::span<const std::uint8_t> rgba, std::uint32_t side, bool replace,
                                                 std::uint32_t index)>;

    std::optional<std::uint32_t> get(std::uint64_t key, std::uint32_t side) const;
    // Draws the cached texture for the rect's size, or asks for it (unless the key is in flight).
    void draw(QuadList& quads, std::uint64_t key, RectF rect, float corner_radius, float scale, float opacity);
    // Stores fetched pixels (at least side x side x 4 bytes, else dropped); true when stored.
    bool store(const Uploader& upload, std::uint64_t key, std::span<const std::uint8_t> rgba, std::uint32_t side);
    bool store(Quads& quads, std::uint64_t key, std::span<const std::uint8_t> rgba, std::uint32_t side);
    void forget(std::uint64_t key);

    void mark_in_flight(std::uint64_t key) { in_flight_.insert(key); }
    bool in_flight(std::uint64_t key) const { return in_flight_.contains(key); }
    const std::unordered_set<ImageRequest, ImageRequestHash>& requested() const { return requested_; }

private:
    std::unordered_map<ImageRequest, std::uint32_t, ImageRequestHash> textures_;
    std::unordered_set<std::uint64_t> in_flight_;
    std::unordered_set<ImageRequest, ImageRequestHash> requested_;
};

}  // namespace velmar::render_core
