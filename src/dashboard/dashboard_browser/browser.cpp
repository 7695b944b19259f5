/*
 * Keeps the dashboard browser's state and turns table events and host calls into selection
 * changes, list rebuilds and queued commands. Rows enter through set_rows, are filtered and sorted
 * by rebuild, and reach the table as a grouped view with the user's own rows first. The selection
 * is held as a dashboard id, apart from the table's own path-shaped key, so it survives rebuilds
 * and filters. Changes of selection go on to refresh_versions, which queues a fetch when the
 * version pane is open and its list is out of date. The host collects commands with take_command
 * and answers a fetch through deliver_versions.
 */
#include "dashboard/dashboard_browser/browser.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ranges>

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "dashboard/dashboard_browser/browser_cells.hpp"
#include "dashboard/dashboard_view/browser/cells.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::dashboard_browser {

namespace {

// Stands between the group label and the row id in a table path. Its presence is also how
// on_table_event tells a dashboard row from a group row.
constexpr char kKeySeparator = '\x1f';

ui_splits::SplitPaneStyle versions_style() {
    ui_splits::SplitPaneStyle style;
    style.header_on_second = true;
    style.pane_size = 220.0f;
    return style;
}

// Sharing is tested before ownership, so a user's own dashboard that is shared reads
// "Organisation", not "Private".
std::string sharing_text(const BrowserRow& row) {
    if (row.shared) return "Organisation";
    return row.mine ? "Private" : "Shared with you";
}

// The list's columns after the tree column: the width before fitting, the cell renderer, and
// the table's three flag bytes (hidden, total kind, keeps group cells).
struct ListColumn {
    std::string_view key;
    float width;
    std::uint16_t cell_kind;
    std::array<std::uint8_t, 3> flags;
};
// The order here must match the values in list_view, which pairs the two lists by position.
constexpr std::array<ListColumn, 5> kListColumns = {{
    {"id", 110.0f, 0, {1, 0, 1}},  // the row key, never shown
    {"Owner", 132.0f, kAvatarCellKind, {0, 0, 1}},
    {"Modified", 96.0f, 0, {0, 1, 1}},
    {"Sharing", 152.0f, kIconCellKind, {0, 0, 1}},
    {"Version", 78.0f, kLinkCellKind, {0, 0, 1}},
}};

// Builds a fresh table view from rows that are already filtered and sorted. Rows go into the tree
// in the order given, so the caller decides both the order of the groups and the order inside
// them.
table::TableView list_view(std::vector<BrowserRow> rows) {
    using Column = table::TableColumn<BrowserRow>;
    // Wraps a getter that returns a string into the optional table value a column expects. The
    // getter is captured by value because the column outlives this call.
    const auto text = [](auto get) {
        return [get](const BrowserRow& row) { return std::optional{table::TableValue::text(get(row))}; };
    };
    std::vector<Column> values{
        {"id", text([](const BrowserRow& row) { return row.id; })},
        {"Owner", text([](const BrowserRow& row) { return row.mine ? std::string("you") : row.owner; })},
        {"Modified", text([](const BrowserRow& row) { return row.modified_text; })},
        {"Sharing", text([](const BrowserRow& row) { return sharing_text(row); })},
        {"Version", text([](const BrowserRow& row) { return fmt::format("v{}", row.latest_version); })},
    };
    table::TableColumns columns;
    // The tree column is headed by the grouping's key, which is also its sort title.
    columns.groupings = {"Name"};
    // Must run before the values are moved into the tree, as it writes the total kind and the
    // group-cell flag into them.
    for (std::size_t at = 0; at < kListColumns.size(); ++at) {
        const ListColumn& spec = kListColumns[at];
        values[at].total = static_cast<table::TotalKind>(spec.flags[1]);
        values[at].keeps_group_cells = spec.flags[2] != 0;
        table::ColumnInfo column = table::ColumnInfo::keyed(std::string(spec.key));
        column.width = spec.width;
        column.hidden = spec.flags[0] != 0;
        column.cell_kind = spec.cell_kind;
        column.align = 1;
        columns.columns.push_back(std::move(column));
    }
    auto tree = std::make_shared<table::TreeRows<BrowserRow>>(
        std::vector<table::Grouping<BrowserRow>>{
            {"Name", [](const BrowserRow& row) { return table::TableValue::text(std::string(Browser::group_label(row.mine))); }}},
        std::move(values));
    // Groups are made as their first row arrives; own rows come first.
    for (BrowserRow& row : rows) tree->insert_row(std::move(row));
    return table::TableView{std::move(tree), std::move(columns), {}, {}};
}

// The query and the searched fields both pass through this, which is what makes the search ignore
// case.
std::string folded(std::string_view text) { return unicode::to_lower(text); }

}  // namespace

