// The pane's labels and their places: the relabel step, the frame step and the toolbar's and
// footer's fits.
#include <algorithm>
#include <cmath>

#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/pane_steps.hpp"
#include "ui/ui_core/count_label.hpp"

namespace velmar::dataview_pane {

using ui_paint::Rect;

// --- Labels ----------------------------------------------------------------------------------

std::string DataViewPane::rows_label() const { return rows_label_ ? rows_label_->text() : std::string(); }
std::string DataViewPane::zoom_label() const { return zoom_label_ ? zoom_label_->text() : std::string(); }
std::string DataViewPane::badge_label(MessageKind kind) const {
    const auto& label = badge_labels_[static_cast<int>(kind)];
    return label ? label->text() : std::string();
}

// Rebuilds the labels from the pane's current state. Each rebuilt label is a new object without a
// position or fitted width, so the layout steps have to run after this, as they do in frame.
void DataViewPane::relabel(FontSystem& fonts) {
    // A missing text empties the slot, and later code takes an empty slot to mean "not there",
    // giving it no room and no paint. An empty string still makes a label.
    const auto make = [&](std::optional<Label>& slot, std::optional<std::string> text, const TextMetric& metric,
                          std::uint16_t weight = 400) {
        if (!text) {
            slot.reset();
            return;
        }
        slot.emplace(*text, metric.size, metric.line_height, fonts);
        if (weight != 400) slot->set_weight(weight, fonts);
    };
    make(title_label_, title_, style_.body, 600);
    // Both stay unset without a source, so the chip and detail labels are cleared together and
    // layout_toolbar leaves the whole bar to the title.
    std::optional<std::string> chip, detail;
    if (source_) {
        chip = feed_status_.display_name.value_or(source_->channel) + " \xC2\xB7 " + source_->topic;
        detail = feed_status_.last_push.value_or(kPlaceholder);
        if (feed_status_.catalogue_detail) *detail += " \xC2\xB7 " + *feed_status_.catalogue_detail;
    }
    make(chip_label_, chip, {style_.small.size, style_.bar_height}, 600);
    make(detail_label_, detail, style_.small);
    // Without a source the banner label lasts only while banner_ is above zero. Both frame and
    // paint_chrome need the label to be present before they handle the strip.
    const bool keep_banner = feed_status_.banner && (source_ || banner_ > 0.0f);
    make(banner_label_, keep_banner ? feed_status_.banner : std::nullopt, style_.small);
    // While a new spec is awaited the label is dropped rather than showing the old count;
    // layout_footer then measures zero width and keeps no space for it.
    make(rows_label_, awaiting_new_spec_ ? std::nullopt : std::optional(rows_text(row_count_)), style_.small);
    make(changes_label_, "\xCE\x94 changes", style_.small);
    make(zoom_label_, zoom_text(zoom_.factor), style_.small);
    make(as_of_label_, status_kind_ != StatusKind::kIdle && !as_of_.empty() ? as_of_ : std::string(kPlaceholder),
         style_.small);
    // This text is seen only in the tooltip; the footer itself shows the status as an icon and the
    // as-of label.
    status_text_ = dataview_pane::status_text(status_kind_, as_of_,
                                              source_ ? std::optional(source_->kind) : std::nullopt, failure_detail_);
    make(status_label_, status_text_, style_.status);
    for (int kind = 0; kind < 3; ++kind)
        make(badge_labels_[kind], badge_text(unread_[kind], static_cast<std::uint64_t>(style_.badge_cap)), style_.badge,
             700);
    make(notice_label_, notice_, style_.body);
    notice_line_labels_.clear();
    for (const std::string& line : notice_lines_)
        notice_line_labels_.emplace_back(line, style_.body.size, style_.body.line_height, fonts);
    make(footer_label_, footer_, style_.small);
    relabel_drawer(fonts);
    // The index carries meaning: layout_overlays puts 0 at the left end, 1 at the right end and 2
    // in the reset row, and paint_zoom_popover mutes 2.
    make(popover_labels_[0], "50%", style_.small);
    make(popover_labels_[1], "200%", style_.small);
    make(popover_labels_[2], "reset to 100%", style_.small);
}

// --- Frame -----------------------------------------------------------------------------------

void DataViewPane::frame(FontSystem& fonts, const table::TablePalette& palette, const Theme& theme, float pixel_scale) {
    // The scale is used as a divisor when painting, so zero or a negative value falls back to 1.
    pixel_scale_ = pixel_scale > 0.0f ? pixel_scale : 1.0f;
    // The flag is cleared before the call, so a request raised during relabel is kept for the next
    // frame. It comes first because the layouts below measure the labels.
    if (std::exchange(relabel_, false)) relabel(fonts);

    // The drawer has to be placed before layout_footer, which takes its strip's position from the
    // drawer's header.
    place_drawer();
    drawer_.update_title(fonts);  // fitted to the header just placed
    data_area_ = data_area();
    drawn_once_ = true;
    split_.rect = data_area_;
    split_.scale = pixel_scale_;
    // The divider can be dragged only in split mode with the motion settled. Locking also drops a
    // drag in progress, so it can't resume when the split unlocks.
    split_.locked = !(mode_ == PaneMode::kSplit && motion_.settled());
    if (split_.locked) split_.drag.reset();

    layout_toolbar(fonts);
    layout_footer(fonts);
    layout_drawer(fonts);
    layout_overlays(fonts);
    // The banner lies on the chart panel in chart mode and on the table panel otherwise.
    // paint_chrome makes the same choice with the same threshold of 1, so the two must change
    // together.
    if (banner_label_ && banner_height() >= 1.0f) {
        const Rect area = mode_ == PaneMode::kChart ? snapped_area(split_rects().chart) : snapped_area(split_rects().table);
        banner_label_->x = area.x + style_.padding;
        banner_label_->y = area.y;
        banner_label_->max_width = std::max(area.width - 2.0f * style_.padding, 10.0f);
        banner_label_->height = std::min(banner_height(), area.height);
        banner_label_->fit(fonts);
    }

    const Rect table_area = table_rect();
    // The table is laid out in unzoomed units: an 800 wide area at factor 2 gives a 400 wide
    // table. The zoom returns through the pixel scale, so factor 2 on a 1.5 display prepares at 3.
    const float zoomed_width = std::max(table_area.width / zoom_.factor, 10.0f);
    // The 32 is an inset of 16 on each side; draw_table writes the notices at x 16.
    const float notice_width = std::max(zoomed_width - 32.0f, 10.0f);
    if (notice_label_) {
        notice_label_->max_width = notice_width;
        notice_label_->fit(fonts);
    }
    for (Label& line : notice_line_labels_) {
        line.max_width = notice_width;
        line.fit(fonts);
    }
    // The paint methods take no palette, so they build their colours from this copy.
    palette_ = palette;

    if (active_ != ActiveTable::kNone && !area_replaced() && table_area.width > 2.0f) {
        table::Table& table = active_table_ref();
        // The rectangle starts at 0, 0 instead of at the panel's corner, and draw_table paints in
        // that same space.
        table.rect = {0.0f, 0.0f, zoomed_width, std::max(table_area.height / zoom_.factor, 10.0f)};
        table.settings.pixel_scale = zoom_.factor * pixel_scale_;
        // The strip is synced once the table has its new rectangle and scale, and the filter
        // events are drained before the table is prepared, so the preparation sees what both steps
        // changed.
        strip_->sync(table, fonts);
        drain_filter_events();
        timed("pane.table.prepare", [&] { table.paint(fonts, palette_, zoom_.factor * pixel_scale_); });
    }

    const Rect chart_area = chart_rect();
    // A panel 2 wide or less is skipped, so a collapsed chart costs no preparation and keeps its
    // last rectangle.
    if (chart_area.width > 2.0f) {
        // The chart keeps a margin inside its panel: its plot area is the rectangle less (20, 16).
        chart_.rect = {chart_area.x + 10.0f, chart_area.y + 8.0f, std::max(chart_area.width - 20.0f, 10.0f),
                       std::max(chart_area.height - 16.0f, 10.0f)};
        const chart::ChartStyle style = chart::ChartStyle::from_theme(theme);
        chart_.set_metrics(chart::ChartMetrics{}, fonts);
        timed("pane.chart.prepare", [&] { chart_.prepare(fonts, style, pixel_scale_); });
    }
}

// Places the fixed controls from the right edge inwards, then shares what is left between title,
// chip and detail. The detail gives way first, then the chip; the title always keeps some width.
void DataViewPane::layout_toolbar(FontSystem& fonts) {
    toolbar_ = ToolbarLayout{};
    if (!toolbar_shown) {
        mode_control_.rect = kParked;
        more_.rect = kParked;
        return;
    }
    const float x0 = rect.x, y0 = rect.y, p = style_.padding, b = style_.bar_height;
    const float bar = toolbar_height();
    const auto centred = [&](float height) { return y0 + (bar - height) / 2.0f; };
    float right = x0 + rect.width - p;
    more_.rect = {right - b, centred(b), b, b};
    right -= b + style_.step_s;
    const float control_width = mode_control_.total_width();
    mode_control_.rect = {right - control_width, centred(b), control_width, b};
    // The room from the left padding to one gap before the mode control, held at zero when the
    // pane is narrower than its controls.
    const float available = std::max(mode_control_.rect.x - style_.toolbar_gap - (x0 + p), 0.0f);

    const float chip_text = chip_label_ ? std::min(chip_label_->natural_width(fonts), style_.chip_text_max) : 0.0f;
    const float chip = chip_label_
                           ? std::max(2.0f * style_.chip_padding + style_.chip_gap + style_.chip_icon + chip_text, 20.0f)
                           : 0.0f;
    float detail = detail_label_ ? detail_label_->natural_width(fonts) : 0.0f;
    const bool live = source_ && source_->kind == SourceKind::kLive;
    // Room for the live dot: paint_toolbar draws it 6 wide, which leaves 4 before the text.
    if (detail_label_ && live) detail += 10.0f;
    const float title = title_label_ ? title_label_->natural_width(fonts) : 0.0f;
    const float gap = style_.toolbar_gap;
    if (chip > 0.0f) {
        // The title is promised at most 48 here. With a title of 200, a gap of 8, a chip of 100
        // and a detail of 90, the chip needs 156 and both need 254. So 260 shows both with a title
        // of 54, 200 shows the chip with a title of 92, and 150 leaves it all to the title.
        const float need = std::min(title, 48.0f) + gap + chip;
        if (available >= need + (detail > 0.0f ? gap + detail : 0.0f)) {
            toolbar_.chip_shown = true;
            toolbar_.detail_shown = detail > 0.0f;
        } else {
            toolbar_.chip_shown = available >= need;
        }
    }
    float title_width = std::max(available - (toolbar_.detail_shown ? gap + detail : 0.0f) -
                                     (toolbar_.chip_shown ? gap + chip : 0.0f),
                                 10.0f);
    // With a chip the title takes no more than its own width, so the chip follows the text
    // directly. A title of 30 still gets 48.
    if (toolbar_.chip_shown) title_width = std::min(title_width, std::max(title, 48.0f));
    toolbar_.title = {x0 + p, y0, title_width, bar};
    if (title_label_) {
        title_label_->x = toolbar_.title.x;
        title_label_->y = y0 + (bar - title_label_->line_height()) / 2.0f;
        title_label_->max_width = title_width;
        title_label_->fit(fonts);
    }
    if (toolbar_.chip_shown) {
        toolbar_.chip = {x0 + p + title_width + gap, centred(b), chip, b};
        toolbar_.chip_text = {toolbar_.chip.x + style_.chip_padding + style_.chip_icon + style_.chip_gap, toolbar_.chip.y,
                              chip_text, b};
        chip_label_->x = toolbar_.chip_text.x;
        chip_label_->y = toolbar_.chip_text.y;
        chip_label_->max_width = chip_text;
        chip_label_->fit(fonts);
    }
    if (toolbar_.detail_shown) {
        // The detail is set against the mode control, not after the chip, so spare room falls
        // between chip and detail.
        toolbar_.detail = {mode_control_.rect.x - gap - detail, y0, detail, bar};
        const float lead = live ? 10.0f : 0.0f;
        toolbar_.detail_text = {toolbar_.detail.x + lead, y0, detail - lead, bar};
        detail_label_->x = toolbar_.detail_text.x;
        detail_label_->y = y0 + (bar - detail_label_->line_height()) / 2.0f;
        detail_label_->max_width = toolbar_.detail_text.width;
        detail_label_->fit(fonts);
    }
}

// Decides first which items fit, then places them from the left while the status goes in from the
// right. The drawer's title and the footer text share what remains, so they have to come last.
void DataViewPane::layout_footer(FontSystem& fonts) {
    FooterLayout& f = footer_layout_;
    f = FooterLayout{};
    const float hf = style_.drawer_header_height;
    const Rect header = drawer_.header_rect();
    f.strip = {rect.x, header.y, rect.width, hf};
    // Separate items stand s apart, twice the gap g used between badges and between the status
    // icon and its as-of text.
    const float q = style_.drawer_header_padding, g = style_.drawer_header_gap, s = 2.0f * g, c = style_.button_size;
    const float w = f.strip.width, x = f.strip.x, y = f.strip.y;

    // The toggle's width is taken off before the fitting starts, so it is never dropped; it is
    // only capped to the strip's inner width. Without a source it stays zero and the button is
    // parked.
    float toggle = 0.0f;
    if (source_)
        toggle = std::min(changes_label_ ? changes_label_->natural_width(fonts) + 2.0f * style_.step_m : 80.0f,
                          std::max(w - 2 * q, 0.0f));
    const float available = std::max(w - 2.0f * q - (toggle > 0.0f ? toggle + s : 0.0f), 0.0f);

    const float rows_w = rows_label_ ? rows_label_->natural_width(fonts) : 0.0f;
    const float zoom_w = zoom_label_ ? zoom_label_->natural_width(fonts) + 2.0f * style_.step_m : 40.0f;
    // A long footer text counts as 60 at most in the fitting, so it can't push other items out;
    // when placed it gets all the room left over.
    const float text_w = footer_label_ && !footer_.empty() ? std::min(footer_label_->natural_width(fonts), 60.0f) : 0.0f;
    const float as_of_w = as_of_label_ ? as_of_label_->natural_width(fonts) : 0.0f;
    f.rows_kept = rows_w > 0.0f;
    f.text_kept = text_w > 0.0f;
    // Adds up the kept items afresh on each call. With g 4, rows 60, zoom 50, three badges of 24
    // (80 with their gaps) and an as-of of 70 (87 with icon and gap), the sum is 277 plus three
    // gaps of 8, so 301.
    const auto needed = [&] {
        float total = 0.0f;
        int items = 0;
        const auto add = [&](float width) {
            total += width;
            ++items;
        };
        if (f.rows_kept) add(rows_w);
        if (f.zoom_kept) add(zoom_w);
        const int badges = static_cast<int>(std::count(f.badge_kept.begin(), f.badge_kept.end(), true));
        if (badges > 0) add(badges * c + (badges - 1) * g);
        if (f.text_kept) add(text_w);
        // The 13 is the status icon, which is counted in every case, so there is at least one item
        // and the gap count below can't go negative.
        add(f.as_of_kept ? 13.0f + g + as_of_w : 13.0f);
        return total + s * static_cast<float>(items - 1);
    };
    // Items go in a fixed order so the status survives on the narrowest panes; badges with
    // unread messages are never dropped.
    for (int kind = 2; kind >= 0 && needed() > available; --kind)
        if (unread_[kind] == 0) f.badge_kept[kind] = false;
    // Each test measures again, so dropping stops as soon as the rest fits. In the example above
    // with no unread messages and 250 available, losing badge 2 gives 273 and badge 1 gives 245,
    // and everything else stays.
    if (needed() > available) f.text_kept = false;
    if (needed() > available) f.zoom_kept = false;
    if (needed() > available) f.rows_kept = false;
    if (needed() > available) f.as_of_kept = false;

    float left = x + q;
    changes_.rect = toggle > 0.0f ? Rect{left, y + (hf - c) / 2.0f, toggle, c} : kParked;
    if (toggle > 0.0f) left += toggle + s;
    const auto place = [&](std::optional<Label>& label, float lx, float width) {
        if (!label) return;
        label->x = lx;
        label->y = y + (hf - label->line_height()) / 2.0f;
        label->max_width = width;
        label->fit(fonts);
    };
    if (f.rows_kept) {
        f.rows = {left, y, rows_w, hf};
        place(rows_label_, left, rows_w);
        left += rows_w + s;
    }
    zoom_button_.rect = kParked;
    if (f.zoom_kept) {
        zoom_button_.rect = {left, y + (hf - c) / 2.0f, zoom_w, c};
        // zoom_w holds the text plus step_m on both sides, so starting one step in still leaves
        // the text its full width.
        place(zoom_label_, left + style_.step_m, zoom_w - style_.step_m);
        left += zoom_w + s;
    }
    bool any_badge = false;
    for (int kind = 0; kind < 3; ++kind) {
        // Parked first, so a badge that was dropped doesn't keep its rectangle from an earlier
        // frame.
        badges_[kind].rect = kParked;
        if (!f.badge_kept[kind]) continue;
        badges_[kind].rect = {left, y + (hf - c) / 2.0f, c, c};
        if (auto& count = badge_labels_[kind]) {
            const float width = ui_core::CountLabel{static_cast<std::int64_t>(unread_[kind]), static_cast<std::int64_t>(style_.badge_cap),
                                                    style_.badge_pill_width, style_.badge.size}
                                    .width();
            // The count pill hangs over the button's top right corner by 3. For a button at 100
            // that is 24 wide, a pill of 16 starts at 111 and ends at 127.
            count->x = left + c - width + 3.0f;
            count->y = badges_[kind].rect.y - 3.0f;
            count->max_width = width;
            count->height = 14.0f;
            count->fit(fonts);
        }
        left += c + g;
        any_badge = true;
    }
    // The loop left only g after the last badge; this makes it up to the full item gap s.
    if (any_badge) left += s - g;

    float right = x + w - q;
    if (f.as_of_kept && as_of_label_) {
        f.as_of = {right - as_of_w, y, as_of_w, hf};
        place(as_of_label_, f.as_of.x, as_of_w);
        right = f.as_of.x - g;
    }
    f.status_icon = {right - 13.0f, y + (hf - 13.0f) / 2.0f, 13.0f, 13.0f};
    const float area_right = x + w - q;
    // Runs from the icon to the right padding, so it covers the as-of text too. It has to be set
    // before layout_tooltip, which centres the tooltip on it.
    f.status_area = area_right > f.status_icon.x ? Rect{f.status_icon.x, y, area_right - f.status_icon.x, hf} : Rect{};
    layout_tooltip(fonts);
    // An open drawer's header is this strip, so it reads the drawer's title where the footer text
    // begins, when the whole word fits; the footer text follows it.
    const auto& drawer_title = drawer_.title_label();
    if (drawer_title && drawer_.body_rect().height > 0.5f) {
        const float width = drawer_title->shown_width();
        if (width > 0.0f && f.status_icon.x - s - left >= width) {
            f.drawer_title = {left, y, width, hf};
            left += width + s;
        }
    }
    if (f.text_kept) {
        // Ends one item gap before the status icon, but is never narrower than 10.
        f.footer_text = {left, y, std::max(f.status_icon.x - s - left, 10.0f), hf};
        place(footer_label_, left, f.footer_text.width);
    }
}

// Centres the tooltip over the status area and keeps it inside the pane's left and right edges. In
// any other state than shown the box stays parked.
void DataViewPane::layout_tooltip(FontSystem& fonts) {
    tooltip_box_ = kParked;
    if (tooltip_ != TooltipState::kShown || !status_label_) return;
    const Rect& area = footer_layout_.status_area;
    const float label = status_label_->natural_width(fonts);
    const float width = label + 16.0f, height = 27.0f;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A 240 wide tooltip in a 200 wide pane at 0 would give -40; it becomes 0 and the
    // tooltip starts at the left edge.
    const float x = std::clamp(area.x + area.width / 2.0f - width / 2.0f, rect.x,
                               std::max(rect.x + rect.width - width, rect.x));
    float y = area.y - 8.0f - height;
    if (y < rect.y) y = area.y + area.height + 8.0f;  // no room above: open below
    tooltip_box_ = {x, y, width, height};
    status_label_->x = x + 8.0f;
    // The fixed numbers belong together: 5 above, a 17 high line and 5 below make the 27 high box,
    // and 8 on each side makes the 16 added to the width.
    status_label_->y = y + 5.0f;
    status_label_->max_width = label;
    status_label_->height = 17.0f;
    status_label_->fit(fonts);
}

}  // namespace velmar::dataview_pane

