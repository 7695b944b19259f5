/*
 * Prepares text for filtering and places drop-downs: filter_key trims and lower-cases the typed
 * text, so label_matches only has to lower-case the label.
 */
#include "ui/ui_lists/list_support.hpp"

#include <algorithm>

#include "base/unicode.hpp"

namespace velmar::ui_lists {

std::string trim_text(std::string_view text) { return std::string(unicode::trim(text)); }

std::string filter_key(std::string_view text) { return unicode::to_lower(unicode::trim(text)); }

bool label_matches(std::string_view label, std::string_view key) {
    if (key.empty()) return true;
    return unicode::to_lower(label).find(key) != std::string::npos;
}

render_core::RectF place_below(const render_core::RectF& anchor, const render_core::RectF& host, float width,
                               float height, float gap, float margin) noexcept {
    render_core::RectF box{anchor.x, anchor.y + anchor.height + gap, width, height};
    // With a host from 0 to 600, margin 8 and gap 4, a box 100 high under an anchor spanning 560
    // to 580 would end at 684, so it goes to 456.
    if (box.y + height > host.y + host.height - margin) box.y = anchor.y - gap - height;
    // A box too wide skips the clamp, whose bounds would cross and make std::clamp undefined.
    if (width <= host.width - 2.0f * margin)
        box.x = std::clamp(box.x, host.x + margin, host.x + host.width - margin - width);
    if (height <= host.height - 2.0f * margin)
        box.y = std::clamp(box.y, host.y + margin, host.y + host.height - margin - height);
    return box;
}

}  // namespace velmar::ui_lists
