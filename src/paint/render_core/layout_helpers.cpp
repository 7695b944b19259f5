/*
 * Turns plain numbers into rects and a name into initials, holding no state, so calls may come in
 * any order. scale_px is the rounding rule for sizes, and snap_square builds on it. avatar_stack
 * and avatar_stack_width repeat the same count and step arithmetic, so a change to one belongs in
 * both. flow_layout keeps a cursor per row, while initials decodes UTF-8 and hands the chosen code
 * points to full_upper, which tries the multi-character table before utf8proc.
 */
#include "paint/render_core/layout_helpers.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "base/utf8.hpp"

namespace velmar::render_core {

// The product is taken in double and halves round away from zero: 10 at scale 1.25 is 12.5 and
// gives 13, while 0.3 at scale 1 rounds to 0 and is lifted to 1.
std::uint32_t scale_px(float size, float scale) noexcept {
    const double value = std::round(static_cast<double>(size) * static_cast<double>(scale));
    std::uint32_t px = 0;
    // These tests come before the cast because converting NaN or an out-of-range double to an
    // unsigned integer is undefined.
    if (std::isnan(value) || value <= 0.0) px = 0;
    else if (value >= 4294967295.0) px = 4294967295u;
    else px = static_cast<std::uint32_t>(value);
    return std::max<std::uint32_t>(px, 1);
}

// A 20 x 31 rect at the origin with scale 1.5 gives 30 device pixels, so side 20; the centred y of
// 5.5 is 8.25 pixels, snaps to 8 and returns as 5.33.
RectF snap_square(RectF rect, float scale) noexcept {
    const float smaller = std::min(rect.width, rect.height);
    float side = std::isnan(smaller) ? rect.width : smaller;
    if (scale > 0.0f) side = static_cast<float>(scale_px(side, scale)) / scale;
    float x = rect.x + (rect.width - side) / 2.0f;
    float y = rect.y + (rect.height - side) / 2.0f;
    // The corner is snapped after the side because centring depends on the rounded side. A scale
    // of zero, below zero or NaN skips both roundings.
    if (scale > 0.0f) {
        x = std::round(x * scale) / scale;
        y = std::round(y * scale) / scale;
    }
    return {x, y, side, side};
}

// Items step by three quarters of the size, so neighbours overlap by a quarter. With count 7,
// max_shown 3 and size 40, people sit at x 0, 30 and 60, and a More item with more = 4 follows at
// 90, on top of max_shown.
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
    // Zero is split off because items - 1 would wrap in unsigned arithmetic. Four items of size 40
    // give 3 x 30 + 40 = 130, the right edge of the last one.
    return items == 0 ? 0.0f : static_cast<float>(items - 1) * 0.75f * size + size;
}

// With max_width 100, gap 10, inset 5, item height 20 and three widths of 40 at y 0, 90 is
// available: the second item brings the run to exactly 90 and stays, the third wraps to top 35,
// and the height is 60.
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
        // An item at the start of a row is never wrapped, so one wider than the row overflows it
        // instead of leaving an empty row above.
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
    // widest is the widest single item plus both insets, not the widest row.
    result.widest += 2.0f * style.inset;
    return result;
}

