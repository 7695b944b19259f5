/*
 * Turns issue groups into a scrolling list under a header of count chips. adopt() stores the data
 * and marks the layout stale, prepare() shapes and places the labels, and paint() draws them
 * without changing state. press(), hover() and release() work on the row rectangles that prepare()
 * left, so prepare() must run after new data, a resize or a scroll, or they answer from the
 * previous rows. Only rows in view are laid out, and the others can be neither drawn nor hit.
 */
#include "explorer/explorer_view/issue_list.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace velmar::explorer_view {
namespace {

using ui_paint::Rect;

// Hit tests include the edges; NaN coordinates fail every comparison.
bool contains_inclusive(const Rect& rect, float x, float y) {
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

// Only a count of exactly 1 drops the plural: 1 gives "1 error", 3 gives "3 errors".
std::string count_text(std::uint64_t count, std::string_view noun) {
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

// The limit stays on the label, so it also governs later drawing, while the returned width is what
// the caller uses for spacing.
float fit(ui_paint::Label& label, float max_width, ui_paint::FontSystem& fonts) {
    label.max_width = max_width;
    return label.fitted_width(fonts);
}

// Width kept free at the header's right for the pane's own controls.
float header_reserve(const ExplorerMetrics& m) { return 1.5f * m.padding + std::max(m.row_height, 18.0f); }

}  // namespace

void IssueList::adopt(std::vector<IssueGroup> groups, IssueSummary summary) {
    groups_ = std::move(groups);
    summary_ = summary;
    // Clearing fresh_ is what makes the next prepare() throw away the old labels, which would
    // otherwise be reused for new groups at the same index.
    layout_key_.reset();
    fresh_ = false;
    scroll_ = 0;
}

void IssueList::prepare(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics) {
    const LayoutKey key{bounds_, scroll_};
    if (!(fresh_ && layout_key_ == key)) {
        // Chips do not depend on the scroll, so scrolling alone places the groups again and keeps
        // the chips.
        if (!fresh_) rebuild_chips(fonts, metrics);
        place_groups(fonts, metrics);
        fresh_ = true;
        layout_key_ = key;
    }
    // Runs even when the layout is reused, and sets the row rectangles that the pointer calls
    // test.
    fit_labels(fonts, metrics);
}

void IssueList::rebuild_chips(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics) {
    chips_.clear();
    // place_groups() finds old labels by group index and row position, which means nothing once
    // the data has changed. Emptying the list here forces every label to be made anew.
    laid_out_.clear();
    const auto chip = [&](std::string text, ChipKind kind) {
        chips_.push_back(IssueChip{ui_paint::Label(text, metrics.text_size, metrics.line_height, fonts), kind, 0});
    };
    if (summary_.errors > 0) chip(count_text(summary_.errors, "error"), ChipKind::kErrors);
    if (summary_.warnings > 0) chip(count_text(summary_.warnings, "warning"), ChipKind::kWarnings);
    // Zero counts get no chip, so this one appears only when both counts are zero and the header
    // is never blank.
    if (chips_.empty()) chip("No issues", ChipKind::kNoIssues);
}

void IssueList::place_groups(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics) {
    const float row_h = metrics.row_height;
    const float body_top = bounds_.y + std::min(metrics.header_height, bounds_.height);
    const float body_bottom = bounds_.y + bounds_.height;
    std::vector<LaidOutGroup> previous = std::move(laid_out_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before being
    // filled again.
    laid_out_.clear();
    // With no room for one full row nothing is laid out; paint() stops after the header under the
    // same condition.
    if (body_bottom - body_top < row_h) return;

    float top = body_top + 0.5f * metrics.padding - scroll_;
    for (std::size_t group_index = 0; group_index < groups_.size(); ++group_index) {
        const IssueGroup& group = groups_[group_index];
        const float group_top = top;
        const float first_row_top = group_top + metrics.small_line_height + 2.0f;
        const float rows_end = first_row_top + static_cast<float>(group.rows.size()) * row_h;
        top = rows_end + 0.5f * metrics.padding;
        // `top` has already moved past this group, so skipped groups still take up their height
        // and later ones land in the right place. A group that merely touches an edge of the body
        // is skipped too.
        if (!(group_top < body_bottom && rows_end > body_top)) continue;

        auto old = std::find_if(previous.begin(), previous.end(),
                                [&](const LaidOutGroup& laid) { return laid.group == group_index; });
        LaidOutGroup laid{group_index,
                          old != previous.end()
                              ? std::move(old->heading)
                              : ui_paint::Label(fmt::format("{} \u00B7 {}", group.heading, group.rows.size()),
                                                metrics.small_text_size, metrics.small_line_height, fonts),
                          group_top, group.severity, {}};
        // Rows out of view are never shaped.
        const auto count = static_cast<double>(group.rows.size());
        // With rows 20 high, the body from 100 to 200 and the first row at 55, first is floor(45 /
        // 20) = 2 and last is ceil(145 / 20) = 8, so rows 2 to 7 are laid out, including those
        // partly cut off. The clamp comes before the cast because converting a negative double to
        // an unsigned type is undefined.
        const auto first = static_cast<std::size_t>(
            std::clamp(std::floor(static_cast<double>(body_top - first_row_top) / row_h), 0.0, count));
        const auto last = static_cast<std::size_t>(
            std::clamp(std::ceil(static_cast<double>(body_bottom - first_row_top) / row_h), 0.0, count));
        for (std::size_t position = first; position < last; ++position) {
            const float row_y = first_row_top + static_cast<float>(position) * row_h;
            LaidOutRow* reused = nullptr;
            if (old != previous.end()) {
                for (LaidOutRow& candidate : old->rows) {
                    if (candidate.position == position) reused = &candidate;
                }
            }
            if (reused != nullptr) {
                // Moving the whole row keeps its hover and pressed flags as well as its labels, so
                // a scroll between press and release does not lose the click while the row stays
                // in view. Only its position changes.
                LaidOutRow row = std::move(*reused);
                row.y = row_y;
                laid.rows.push_back(std::move(row));
                continue;
            }
            const IssueRow& source = group.rows[position];
            std::optional<ui_paint::Label> detail;
            if (source.detail) detail.emplace(*source.detail, metrics.text_size, metrics.line_height, fonts);
            laid.rows.push_back(LaidOutRow{position, ui_paint::Label(source.title, metrics.text_size, metrics.line_height, fonts),
                                           std::move(detail), source.id, row_y, source.broken, {}});
        }
        laid_out_.push_back(std::move(laid));
    }
}

void IssueList::fit_labels(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics) {
    const float inner = std::max(bounds_.width - 2.0f * metrics.padding, 0.0f);
    const float count_chips = static_cast<float>(std::count_if(
        chips_.begin(), chips_.end(), [](const IssueChip& chip) { return chip.kind != ChipKind::kNoIssues; }));
    // Must mirror the spacing in paint(): text_size + 2 for the icon, 5 after it and 14 between
    // chips. With inner 300, a reserve of 37, text size 13 and two chips, 300 - 37 - (14 + 40) =
    // 209 leaves 104.5 for each label. The lower limits keep the width at least 10 before the
    // division and prevent a division by zero when the only chip is "No issues".
    const float chip_share =
        std::max(inner - header_reserve(metrics) -
                     (std::max(count_chips - 1.0f, 0.0f) * 14.0f + (metrics.text_size + 7.0f) * count_chips),
                 10.0f) /
        std::max(count_chips, 1.0f);
    for (IssueChip& chip : chips_) {
        chip.width = fit(chip.label, chip.kind == ChipKind::kNoIssues ? std::max(inner, 10.0f) : chip_share, fonts);
    }

    // Half the inner width less 12: for 400 this is 188. The title starts 8 in, so it ends at 196,
    // 4 short of the detail column at 200.
    const float text_width = std::max(0.5f * std::max(inner, 10.0f) - 12.0f, 10.0f);
    const float body_top = bounds_.y + std::min(metrics.header_height, bounds_.height);
    const float body_bottom = bounds_.y + bounds_.height;
    for (LaidOutGroup& group : laid_out_) {
        fit(group.heading, std::max(inner, 10.0f), fonts);
        for (LaidOutRow& row : group.rows) {
            fit(row.title, text_width, fonts);
            if (row.detail) fit(*row.detail, text_width, fonts);
            // The hit area is cut to the body, so a row half under the header does not react
            // there: a row at 95, 20 high, with the body starting at 100, gets 15 from 100 down.
            const float top = std::max(row.y, body_top);
            const float bottom = std::min(row.y + metrics.row_height, body_bottom);
            row.button.rect = Rect{bounds_.x + metrics.padding, top, inner, std::max(bottom - top, 0.0f)};
        }
    }
}

void IssueList::paint(ui_paint::PaintSink& sink, const ExplorerMetrics& m, const IssueColours& colours,
                      const ui_paint::Theme& theme) const {
    const float x = bounds_.x, y = bounds_.y, w = bounds_.width, h = bounds_.height;
    const float inner = std::max(w - 2.0f * m.padding, 0.0f);
    const float header = std::min(m.header_height, h);
    const float chips_right = std::max(w - header_reserve(m), 0.0f);
    const Rect header_clip{x, y, chips_right, header};

    float pen = x + m.padding;
    for (const IssueChip& chip : chips_) {
        ui_paint::Rgba colour = colours.text;
        if (chip.kind != ChipKind::kNoIssues) {
            const bool errors = chip.kind == ChipKind::kErrors;
            colour = errors ? colours.error : colours.warning;
            const float side = m.text_size + 2.0f;
            // An icon that would run into the reserved space is left out whole, yet the pen still
            // advances so the text keeps its place.
            if (pen + side <= x + chips_right) {
                sink.icon(errors ? "x-circle" : "warning", Rect{pen, y + (header - side) / 2.0f, side, side},
                          header_clip, colour);
            }
            pen += side + 5.0f;
        }
        sink.text(chip.label.buffer(), pen, y + (header - m.line_height) / 2.0f, header_clip, colour);
        pen += chip.width + 14.0f;
    }

    if (h - header < m.row_height) return;
    const Rect body{x, y + header, w, h - header};
    for (const LaidOutGroup& group : laid_out_) {
        const float radius = m.dot_radius;
        const Rect dot{x + m.padding, group.top + (m.small_line_height - 2.0f * radius) / 2.0f, 2.0f * radius, 2.0f * radius};
        // The fill calls take no clip rectangle, unlike text and icons. The dot is therefore drawn
        // only when it lies wholly inside the body, and the underline and strike below are cut to
        // the body first.
        if (ui_paint::contains(body, dot)) {
            sink.fill_rounded_rect_uniform(dot, radius,
                                           group.severity == Severity::kError ? colours.error : colours.warning);
        }
        sink.text(group.heading.buffer(), x + m.padding + 2.0f * radius + 6.0f, group.top, body, colours.text);

        for (const LaidOutRow& row : group.rows) {
            const float text_y = row.y + (m.row_height - m.line_height) / 2.0f;
            const float title_x = x + m.padding + 8.0f;
            const ui_paint::Rgba title_colour = ui_paint::from_word(ui_paint::button_colours(row.button, theme).word);
            sink.text(row.title.buffer(), title_x, text_y, body, title_colour);
            if (row.button.hovered || row.button.active) {
                // Capped at the same half-width less 12 as the title, so the line cannot reach
                // into the detail column.
                const float underline = std::min(row.title.shown_width(), std::max(0.5f * inner - 12.0f, 0.0f));
                const Rect line = ui_paint::intersect(Rect{title_x, row.y + (m.row_height + m.line_height) / 2.0f - 1.0f, underline, 1.0f}, body);
                if (!ui_paint::is_empty(line)) sink.fill_rect(line, title_colour);
            }
            if (!row.detail) continue;
            const float detail_x = x + m.padding + 0.5f * inner;
            sink.text(row.detail->buffer(), detail_x, text_y, body, row.broken ? colours.error : colours.text);
            if (row.broken) {
                // The length comes from the pane and not from the text: 80 for an inner width of
                // 200, and 90 from 225 upwards.
                const Rect strike =
                    ui_paint::intersect(Rect{detail_x, row.y + m.row_height / 2.0f, std::min(0.4f * inner, 90.0f), 1.0f}, body);
                if (!ui_paint::is_empty(strike)) sink.fill_rect(strike, colours.error);
            }
        }
    }
}

void IssueList::press(float x, float y) {
    for (LaidOutGroup& group : laid_out_) {
        // Assigns every row, so a press elsewhere also clears marks left by an earlier press.
        for (LaidOutRow& row : group.rows) row.button.pressed = contains_inclusive(row.button.rect, x, y);
    }
}

std::optional<std::string> IssueList::release(float x, float y) {
    std::optional<std::string> chosen;
    for (LaidOutGroup& group : laid_out_) {
        for (LaidOutRow& row : group.rows) {
            // A click counts only if press and release fall on the same row. On an edge shared by
            // two rows both match, and the later one wins.
            if (row.button.pressed && contains_inclusive(row.button.rect, x, y)) chosen = row.id;
            // Cleared for every row, hit or not, so the next release needs a press of its own.
            row.button.pressed = false;
        }
    }
    return chosen;
}

bool IssueList::hover(float x, float y) {
    bool changed = false;
    for (LaidOutGroup& group : laid_out_) {
        for (LaidOutRow& row : group.rows) {
            const bool now = contains_inclusive(row.button.rect, x, y);
            // The loop runs on after the first change because each row's flag has to be updated;
            // the result tells whether any flag flipped.
            changed = changed || now != row.button.hovered;
            row.button.hovered = now;
        }
    }
    return changed;
}

}  // namespace velmar::explorer_view
