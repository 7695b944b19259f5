/*
 * Feed entries from the model become display rows here, then a table with its own cell painters.
 * feed_list_rows filters and flattens the entries into FeedListRow values, feed_table_view moves
 * those into a tree and lays out the columns, and the painters added by
 * install_feed_cell_renderers read the row back through row_of. The cell kinds set on the columns
 * must match the kinds the painters are registered under, or the status and owner cells will not
 * reach them.
 */
#include "feeds/wire_pane/feed_rows.hpp"

#include <algorithm>
#include <cmath>

#include "access/principals/directory.hpp"
#include "base/unicode.hpp"
#include "feeds/feed_service/feed_summary.hpp"
#include "paint/render_core/layout_helpers.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::wire_pane {
namespace {

using FeedTree = table::TreeRows<FeedListRow>;
constexpr float kCellInset = 8.0f;

// The visitor has no catch-all, so a new alternative in FeedStatus fails to compile until it gets
// a text. Other shows the word it carries unchanged.
std::string status_text(const feed_service::FeedStatus& status) {
    struct Text {
        std::string operator()(const feed_service::FeedStatus::Pending&) const { return "Pending"; }
        std::string operator()(const feed_service::FeedStatus::Ok&) const { return "OK"; }
        std::string operator()(const feed_service::FeedStatus::Error&) const { return "Error"; }
        std::string operator()(const feed_service::FeedStatus::Other& other) const { return other.word; }
    };
    return std::visit(Text{}, status.value);
}

// Painters receive the tree by its base type, so the cast checks that it really holds FeedListRow.
// Null, for another kind of tree or a group node, means there is nothing to paint; otherwise the
// row still belongs to the tree.
const FeedListRow* row_of(const table::CellPaint& cell) {
    const auto* tree = dynamic_cast<const FeedTree*>(&cell.tree);
    if (tree == nullptr || tree->is_group(cell.node)) return nullptr;
    return &tree->row(cell.node);
}

table::Rect inset(const table::Rect& rect, float left, float right) {
    // The width stops at zero in a narrow column: 12 wide with 8 off each side gives 0 and not -4.
    return {rect.x + left, rect.y, std::max(rect.width - left - right, 0.0f), rect.height};
}

ui_paint::Rgba avatar_tint(const table::TablePalette& palette, const principals::PrincipalId& owner) {
    const ui_paint::Rgba tints[] = {palette.avatar_1, palette.avatar_2, palette.avatar_3,
                                    palette.avatar_4, palette.avatar_5, palette.avatar_6};
    // The 6 is the length of tints and must change with it. The tint depends on the owner's id
    // alone, so a renamed owner keeps the same colour.
    return tints[principals::AvatarKey::tint_index(owner, 6)];
}

class TopicCell final : public table::CellRenderer {
public:
    explicit TopicCell(FeedCellStyle style) : style_(style) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        const FeedListRow* row = row_of(cell);
        if (row == nullptr) return;
        float left = kCellInset;
        if (row->is_signal) {
            // Half the spare height goes above the icon: an icon of 14 in a row of 32 starts 9
            // below the top.
            const table::Rect icon{rect.x + left, rect.y + (rect.height - style_.icon) * 0.5f, style_.icon, style_.icon};
            ops.push_static_text("lightning", icon, cell.palette.text);
            // The text box starts behind the icon and its gap only for signals; other topics begin
            // at the plain inset.
            left += style_.icon + style_.gap;
        }
        const table::Rect box = inset(rect, left, kCellInset);
        if (row->topic.empty()) ops.push_text_high_flags(0, "—", box, 1, cell.palette.muted);
        else ops.push_text(0, row->topic, box, 1, cell.palette.group_text);
    }

private:
    FeedCellStyle style_;
};