// Derives the pixel sizes from the text sizes and the spacing steps. With a body line of 20 and
// s[3] of 8, the bar is 20 + 16 = 36 high and the actions strip 20 + 12 + 16 = 48.
BrowserMetrics BrowserMetrics::from(const BrowserStyle& style) {
    BrowserMetrics m;
    m.s = style.spacing;
    m.body_size = style.body_size;
    m.body_line = style.body_line;
    m.small_size = style.small_size;
    m.small_line = style.small_line;
    m.bar_height = style.body_line + 2.0f * m.s[3];
    m.field_height = style.body_line + 12.0f;
    m.header_height = style.body_line + 2.0f * m.s[2];
    m.row_height = style.body_line + style.small_line + 7.0f;
    m.actions_height = style.body_line + 12.0f + 2.0f * m.s[3];
    m.version_row = style.body_line + 8.0f;
    m.pad = m.s[4];
    m.gap = m.s[3];
    return m;
}

Browser::Browser(const BrowserStyle& style, ui_paint::FontSystem& fonts)
    : fonts_(fonts),
      style_(style),
      metrics_(BrowserMetrics::from(style)),
      search_(metrics_.body_size, metrics_.body_line, kSearchInset, std::string(ui_paint::kSansSerif), fonts),
      versions_pane_(versions_style(), "Versions"),
      sheet_(ui_frames::FloatWindow::new_centered("Dashboards", 1200.0f, 620.0f)) {
    sheet_.min_size = {560.0f, 340.0f};
    search_.focused = true;  // the sheet opens with the keys in its search
    just_mine_.button.label = "check";
    versions_pane_.header_on_second = true;
    // The pane starts collapsed, so selecting a row fetches no versions until the pane is opened.
    versions_pane_.set_collapsed(true);
    list_.settings.expand_animation = table::ExpandAnimation::kOff;
    list_.settings.tree_column_width = 320.0f;
    // Column edges take resize drags; header labels take clicks (sorting) and never drag.
    list_.settings.header_gestures = false;
    list_.settings.resizable_columns = true;
    // The tree column shows "v" and the number (40 px of text inside its insets). The widths are
    // the columns' shares of the pane, stretched to fill it (at those widths alone a save time is
    // cut short); a pane narrower than their sum scrolls sideways.
    versions_list_.settings.tree_column_width = dashboard_view::kVersionTreeWidth;
    versions_list_.settings.horizontal_scroll = true;
    versions_list_.settings.stretch_columns = true;
    install_version_renderers(versions_list_, versions_);
    // Takes the same path as a later style change: it installs the list renderers and builds the
    // first table, still without rows.
    apply_metrics(style);
}

// The label is the grouping value in the table, the first part of selection_key and the name
// looked up for the expanded state. All three must use the same text, or selected rows would no
// longer be found.
std::string_view Browser::group_label(bool mine) { return mine ? "Yours" : "Shared with you"; }

// Leaves out the rows of collapsed groups. The result points into the given span, so it is good
// only until that storage changes.
std::vector<const ListedRow*> Browser::visible_rows(std::span<const ListedRow> rows, const table::TableState& state) {
    std::vector<const ListedRow*> out;
    for (const ListedRow& row : rows)
        if (state.is_expanded(group_label(row.first))) out.push_back(&row);
    return out;
}

