#pragma once
// The photos an access view's badges draw, as far as the client's renderer holds them. A paint
// asks through `lookup` for a ready photo at the size it draws it; until the host has handed the
// renderer that picture and said so with `delivered`, the badge shows the initials, and the ask
// waits in `take_asks` for the host. Frame thread only.
//
//   painter.paint(sink, theme, fonts, view, look, area, shelf.lookup(scale), hover);
//   for (auto [hash, pixels] : shelf.take_asks()) if (hand_to_renderer(hash, pixels)) shelf.delivered(hash, pixels);
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "access/access_pane/admin_rows.hpp"

namespace velmar::principals {
class Directory;
}

namespace velmar::access_pane {

// The entries of `people` that `from` knows take its photo states (a view over the offline
// access world showing the photos the client's own people hold).
void take_photo_states(principals::Directory& people, const principals::Directory& from);

class PhotoShelf {
public:
    // An avatar hash and the width it is drawn at in device pixels.
    using Ask = std::pair<std::uint64_t, std::uint32_t>;

    // The lookup of one paint at `scale` device pixels a logical pixel: the photo's texture (its
    // principal's avatar hash) once delivered at that size, else none and the ask is noted.
    PhotoLookup lookup(float scale);
    // The photos asked for and not yet delivered since the last call, each once.
    std::vector<Ask> take_asks() { return std::exchange(asks_, {}); }
    // The renderer holds the photo of `hash` for `pixels` wide: the next paint draws it.
    void delivered(std::uint64_t hash, std::uint32_t pixels) { held_.emplace(hash, pixels); }
    // A paint begins: `missed` tells afterwards whether it drew initials for a ready photo.
    void begin_paint() { missed_ = false; }
    bool missed() const noexcept { return missed_; }

private:
    std::vector<Ask> asks_;
    std::set<Ask> held_;
    bool missed_ = false;
};

}  // namespace velmar::access_pane