class StatusCell final : public table::CellRenderer {
public:
    explicit StatusCell(FeedCellStyle style) : style_(style) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        const FeedListRow* row = row_of(cell);
        if (row == nullptr) return;
        const table::Rect box = inset(rect, kCellInset, kCellInset);
        // Busy wins over the stored status, so a row with a cancel or publish-now outstanding
        // shows this text even if its last status was an error.
        if (row->busy) {
            ops.push_text_box(0, "working…", box, 1, style_.working, style_.text_size, style_.line_height);
            return;
        }
        ops.push_text_high_flags(0, row->status, box, 1, row->is_error ? cell.palette.negative_text : cell.palette.text);
    }

private:
    FeedCellStyle style_;
};

class OwnerCell final : public table::CellRenderer {
public:
    explicit OwnerCell(FeedCellStyle style) : style_(style) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        const FeedListRow* row = row_of(cell);
        if (row == nullptr) return;
        // This also covers an owner the directory could not resolve, since from_entry leaves the
        // field empty then.
        if (!row->owner) {
            ops.push_text_high_flags(0, "—", inset(rect, kCellInset, kCellInset), 1, cell.palette.muted);
            return;
        }
        const float side = style_.avatar;
        const table::Rect tile{rect.x + kCellInset, rect.y + (rect.height - side) * 0.5f, side, side};
        const float radius = side * 0.33333334f;
        // The tinted tile is drawn first in both cases, and the photo or the initials go on top of
        // it.
        ops.push_rounded_rect(tile, {radius, radius, radius, radius}, avatar_tint(cell.palette, *row->owner));
        if (row->owner_has_photo) {
            ops.push_icon(principals::AvatarKey::hash(*row->owner), tile, radius);
        } else {
            // Initials scale with the tile but never fall below 8: a side of 24 gives 10.08,
            // rounded to 10 with a line height of 12, while a side of 16 gives 7 and is raised to
            // 8.
            const float size = std::max(std::round(0.42f * side), 8.0f);
            ops.push_text_box(1, render_core::initials(row->owner_name), tile, 3, cell.palette.avatar_ink, size,
                              1.2f * size);
        }
        // The name starts past the tile and its gap, and keeps the usual inset on the right.
        ops.push_text_high_flags(0, row->owner_name, inset(rect, kCellInset + side + style_.gap, kCellInset), 1,
                                 cell.palette.text);
    }

private:
    FeedCellStyle style_;
};

}  // namespace

// A channel without a label shows its id, so the column is filled even before labels arrive.
std::string channel_label(const wire::ChannelLabels& labels, std::string_view channel) {
    const auto found = std::ranges::find(labels, channel, &std::pair<std::string, std::string>::first);
    return found == labels.end() ? std::string(channel) : found->second;
}

FeedListRow FeedListRow::from_entry(const FeedEntry& entry, const principals::Directory* directory,
                                    const wire::ChannelLabels& labels, bool busy) {
    FeedListRow row;
    row.id = entry.id;
    row.topic = entry.address.topic;
    row.channel = channel_label(labels, entry.address.channel);
    row.schedule = feed_service::schedule_label(entry.schedule);
    row.status = status_text(entry.status);
    row.is_error = std::holds_alternative<feed_service::FeedStatus::Error>(entry.status.value);
    // The three owner fields are set together or not at all. Without an owner, a directory or a
    // matching user they keep their defaults, and the cell shows a dash.
    if (entry.owner && directory != nullptr) {
        if (const principals::User* user = directory->entry_by_id(*entry.owner)) {
            row.owner = user->principal;
            row.owner_name = user->display;
            row.owner_has_photo = user->photo == principals::PhotoState::kPresent;
        }
    }
    row.is_signal = entry.signal;
    row.busy = busy;
    return row;
}

// The query must arrive in lower case, because only the fields are lowered: "eur" finds a topic
// "EUR/USD", but "EUR" does not. Id and status are not searched.
bool FeedListRow::matches(std::string_view query) const {
    if (query.empty()) return true;
    for (const std::string* field : {&topic, &channel, &schedule, &owner_name})
        if (unicode::to_lower(*field).find(query) != std::string::npos) return true;
    return false;
}