// Builds the path of a row under its group: an own dashboard with id "a1" gives "Yours", the
// separator, then "a1". The ownership flag must be the row's current one, since it picks the
// group.
std::string Browser::selection_key(bool mine, std::string_view id) {
    std::string key(group_label(mine));
    key += kKeySeparator;
    key += id;
    return key;
}

// A linear search that gives null for an unknown id. The pointer refers into rows_ and does not
// survive the next set_rows.
const BrowserRow* Browser::row_by_id(std::string_view id) const {
    const auto found = std::ranges::find(rows_, id, &BrowserRow::id);
    return found == rows_.end() ? nullptr : &*found;
}

const BrowserRow* Browser::selected_row() const { return selected_ ? row_by_id(*selected_) : nullptr; }

// --- host side ----------------------------------------------------------------------------------

void Browser::set_open(bool open) {
    open_ = open;
    if (open) {
        sheet_.open();
        return;
    }
    // Closing also ends presses and divider drags in progress, so the sheet does not reopen in the
    // middle of a gesture.
    sheet_.close();
    clear_presses();
    versions_pane_.end_drag();
}

void Browser::clear_presses() {
    action_pressed_.reset();
    for (PressButton& button : action_buttons_) button.pressed = false;
    search_drag_ = false;
    restore_button_.pressed = false;
    load_button_.pressed = false;
    divider_.drag.reset();
    close_pressed_ = false;
}

// Replaces the whole listing. folded_ is refilled in the same order before rebuild, because
// filtering and sorting use one index for both lists.
void Browser::set_rows(std::vector<BrowserRow> rows) {
    rows_ = std::move(rows);
    folded_.clear();
    folded_.reserve(rows_.size());
    for (const BrowserRow& row : rows_) folded_.push_back({folded(row.name), folded(row.owner), folded(row.detail)});
    preview_texts_ = {};
    // A selection lasts across listings as long as its id is still there. Once the dashboard is
    // gone it is dropped, and refresh_versions below then empties the version list.
    if (selected_ && !row_by_id(*selected_)) selected_.reset();
    rebuild();
    fit_modified_column();
    refresh_versions();
}

void Browser::deliver_versions(std::string_view id, std::span<const dashboard_persist::VersionInfo> versions) {
    std::vector<dashboard_view::VersionRow> list;
    list.reserve(versions.size());
    for (const dashboard_persist::VersionInfo& info : versions)
        list.push_back({.number = info.number, .author = info.created_by, .saved_at = saved_time_text(info.created)});
    deliver_versions(id, std::move(list));
}

void Browser::deliver_versions(std::string_view id, std::vector<dashboard_view::VersionRow> rows) {
    const BrowserRow* row = row_by_id(id);
    // An answer can arrive after the selection has moved on or the row has gone; it is dropped so
    // that one dashboard never shows another's versions.
    if (!selected_ || *selected_ != id || !row) return;
    versions_mine_ = row->mine;
    versions_.deliver_versions(id, std::move(rows), 0);
}

// Commands come out in the order they were queued, and an empty queue gives nullopt.
std::optional<BrowserCommand> Browser::take_command() {
    if (commands_.empty()) return std::nullopt;
    BrowserCommand command = std::move(commands_.front());
    commands_.pop_front();
    return command;
}

// The flag is handed to the list renderers, so a change installs them again and rebuilds the list.
// Returns false, with no work done, when the flag already has that value.
bool Browser::set_visit_active(bool active) {
    if (active == visit_active_) return false;
    visit_active_ = active;
    install_list_renderers(list_, metrics_, visit_active_, fonts_);
    rebuild();
    return true;
}

// An unknown id changes nothing. An id the filter hides is still accepted, since the lookup goes
// through rows_ and not through the visible rows.
void Browser::select_id(std::string_view id) {
    const BrowserRow* row = row_by_id(id);
    if (!row) return;
    selected_ = std::string(id);
    list_.state().set_selection(selection_key(row->mine, id));
    refresh_versions();
}

void Browser::set_versions_open(bool open) {
    versions_pane_.set_collapsed(!open);
    // Opening may queue a fetch here for the selected dashboard; closing with a selection leaves
    // the loaded versions as they are.
    refresh_versions();
}

