/*
 * Keeps a row of tabs measured, placed and partly hidden so that the row, the "+" button, the
 * caret and the action buttons fit one header. The owner's layout pass calls layout_header, which
 * stores the style, copies it into the strip, measures the titles and decides which tabs to hide.
 * The geometry methods then read that result from strip_, style_ and header_, so they describe the
 * last layout. tab_records turns a strip into the plain records a host saves.
 */
#include "ui/tabpane/pane/tab_header.hpp"

#include <algorithm>
#include <cmath>

#include "base/ease.hpp"
#include "ui/ui_splits/geometry.hpp"

namespace velmar::tabpane {

// The members are filled before the body runs because configure_strip reads caret_, action_count_
// and style_ through overflow_on and action_row_width.
TabHeader::TabHeader(const TabStyle& style, bool caret, std::size_t action_count)
    : style_(style), caret_(caret), action_count_(action_count) {
    configure_strip(style_);
}

std::size_t TabHeader::append_tab(Tab tab, FontSystem& fonts) {
    // Adding selects the new tab directly; a slide already under way goes on and none starts.
    const ui_splits::DragSwitch running = strip_.switch_state();
    // The strip's switch state is saved before the push and put back after it, so whatever the
    // push does to the slide has no effect.
    const std::size_t index = strip_.push(tab.title, std::move(tab.component), fonts);
    strip_.switch_state() = running;
    return index;
}

void TabHeader::layout_header(const ui_paint::Rect& area, const TabStyle& style, float scale, FontSystem& fonts) {
    const std::array<float, 5> metrics{style.title_font_size, style.title_line_height, style.min_tab_width,
                                       style.close_size, style.title_close_gap};
    // style_ has to be replaced before configure_strip, which takes the action row width and the
    // overflow rule from style_ and not from its argument.
    style_ = style;
    configure_strip(style);
    // Titles are given new metrics only when one of the five values differs from the last layout;
    // a plain resize skips this loop.
    if (metrics != measured_with_) {
        measured_with_ = metrics;
        for (auto& item : strip_.items) item.label.set_metrics(style.title_font_size, style.title_line_height, fonts);
    }
    // header_ must be set before measure, which works out the available room from its width.
    header_ = {area.x, area.y, area.width, style.header_height};
    strip_.header = header_;
    measure(fonts);
    // The strip gets what the fixed parts leave. With width 400, flare 6, gap 4, button 20,
    // plus-to-actions gap 8 and an action row of 50 that is 312, and 288 once a tab is hidden and
    // the caret needs 24. The hidden list is fresh only after measure, hence the order.
    float strip_width = header_.width - (style.flare_radius + style.small_gap + style.button_size +
                                         style.plus_to_actions_gap + action_row_width());
    if (!strip_.hidden.empty() && style.button_size > 0.0f) strip_width -= style.small_gap + style.button_size;
    strip_.strip = {header_.x, header_.y, std::max(strip_width, 0.0f), style.header_height};
    strip_.scale = scale;
}

void TabHeader::refit_titles(FontSystem& fonts) {
    for (auto& item : strip_.items) {
        item.label.remeasure_ellipsis(fonts);
        item.label.touch();
    }
    for (auto& item : strip_.items) item.payload->refit_labels(fonts);
    // No real metric is negative, so the next layout_header sees a difference and sets the metrics
    // of every title again.
    measured_with_.fill(-1.0f);
}

void TabHeader::configure_strip(const TabStyle& style) {
    ui_splits::StripStyle& strip = strip_.style;
    strip.left_inset = style.tab_padding_left;
    strip.right_inset = style.tab_padding_right;
    strip.close_gap = style.title_close_gap;
    strip.close_size = style.close_size;
    strip.max_item_width = style.readable_min_tab_width();  // the overflow test compares compressed widths
    strip.header_height = style.header_height;
    strip.header_margins = style.small_gap + style.flare_radius;
    strip.header_buttons_width = style.button_size + style.plus_to_actions_gap + action_row_width();
    strip.overflow_button = style.button_size;
    strip.overflow_gap = style.small_gap;
    strip.font_size = style.title_font_size;
    strip.line_height = style.title_line_height;
    strip.animation_duration = style.switch_duration;
    strip_.min_extent = style.readable_min_tab_width();
    strip_.overflow_hiding = overflow_on();
}

// Padding on both sides plus one button per action: two buttons of 20 with padding 5 give 50.
// Without actions the padding goes too, so the row takes no room at all.
float TabHeader::action_row_width() const {
    if (action_count_ == 0) return 0.0f;
    return 2.0f * style_.action_row_padding + static_cast<float>(action_count_) * style_.button_size;
}

// Hiding needs a caret button of positive size to stand for the hidden tabs. Without one, measure
// hides nothing and the tabs have to share the room.
bool TabHeader::overflow_on() const {
    return caret_ && style_.button_size > 0.0f && style_.button_size + style_.small_gap > 0.0f;
}

// Room for tabs before any caret is counted; measure takes the caret's share off itself once it
// knows that tabs must be hidden.
float TabHeader::tab_space() const {
    return std::max(header_.width - (style_.small_gap + style_.flare_radius + style_.button_size +
                                     style_.plus_to_actions_gap + action_row_width()),
                    0.0f);
}

std::optional<std::size_t> TabHeader::selected_index() const {
    return strip_.selected ? strip_.index_of(*strip_.selected) : std::nullopt;
}

void TabHeader::start_slide(std::optional<std::uint64_t> previous) {
    // The strip's switch rule is the pane's: a slide between two live tabs with animation on,
    // and the old selection's highlight fading out.
    strip_.previous = previous;
    strip_.apply_switch_rule();
}

// The titles come in the order of the hidden list, which measure fills in strip order. An id that
// no longer has a tab is skipped.
std::vector<std::pair<std::uint64_t, std::string>> TabHeader::hidden_titles() const {
    std::vector<std::pair<std::uint64_t, std::string>> titles;
    for (std::uint64_t id : strip_.hidden)
        if (auto index = strip_.index_of(id)) titles.emplace_back(id, strip_.items[*index].label.text());
    return titles;
}

// Hides tabs when even their compressed widths do not fit. The selected tab is counted first and
// is never hidden. With 250 available, a caret share of 24 and four tabs compressed to 80, the sum
// 320 is too much and the room is 226: the selected tab and the first other one make 160, a third
// would make 240, so the remaining two are hidden.
void TabHeader::measure(FontSystem& fonts) {
    std::vector<float> wanted;
    wanted.reserve(strip_.items.size());
    for (auto& item : strip_.items)
        wanted.push_back(ui_splits::detail::measure(item.label.natural_width(fonts), strip_.style, false));
    std::vector<std::uint64_t> hidden;
    const std::optional<std::size_t> chosen = selected_index();
    if (overflow_on() && chosen) {
        const float available = tab_space();
        const float narrowest = style_.readable_min_tab_width();
        float compressed_sum = 0.0f;
        for (float width : wanted) compressed_sum += std::min(width, narrowest);
        if (compressed_sum > available + 0.001f) {
            const float room = std::max(available - style_.small_gap - style_.button_size, 0.0f) + 0.001f;
            float running = std::min(wanted[*chosen], narrowest);
            // After the first tab that does not fit, all later ones except the selected are hidden
            // too, even a narrow one that would fit, so the visible others are an unbroken run
            // from the start.
            bool cut = false;
            for (std::size_t index = 0; index < wanted.size(); ++index) {
                if (index == *chosen) continue;
                const float compressed = std::min(wanted[index], narrowest);
                if (!cut && running + compressed <= room) {
                    running += compressed;
                    continue;
                }
                cut = true;
                hidden.push_back(strip_.items[index].id);
            }
        }
    }
    // A hidden tab stays in the strip with its component and only its natural width becomes zero.
    for (std::size_t index = 0; index < wanted.size(); ++index) {
        const bool is_hidden = std::find(hidden.begin(), hidden.end(), strip_.items[index].id) != hidden.end();
        strip_.items[index].natural = is_hidden ? 0.0f : wanted[index];
    }
    strip_.hidden = std::move(hidden);
}

std::vector<float> TabHeader::tab_widths() const {
    std::vector<float> widths;
    for (const auto& [start, size] : strip_.layout()) widths.push_back(size);
    return widths;
}

// A tab that is still appearing counts only for the part already grown in, so the "+" button
// glides along with it: at the start its whole natural width is taken off, at the end nothing.
float TabHeader::tabs_end() const {
    const auto placed = strip_.layout();
    if (placed.empty()) return 0.0f;
    float end = placed.back().first + placed.back().second;
    if (strip_.appear)
        if (auto index = strip_.index_of(strip_.appear->id))
            end -= strip_.items[*index].natural * (1.0f - smoothstep(strip_.appear->t));
    return std::max(end, 0.0f);
}

// The button follows the last tab but stops before the action row. In the example of
// layout_header, tabs ending at 288 with some hidden give 288 + 6 + 4 + 24 = 322, exactly the
// limit 400 - 50 - 8 - 20. In a very narrow header the outer max wins and keeps the caret's place
// inside the left edge.
ui_paint::Rect TabHeader::plus_rect() const {
    const float c = strip_.hidden.empty() ? 0.0f : style_.small_gap + style_.button_size;
    const float right = header_.x + header_.width;
    const float x = std::max(std::min(header_.x + tabs_end() + style_.flare_radius + style_.small_gap + c,
                                      right - action_row_width() - style_.plus_to_actions_gap - style_.button_size),
                             header_.x + c);
    return {x, header_.y + (header_.height - style_.button_size) / 2.0f, style_.button_size, style_.button_size};
}

// Uses the room plus_rect leaves free while tabs are hidden. With none hidden no room is kept, and
// this rectangle reaches back over the end of the tabs.
ui_paint::Rect TabHeader::caret_rect() const {
    ui_paint::Rect rect = plus_rect();
    rect.x -= style_.small_gap + style_.button_size;
    return rect;
}

std::pair<ui_paint::Rect, ui_paint::Rect> TabHeader::title_and_close_rects(std::size_t index, FontSystem& fonts) {
    return strip_.fit_item(index, fonts);
}

bool TabHeader::tick_header(double dt, double pointer_x, double pointer_y) {
    return strip_.tick(static_cast<float>(dt), {static_cast<float>(pointer_x), static_cast<float>(pointer_y)});
}

// The selection is saved as an index into the records, which works because every tab yields one
// record in strip order. A component without a description leaves both ids at their defaults but
// still gets its record.
docking::TabsInfo tab_records(const TabHeader::Strip& strip) {
    docking::TabsInfo info;
    info.selected = strip.selected ? strip.index_of(*strip.selected) : std::nullopt;
    for (const auto& item : strip.items) {
        docking::TabRecord record;
        record.title = item.label.text();
        if (const std::optional<Description> described = item.payload->describe()) {
            record.type_id = described->type_id;
            record.instance_id = described->instance_id;
        }
        record.config = item.payload->config_half();
        record.personal = item.payload->personal_half();
        info.tabs.push_back(std::move(record));
    }
    return info;
}

}  // namespace velmar::tabpane
