#pragma once
// Small non-generic helpers the generic lists share: case-insensitive matching and placing a
// drop-down below (or above) its anchor inside a host.
#include <string>
#include <string_view>

#include "paint/render_core/geometry.hpp"

namespace velmar::ui_lists {

// The text without Unicode white space at either end.
std::string trim_text(std::string_view text);
// The filter form of a typed text: trimmed of Unicode white space, fully lower-cased.
std::string filter_key(std::string_view text);
// True when the lower-cased label contains the filter key (always for an empty key).
bool label_matches(std::string_view label, std::string_view key);

// A box of `width` x `height` at the anchor's x, `gap` below the anchor, or above it when its
// bottom would pass the host's bottom less `margin`; then kept `margin` inside the host on each
// axis on which it fits.
render_core::RectF place_below(const render_core::RectF& anchor, const render_core::RectF& host, float width,
                               float height, float gap, float margin) noexcept;

inline bool rect_holds(const render_core::RectF& rect, float x, float y) noexcept {
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

}  // namespace velmar::ui_lists
