#include "paint/render_core/layout_helpers.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmar::render_core {

std::uint32_t scale_px(float size, float scale) noexcept {
    const double value = std::round(static_cast<double>(size) * static_cast<double>(scale));
    std::uint32_t px = 0;
    if (std::isnan(value) || value <= 0.0) px = 0;
    else if (value >= 4294967295.0) px = 4294967295u;
    else px = static_cast<std::uint32_t>(value);
    return std::max<std::uint32_t>(px, 1);
}

RectF snap_square(RectF rect, float scale) noexcept {
    const float smaller = std::min(rect.width, rect.height);
    float side = std::isnan(smaller) ? rect.width : smaller;
    if (scale > 0.0f) side = static_cast<float>(scale_px(side, scale)) / scale;
    float x = rect.x + (rect.width - side) / 2.0f;
    float y = rect.y + (rect.height - side) / 2.0f;
    if (scale > 0.0f) {
        x = std::round(x * scale) / scale;
        y = std::round(y * scale) / scale;
    }
    return {x, y, side, side};
}

std::vector<StackItem> avatar_stack(std::uint64_t count, std::uint64_t max_shown, float size) {
    const std::uint64_t shown = std::min(count, max_shown);
    std::vector<StackItem> items;
    for (std::uint64_t index = 0; index < shown; ++index)
        items.push_back({StackItem::Kind::Person, 0, {static_cast<float>(index) * 0.75f * size, 0, size, size}});
    if (count > max_shown)
        items.push_back({StackItem::Kind::More, count - shown, {static_cast<float>(shown) * 0.75f * size, 0, size, size}});
    return items;
}

float avatar_stack_width(std::uint64_t count, std::uint64_t max_shown, float size) noexcept {
    const std::uint64_t items = std::min(count, max_shown) + (count > max_shown ? 1 : 0);
    return items == 0 ? 0.0f : static_cast<float>(items - 1) * 0.75f * size + size;
}

FlowResult flow_layout(float x, float y, float max_width, std::span<const float> widths, FlowStyle style) {
    FlowResult result;
    if (widths.empty()) return result;
    for (float width : widths)
        if (!std::isnan(width)) result.widest = std::max(result.widest, width);
    const float available = std::max(max_width - 2.0f * style.inset, 0.0f);
    float row_top = y + style.inset;
    float run = 0.0f;
    for (float raw : widths) {
        const float width = std::max(raw, 0.0f);
        if (run > 0.0f && available < style.gap + run + width) {
            run = 0.0f;
            row_top += style.gap + style.item_height;
        }
        float left = x + style.inset + run;
        if (run > 0.0f) {
            left += style.gap;
            run += style.gap;
        }
        result.rects.push_back({left, row_top, width, style.item_height});
        run += width;
    }
    result.height = style.inset + style.item_height + (row_top - y);
    result.widest += 2.0f * style.inset;
    return result;
}

std::string initials(std::string_view name) {
    // Decode once; words are the runs between white space.
    std::vector<std::pair<std::size_t, utf8proc_int32_t>> firsts;  // first code point of each word
    bool in_word = false;
    std::size_t at = 0;
    while (at < name.size()) {
        utf8proc_int32_t code = 0;
        const auto read = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(name.data() + at),
                                           static_cast<utf8proc_ssize_t>(name.size() - at), &code);
        if (read <= 0) {  // a stray byte counts as part of a word
            code = 0xFFFD;
        }
        const utf8proc_category_t category = utf8proc_category(code);
        const bool space = category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
                           category == UTF8PROC_CATEGORY_ZP || (code >= 0x09 && code <= 0x0D) || code == 0x85;
        if (!space && !in_word) firsts.emplace_back(at, code);
        in_word = !space;
        at += read > 0 ? static_cast<std::size_t>(read) : 1;
    }
    if (firsts.empty()) return "?";
    auto upper = [](utf8proc_int32_t code) -> std::string {
        // utf8proc maps single code points; the one full mapping a name's first letter meets
        // in practice is the sharp s.
        if (code == 0xDF) return "SS";
        utf8proc_uint8_t encoded[4];
        const auto size = utf8proc_encode_char(utf8proc_toupper(code), encoded);
        return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(size));
    };
    std::string out = upper(firsts.front().second);
    if (firsts.size() >= 2) out += upper(firsts.back().second);
    return out;
}

}  // namespace velmar::render_core
