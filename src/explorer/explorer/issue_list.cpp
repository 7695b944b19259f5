/*
 * Lays out the issues pane as data: chips, headings and rows with their hit rectangles. After
 * adopt, the next prepare rebuilds the chips and places the groups; later calls place them again
 * only when the bounds or the scroll changed, and refit the label widths each time. The pointer
 * methods work on the rectangles of the last prepare, so it has to run before they can find a row.
 * Labels and button state move from the old layout to the new one, matched by group index and row
 * position.
 */
#include "explorer/explorer/issue_list.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace velmar::explorer {
namespace {

// Measures the text once and starts at its natural width; fit_labels narrows it later without
// measuring again.
ListLabel shape(LabelFonts& fonts, std::string text, float size, float line) {
    ListLabel label{std::move(text), size, line, 0, 0};
    label.natural = fonts.natural_width(label.text, size, line);
    label.width = label.natural;
    return label;
}

std::string count_text(std::uint64_t count, std::string_view noun) {
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

}  // namespace

void IssueList::adopt(std::vector<IssueGroup> groups, IssueSummary summary) {
    groups_ = std::move(groups);
    summary_ = summary;
    // The old rows stay in place until the next prepare, where the cleared fresh_ flag forces a
    // full rebuild.
    layout_key_.reset();
    fresh_ = false;
    scroll_ = 0;
}

void IssueList::prepare(LabelFonts& fonts, const ExplorerMetrics& metrics) {
    const LayoutKey key{bounds_, scroll_};
    if (!(fresh_ && layout_key_ == key)) {
        if (!fresh_) rebuild_chips(fonts, metrics);
        place_groups(fonts, metrics);
        fresh_ = true;
        layout_key_ = key;
    }
    // Runs even when the layout is kept. Each fit starts from the natural width, so repeating it
    // does not shrink a label further.
    fit_labels(metrics);
}

void IssueList::rebuild_chips(LabelFonts& fonts, const ExplorerMetrics& metrics) {
    chips_.clear();
    // Group indices and row positions mean nothing across different groups, so the old layout must
    // go before place_groups looks for labels to reuse.
    laid_out_.clear();
    if (summary_.errors > 0) {
        chips_.push_back({shape(fonts, count_text(summary_.errors, "error"), metrics[1], metrics[2]), ChipKind::kErrors});
    }
    if (summary_.warnings > 0) {
        chips_.push_back(
            {shape(fonts, count_text(summary_.warnings, "warning"), metrics[1], metrics[2]), ChipKind::kWarnings});
    }
    if (chips_.empty()) chips_.push_back({shape(fonts, "No issues", metrics[1], metrics[2]), ChipKind::kNoIssues});
}

void IssueList::place_groups(LabelFonts& fonts, const ExplorerMetrics& metrics) {
    const float row_h = metrics[18];
    const float header = std::min(metrics[17], bounds_.h);
    const float body_top = bounds_.y + header;
    const float body_bottom = bounds_.y + bounds_.h;
    // What is not moved out of the previous layout is dropped on return, pressed state included. A
    // body shorter than one row lays out nothing.
    std::vector<LaidOutGroup> previous = std::move(laid_out_);
    laid_out_.clear();
    if (body_bottom - body_top < row_h) return;

    float top = body_top + 0.5f * metrics[19] - scroll_;
    for (std::size_t group_index = 0; group_index < groups_.size(); ++group_index) {
        const IssueGroup& group = groups_[group_index];
        const float first_row_top = top + metrics[4] + 2.0f;
        const float rows_end = first_row_top + static_cast<float>(group.rows.size()) * row_h;
        const float group_top = top;
        // The running top advances before the visibility test, so a skipped group still takes up
        // its space.
        top = rows_end + 0.5f * metrics[19];
        if (!(group_top < body_bottom && rows_end > body_top)) continue;

        auto old = std::find_if(previous.begin(), previous.end(),
                                [&](const LaidOutGroup& laid) { return laid.group == group_index; });
        LaidOutGroup laid;
        laid.group = group_index;
        laid.top = group_top;
        laid.severity = group.severity;
        if (old != previous.end()) {
            laid.heading = std::move(old->heading);
        } else {
            laid.heading = shape(fonts, fmt::format("{} \u00B7 {}", group.heading, group.rows.size()), metrics[3],
                                 metrics[4]);
        }
        const auto count = static_cast<double>(group.rows.size());
        // The first row that reaches into the body. With rows 22 high, the body top at 100 and the
        // first row at 50, 50 / 22 rounds down to 2, and row 2 spans 94 to 116. The clamp comes
        // before the cast because a negative value must not be converted to an unsigned type.
        const auto first = static_cast<std::size_t>(
            std::clamp(std::floor(static_cast<double>(body_top - first_row_top) / row_h), 0.0, count));
        // One past the last visible row. With the body bottom at 200 in the same example, 150 / 22
        // rounds up to 7, so row 6, starting at 182, is the last one placed.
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
            LaidOutRow row;
            if (reused != nullptr) {
                // Moving the whole row keeps its button state, so an armed row stays armed while
                // scrolling as long as it remains in view.
                row = std::move(*reused);
            } else {
                const IssueRow& source = group.rows[position];
                row.position = position;
                row.title = shape(fonts, source.title, metrics[1], metrics[2]);
                if (source.detail) row.detail = shape(fonts, *source.detail, metrics[1], metrics[2]);
                row.id = source.id;
                row.broken = source.broken;
            }
            // Set for reused rows too, since scrolling changes y but not the labels.
            row.y = row_y;
            laid.rows.push_back(std::move(row));
        }
        laid_out_.push_back(std::move(laid));
    }
}

