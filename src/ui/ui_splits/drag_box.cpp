/*
 * Keeps the process-wide item-change count and the payload-independent sizing and hashing that
 * DragBox calls.
 */
#include "ui/ui_splits/drag_box.hpp"

#include <atomic>
#include <cstring>

#include "base/hash.hpp"

namespace velmar::ui_splits {
namespace {

// Relaxed order is enough: the count is atomic, but it orders no other memory between threads.
std::atomic<std::uint64_t> strip_changes{0};

}  // namespace

std::uint64_t strip_changes_so_far() { return strip_changes.load(std::memory_order_relaxed); }

}  // namespace velmar::ui_splits

namespace velmar::ui_splits::detail {

void note_strip_change() noexcept { strip_changes.fetch_add(1, std::memory_order_relaxed); }

float measure(float label_width, const StripStyle& style, bool capped) noexcept {
    // With the default style a 50.2 wide label gives 51 + 10 + 6 + 6 + 14 + 1 = 88.
    const float extent = std::ceil(label_width) + style.left_inset + style.right_inset + style.close_gap +
                         style.close_size + 1.0f;
    return capped ? std::min(extent, style.max_item_width) : extent;
}

float room(const ui_paint::Rect& header, const StripStyle& style) noexcept {
    return std::max(header.width - style.header_margins - style.header_buttons_width, 0.0f);
}

// Zero maps to zero here, so DragBox::fingerprint adds its constant before each call.
std::uint64_t splitmix(std::uint64_t value) noexcept {
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ull;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebull;
    value ^= value >> 31;
    return value;
}

std::uint64_t siphash13(std::string_view bytes) noexcept {
    SipHasher13 hasher(0, 0);
    hasher.write(bytes);
    return hasher.finish();
}

}  // namespace velmar::ui_splits::detail