namespace {

// The upper-case mappings to more than one character (the unconditional ones of the Unicode
// special casing data), in code point order: utf8proc maps one code point to one.
struct MultiUpper {
    char32_t code;
    std::u32string_view upper;
};
// Entries must stay sorted by code, since full_upper finds them by binary search.
constexpr MultiUpper kMultiUpper[] = {
    {0x00DF, U"\u0053\u0053"},
    {0x0149, U"\u02BC\u004E"},
    {0x01F0, U"\u004A\u030C"},
    {0x0390, U"\u0399\u0308\u0301"},
    {0x03B0, U"\u03A5\u0308\u0301"},
    {0x0587, U"\u0535\u0552"},
    {0x1E96, U"\u0048\u0331"},
    {0x1E97, U"\u0054\u0308"},
    {0x1E98, U"\u0057\u030A"},
    {0x1E99, U"\u0059\u030A"},
    {0x1E9A, U"\u0041\u02BE"},
    {0x1F50, U"\u03A5\u0313"},
    {0x1F52, U"\u03A5\u0313\u0300"},
    {0x1F54, U"\u03A5\u0313\u0301"},
    {0x1F56, U"\u03A5\u0313\u0342"},
    {0x1F80, U"\u1F08\u0399"},
    {0x1F81, U"\u1F09\u0399"},
    {0x1F82, U"\u1F0A\u0399"},
    {0x1F83, U"\u1F0B\u0399"},
    {0x1F84, U"\u1F0C\u0399"},
    {0x1F85, U"\u1F0D\u0399"},
    {0x1F86, U"\u1F0E\u0399"},
    {0x1F87, U"\u1F0F\u0399"},
    {0x1F88, U"\u1F08\u0399"},
    {0x1F89, U"\u1F09\u0399"},
    {0x1F8A, U"\u1F0A\u0399"},
    {0x1F8B, U"\u1F0B\u0399"},
    {0x1F8C, U"\u1F0C\u0399"},
    {0x1F8D, U"\u1F0D\u0399"},
    {0x1F8E, U"\u1F0E\u0399"},
    {0x1F8F, U"\u1F0F\u0399"},
    {0x1F90, U"\u1F28\u0399"},
    {0x1F91, U"\u1F29\u0399"},
    {0x1F92, U"\u1F2A\u0399"},
    {0x1F93, U"\u1F2B\u0399"},
    {0x1F94, U"\u1F2C\u0399"},
    {0x1F95, U"\u1F2D\u0399"},
    {0x1F96, U"\u1F2E\u0399"},
    {0x1F97, U"\u1F2F\u0399"},
    {0x1F98, U"\u1F28\u0399"},
    {0x1F99, U"\u1F29\u0399"},
    {0x1F9A, U"\u1F2A\u0399"},
    {0x1F9B, U"\u1F2B\u0399"},
    {0x1F9C, U"\u1F2C\u0399"},
    {0x1F9D, U"\u1F2D\u0399"},
    {0x1F9E, U"\u1F2E\u0399"},
    {0x1F9F, U"\u1F2F\u0399"},
    {0x1FA0, U"\u1F68\u0399"},
    {0x1FA1, U"\u1F69\u0399"},
    {0x1FA2, U"\u1F6A\u0399"},
    {0x1FA3, U"\u1F6B\u0399"},
    {0x1FA4, U"\u1F6C\u0399"},
    {0x1FA5, U"\u1F6D\u0399"},
    {0x1FA6, U"\u1F6E\u0399"},
    {0x1FA7, U"\u1F6F\u0399"},
    {0x1FA8, U"\u1F68\u0399"},
    {0x1FA9, U"\u1F69\u0399"},
    {0x1FAA, U"\u1F6A\u0399"},
    {0x1FAB, U"\u1F6B\u0399"},
    {0x1FAC, U"\u1F6C\u0399"},
    {0x1FAD, U"\u1F6D\u0399"},
    {0x1FAE, U"\u1F6E\u0399"},
    {0x1FAF, U"\u1F6F\u0399"},
    {0x1FB2, U"\u1FBA\u0399"},
    {0x1FB3, U"\u0391\u0399"},
    {0x1FB4, U"\u0386\u0399"},
    {0x1FB6, U"\u0391\u0342"},
    {0x1FB7, U"\u0391\u0342\u0399"},
    {0x1FBC, U"\u0391\u0399"},
    {0x1FC2, U"\u1FCA\u0399"},
    {0x1FC3, U"\u0397\u0399"},
    {0x1FC4, U"\u0389\u0399"},
    {0x1FC6, U"\u0397\u0342"},
    {0x1FC7, U"\u0397\u0342\u0399"},
    {0x1FCC, U"\u0397\u0399"},
    {0x1FD2, U"\u0399\u0308\u0300"},
    {0x1FD3, U"\u0399\u0308\u0301"},
    {0x1FD6, U"\u0399\u0342"},
    {0x1FD7, U"\u0399\u0308\u0342"},
    {0x1FE2, U"\u03A5\u0308\u0300"},
    {0x1FE3, U"\u03A5\u0308\u0301"},
    {0x1FE4, U"\u03A1\u0313"},
    {0x1FE6, U"\u03A5\u0342"},
    {0x1FE7, U"\u03A5\u0308\u0342"},
    {0x1FF2, U"\u1FFA\u0399"},
    {0x1FF3, U"\u03A9\u0399"},
    {0x1FF4, U"\u038F\u0399"},
    {0x1FF6, U"\u03A9\u0342"},
    {0x1FF7, U"\u03A9\u0342\u0399"},
    {0x1FFC, U"\u03A9\u0399"},
    {0xFB00, U"\u0046\u0046"},
    {0xFB01, U"\u0046\u0049"},
    {0xFB02, U"\u0046\u004C"},
    {0xFB03, U"\u0046\u0046\u0049"},
    {0xFB04, U"\u0046\u0046\u004C"},
    {0xFB05, U"\u0053\u0054"},
    {0xFB06, U"\u0053\u0054"},
    {0xFB13, U"\u0544\u0546"},
    {0xFB14, U"\u0544\u0535"},
    {0xFB15, U"\u0544\u053B"},
    {0xFB16, U"\u054E\u0546"},
    {0xFB17, U"\u0544\u053D"},
};

std::string full_upper(utf8proc_int32_t code) {
    std::string out;
    const auto found = std::lower_bound(std::begin(kMultiUpper), std::end(kMultiUpper), static_cast<char32_t>(code),
                                        [](const MultiUpper& entry, char32_t key) { return entry.code < key; });
    // lower_bound yields the next higher entry for an absent code point, so equality is checked
    // too; U+00DF matches and gives SS.
    if (found != std::end(kMultiUpper) && found->code == static_cast<char32_t>(code)) {
        for (const char32_t part : found->upper) utf8::append(out, part);
        return out;
    }
    utf8::append(out, static_cast<char32_t>(utf8proc_toupper(code)));
    return out;
}

}  // namespace

// Takes the first code point of a word as its initial: north east wing gives NW, and a single word
// gives one initial.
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
        // Tab to carriage return and U+0085 have the control category, so they are listed by value
        // beside the separator categories.
        const bool space = category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
                           category == UTF8PROC_CATEGORY_ZP || (code >= 0x09 && code <= 0x0D) || code == 0x85;
        if (!space && !in_word) firsts.emplace_back(at, code);
        in_word = !space;
        // A failed decode advances one byte, so the loop still ends and decoding resumes at the
        // next byte.
        at += read > 0 ? static_cast<std::size_t>(read) : 1;
    }
    if (firsts.empty()) return "?";
    std::string out = full_upper(firsts.front().second);
    if (firsts.size() >= 2) out += full_upper(firsts.back().second);
    return out;
}

}  // namespace velmar::render_core