namespace velmar::dataview_pane {

void DataViewPane::layout_overlays(FontSystem& fonts) {
    reset_zoom_.rect = kParked;
    if (zoom_open_) {
        const Rect box = zoom_popover_rect();
        // The reset row is 20 high from 28 down; its 16 high label is placed at 30 below, which
        // centres it in the row.
        reset_zoom_.rect = {box.x + 6.0f, box.y + 28.0f, 198.0f, 20.0f};
        const auto place = [&](std::optional<Label>& label, float x, float y, float width) {
            if (!label) return;
            label->x = x;
            label->y = y;
            label->max_width = width;
            label->height = 16.0f;
            label->fit(fonts);
        };
        place(popover_labels_[0], box.x + 10.0f, box.y + 8.0f, 40.0f);
        // The right-hand label is measured first so that its end, not its start, sits 10 inside
        // the box.
        const float high = popover_labels_[1] ? popover_labels_[1]->natural_width(fonts) : 0.0f;
        place(popover_labels_[1], box.x + box.width - 10.0f - high, box.y + 8.0f, high);
        place(popover_labels_[2], box.x + 10.0f, box.y + 30.0f, 190.0f);
    }
    if (!menu_.open) {
        // Emptying the list on close is what makes the next opening shape its entries again, since
        // the check below shapes only into an empty list.
        menu_labels_.clear();
        return;
    }
    if (menu_labels_.empty()) {
        // Shaped once a menu opening: the entries do not change while it shows.
        menu_labels_ = menu_entry_labels(menu_.items, style_.body.size, style_.body.line_height, fonts);
        float widest = 0.0f;
        for (Label& label : menu_labels_) widest = std::max(widest, label.natural_width(fonts));
        // Room for the icon column and the paddings: 44 px past the widest label, 160 to 420 wide.
        menu_width_ = std::clamp(widest + 3.0f * 8.0f + 0.6f * 20.0f + 8.0f, 160.0f, 420.0f);
    }
    const ui_core::MenuMetrics metrics = menu_metrics();
    const Rect host = overlay_host();
    // The labels are shaped once but fitted on every pass, because the host's rectangle can change
    // while the menu is open. Of each row, 36 is held back from the text.
    for (std::size_t index = 0; index < menu_labels_.size(); ++index) {
        const Rect row = menu_.item_rect(index, metrics, host);
        menu_labels_[index].max_width = std::max(row.width - 36.0f, 16.0f);
        menu_labels_[index].fit(fonts);
    }
}

}  // namespace velmar::dataview_pane
