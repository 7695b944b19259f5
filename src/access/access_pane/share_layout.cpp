#include "access/access_pane/share_layout.hpp"

#include <algorithm>
#include <cmath>

#include "access/access_pane/share_view.hpp"
#include "access/access_pane/team_admin_paint.hpp"
#include "ui/ui_frames/float_window.hpp"

namespace velmar::access_pane {

void ShareView::layout(ui_paint::Rect host, ui_paint::FontSystem& fonts, const ui_frames::FloatWindow* placed,
                       RowWindow& rows) {
    using ui_paint::Rect;
    const ShareMetrics& m = metrics_;
    ShareLayout& at = layout_;
    at = {};
    if (!item_) return;
    constexpr float kButtonHeight = 28;
    const float notice_height =
        notice_ ? static_cast<float>(notice_lines_.size()) * m.secondary_line + kButtonHeight + 4 * m.gap : 0.0f;
    const float options_height = static_cast<float>(item_->general.size()) * m.row_height + 2;
    const float description_height =
        description_lines_.empty() ? 0.0f : static_cast<float>(description_lines_.size()) * m.secondary_line + m.gap;
    const float list_height = static_cast<float>(std::max<std::size_t>(rows_.size(), 1)) * m.row_height;
    const float base_height = m.header + m.padding + (search_shown_ ? kButtonHeight + m.gap : 0) + m.heading_height +
                              list_height + m.gap + notice_height + m.secondary_line + m.gap + m.heading_height +
                              options_height + m.gap + description_height + kButtonHeight + 2 * m.padding;
    // The drop-down shows the rows the tallest sheet still has room for beside two list rows and
    // its own frame and footer, at least one; while results show, the sheet grows by its height
    // and the list moves below it.
    ShareSearch* search = search_shown_ && search_ ? &*search_ : nullptr;
    const float tallest = std::max(200.0f, host.height - 48.0f);
    if (search) {
        const float dropdown_frame =
            kShareSearchMetrics.gap + 2 * kShareSearchMetrics.padding + kShareSearchMetrics.footer_height;
        const float room =
            std::floor((tallest - (base_height - list_height) - 2 * m.row_height - dropdown_frame) / m.row_height);
        at.result_rows = static_cast<std::size_t>(std::max(room, 1.0f));
        if (search->results()) {
            place_search(Rect{0, 0, 0, search->field.style.height}, at.result_rows);
            at.dropdown = kShareSearchMetrics.gap + search->drop_area().height;
        }
    }
    const float wanted = base_height + at.dropdown;

    // The sheet: centred in the host, or where the user moved or sized it.
    const float width = std::min(m.sheet_width, host.width - 16.0f);
    const float height = std::min(wanted, tallest);
    at.sheet = {host.x + (host.width - width) / 2.0f, host.y + (host.height - height) / 2.0f, width, height};
    if (placed != nullptr && (placed->custom_position || placed->custom_size))
        at.sheet = placed->rect_for_size(host, width, height);
    const Rect& sheet = at.sheet;
    at.close = {sheet.x + sheet.width - m.header, sheet.y, m.header, m.header};
    at.header = {sheet.x, sheet.y, sheet.width, m.header};
    at.content = {sheet.x + m.padding, sheet.y + m.header, sheet.width - 2 * m.padding, sheet.height - m.header - m.padding};
    const Rect& content = at.content;

    // The rows get what the sheet has left once everything else is placed, at least two rows'
    // worth, and scroll by whole rows.
    const float list_room = list_height - (wanted - sheet.height);
    rows.fit(rows_.size(), std::max(static_cast<std::size_t>(std::max(list_room, 0.0f) / m.row_height),
                                    std::min<std::size_t>(rows_.size(), 2)));
    float y = content.y + m.padding;
    if (search) {
        at.search = {content.x, y, content.width, search->field.style.height};
        place_search(at.search, at.result_rows);
        y += at.search.height + m.gap + at.dropdown;
    }
    at.first_heading = {content.x, y, content.width, m.heading_height};
    y += m.heading_height;
    const float shown = static_cast<float>(rows.end() - rows.first) * m.row_height;
    at.list = {content.x, y, content.width, std::max(shown, m.row_height)};
    // A row's cell spans the content and one inset beyond it on each side, as the headings sit
    // one inset inside the body.
    at.list_rows = {content.x - m.inset, y, content.width + 2 * m.inset, shown};
    y += rows_.empty() ? m.row_height : shown;
    y += m.gap;
    if (notice_) {
        at.notice = {content.x, y, content.width, notice_height - m.gap};
        const float button_width = ui_paint::text_width("Open team", m.title_size, m.title_line, fonts) + 28;
        at.notice_button = {at.notice.x + at.notice.width - 2 * m.inset - button_width,
                            at.notice.y + m.row_padding + static_cast<float>(notice_lines_.size()) * m.secondary_line +
                                m.gap,
                            button_width, kButtonHeight};
        y += notice_height;
    }
    at.hint = {content.x, y, content.width, m.secondary_line};
    y += m.secondary_line + m.gap;
    at.second_heading = {content.x, y, content.width, m.heading_height};
    y += m.heading_height;
    at.general_access = {content.x, y, content.width, options_height};
    for (std::size_t index = 0; index < std::min<std::size_t>(item_->general.size(), 2); ++index)
        at.option_rows[index] = {content.x + 1, y + 1 + static_cast<float>(index) * m.row_height, content.width - 2,
                                 m.row_height};
    y += options_height + m.gap;
    at.description = {content.x, y, content.width, description_height};
    y += description_height;
    if (footer_) at.footer = {content.x, y, content.width, m.secondary_line};
    // "Done" keeps to the sheet's bottom when the sheet has more room than its content.
    const float done_width = ui_paint::text_width("Done", m.title_size, m.title_line, fonts) + 28;
    at.done = {content.x + content.width - done_width,
               std::max(y, sheet.y + sheet.height - 2 * m.padding - kButtonHeight), done_width, kButtonHeight};
}

}  // namespace velmar::access_pane