bool Browser::collapse_versions() {
    if (versions_pane_.collapsed()) return false;
    versions_pane_.set_collapsed(true);
    refresh_versions();
    return true;
}

void Browser::open_selected() {
    sync_search();
    if (selected_) queue(BrowserCommand::Kind::kOpen);
}

// Commands concern the selected dashboard, so the selection has to be set before this is called;
// without one the request is dropped.
void Browser::queue(BrowserCommand::Kind kind, std::uint32_t version) {
    if (!selected_) return;
    commands_.push_back({kind, *selected_, version});
}

void Browser::insert_text(std::string_view text) {
    sync_search();  // what was typed before; this text joins the query at the next event
    search_.insert_str(text, fonts_);  // control characters and line breaks are dropped
    search_.focused = true;
}

void Browser::sync_versions_list() {
    // The generation last shown tells whether the version state has changed. When it has not, the
    // table keeps its view and scroll position; when it has, the view is replaced and scrolling
    // starts again at the top.
    if (versions_shown_ == versions_.generation()) return;
    versions_shown_ = versions_.generation();
    versions_list_.set_state(versions_.state());
    versions_list_.set_view(dashboard_view::version_view(versions_.rows()));
    versions_list_.install_header(dashboard_view::version_header());
    versions_list_.reset_view_caches();
    versions_list_.vertical = {};
}

// A row activation picks its version (a key that is no version number picks none).
void Browser::on_versions_event(const table::TableEvent& event) {
    if (const auto* picked = std::get_if<table::RowSelected>(&event)) versions_.choose_version(picked->row);
}

// Gives the dashboard to preview and, if one was picked, its version. The version counts only
// while the pane is open and the version state belongs to the selected dashboard, so a choice made
// for another row is not carried over.
std::pair<std::optional<std::string>, std::optional<std::uint32_t>> Browser::wanted_preview() const {
    if (!selected_) return {std::nullopt, std::nullopt};
    std::optional<std::uint32_t> version;
    if (!versions_pane_.collapsed() && versions_.previewed() == *selected_) version = versions_.pending();
    return {selected_, version};
}

void Browser::apply_style(const BrowserStyle& style) { apply_metrics(style); }

void Browser::apply_metrics(const BrowserStyle& style) {
    style_ = style;
    metrics_ = BrowserMetrics::from(style);
    ui_edit::TextEdit& edit = search_.edit;
    // The search field is laid out again only when its text size or line height really changes.
    if (edit.font_size() != metrics_.body_size || edit.line_height() != metrics_.body_line)
        edit.set_layout_metrics(metrics_.body_size, metrics_.body_line, kSearchInset, fonts_);
    install_list_renderers(list_, metrics_, visit_active_, fonts_);
    invalidate_text();
    rebuild();
    fit_modified_column();
}

// Drops what was measured or laid out with the old text style. The column widths, preview texts
// and table caches would otherwise keep their former sizes.
void Browser::invalidate_text() {
    widths_valid_ = false;
    preview_texts_ = {};
    list_.reset_view_caches();
    list_.clear_text_cache();
    versions_list_.clear_text_cache();
}

// --- filter, sort and the table -----------------------------------------------------------------

bool Browser::row_matches(std::size_t row, std::string_view folded_query) const {
    // An empty query keeps every row; otherwise a hit anywhere in the name, the owner or the
    // detail is enough.
    if (folded_query.empty()) return true;
    const FoldedRow& text = folded_[row];
    return text.name.find(folded_query) != std::string::npos || text.owner.find(folded_query) != std::string::npos ||
           text.detail.find(folded_query) != std::string::npos;
}

