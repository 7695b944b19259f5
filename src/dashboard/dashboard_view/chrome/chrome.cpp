/*
 * Lays out the window's rail, top bar and footer band, works out what the pointer is over, and
 * turns a press and its release into a click. Rectangles are computed afresh from the ChromeView,
 * so hit tests follow the current window and entries. A press sets a held flag or index, which the
 * matching release clears before checking where the pointer is now. Measured text widths are
 * cached and must be dropped when their text changes.
 */
#include "dashboard/dashboard_view/chrome/chrome.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "base/panic.hpp"
#include "base/unicode.hpp"
#include "dashboard/dashboard_view/chrome/palettes.hpp"
#include "paint/ui_icons/icon_set.hpp"

namespace velmar::dashboard_view {
namespace {

bool inside(const Rect& rect, float x, float y) {
    // All four edges count as inside, so a point on the border between two touching rectangles is
    // in both; callers settle this by the order in which they test.
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

bool same_rect(const Rect& a, const Rect& b) {
    // Exact comparison is enough here: the same layout on the same input gives the same floats,
    // and a difference means the hovered thing moved or changed.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string_view trimmed(std::string_view text) { return unicode::trim_ascii(text); }

float rail_item_height(const RailEntry& entry, const dashboard::ViewerMetrics& m) {
    const float tile = m.tile_box_height + 4.0f + m.tile_label_line;
    switch (entry.kind) {
    case 0: return m.rail_button_height;
    // A kind 1 entry without an icon is a plain button; with one it takes the tile height, box,
    // gap and label line together.
    case 1: return entry.icon.empty() ? m.rail_button_height : tile;
    case 2: return tile;
    case 3: return m.icon_button_size;
    default: return 1.0f;
    }
}

}  // namespace

std::uint64_t user_avatar_hash(std::string_view user_id) {
    constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ull, kPrime = 0x100000001b3ull;
    // This is 64-bit FNV-1a, with one extra byte mixed in ahead of the id to keep kinds apart.
    // Changing the seed or the order gives every user a different key.
    std::uint64_t state = (kOffsetBasis ^ 1u) * kPrime;  // the user kind's number + 1
    // The unsigned cast matters: a negative char would be sign-extended and flip the upper bits of
    // the state.
    for (char byte : user_id) state = (state ^ static_cast<unsigned char>(byte)) * kPrime;
    return state;
}

std::string initials_of(std::string_view name) {
    std::string out;
    std::size_t words = 0;
    bool in_word = false;
    for (std::size_t at = 0; at < name.size() && words < 2;) {
        const unsigned char byte = static_cast<unsigned char>(name[at]);
        // Reads the character's byte length from its UTF-8 lead byte, so a two-byte letter is
        // upper-cased whole. A stray continuation byte advances by one, which keeps the loop
        // moving.
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (std::isspace(byte)) {
            // Runs of white space count as one break and the loop ends after two words: "ada  king
            // lee" gives "AK".
            in_word = false;
        } else if (!in_word) {
            in_word = true;
            ++words;
            out += unicode::to_upper_simple(name.substr(at, length));
        }
        at += length;
    }
    return out.empty() ? std::string("?") : out;
}

std::string visit_banner_text(const VisitInfo& visit) {
    // A display name of nothing but white space gives way to the user id; otherwise the name is
    // used untrimmed.
    const std::string_view name = trimmed(visit.display_name).empty() ? std::string_view(visit.user_id)
                                                                        : std::string_view(visit.display_name);
    if (visit.shared == 0) return fmt::format("Viewing {}'s dashboards · nothing shared with you", name);
    if (visit.shared == 1) return fmt::format("Viewing {}'s dashboards · 1 shared with you", name);
    return fmt::format("Viewing {}'s dashboards · {} shared with you", name, visit.shared);
}

namespace {

std::shared_ptr<const ui_icons::IconSet> shared_icons() {
    // The icon set is built on the first call and then shared by each Chrome, so making another
    // Chrome does not build it again.
    static const std::shared_ptr<const ui_icons::IconSet> icons =
        std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build());
    return icons;
}

}  // namespace

docking::DockStyle dock_look(const ui_paint::Theme& palette, const dashboard::ViewerMetrics& metrics,
                             std::string_view popout_icon) {
    const ChromeColours colours = chrome_colours(palette);
    docking::DockStyle style;
    style.pop_out_icon = std::string(popout_icon);
    style.dim_colour = colours.stage;
    style.panel_background = panel_colour(colours);
    style.shade_colour = palette.wash_1;  // the accent at its third tint
    style.fourth_colour = palette.linear_15;  // layer_7
    style.pad = 8.0f;
    style.panel_corner_radius = 10.0f;
    style.indicator_inset = 8.0f;
    style.indicator_corner_radius = 10.0f;
    style.drop_margin = 8.0f;
    style.default_min_extent = 64.0f;
    style.metrics[0] = metrics.title_size;
    style.metrics[1] = metrics.title_line;
    style.metrics[2] = 12.0f;
    style.metrics[3] = metrics.title_line + 14.0f;
    // The top byte is forced to full, whatever the theme colour carried there.
    style.packed_colour = colours.text_highlight | 0xff000000u;
    style.indicator_duration = 0.4f;
    style.transition_duration = 0.44f;
    style.dim_strength = 0.6f;
    style.cull = true;
    return style;
}

// Setting a theme here means the palette and colours are filled before anything reads them.
Chrome::Chrome() : icons_(shared_icons()) { set_theme(0); }
Chrome::~Chrome() = default;

const ui_paint::IconSource& Chrome::icons() const { return *icons_; }
Chrome::Chrome(Chrome&&) noexcept = default;
Chrome& Chrome::operator=(Chrome&&) noexcept = default;

void Chrome::set_theme(std::uint64_t index) {
    // The index wraps over three themes, so 4 selects theme 1. The colours are derived from the
    // palette and must be set after it.
    theme_index_ = index % 3;
    palette_ = theme_palette(theme_index_);
    colours_ = chrome_colours(palette_);
}

// Forgets the measured text, so it has to be measured again before layouts can use it. The -1
// widths read as unmeasured: top_bar_layout, for one, takes a status width only when it is above
// zero.
void Chrome::reset_text_caches() {
    rail_label_widths.clear();
    initials_width = status_width = -1.0f;
    tooltip_cache.reset();
    clock_widths.reset();
    caption_cache.reset();
    origin_cache.reset();
    visit_cache.reset();
    footer_measured = false;
}

bool Chrome::set_status(std::optional<StatusLine> status) {
    // An equal status returns before the caches are touched, so setting the same one repeatedly
    // costs no new measuring.
    if (status == status_line) return false;
    status_line = std::move(status);
    tooltip_cache.reset();
    status_width = -1.0f;
    return true;
}

void Chrome::set_identity(std::string id, std::string name) {
    user_id = std::move(id);
    user_name = std::move(name);
    initials_width = -1.0f;
    // The avatar's tooltip is made from the name and id, so a cached one would show the old user.
    tooltip_cache.reset();
}

bool Chrome::set_visit(std::optional<VisitInfo> next) {
    if (next == visit) return false;
    visit = std::move(next);
    visit_cache.reset();
    // The button's rectangle belongs to the previous visit, so it stays off until it is shown
    // again, and a press held on it is dropped as well.
    back_button.shown = false;
    back_pressed = false;
    return true;
}

void Chrome::set_rail_entries(std::vector<RailEntry> entries, std::optional<std::size_t> active) {
    rail_entries = std::move(entries);
    active_rail_entry = active;
    // The hover survives a new list if its index still exists, but a held press is always dropped:
    // the same index may now name another entry, and the release would click that one.
    if (hovered_rail_item && *hovered_rail_item >= rail_entries.size()) hovered_rail_item.reset();
    pressed_chrome.reset();
}

void Chrome::set_footer(Footer next) {
    footer = std::move(next);
    footer_measured = false;
}

std::vector<std::pair<std::uint64_t, std::uint32_t>> Chrome::take_content_requests() {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> taken;
    // Swapping empties the queue, so a request is handed out once.
    taken.swap(content_requests_);
    std::sort(taken.begin(), taken.end());
    // unique removes only neighbouring duplicates, so the sort must come first: (2,1), (1,5),
    // (2,1) becomes (1,5), (2,1).
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    return taken;
}

// ---- geometry

std::uint8_t Chrome::entry_state(const ChromeView& view, std::size_t index) const {
    // Gives 0 for a plain or disabled entry, 1 for a hovered one and 2 for one both hovered and
    // pressed. A held entry the pointer has left goes back to 0.
    if (!rail_entry_enabled(view, index) || hovered_rail_item != index) return 0;
    return pressed_chrome == index ? 2 : 1;
}

bool Chrome::rail_entry_enabled(const ChromeView& view, std::size_t index) const {
    if (index >= rail_entries.size()) [[unlikely]]
        panic(fmt::format("rail entry {} asked of {} rail entries", index, rail_entries.size()));
    const RailEntry& entry = rail_entries[index];
    const bool selected = view.selected.has_value();
    switch (entry.kind) {
    case 0: return !view.paused && view.flat;
    case 1: return true;
    case 2:
        // While another section is active this one can be clicked, even when paused. The active
        // section, or any section when none is active, needs a selection and an unpaused view.
        if (active_rail_entry && *active_rail_entry != index) return true;
        return !view.paused && selected;
    case 3: return !view.paused && (!selected || view.flat);
    default: return false;
    }
}

// Finds the enabled entry under a point. Entries of group 2 are tried first because they keep
// their place at the foot, so they win where a short window makes the stacks overlap.
std::optional<std::size_t> Chrome::rail_hit(const ChromeView& view, float x, float y) const {
    if (!(view.metrics->rail_width > 0.0f) || rail_entries.empty()) return std::nullopt;
    const RailLayout layout = rail_layout(view);
    for (const bool foot : {true, false})
        for (std::size_t index = 0; index < rail_entries.size(); ++index)
            if ((rail_entries[index].group == 2) == foot && rail_entry_enabled(view, index) &&
                inside(layout.items[index], x, y))
                return index;
    return std::nullopt;
}

// Stacks one group's entries downwards from y and returns the height used. With a null items it
// only measures, so the measured height and the placed one come from the same steps. The items
// vector must already have a slot for each entry.
float rail_stack(std::span<const RailEntry> entries, std::uint8_t group, float y, const RailColumn& column, float gap,
                 const dashboard::ViewerMetrics& m, std::vector<Rect>* items) {
    float cursor = y;
    bool first = true;
    std::vector<std::size_t> row;  // a run of icon-only buttons shares one row
    const auto flush_row = [&] {
        if (row.empty()) return;
        const float f = m.icon_button_size;
        const auto k = static_cast<float>(row.size());
        // Centres the row: two buttons of 24 with a gap of 4 take 52, so in a column 60 wide the
        // row starts 4 in.
        const float start = column.x + (column.width - ((k - 1.0f) * 4.0f + f * k)) / 2.0f;
        for (std::size_t j = 0; j < row.size(); ++j)
            if (items) (*items)[row[j]] = Rect{start + static_cast<float>(j) * (4.0f + f), cursor, f, f};
        cursor += f;
        row.clear();
    };
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const RailEntry& entry = entries[index];
        if (entry.group != group) continue;
        const bool icon_only = entry.kind == 3;
        // An icon-only button after another joins its row.
        if (!first && (!icon_only || row.empty())) {
            // The waiting row must be placed before the gap is added, since placing it moves the
            // cursor below it.
            flush_row();
            cursor += icon_only ? 6.0f : gap;
        }
        first = false;
        if (icon_only) {
            row.push_back(index);
            continue;
        }
        const float height = rail_item_height(entry, m);
        if (items) (*items)[index] = Rect{column.x, cursor, column.width, height};
        cursor += height;
    }
    // A group that ends in icon buttons still has its last row waiting; without this it would be
    // neither placed nor counted in the height.
    flush_row();
    return cursor - y;
}

// Places group 0 from the top, group 2 up from the bottom, and group 1 centred in what is left.
// The order matters, because the middle needs the edges of the other two.
RailLayout Chrome::rail_layout(const ChromeView& view) const {
    const dashboard::ViewerMetrics& m = *view.metrics;
    const Rect& r = view.window;
    RailLayout layout;
    layout.items.resize(rail_entries.size());
    const float column_x = r.x + m.rail_pad, column_w = m.rail_width - 2.0f * m.rail_pad;
    // When the rail is too narrow to hold the mark with 8 to spare, the stack starts one mark box
    // lower.
    const bool wide = m.rail_width - m.mark_inset >= m.mark_box + 8.0f;
    const float top = r.y + kChromeBarHeight + m.rail_pad + (wide ? 0.0f : m.mark_box);
    float bottom = r.y + r.height - 12.0f;
    // Room for the avatar is kept free at the bottom only when there is a user.
    if (m.rail_width > 0.0f && user_id) bottom -= m.avatar_size;

    const RailColumn column{column_x, column_w};
    std::vector<Rect>* const items = &layout.items;
    const auto stack = [&](std::uint8_t group, float y, bool place, float gap) {
        return rail_stack(rail_entries, group, y, column, gap, m, place ? items : nullptr);
    };
    const auto has = [&](std::uint8_t group) {
        return std::any_of(rail_entries.begin(), rail_entries.end(), [group](const RailEntry& e) { return e.group == group; });
    };
    const float h0 = stack(0, top, true, m.rail_pad);
    // Measured at 0 first, because the foot's start is found by counting its height back from the
    // bottom.
    const float h2 = stack(2, 0.0f, false, m.rail_pad);
    float lower = bottom;
    if (has(2)) {
        const float start = bottom - m.rail_pad - h2;
        stack(2, start, true, m.rail_pad);
        lower = start - m.rail_pad;
    }
    layout.band_top = has(0) ? top + h0 + m.rail_pad : top;
    // A short window first closes the gaps between the middle entries, so the foot (the settings
    // gear) keeps its own place instead of lying under the last section.
    float gap = m.rail_pad;
    float h1 = stack(1, 0.0f, false, gap);
    if (h1 > lower - layout.band_top) {
        gap = 0.0f;
        h1 = stack(1, 0.0f, false, gap);
    }
    // With the band from 100 to 500 and a height of 200, the middle starts at 200. The max keeps
    // an overfull middle from rising into the top group; it runs over downwards instead.
    layout.middle_top = std::round(std::max(layout.band_top, layout.band_top + (lower - layout.band_top - h1) / 2.0f));
    stack(1, layout.middle_top, true, gap);
    return layout;
}

// Fits the clocks into the space between the title content and the caption buttons: long labels if
// they fit, else short ones, else none. It relies on widths measured beforehand.
TopBarLayout Chrome::top_bar_layout(const ChromeView& view, float scale) const {
    const dashboard::ViewerMetrics& m = *view.metrics;
    // Rounds to whole device pixels: at scale 1.5, 10.4 becomes 16 / 1.5, about 10.67. A scale of
    // zero or less leaves the value alone.
    const auto snap = [scale](float v) { return scale > 0.0f ? std::round(v * scale) / scale : v; };
    TopBarLayout layout;
    const float left = view.window.x + m.rail_width;
    const float right = left + std::max(view.window.width - m.rail_width, 1.0f);
    float limit = right - caption_row_width() - 16.0f;
    if (status_line) limit -= status_width > 0.0f ? status_width + 14.0f : 8.0f;
    const float line_y = snap(view.window.y + (kChromeBarHeight - m.small_line) / 2.0f);
    const float title_left = title_x(view, left);
    // From here end grows to the right edge of whatever occupies the left part of the bar. Leaving
    // a part out would let the clocks be drawn over it.
    float end = title_left;
    if (!view.paused) {
        end += caption_cache ? caption_cache->width : 0.0f;
        if (origin_cache) {
            // The line starts 26 in when there are initials to draw before it, else 4.
            const float a = origin_cache->initials.empty() ? 4.0f : 26.0f;
            end += std::ceil(a + origin_cache->line_width + origin_cache->badge_width + 9.0f) + 16.0f;
        }
    }
    if (visit_cache) {
        // A settled flat selection needs room for the back button alone; otherwise the visit
        // banner is counted too.
        if (view.selected && view.settled_flat && !view.paused) end += 16.0f + visit_cache->back_width + 20.0f;
        else end = std::max(end, title_left + 16.0f + 6.0f + visit_cache->banner_width) + 16.0f + visit_cache->back_width + 20.0f;
    }
    if (page_header_end > 0.0f) end = std::max(end, page_header_end + 16.0f);
    // This edge stands for the early returns below; it is replaced once clocks are placed.
    layout.left_edge = limit;
    const std::size_t n = clock_widths ? clock_widths->times.size() : 0;
    // Labels and times are read by one shared index, so their counts must agree. Returning on zero
    // also keeps n - 1 from wrapping.
    if (n == 0 || clock_widths->long_labels.size() != n || clock_widths->short_labels.size() != n) return layout;
    const float avail = limit - (end + 32.0f);
    const auto total = [&](const std::vector<float>& labels) {
        float sum = 0.0f;
        for (std::size_t index = 0; index < n; ++index) sum += labels[index] + 6.0f + clock_widths->times[index];
        // Two clocks with labels of 50 and times of 40 need 192, plus 16 between them and 33
        // around the divider: 241 in all.
        return sum + static_cast<float>(n - 1) * 16.0f + 16.0f + 1.0f + 16.0f;
    };
    if (avail >= total(clock_widths->long_labels)) layout.variant = 0;
    else if (avail >= total(clock_widths->short_labels)) layout.variant = 1;
    else return layout;
    const std::vector<float>& labels = layout.variant == 0 ? clock_widths->long_labels : clock_widths->short_labels;
    layout.divider_x = limit - 16.0f - 1.0f;
    layout.divider_shown = true;
    float cursor = layout.divider_x;
    // Placed from the divider leftwards so that the last clock sits beside it.
    for (std::size_t index = n; index-- > 0;) {
        const float time_x = cursor - 16.0f - clock_widths->times[index];
        const float label_x = time_x - 6.0f - labels[index];
        layout.columns.push_back({Rect{label_x, line_y, labels[index], m.small_line},
                                  Rect{time_x, line_y, clock_widths->times[index], m.small_line}});
        cursor = label_x;
    }
    // Back to first-to-last order: chrome_hover uses the column index to look up the clock in
    // market_clocks.
    std::reverse(layout.columns.begin(), layout.columns.end());
    layout.left_edge = layout.columns.front().label.x;
    return layout;
}

Rect Chrome::top_band(const ChromeView& view) const {
    const float rail = view.metrics->rail_width;
    return Rect{view.window.x + rail, view.window.y, std::max(view.window.width - rail, 1.0f), kChromeBarHeight};
}

float Chrome::caption_row_width() const {
    const auto n = static_cast<float>(caption.items.size());
    if (n == 0.0f) return 0.0f;
    // Three buttons of 46 with gaps of 2 and an inset of 8 take 138 + 4 + 8 = 150.
    return n * caption.button_width + (n - 1.0f) * caption.gap + caption.side_inset;
}

std::optional<Rect> Chrome::caption_button_rect(const ChromeView& view, std::size_t index) const {
    if (caption.items.empty()) return std::nullopt;
    const std::vector<Rect> rects = caption.button_rects(top_band(view));
    if (index >= rects.size()) return std::nullopt;
    return rects[index];
}

Rect Chrome::footer_band(const ChromeView& view) const {
    const dashboard::ViewerMetrics& m = *view.metrics;
    const float height = footer.band_height();
    return Rect{view.window.x + m.rail_width, view.window.y + std::max(view.window.height, 1.0f) - height,
                std::max(view.window.width - m.rail_width, 1.0f), height};
}

bool Chrome::clocks_shown(const ChromeView& view) const {
    // The scale affects only the vertical line position, so 1 gives the same variant as the real
    // one.
    return !market_clocks.empty() && top_bar_layout(view, 1.0f).variant != 2;
}

// Tells whether a press here may drag the window. The corner above the rail can always drag unless
// the sheet covers it; the rest of the bar can only when paused or flat, and not over the back
// button or a caption button.
bool Chrome::window_drag_area_at(const ChromeView& view, float x, float y) const {
    const Rect& r = view.window;
    const float rail = view.metrics->rail_width;
    if (view.sheet_over_rail && inside(view.sheet, x, y)) return false;
    if (rail > 0.0f && x >= r.x && x <= r.x + rail && y >= r.y && y < r.y + kChromeBarHeight && y <= r.y + r.height)
        return true;
    if (back_button.shown && inside(back_button.rect, x, y)) return false;
    if (!(view.paused || view.flat)) return false;
    const bool in_band =
        x >= r.x + rail && x < r.x + rail + std::max(r.width - rail, 1.0f) && y >= r.y && y < r.y + kChromeBarHeight;
    return in_band && !(caption.items.empty() ? false : caption.hit(top_band(view), {x, y}).hit);
}

// ---- the pointer

bool Chrome::chrome_hover(const ChromeView& view, float x, float y) {
    const dashboard::ViewerMetrics& m = *view.metrics;
    const Rect& r = view.window;
    const float rail = m.rail_width;
    const bool off_sheet = !view.sheet_over_rail || !inside(view.sheet, x, y);
    const bool in_rail = rail > 0.0f && x >= r.x && x <= r.x + rail && y >= r.y && y <= r.y + r.height && off_sheet;

    bool status = false;
    Rect chip{};
    if (status_line) {
        const float s = std::max(status_width, 0.0f);
        // The added 14 matches what top_bar_layout sets aside for the status, so the hover area
        // does not reach into the clocks.
        const float width = s > 0.0f ? s + 6.0f + 8.0f : 8.0f;
        const float chip_x = r.x + rail + std::max(r.width - rail, 1.0f) - caption_row_width() - 16.0f - width;
        chip = Rect{chip_x, r.y, width, kChromeBarHeight};
        status = y >= r.y && y <= r.y + kChromeBarHeight && x >= chip_x && x <= chip_x + width && off_sheet;
    }
    std::optional<std::size_t> clock;
    Rect clock_rect{};
    if (!market_clocks.empty() && off_sheet && y >= r.y && y <= r.y + kChromeBarHeight) {
        const TopBarLayout layout = top_bar_layout(view, 1.0f);
        for (std::size_t index = 0; index < layout.columns.size(); ++index) {
            const auto& column = layout.columns[index];
            if (x >= column.label.x && x <= column.time.x + column.time.width) {
                clock = index;
                clock_rect = Rect{column.label.x, r.y, column.time.x + column.time.width - column.label.x, kChromeBarHeight};
                break;
            }
        }
    }
    std::optional<HoveredChrome> candidate;
    bool caption_changed = false;
    if (!caption.items.empty()) {
        const Rect band = top_band(view);
        // A press held freezes the buttons' hover: a held button keeps its look to the release.
        caption_changed = !view.pointer_down && caption.hover(band, {x, y});
        if (off_sheet)
            if (const ui_core::CaptionHit hit = caption.hit(band, {x, y}); hit.hit && caption.items[hit.index].tooltip)
                candidate = HoveredChrome{4, hit.index, caption.button_rects(band)[hit.index]};
    }
    // The caption button's tooltip is set aside and used only when the rail, the status and the
    // clocks do not claim the pointer.
    std::optional<HoveredChrome> top_candidate = candidate;
    candidate.reset();
    std::optional<std::size_t> rail_item;
    bool avatar = false;
    if (in_rail) {
        // Other rail entries are hovered too, but only icon-only ones get a tooltip, as the rest
        // carry their label.
        rail_item = rail_hit(view, x, y);
        if (rail_item && rail_entries[*rail_item].kind == 3)
            candidate = HoveredChrome{0, *rail_item, rail_layout(view).items[*rail_item]};
        if (user_id && rail > 0.0f) {
            const float side = m.avatar_size;
            const Rect square{r.x + (rail - side) / 2.0f, r.y + r.height - 12.0f - side, side, side};
            if (inside(square, x, y)) {
                avatar = true;
                // The avatar's tooltip replaces one from a rail entry at the same point.
                candidate = HoveredChrome{2, 0, square};
            }
        }
    } else if (status) {
        candidate = HoveredChrome{1, 0, chip};
    } else if (clock) {
        candidate = HoveredChrome{3, *clock, clock_rect};
    } else {
        candidate = top_candidate;
    }
    const bool back = back_button.shown && inside(back_button.rect, x, y);

    // The footer fades out with a selection: it takes no hover then.
    const bool footer_changed = !footer.items.empty() && !view.selected && !view.paused && !view.pointer_down &&
                                footer.hover(footer_band(view), x, y);
    // The footer and caption hovers already ran above, so stopping at the first difference here
    // does not skip their updates.
    const bool changed = rail_item != hovered_rail_item || status != status_hovered || avatar != avatar_hovered ||
                         clock != hovered_clock || back != back_hovered || footer_changed || caption_changed;
    hovered_rail_item = rail_item;
    status_hovered = status;
    avatar_hovered = avatar;
    hovered_clock = clock;
    back_hovered = back;

    if (!view.pointer_down && candidate) {
        // The same rectangle keeps its tooltip age while the pointer moves within it; a different
        // one starts counting anew.
        if (!hovered_chrome || !same_rect(hovered_chrome->rect, candidate->rect)) hovered_chrome = candidate;
    } else {
        hovered_chrome.reset();
    }
    return changed;
}

bool Chrome::press_back(float x, float y) {
    back_pressed = back_button.shown && inside(back_button.rect, x, y);
    return back_pressed;
}

bool Chrome::press_top_buttons(const ChromeView& view, float x, float y) {
    if (caption.items.empty() || !caption.press(top_band(view), {x, y}).hit) return false;
    caption_pressed = true;
    return true;
}

bool Chrome::release_back(float x, float y) {
    // The held flag is cleared whether or not the release lands on the button, so it cannot leak
    // into a later release.
    if (!std::exchange(back_pressed, false)) return false;
    return back_button.shown && inside(back_button.rect, x, y);
}

std::optional<std::size_t> Chrome::release_top_buttons(const ChromeView& view, float x, float y) {
    // Only a press that landed on a caption button is passed on as a release.
    if (!std::exchange(caption_pressed, false)) return std::nullopt;
    const ui_core::CaptionHit hit = caption.release(top_band(view), {x, y});
    return hit.hit ? std::optional<std::size_t>(hit.index) : std::nullopt;
}

bool Chrome::press_footer(const ChromeView& view, float x, float y) {
    // Faded out under a selection, the footer lets presses through to the docked page.
    if (footer.items.empty() || view.selected || view.paused || !footer.press(footer_band(view), x, y)) return false;
    footer_pressed = true;
    return true;
}

bool Chrome::press_rail(const ChromeView& view, float x, float y) {
    // Comes before the bounds check, so a press beside the rail also dismisses the tooltip.
    hovered_chrome.reset();
    const dashboard::ViewerMetrics& m = *view.metrics;
    const Rect& r = view.window;
    if (!(m.rail_width > 0.0f && x >= r.x && x <= r.x + m.rail_width)) return false;
    // The comma runs chrome_hover first for its effect on avatar_hovered, which is then the
    // condition.
    if (chrome_hover(view, x, y), avatar_hovered) {
        avatar_pressed = true;
        return true;
    }
    // A link, a section or an icon button is held until its release; the pane tile and a divider
    // hold nothing.
    if (const std::optional<std::size_t> entry = rail_hit(view, x, y)) {
        const std::uint8_t kind = rail_entries[*entry].kind;
        if (kind >= 1 && kind <= 3) pressed_chrome = entry;
    }
    return true;  // the rail takes every press on it
}

// Finishes one held press, trying footer, avatar and rail entry in that order. Each exchange
// clears its flag even when the pointer has moved off and no click results.
std::optional<ChromeClick> Chrome::release(const ChromeView& view, float x, float y) {
    std::optional<ChromeClick> click;
    if (std::exchange(footer_pressed, false)) {
        const auto [clicked, index] = footer.release(footer_band(view), x, y);
        if (clicked) click = ChromeClick{ChromeClick::Kind::kChromeHit, index};
    } else if (std::exchange(avatar_pressed, false)) {
        chrome_hover(view, x, y);
        if (avatar_hovered) click = ChromeClick{ChromeClick::Kind::kAvatarClicked, 0};
    } else if (const std::optional<std::size_t> pressed = std::exchange(pressed_chrome, std::nullopt)) {
        chrome_hover(view, x, y);
        // The pointer must still be over the entry it pressed: pressed on 2 and released on 3
        // gives no click.
        if (rail_hit(view, x, y) == pressed) click = ChromeClick{ChromeClick::Kind::kReleasedChrome, *pressed};
    }
    return click;
}

bool Chrome::pointer_left() {
    // Read before the resets below, which would otherwise leave nothing to compare.
    const bool changed = hovered_rail_item || status_hovered || avatar_hovered || hovered_clock || back_hovered ||
                         hovered_chrome || footer_pressed || pressed_chrome;
    hovered_rail_item.reset();
    status_hovered = avatar_hovered = back_hovered = false;
    hovered_clock.reset();
    hovered_chrome.reset();
    // Unlike clear_hover, this also drops held presses, so a later release clicks nothing.
    back_pressed = avatar_pressed = footer_pressed = caption_pressed = false;
    pressed_chrome.reset();
    footer.forget_pointer();
    caption.pressed.reset();
    for (ui_core::CaptionItem& item : caption.items) item.button.hovered = item.button.pressed = false;
    return changed;
}

// Clears the hover looks but keeps the held flags, so a press under way can still end in a click.
bool Chrome::clear_hover() {
    bool changed = hovered_rail_item || status_hovered || avatar_hovered || hovered_clock || back_hovered || hovered_chrome;
    hovered_rail_item.reset();
    status_hovered = avatar_hovered = back_hovered = false;
    hovered_clock.reset();
    hovered_chrome.reset();
    for (ui_core::CaptionItem& item : caption.items) {
        changed = changed || item.button.hovered || item.button.pressed;
        item.button.hovered = item.button.pressed = false;
    }
    return changed;
}

bool Chrome::tick(float dt) {
    // Ticked into a variable first, since || would skip the footer's tick whenever the chrome's
    // own tooltip had just appeared.
    const bool footer_shown = footer.tick(dt);
    return tick_tooltip(dt) || footer_shown;
}

bool Chrome::tick_tooltip(float dt) {
    if (!hovered_chrome || hovered_chrome->tooltip_shown) return false;
    // Adds up frame times: with a delay of 0.5 and ticks of 0.2 the tooltip appears on the third.
    // It reports true on that tick alone.
    hovered_chrome->tooltip_age += dt;
    if (hovered_chrome->tooltip_age < tooltip_delay_s) return false;
    hovered_chrome->tooltip_shown = true;
    return true;
}

bool Chrome::tooltip_pending() const {
    // True while either tooltip is still counting, which means tick has to keep being called for
    // it to appear.
    return (hovered_chrome && !hovered_chrome->tooltip_shown) || footer.tooltip_state == Footer::kCounting;
}

std::string Chrome::tooltip_text(const HoveredChrome& hovered) const {
    switch (hovered.kind) {
    // The index is checked because set_rail_entries can shorten the list while an older tooltip
    // target is still held.
    case 0: return hovered.index < rail_entries.size() ? rail_entries[hovered.index].label : std::string();
    case 1: return status_line ? status_line->text : std::string();
    case 2:
        if (!user_id) return {};
        // A name equal to the id is shown once instead of twice.
        return user_name == *user_id ? user_name : user_name + " · " + *user_id;
    case 3: return hovered.index < market_clocks.size() ? market_clocks[hovered.index].detail : std::string();
    case 4:
        if (hovered.index < caption.items.size() && caption.items[hovered.index].tooltip)
            return std::string(*caption.items[hovered.index].tooltip);
        return {};
    default: return {};
    }
}

}  // namespace velmar::dashboard_view
