// The browser's geometry: the sheet and everything in it. Painting and the pointer both ask
// these functions, so what is hit is what is drawn.
#include <algorithm>
#include <cmath>
#include <compare>

#include "base/unicode.hpp"
#include "dashboard/dashboard_browser/browser.hpp"
#include "dashboard/dashboard_browser/browser_cells.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::dashboard_browser {

namespace {

// Slots in `widths_` behind the action labels, which fill it from 0 by RowAction value. One more
// action label would take slot 6, so these would have to move up.
constexpr std::size_t kRestoreWidth = 6, kLoadWidth = 7, kJustMineWidth = 8, kVersionsWidth = 9;

// Rounds to the nearest device pixel: at scale 2, 10.3 becomes 20.6 device pixels, then 21, then
// 10.5.
float snapped(float value, float scale) { return std::round(value * scale) / scale; }

// Rectangles that do not meet give a width or height of 0, never a negative one, so the result can
// be hit-tested and compared as it is.
Rect clip_to(const Rect& rect, const Rect& clip) {
    const float left = std::max(rect.x, clip.x), top = std::max(rect.y, clip.y);
    const float right = std::min(rect.x + rect.width, clip.x + clip.width);
    const float bottom = std::min(rect.y + rect.height, clip.y + clip.height);
    return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

std::string fitted(std::string_view text, float size, float line, std::uint16_t weight, float width,
                   ui_paint::FontSystem& fonts) {
    ui_paint::Label label(text, size, line, fonts);
    if (weight != 400) label.set_weight(weight, fonts);
    label.max_width = width;
    label.fit(fonts);
    return label.shown_text();
}

// The list's share of `avail` for a list `size` wide, never one that multiplies back to less:
// the split snaps the list's width to device pixels, and a width a hair short of a half pixel
// would snap a whole device pixel narrower than the preview width asks.
float share_of(float size, float avail) {
    float share = std::clamp(size / avail, 0.0f, 1.0f);
    // One float step up makes good what the division rounded away. The outer min holds the share
    // at 1 when the list asks for all of `avail` or more.
    if (share * avail < size) share = std::min(std::nextafter(share, 1.0f), 1.0f);
    return share;
}

}  // namespace

// Limits the wanted width for this sheet without changing `preview_width_`, so a sheet that grows
// again gets the wanted width back.
float Browser::clamped_preview_width(float sheet_width) const {
    const float avail = std::max(sheet_width - kDividerWidth, 1.0f);
    const float lo = std::min(avail, kPreviewMin);
    // `hi` is raised to `lo` because std::clamp needs them in order. On a sheet too narrow for
    // both minimums the preview's wins: with minimums of 300 for the list and 200 for the preview,
    // an `avail` of 400 gives lo 200 and hi 200.
    const float hi = std::max(avail - kListMin, lo);
    return std::clamp(preview_width_, lo, hi);
}

ui_splits::Split Browser::divider_split(const Rect& frame, float top, float bar_top) const {
    ui_splits::Split split;
    // With a divider the split starts on a device pixel, so the divider it snaps lands on one even
    // where the sheet's frame does not (a centred sheet in a host an odd number of pixels wider).
    // It still ends at the frame's right edge; the list keeps the frame's left edge and its minimum.
    const bool divided = frame.width >= kSplitMin;
    const float origin = divided ? snapped(frame.x, scale_) : frame.x;
    split.divider = split.grab_thickness = kDividerWidth;
    // The list is drawn from the frame's edge, not from the snapped origin, so its minimum is
    // corrected by the difference. For a frame at 100.5 and scale 1 the origin is 101: the split
    // may go down to kListMin - 0.5, and the list still measures kListMin.
    split.min_first = kListMin + frame.x - origin;
    split.min_second = kPreviewMin;
    split.scale = scale_;
    const float height = std::max(bar_top - top, 0.0f);
    const float right = frame.x + frame.width;
    split.rect = {origin, top, divided ? right - origin : std::max(frame.width - 7.0f, 0.0f), height};
    const float avail = std::max(right - origin - kDividerWidth, 1.0f);
    // The preview's width is the fixed quantity and the list gets what is left, so resizing the
    // sheet widens or narrows the list first.
    split.fraction = share_of(avail - clamped_preview_width(frame.width), avail);
    return split;
}

// Computes everything from the host, the metrics and the wanted preview width, and stores nothing,
// so it can be called at any point of an event. `divider` and `preview` stay empty on a frame
// narrower than kSplitMin; callers must test them.
BrowserLayout Browser::layout(const Rect& host) const {
    const BrowserMetrics& m = metrics_;
    BrowserLayout out;
    const ui_frames::FrameRects rects = sheet_.frame_rect(host);
    out.frame = rects.frame;
    out.close = rects.close;
    out.content = rects.content;
    const Rect& f = out.frame;

    const float check_width = m.s[2] + kCheckSide + label_width(kJustMineWidth);
    const float row_y = f.y + m.bar_height;
    // The search field takes what the check box and its label leave. With a frame of 600, pad 10,
    // gap 8 and a check row of 120 it is 600 - 20 - 120 - 8 = 452 wide, and the row ends 10 short
    // of the frame's right edge.
    out.search = {f.x + m.pad, row_y, std::max(f.width - 2.0f * m.pad - check_width - m.gap, 0.0f), m.field_height};
    out.check_row = {out.search.x + out.search.width + m.gap, row_y, check_width, m.field_height};
    out.check_box = {out.check_row.x, row_y + (m.field_height - kCheckSide) * 0.5f, kCheckSide, kCheckSide};

    out.rule_y = snapped(f.y + m.bar_height + m.field_height + m.gap, scale_);
    out.top = out.rule_y + 1.0f / scale_;  // one device pixel of hairline
    const float bar_top = snapped(f.y + f.height - m.actions_height, scale_);
    // The height is taken back from the snapped top, so the bar still ends exactly at the frame's
    // bottom.
    out.actions = {f.x, bar_top, f.width, f.y + f.height - bar_top};

    // The columns are the divider's split: the list its left side; the preview panel starts
    // past the divider's hairline, so it takes the rest of the grab area too.
    const ui_splits::Split split = divider_split(f, out.top, bar_top);
    if (f.width >= kSplitMin) {
        const Rect bar = split.divider_rect();
        // Starts at the frame's edge and not at the split's snapped origin, so no sliver is left
        // uncovered on the left.
        out.list = Rect{f.x, bar.y, bar.x - f.x, bar.height};
        out.divider = bar;
        out.preview = Rect{bar.x + 1.0f, bar.y, f.x + f.width - bar.x - 1.0f, bar.height};
    } else {
        out.list = split.rect;
    }
    return out;
}

// Stacks the parts from the top and leaves out what does not fit. Without room for the title there
// are no parts at all; without room for the button, no area either. Painting and hit rectangles
// must both go through here to agree.
std::vector<BrowserPart> Browser::preview_parts(const BrowserRow& row, const Rect& panel) const {
    const BrowserMetrics& m = metrics_;
    std::vector<BrowserPart> parts;
    const float left = panel.x + m.pad;
    const float inner = std::max(panel.width - 2.0f * m.pad, 0.0f);
    const float bottom = panel.y + panel.height;
    const auto fits = [&](float top, float height) { return top + height <= bottom; };
    float y = panel.y + m.pad;
    if (!fits(y, m.body_line + 2.0f)) return parts;
    parts.push_back({BrowserPart::Kind::kTitle, {left, y, inner, m.body_line + 2.0f}});
    // Tracks the end of the last text line really placed, so the button moves up when the detail
    // is empty or does not fit. `y` runs 2 further, which is the gap between the title and the
    // detail.
    float text_bottom = y + m.body_line + 2.0f;
    y += m.body_line + 4.0f;
    if (!row.detail.empty() && fits(y, m.small_line)) {
        parts.push_back({BrowserPart::Kind::kDetail, {left, y, inner, m.small_line}});
        text_bottom = y + m.small_line;
    }
    const float width =
        std::min(std::max(label_width(kLoadWidth) + 2.0f * (m.pad + 4.0f), m.button_min_width()), inner);
    y = text_bottom + m.s[5];
    if (!fits(y, m.button_height())) return parts;
    parts.push_back({BrowserPart::Kind::kLoadData, {left + inner - width, y, width, m.button_height()}});
    y += m.button_height() + m.s[5];
    // Only its top has to lie inside the panel. The height follows from the width (an inner width
    // of 320 gives 200), so the area may reach past the panel's bottom.
    if (y < bottom) parts.push_back({BrowserPart::Kind::kArea, {left, y, inner, std::round(0.625f * inner)}});
    return parts;
}

// The order is a contract: place_sheet() takes the first part as the list's area and
// refresh_hit_rects() the second as the Restore button. A pane without room gives an empty vector.
std::vector<BrowserPart> Browser::versions_parts() const {
    const BrowserMetrics& m = metrics_;
    std::vector<BrowserPart> parts;
    const Rect pane = versions_pane_.body_rect();
    const float inner = pane.width - 2.0f * m.pad;
    if (inner <= 0.0f || pane.height <= 0.0f) return parts;
    const float list_height =
        std::max(pane.height - m.pad - (m.body_line + 12.0f + m.s[5]) - m.s[5], m.version_row + m.header_height);
    const Rect list{pane.x + m.pad, pane.y + m.s[5], inner, list_height};
    parts.push_back({BrowserPart::Kind::kVersions, clip_to(list, pane)});
    const float width =
        std::min(std::max(label_width(kRestoreWidth) + 2.0f * (m.pad + 4.0f), m.button_min_width()), inner);
    parts.push_back({BrowserPart::Kind::kRestore,
                     {pane.x + m.pad + inner - width, list.y + list_height + m.s[5], width, m.button_height()}});
    return parts;
}

Rect Browser::versions_toggle() const {
    return versions_pane_.collapse_button ? versions_pane_.collapse_button->rect : versions_pane_.header_rect();
}

std::vector<std::pair<std::uint32_t, Rect>> Browser::version_rows() const {
    std::vector<std::pair<std::uint32_t, Rect>> rows;
    if (versions_pane_.collapsed() || versions_area_.width <= 0.0f) return rows;
    const BrowserMetrics& m = metrics_;
    const float top = versions_area_.y + m.header_height, bottom = versions_area_.y + versions_area_.height;
    float y = top - versions_list_.vertical.offset;
    for (const dashboard_view::VersionRow& row : versions_.rows()) {
        const float centre = y + m.version_row / 2.0f;
        // A row counts while its centre lies between the header and the bottom. With the area at
        // 0, a header of 24, rows of 20 and an offset of 30, the first row's centre is at 4 and it
        // is left out; the second's is at 24 and it is in.
        if (centre >= top && centre <= bottom) rows.emplace_back(row.number, Rect{versions_area_.x, y, versions_area_.width, m.version_row});
        // Advances for skipped rows too, or the rows after them would be placed too high.
        y += m.version_row;
    }
    return rows;
}

// Returns the buttons that the selected row offers, from left to right; no selection gives none.
// They are placed from the right edge inwards, so the sort at the end is what brings them into
// reading order.
std::vector<std::pair<RowAction, Rect>> Browser::action_buttons(const BrowserLayout& layout) const {
    std::vector<std::pair<RowAction, Rect>> out;
    const BrowserRow* row = selected_row();
    if (!row) return out;
    const BrowserMetrics& m = metrics_;
    const Rect& f = layout.frame;
    const float height = m.button_height();
    const float y = layout.actions.y + (layout.actions.height - height) * 0.5f;
    const auto width_of = [&](RowAction action) {
        return std::max(label_width(static_cast<std::size_t>(action)) + 2.0f * (m.pad + 4.0f), m.button_min_width());
    };
    float right = f.x + f.width - m.pad;
    const auto place = [&](RowAction action) {
        const float width = width_of(action);
        out.emplace_back(action, Rect{right - width, y, width, height});
        right -= width + m.gap;
    };
    place(RowAction::kOpen);
    if (row->mine) {
        for (RowAction action : {RowAction::kShare, RowAction::kDescribe, RowAction::kRename}) place(action);
        // Delete stands alone at the left edge and does not move `right`, so it takes no room in
        // the row of the others.
        out.emplace_back(RowAction::kDelete, Rect{f.x + m.pad, y, width_of(RowAction::kDelete), height});
    } else {
        place(RowAction::kMakeCopy);
    }
    // A total order, so that a sheet of a broken size (NaN edges) still sorts.
    std::ranges::sort(out, [](const auto& a, const auto& b) {
        return std::is_lt(std::strong_order(a.second.x, b.second.x));
    });
    return out;
}

// --- per-event refresh --------------------------------------------------------------------------

void Browser::sync_search() {
    // Set on every call, before the early return, because layout() takes the sheet's frame from
    // these values.
    sheet_.title_height = metrics_.bar_height;
    sheet_.content_inset = metrics_.pad;
    sheet_.min_size = {560.0f, 340.0f};
    if (window_hosted) {
        sheet_.placement = {ui_frames::Placement::Kind::Fill, 0.0f, 0.0f};
    } else {
        sheet_.placement = {ui_frames::Placement::Kind::Centered, 1200.0f, 620.0f};
    }
    std::string text = search_.edit.text();
    const std::string trimmed(unicode::trim(text));
    // The trimmed text is compared, so typing a space after a word neither rebuilds the rows nor
    // restarts the caret's blink.
    if (trimmed == query_) return;
    query_ = trimmed;
    phase_ = 0.0f;
    rebuild();
    refresh_versions();
}

// Turns the computed layout into the state that the pointer handlers read: the divider, the
// versions pane, the list and search rectangles and the check box. It must run again whenever the
// host or the metrics change.
void Browser::place_sheet(const Rect& host) {
    const BrowserLayout placed = layout(host);
    const std::optional<float> drag = divider_.drag;  // a drag under way goes on in the new place
    divider_ = divider_split(placed.frame, placed.top, placed.actions.y);
    divider_.drag = drag;
    const ui_paint::Rect column = placed.list;
    versions_pane_.split.min_second =
        3.0f * metrics_.s[5] + 2.0f * metrics_.header_height + metrics_.version_row + metrics_.field_height;
    ui_splits::SplitHeaderMetrics header;
    header.header_height = metrics_.header_height;
    header.title_size = metrics_.small_size;
    header.title_line_height = metrics_.small_line;
    header.title_weight = 600;
    header.inset = metrics_.pad;
    versions_pane_.layout(column, scale_, header);
    versions_pane_.update_title(fonts_);
    // Read after the pane's layout(), which is what divides the column between the list and the
    // versions.
    list_rect_ = versions_pane_.split.first_rect();
    const std::vector<BrowserPart> parts = versions_parts();
    // An empty rectangle when the pane shows no body; version_rows() takes its zero width as "no
    // rows".
    versions_area_ = parts.empty() ? Rect{} : parts.front().rect;
    search_rect_ = placed.search;
    just_mine_.button.rect = placed.check_box;
}

void Browser::measure_labels() {
    // The widths are measured once and then reused by each layout(). Whoever changes the metrics
    // must clear this flag, or buttons and the search field keep the old sizes.
    if (widths_valid_) return;
    const BrowserMetrics& m = metrics_;
    for (std::size_t slot = 0; slot < kActionLabels.size(); ++slot)
        widths_[slot] = ui_paint::text_width(kActionLabels[slot], m.body_size, m.body_line, fonts_);
    widths_[kRestoreWidth] = ui_paint::text_width("Restore", m.body_size, m.body_line, fonts_);
    widths_[kLoadWidth] = ui_paint::text_width("Load data", m.body_size, m.body_line, fonts_);
    widths_[kJustMineWidth] = ui_paint::text_width("just show mine", m.small_size, m.body_line, fonts_);
    widths_[kVersionsWidth] = ui_paint::text_width_weighted("Versions", m.small_size, m.small_line, 600, fonts_);
    widths_valid_ = true;
}

void Browser::preview_texts(const Rect& host) {
    // Cleared before the early return, so a lost selection or a sheet too narrow for a preview
    // leaves no old panel behind.
    preview_area_.reset();
    preview_panel_.reset();
    const BrowserLayout placed = layout(host);
    const BrowserRow* row = selected_row();
    if (!placed.preview || !row) return;
    preview_panel_ = placed.preview;
    for (const BrowserPart& part : preview_parts(*row, *placed.preview))
        if (part.kind == BrowserPart::Kind::kArea) preview_area_ = part.rect;
    const float inner = std::max(placed.preview->width - 2.0f * metrics_.pad, 0.0f);
    PreviewTexts& texts = preview_texts_;
    // Fitting text is costly, so it is repeated only for another row, width or text size.
    // Comparing the floats exactly is fine: an unchanged layout computes the very same value.
    if (texts.id == row->id && texts.width == inner && texts.body_size == metrics_.body_size &&
        texts.small_size == metrics_.small_size)
        return;
    texts.id = row->id;
    texts.width = inner;
    texts.body_size = metrics_.body_size;
    texts.small_size = metrics_.small_size;
    // The size and line are 2 above the body's, matching the height that preview_parts() reserves
    // for the title.
    texts.title = fitted(row->name, metrics_.body_size + 2.0f, metrics_.body_line + 2.0f, 400, inner, fonts_);
    texts.detail = row->detail.empty()
                       ? std::string()
                       : fitted(row->detail, metrics_.small_size, metrics_.small_line, 400, inner, fonts_);
}

// Needs place_sheet() to have run, as it reads the pane's body and its collapsed state.
void Browser::refresh_hit_rects(const Rect& host) {
    versions_.row_pitch = metrics_.version_row;
    versions_.header_pitch = metrics_.header_height;
    versions_.text_size = metrics_.body_size;
    const std::optional<std::uint32_t> picked = versions_.pending();
    // Restore needs a selected row, versions loaded for that very row, the user's right to them,
    // and a picked version older than the latest. Until the versions of a newly selected row are
    // in, the button stays off.
    restore_button_.enabled = selected_ && versions_.previewed() == *selected_ && versions_mine_ && picked &&
                       *picked < versions_.latest();
    restore_button_.rect = {};
    load_button_.rect = {};
    if (!versions_pane_.collapsed()) {
        const std::vector<BrowserPart> parts = versions_parts();
        if (parts.size() > 1) restore_button_.rect = clip_to(parts[1].rect, versions_pane_.body_rect());
    }
    const BrowserLayout placed = layout(host);
    // All rectangles are emptied first, since action_buttons() returns only what the row offers.
    // Otherwise Delete would keep its old place after a change to a row that is not the user's.
    for (PressButton& button : action_buttons_) button.rect = {};
    for (const auto& [action, rect] : action_buttons(placed)) action_buttons_[static_cast<std::size_t>(action)].rect = rect;
    if (const BrowserRow* row = selected_row(); row && placed.preview)
        for (const BrowserPart& part : preview_parts(*row, *placed.preview))
            if (part.kind == BrowserPart::Kind::kLoadData) load_button_.rect = part.rect;
}

// The order matters: sync_search() can rebuild the rows, placing needs the measured labels, and
// the texts and hit rectangles are read from what place_sheet() has stored.
void Browser::refresh(const Rect& host) {
    sync_search();
    // Measured before placing: the search field's width leaves room for the check box's label.
    measure_labels();
    place_sheet(host);
    preview_texts(host);
    refresh_hit_rects(host);
}

}  // namespace velmar::dashboard_browser