// Orders two rows by the chosen column and, on a tie, by folded name. Descending reverses the
// tie-break too: two rows of one owner then run from Z to A. Fully equal rows give false both ways
// round, as the sort requires.
bool Browser::compare_rows(std::size_t left, std::size_t right) const {
    const BrowserRow& a = rows_[left];
    const BrowserRow& b = rows_[right];
    const FoldedRow& fa = folded_[left];
    const FoldedRow& fb = folded_[right];
    std::strong_ordering result = std::strong_ordering::equal;
    switch (sort_column_) {
        case SortColumn::kName: break;
        case SortColumn::kOwner: result = fa.owner <=> fb.owner; break;
        case SortColumn::kModified: result = a.modified_ms <=> b.modified_ms; break;
        case SortColumn::kSharing: result = a.shared <=> b.shared; break;
    }
    if (result == 0) result = fa.name <=> fb.name;
    return ascending_ ? result < 0 : result > 0;
}

// Recomputes the list from rows_, the query, the "just mine" switch and the sort choice. It has to
// run after a change to any of these, as the table holds copies of the rows.
void Browser::rebuild() {
    const std::string query = folded(query_);
    std::vector<std::size_t> kept;  // indices into rows_
    kept.reserve(rows_.size());
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (row_matches(row, query) && (!just_mine_.value || rows_[row].mine)) kept.push_back(row);
    // Sorts indices instead of rows. Being stable, it leaves rows that compare equal in the order
    // of the listing.
    std::ranges::stable_sort(kept, [&](std::size_t left, std::size_t right) { return compare_rows(left, right); });
    // The list shows "Yours" above "Shared with you", each in the sorted order.
    std::ranges::stable_partition(kept, [&](std::size_t row) { return rows_[row].mine; });
    // visible_ records the shown rows in table order, so that move_selection can step through them
    // without asking the table.
    visible_.clear();
    std::vector<BrowserRow> shown;
    shown.reserve(kept.size());
    for (const std::size_t row : kept) {
        visible_.emplace_back(rows_[row].mine, rows_[row].id);
        shown.push_back(rows_[row]);
    }

    list_.settings.row_height = metrics_.row_height;
    list_.settings.header_row_height = metrics_.header_height;
    list_.settings.text_size = metrics_.body_size;
    list_.settings.line_height = metrics_.body_line;
    list_.set_view(list_view(std::move(shown)));
    // Indexed by the numeric value of sort_column_, so the titles must stay in the order of the
    // SortColumn values.
    constexpr std::array<std::string_view, 4> kSortTitles = {"Name", "Owner", "Modified", "Sharing"};
    list_.set_sort_column(std::string(kSortTitles[static_cast<std::size_t>(sort_column_)]));
    list_.set_sort_descending(!ascending_);

    // A selected row that the filter hides stays selected and keeps its preview.
    const BrowserRow* row = selected_ ? row_by_id(*selected_) : nullptr;
    // Puts the highlight back once the new view is in place, or clears it when nothing is
    // selected.
    list_.state().set_selection(row ? std::optional(selection_key(row->mine, row->id)) : std::nullopt);
}

// "Modified" starts narrower than "YYYY-MM-DD hh:mm": the table measures the texts it shows
// and gives the column their width, taking it from its neighbours. One ask waits at a time: a
// hidden browser gets listings without painting.
void Browser::fit_modified_column() {
    if (list_.fit_asked()) return;
    const table::HeaderTree& header = list_.header();
    for (const table::HeaderNodeId leaf : header.leaves())
        if (header.path_key(leaf) == "Modified") list_.ask_fit(table::FitLeaves{{leaf}});
}

// Moves the selection by delta among the rows of expanded groups and stops at the ends. With three
// such rows and the second selected, a delta of 5 gives clamp(1 + 5, 0, 2) = 2, the last row.
void Browser::move_selection(int delta) {
    sync_search();
    const std::vector<const ListedRow*> open_rows = visible_rows(visible_, list_.state());
    if (open_rows.empty()) return;
    const auto count = static_cast<std::ptrdiff_t>(open_rows.size());
    // With no selection, or one that is filtered out or inside a collapsed group, the first open
    // row is taken whatever the delta.
    std::ptrdiff_t position = 0;
    if (selected_) {
        const auto found = std::ranges::find_if(open_rows, [&](const auto* entry) { return entry->second == *selected_; });
        if (found != open_rows.end())
            position = std::clamp<std::ptrdiff_t>((found - open_rows.begin()) + delta, 0, count - 1);
    }
    const auto& [mine, id] = *open_rows[static_cast<std::size_t>(position)];
    selected_ = id;
    list_.state().set_selection(selection_key(mine, id));
    refresh_versions();
}

