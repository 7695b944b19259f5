#include "access/access_pane/share_layout.hpp"

#include <algorithm>
#include <cmath>

#include "access/access_pane/share_view.hpp"
#include "access/access_pane/team_admin_paint.hpp"
#include "ui/ui_frames/float_window.hpp"

namespace velmar::access_pane {

ui_paint::Rect sheet_rect(const ShareMetrics& m, ui_paint::Rect host, float height,
                          const ui_frames::FloatWindow* placed) {
    height = std::min(height, std::max(200.0f, host.height - 48.0f));
    static const ui_frames::FloatWindow centred = ui_frames::FloatWindow::new_centered("", 520.0f, 400.0f);
    return (placed != nullptr ? *placed : centred).rect_for_size(host, m.sheet_width, height);
}

void ShareView::layout(ui_paint::Rect host, ui_paint::FontSystem& fonts, const ui_frames::FloatWindow* placed,
                       RowWindow& rows) {
    using ui_paint::Rect;
    if (!last_host_ || !(last_host_->x == host.x && last_host_->y == host.y && last_host_->width == host.width &&
                         last_host_->height == host.height)) {
        last_host_ = host;
        dirty_ = true;
    }
    const ShareMetrics& m = metrics_;
    ShareLayout& at = layout_;
    at = {};
    if (!item_) return;
    const float R = m.row_height, S = m.secondary_line, T = std::max(m.title_line, 18.0f), G = m.gap,
                P = m.row_padding, I = m.inset, Q = m.section_gap, H = m.heading_height, B = m.button_height;
    ShareSearch* search = search_shown_ && search_ ? &*search_ : nullptr;

    // Each section's height; an empty list keeps the room of its wording.
    const float list_height = !rows_.empty()
                                  ? static_cast<float>(rows_.size()) * R
                                  : static_cast<float>(std::max<std::size_t>(empty_lines_.size(), 1)) * S + G;
    const float notice_height = notice_ ? 2 * P + static_cast<float>(notice_lines_.size()) * S + T + G : 0.0f;
    const float footer_height = footer_ ? S + G : 0.0f;
    const float options_height = static_cast<float>(item_->options.size()) * R + 2;
    const float description_height = static_cast<float>(description_lines_.size()) * S;
    const float field_height = search ? search->field.style.height : 0.0f;
    const float search_height = search ? Q + field_height : 0.0f;

    // The tallest the sheet may be, and what it needs besides the list and the drop-down.
    const float tallest = std::max(host.height - 48.0f, 200.0f);
    const float fixed = (description_height > 0 ? G + description_height : 0.0f) + m.header + I + search_height + H + G +
                        S + Q + notice_height + H + options_height + Q + footer_height + B + I + m.padding;
    // The drop-down shows the rows the tallest sheet still has room for beside two list rows and
    // its own frame and footer, at least one; while results show, the sheet grows by its height.
    if (search) {
        const float dropdown_frame =
            kShareSearchMetrics.gap + 2 * kShareSearchMetrics.padding + kShareSearchMetrics.footer_height;
        const float room = std::max(std::floor((tallest - fixed - 2 * R - dropdown_frame) / R), 0.0f);
        at.result_rows = std::min<std::size_t>(std::max<std::size_t>(static_cast<std::size_t>(room), 1),
                                               kShareSearchMetrics.max_rows);
        if (search->results()) {
            place_search(Rect{0, 0, 0, field_height}, at.result_rows);
            at.dropdown = kShareSearchMetrics.gap + search->drop_area().height;
        }
    }
    // The list takes what is left, at least two rows' worth; the sheet never outgrows the host.
    const float list = std::min(list_height, std::max(tallest - fixed - at.dropdown, 2 * R));
    at.sheet = sheet_rect(m, host, std::min(fixed + at.dropdown + list, tallest), placed);
    const Rect& sheet = at.sheet;
    at.close = {sheet.x + sheet.width - m.header, sheet.y, m.header, m.header};
    at.header = {sheet.x, sheet.y, sheet.width, m.header};
    at.content = {sheet.x + m.padding, sheet.y + m.header, sheet.width - 2 * m.padding,
                  sheet.height - m.header - m.padding};
    const Rect& body = at.content;

    // The rows scroll by whole rows: the list shows those that fit its height.
    rows.fit(rows_.size(), static_cast<std::size_t>(std::max(std::floor(list / R), 0.0f)));
    const float x = body.x + I, w = std::max(body.width - 2 * I, 0.0f);
    float y = body.y + I;
    if (search) {
        at.search = {x, y, w, field_height};
        place_search(at.search, at.result_rows);
        if (search->button_row()) {
            const render_core::RectF add = search->button_rect();
            at.add_button = {add.x, add.y, add.width, add.height};
        }
        y += field_height + at.dropdown + Q;
    }
    at.first_heading = {x, y, w, H};
    at.list = {body.x, y + H, body.width, list};
    at.hint = {x, y + H + list + G, w, S};
    const float after_hint = at.hint.y + S + Q;
    if (notice_) {
        at.notice = {x, after_hint, w, notice_height - G};
        const float button_width = ui_paint::text_width("Open team", m.title_size, m.title_line, fonts);
        at.notice_button = {x + I, at.notice.y + at.notice.height - P - T, button_width, T};
    }
    const float y2 = after_hint + notice_height;
    at.second_heading = {x, y2, w, H};
    at.general_access = {x, y2 + H, w, options_height};
    // Inside the box's border, the first two options, one row each as they are drawn.
    for (std::size_t index = 0; index < std::min<std::size_t>(item_->options.size(), 2); ++index)
        at.option_rows[index] = {x + 1, y2 + H + 1 + static_cast<float>(index) * R, w - 2, R};
    float y3 = y2 + H + options_height + Q;
    if (!description_lines_.empty()) {
        at.description = {x, y3, w, description_height};
        y3 += G + description_height;
    }
    if (footer_) at.footer = {x, y3, w, S};
    // "Done" at the sheet's bottom right, whatever the list's height.
    const float done_width = ui_paint::text_width("Done", m.title_size, m.title_line, fonts) + 2 * 14.0f;
    at.done = {body.x + body.width - I - done_width, sheet.y + sheet.height - m.padding - I - B, done_width, B};
}

}  // namespace velmar::access_pane