// Rows keep the order of model.entries. The signal check comes first, so entries of the other kind
// are skipped before a row is built for them, while the query is tested on the finished row
// because it searches resolved labels and names.
std::vector<FeedListRow> feed_list_rows(const wire::WireModel& model, bool want_signals,
                                        const principals::Directory* directory, std::string_view query) {
    std::vector<FeedListRow> rows;
    for (const FeedEntry& entry : model.entries) {
        if (entry.signal != want_signals) continue;
        const bool busy = std::ranges::find(model.busy, entry.id) != model.busy.end();
        FeedListRow row = FeedListRow::from_entry(entry, directory, model.channel_labels, busy);
        if (row.matches(query)) rows.push_back(std::move(row));
    }
    return rows;
}

// The tree has no groupings, so the rows all hang directly off the root. Its columns supply a text
// value per field, whereas the TableColumns built below carry width, alignment and cell kind. Both
// lists go by the same positions: id, channel, schedule, status, owner.
table::TableView feed_table_view(std::vector<FeedListRow> rows, const std::array<float, 5>& widths) {
    using Column = table::TableColumn<FeedListRow>;
    const auto text_of = [](std::string FeedListRow::*field) {
        // The member pointer is captured by value, so the accessor stays valid after this function
        // returns.
        return [field](const FeedListRow& row) { return std::optional{table::TableValue::text(row.*field)}; };
    };
    auto tree = std::make_shared<FeedTree>(
        std::vector<table::Grouping<FeedListRow>>{},
        std::vector<Column>{{"id", text_of(&FeedListRow::id)},
                            {"Channel", text_of(&FeedListRow::channel)},
                            {"Schedule", text_of(&FeedListRow::schedule)},
                            {"Status", text_of(&FeedListRow::status)},
                            {"Owner", text_of(&FeedListRow::owner_name)}});
    for (FeedListRow& row : rows) tree->push_row(table::kRootNode, std::move(row));
    table::TableColumns columns;
    for (std::size_t index = 0; index < kFeedColumns.size(); ++index) {
        table::ColumnInfo column = table::ColumnInfo::keyed(std::string(kFeedColumns[index]));
        // Widths are matched by position, so the five values must follow the order of
        // kFeedColumns.
        column.width = widths[index];
        column.align = 1;
        columns.columns.push_back(std::move(column));
    }
    // The leading column is the table's tree column, which shows the first column's value; the
    // topic painter draws it, so the column itself stays hidden.
    columns.columns[0].hidden = true;
    // Positions 3 and 4 are status and owner; reordering the columns means moving these two lines
    // with them.
    columns.columns[3].cell_kind = kStatusCellKind;
    columns.columns[4].cell_kind = kOwnerCellKind;
    return table::TableView{std::move(tree), std::move(columns), {}, {}};
}

// Each painter keeps its own copy of the style, so a changed style takes effect only when this is
// called again.
void install_feed_cell_renderers(table::Table& table, const FeedCellStyle& style) {
    table.set_cell_renderer(table::kTreeCellKind, std::make_shared<TopicCell>(style));
    table.set_cell_renderer(kStatusCellKind, std::make_shared<StatusCell>(style));
    table.set_cell_renderer(kOwnerCellKind, std::make_shared<OwnerCell>(style));
}

// Chips come out one per notice in the same order, so a chip's position is also the index that
// WireIntent::DismissNotice expects.
std::vector<NoticeChip> notice_chips(const std::vector<wire::WireNotice>& notices) {
    std::vector<NoticeChip> chips;
    chips.reserve(notices.size());
    for (const wire::WireNotice& notice : notices)
        chips.push_back({notice.text, "x", 16.0f, 6.0f, notice.level == wire::WireNotice::Level::kError});
    return chips;
}

}  // namespace velmar::wire_pane