void IssueList::fit_labels(const ExplorerMetrics& metrics) {
    const float inner = std::max(bounds_.w - 2.0f * metrics[19], 0.0f);
    const float count_chips = static_cast<float>(
        std::count_if(chips_.begin(), chips_.end(), [](const IssueChip& chip) { return chip.kind != ChipKind::kNoIssues; }));
    // Splits what is left of the header line evenly among the count chips, with a floor of 10. The
    // inner max calls prevent a negative number of gaps and a division by zero when only the "No
    // issues" chip exists.
    const float chip_share =
        std::max(inner - (1.5f * metrics[19] + std::max(metrics[18], 18.0f)) -
                     (std::max(count_chips - 1.0f, 0.0f) * 14.0f + (metrics[1] + 7.0f) * count_chips),
                 10.0f) /
        std::max(count_chips, 1.0f);
    for (IssueChip& chip : chips_) chip.label.fit(chip.kind == ChipKind::kNoIssues ? std::max(inner, 10.0f) : chip_share);

    // Title and detail each get half the inner width less 12: an inner width of 300 gives 138.
    const float text_width = std::max(0.5f * std::max(inner, 10.0f) - 12.0f, 10.0f);
    const float body_top = bounds_.y + std::min(metrics[17], bounds_.h);
    const float body_bottom = bounds_.y + bounds_.h;
    for (LaidOutGroup& group : laid_out_) {
        group.heading.fit(std::max(inner, 10.0f));
        for (LaidOutRow& row : group.rows) {
            row.title.fit(text_width);
            if (row.detail) row.detail->fit(text_width);
            // The hit area is clipped to the body, so the part of a row scrolled under the header
            // does not extend it.
            const float top = std::max(row.y, body_top);
            const float bottom = std::min(row.y + metrics[18], body_bottom);
            row.hit = ListRect{bounds_.x + metrics[19], top, inner, std::max(bottom - top, 0.0f)};
        }
    }
}

// Writes the flag of every laid-out row, so a new press also disarms rows from an earlier one.
void IssueList::press(float x, float y) {
    for (LaidOutGroup& group : laid_out_) {
        for (LaidOutRow& row : group.rows) row.button.pressed = row.button.clickable && row.hit.contains(x, y);
    }
}

// A click needs press and release on the same row. On an edge shared by two armed rows, the later
// row wins.
std::optional<std::string> IssueList::release(float x, float y) {
    std::optional<std::string> chosen;
    for (LaidOutGroup& group : laid_out_) {
        for (LaidOutRow& row : group.rows) {
            // NaN fails every containment test, so a cancelled gesture only disarms.
            if (row.button.pressed && row.hit.contains(x, y)) chosen = row.id;
            row.button.pressed = false;
        }
    }
    return chosen;
}

// Recomputed for each laid-out row, so leaving a row clears its mark, and NaN clears them all.
void IssueList::hover(float x, float y) {
    for (LaidOutGroup& group : laid_out_) {
        for (LaidOutRow& row : group.rows) row.button.hovered = row.button.clickable && row.hit.contains(x, y);
    }
}

}  // namespace velmar::explorer