void Browser::on_table_event(const table::TableEvent& event) {
    // Returns the part of a table path after the separator: the dashboard id for a row, nullopt
    // for a group.
    const auto id_of = [](std::string_view path) -> std::optional<std::string> {
        const std::size_t cut = path.find(kKeySeparator);
        if (cut == std::string_view::npos) return std::nullopt;
        return std::string(path.substr(cut + 1));
    };
    if (const auto* toggled = std::get_if<table::RowToggled>(&event)) {
        if (toggled->row.find(kKeySeparator) != std::string::npos) return;
        // Opening or closing a group drops the selection, which also clears the version list.
        selected_.reset();
        refresh_versions();
    } else if (const auto* picked = std::get_if<table::RowSelected>(&event)) {
        // Picking a group row gives no id, so it clears the selection as well.
        selected_ = id_of(picked->row);
        refresh_versions();
    } else if (const auto* hit = std::get_if<table::CellHit>(&event)) {
        const std::optional<std::string> id = id_of(hit->row);
        // Hits on groups or with other action codes leave here, before the selection is touched.
        if (!id || (hit->code != kVersionLinkAction && hit->code != kOwnerAction)) return;
        selected_ = *id;
        // The path comes from the table itself, so it can be set as it stands, without going
        // through selection_key.
        list_.state().set_selection(hit->row);
        if (hit->code == kVersionLinkAction) {
            // A settle of the divider still pending would fight the opening; both calls drop it.
            if (versions_pane_.collapsed()) versions_pane_.set_collapsed_animated(false);
            else versions_pane_.set_collapsed(false);
            refresh_versions();
        } else {
            queue(BrowserCommand::Kind::kVisit);
        }
    } else if (const auto* header = std::get_if<table::HeaderClicked>(&event)) {
        constexpr std::array<std::pair<std::string_view, SortColumn>, 4> kSorts = {
            {{"Name", SortColumn::kName}, {"Owner", SortColumn::kOwner}, {"Modified", SortColumn::kModified},
             {"Sharing", SortColumn::kSharing}}};
        const auto found = std::ranges::find(kSorts, std::string_view(header->column),
                                             &std::pair<std::string_view, SortColumn>::first);
        // A click on a header outside the list above, such as "Version", leaves the sorting alone.
        if (found == kSorts.end()) return;
        // A second click on the same header reverses the direction; a new column always begins
        // ascending.
        if (found->second == sort_column_) {
            ascending_ = !ascending_;
        } else {
            sort_column_ = found->second;
            ascending_ = true;
        }
        rebuild();
    }
}

// Brings the version state in line with the selection. It may be called after any change, since
// the checks below keep repeated calls from queuing the same fetch again.
void Browser::refresh_versions() {
    if (!selected_) {
        versions_.clear();
        versions_mine_ = false;
        // Forgetting the key lets the same dashboard be asked for again when it is next selected.
        versions_key_.reset();
        return;
    }
    // A collapsed pane fetches nothing; the calls that open it come through here again.
    if (versions_pane_.collapsed()) return;
    const BrowserRow* row = row_by_id(*selected_);
    const std::uint32_t latest = row ? row->latest_version : 0;
    // Nothing to do while this dashboard's versions are loading, or when the loaded list already
    // reaches the latest version in the listing.
    if (versions_.previewed() == *selected_ && (versions_.loading() || (versions_.loaded() && versions_.latest() == latest)))
        return;
    // One request for each pair of id and latest version in a row: a dashboard at version 3 is
    // asked for once, and again when a new listing shows it at version 4.
    if (versions_key_ && versions_key_->first == *selected_ && versions_key_->second == latest) return;
    versions_key_ = {*selected_, latest};
    versions_.set_previewed(*selected_);
    queue(BrowserCommand::Kind::kFetchVersions);
}

}  // namespace velmar::dashboard_browser
