// Mirroring the workspace, layout and the per-frame preparation of the table and the editor.
#include "agentdata/sql_pane/pane.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "agentdata/agentdata/row_texts.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace velmar::sql_pane {
namespace {

constexpr float kEditorFont = 13.0f;
constexpr float kEditorLine = 19.0f;
constexpr float kEditorPadding = 8.0f;
constexpr float kTabStrip = 34.0f;
constexpr float kToolbar = 40.0f;
constexpr float kBar = 32.0f;
constexpr float kStatus = 32.0f;
constexpr float kCatalogueRow = 24.0f;
constexpr float kCatalogueHeader = 34.0f;
constexpr std::size_t kServerTextLimit = 200;


ui_edit::FieldStyle filter_style() {
    ui_edit::FieldStyle style;
    style.font_size = 12.0f;
    style.line_height = 16.0f;
    style.height = 24.0f;
    return style;
}

}  // namespace

std::string result_status_line(std::uint64_t rows, std::uint64_t elapsed_ms, std::string_view executed_as) {
    return fmt::format("{} row{} · {} ms · as {}", rows, rows == 1 ? "" : "s", elapsed_ms, executed_as);
}

std::string shown_server_text(std::string_view text) {
    const std::string_view trimmed = unicode::trim(text);
    std::size_t at = 0;
    for (std::size_t count = 0; count < kServerTextLimit; ++count) {
        if (at >= trimmed.size()) return std::string(trimmed);
        at += std::max<std::size_t>(1, utf8::sequence_length(trimmed, at));
    }
    if (at >= trimmed.size()) return std::string(trimmed);
    return std::string(trimmed.substr(0, at)) + "…";
}

SqlPane::SqlPane(FontSystem& fonts)
    : fonts_(fonts),
      filter_field_("Filter rows…", "", ui_edit::printable_char, filter_style(), fonts),
      relation_filter_("Filter relations…", "", ui_edit::printable_char, filter_style(), fonts) {
    table_.settings.zebra = true;
    table_.settings.row_lines = true;
    table_.settings.horizontal_scroll = true;
    table_.settings.row_height = 24.0f;
    table_.settings.header_row_height = 28.0f;
    // The tree column only names the row (its key, or its position): a narrow gutter.
    table_.settings.tree_column_width = 56.0f;
    for (ui_splits::Split* split : {&catalogue_split_, &editor_split_}) {
        split->divider = 1.0f;
        split->grab_thickness = 11.0f;
    }
    catalogue_split_.fraction = 0.22f;
    catalogue_split_.min_first = 160.0f;
    catalogue_split_.min_second = 360.0f;
    editor_split_.vertical = true;
    editor_split_.fraction = 0.38f;
    editor_split_.min_first = 120.0f;
    editor_split_.min_second = 120.0f;
}

ui_edit::TextEdit* SqlPane::editor() {
    if (!current_tab_) return nullptr;
    const auto found = editors_.find(*current_tab_);
    return found == editors_.end() ? nullptr : found->second.get();
}

const ui_edit::TextEdit* SqlPane::editor() const { return const_cast<SqlPane*>(this)->editor(); }

std::string SqlPane::editor_text() const {
    const ui_edit::TextEdit* edit = editor();
    return edit ? edit->text() : std::string();
}

std::size_t SqlPane::shown_row_count() const {
    if (view_) return view_->order.size();
    return raw_ ? raw_->page.rows.size() : 0;
}

void SqlPane::sync(const sql_workspace::SqlWorkspace& workspace) {
    if (seen_generation_ == workspace.generations().generation) return;
    seen_generation_ = workspace.generations().generation;
    dirty_ = true;

    // Tabs: an editor a tab, made with the tab's first text and kept while the tab lives.
    chips_.clear();
    for (const sql_workspace::SqlTab& tab : workspace.tabs()) {
        chips_.push_back({tab.id, tab.title, tab.link, {}, {}});
        if (!editors_.contains(tab.id)) {
            auto edit = std::make_unique<ui_edit::TextEdit>(kEditorFont, kEditorLine, kEditorPadding, "monospace", fonts_);
            edit->insert_str(tab.initial_text, fonts_);
            edit->editor().set_cursor({0, 0});
            editors_.emplace(tab.id, std::move(edit));
            sent_texts_[tab.id] = tab.initial_text;
        }
    }
    std::erase_if(editors_, [&](const auto& entry) { return !workspace.find_tab(entry.first); });
    std::erase_if(sent_texts_, [&](const auto& entry) { return !workspace.find_tab(entry.first); });
    const bool switched = current_tab_ != workspace.current_tab();
    if (switched && (focus_ == PaneFocus::kResultTable || focus_ == PaneFocus::kResultFilter)) focus_ = PaneFocus::kNone;
    current_tab_ = workspace.current_tab();
    const sql_workspace::SqlTab* tab = current_tab_ ? workspace.find_tab(*current_tab_) : nullptr;
    current_schema_ = tab ? tab->schema : std::string();

    const sql_workspace::Generations& generations = workspace.generations();
    if (seen_catalogue_ != generations.catalogue) {
        seen_catalogue_ = generations.catalogue;
        catalog_ = workspace.catalogue();
        rebuild_catalogue();
    }
    level_ = catalog_ && tab ? catalog_->level_of(tab->schema) : agentdata::SchemaAccess::kViewer;
    selected_relation_ = workspace.selected_relation();
    notices_ = workspace.notices();
    pending_ = workspace.pending_confirm();
    if (seen_dock_ != generations.dock) {
        seen_dock_ = generations.dock;
        dock_ = workspace.row_dock();
        dock_field_.reset();  // another row, or none: the chosen field went with it
    }
    link_state_ = workspace.link_state();
    write_running_ = current_tab_ && workspace.has_write_job(*current_tab_);
    adopt_result(current_tab_ ? workspace.tab_run(*current_tab_) : nullptr);
    // The field shows the tab's own filter; while the user types in it, it leads.
    if (focus_ != PaneFocus::kResultFilter && filter_field_.text() != filter_.text) {
        filter_field_.edit.select_all(fonts_);
        if (filter_.text.empty()) filter_field_.edit.backspace(fonts_);
        else filter_field_.insert_text(filter_.text, fonts_);
    }
    refresh_kind();
    rebuild_status();
}

void SqlPane::adopt_result(const sql_workspace::TabRun* run) {
    sql_workspace::SharedPage raw = run ? run->raw_page : nullptr;
    sql_workspace::SharedView view = run ? run->view : nullptr;
    error_ = run ? run->error : std::nullopt;
    target_ = run ? run->target : std::nullopt;
    plan_ = run ? run->plan : std::nullopt;
    affected_ = run ? run->affected : std::nullopt;
    busy_ = run && run->busy;
    preparing_ = run && run->preparing;
    elapsed_ms_ = run ? run->elapsed_ms : 0;
    executed_as_ = run ? run->executed_as : std::string();
    sort_ = run ? run->sort : std::nullopt;
    filter_ = run ? run->filter : table::FilterSpec{};
    if (raw == raw_ && view == view_) return;
    const bool new_page = raw != raw_;
    // The last reference to a big page may be this one: the host drops it off the frame thread.
    if (raw_) retired_.emplace_back(std::exchange(raw_, nullptr));
    if (view_) retired_.emplace_back(std::exchange(view_, nullptr));
    raw_ = std::move(raw);
    view_ = std::move(view);
    if (new_page) selected_rows_.clear();
    if (!raw_) {
        table_.set_view(table::TableView{});
        return;
    }
    table::TableView table_view;
    table_view.rows = view_ ? sql_workspace::table_rows(view_) : sql_workspace::table_rows(raw_);
    table::ColumnInfo key = table::ColumnInfo::keyed("#");
    key.hidden = true;
    table_view.columns.columns.push_back(std::move(key));
    for (const agentdata::PageColumn& column : raw_->page.columns) {
        table::ColumnInfo info = table::ColumnInfo::keyed(column.name);
        if (column.display_class == agentdata::DisplayClass::kNumber) info.align = 2;
        table_view.columns.columns.push_back(std::move(info));
    }
    table_.set_view(std::move(table_view));
    table_.set_sort_column(sort_ ? std::optional<std::string>(sort_->column) : std::nullopt);
    table_.set_sort_descending(sort_ && sort_->descending);
}

// A line a schema with its summary, then its relations that pass the filter (system ones last).
void SqlPane::rebuild_catalogue() {
    catalogue_filter_ = relation_filter_.text();
    catalogue_.clear();
    if (!catalog_) return;
    const auto summaries = agentdata::schema_summaries(*catalog_);
    for (const agentdata::CatalogRow& row : catalog_->browse_rows(catalogue_filter_)) {
        std::string detail;
        if (!row.relation) {
            const auto summary = std::ranges::find(summaries, row.schema, &std::pair<std::string, std::string>::first);
            if (summary != summaries.end()) detail = summary->second;
        } else if (row.rows) {
            detail = std::to_string(*row.rows);
        }
        catalogue_.push_back({row.schema, row.relation, std::move(detail), row.kind, {}});
    }
}

void SqlPane::refresh_kind() { kind_ = agentdata::statement::classify(editor_text()); }

void SqlPane::rebuild_status() {
    if (error_) {
        status_ = shown_server_text(error_->message);
    } else if (busy_ && !raw_) {
        status_ = "Running…";
    } else if (preparing_) {
        status_ = "Preparing the rows…";
    } else if (affected_) {
        status_ = fmt::format("{} row{} changed", *affected_, *affected_ == 1 ? "" : "s");
    } else if (plan_shown()) {
        status_ = "Plan";
    } else if (raw_) {
        status_ = result_status_line(shown_row_count(), elapsed_ms_, executed_as_);
    } else {
        status_.clear();
    }
}

void SqlPane::layout(Rect rect) {
    rect_ = rect;
    catalogue_split_.rect = rect;
    catalogue_split_.scale = pixel_scale_;
    catalogue_area_ = catalogue_split_.first_rect();
    work_area_ = catalogue_split_.second_rect();
    const float x = work_area_.x, w = work_area_.width;
    tab_strip_ = {x, rect.y, w, kTabStrip};
    toolbar_ = {x, rect.y + kTabStrip, w, kToolbar};
    const float top = rect.y + kTabStrip + kToolbar;
    editor_split_.rect = {x, top, w, std::max(0.0f, rect.y + rect.height - top)};
    editor_split_.scale = pixel_scale_;
    editor_area_ = editor_split_.first_rect();
    // The bars, the status line and the table share the split's second side (frame()).
    const Rect below = editor_split_.second_rect();
    status_bar_ = {x, below.y, w, kStatus};
    table_area_ = {x, below.y + kStatus, w, std::max(0.0f, below.height - kStatus)};
    refresh_ = {catalogue_area_.x + catalogue_area_.width - 30.0f, rect.y + 5.0f, 24.0f, 24.0f};
    run_ = {x + 10.0f, toolbar_.y + 6.0f, 132.0f, 28.0f};
    explain_ = {run_.x + run_.width + 8.0f, run_.y, 84.0f, 28.0f};
    more_ = {x + w - 38.0f, toolbar_.y + 7.0f, 26.0f, 26.0f};
    dock_toggle_ = {more_.x - 30.0f, more_.y, 26.0f, 26.0f};
    open_in_define_ = {dock_toggle_.x - 30.0f, more_.y, 26.0f, 26.0f};
}

std::uint8_t SqlPane::cursor_kind_at(float x, float y) const {
    const ui_paint::Point at{x, y};
    if (catalogue_split_.drag || catalogue_split_.hit_divider(at)) return 0;
    if (editor_split_.drag || editor_split_.hit_divider(at)) return 1;
    return 2;
}

void SqlPane::frame(const ui_paint::Theme& theme, float pixel_scale) {
    pixel_scale_ = pixel_scale;
    // Painted records point at these buffers until the frame is drawn: they are let go of only
    // here, between frames, once they hold texts of closed tabs and old results.
    if (labels_.size() > 512) labels_.clear();
    if (runs_.size() > 1024) runs_.clear();
    palette_ = table::table_palette_for_theme(theme);
    multi_select_wash_ = palette_.tone_3;  // the table's own selected-row wash

    // Bars stack under the editor only while they have something to say.
    float y = editor_area_.y + editor_area_.height + 1.0f;
    const float x = work_area_.x, w = work_area_.width;
    notice_bar_ = notices_.empty() ? Rect{} : Rect{x, y, w, kBar};
    y += notice_bar_.height;
    const bool confirming = pending_ && pending_->tab == current_tab_;
    confirm_bar_ = confirming ? Rect{x, y, w, kBar + 6.0f} : Rect{};
    y += confirm_bar_.height;
    status_bar_ = {x, y, w, kStatus};
    y += kStatus;
    // The row dock takes the right of the results while it shows a row.
    const float below = std::max(0.0f, rect_.y + rect_.height - y);
    const float dock_width = dock_shown() ? std::clamp(std::round(w * 0.3f), 240.0f, std::max(240.0f, w - 320.0f)) : 0.0f;
    table_area_ = {x, y, std::max(0.0f, w - dock_width - (dock_width > 0.0f ? 1.0f : 0.0f)), below};
    dock_area_ = dock_width > 0.0f ? Rect{x + w - dock_width, y, dock_width, below} : Rect{};
    close_dock_ = dock_width > 0.0f ? Rect{dock_area_.x + dock_width - 30.0f, y + 6.0f, 24.0f, 24.0f} : Rect{};
    // The dock's authoring buttons sit at its foot: edit and delete, then restore under them.
    const float foot = dock_area_.y + dock_area_.height - 36.0f;
    const bool room = dock_width > 0.0f && dock_area_.height > 200.0f;
    const float button_width = std::floor((dock_width - 32.0f) / 2.0f);
    edit_row_ = room ? Rect{dock_area_.x + 12.0f, foot - 32.0f, button_width, 26.0f} : Rect{};
    delete_row_ = room ? Rect{edit_row_.x + button_width + 8.0f, foot - 32.0f, button_width, 26.0f} : Rect{};
    restore_row_ = room ? Rect{dock_area_.x + 12.0f, foot, dock_width - 24.0f, 26.0f} : Rect{};
    dock_fields_.clear();
    const float fields_end = room ? edit_row_.y - 8.0f : dock_area_.y + dock_area_.height;
    for (std::size_t field = 0; field < dock_.values.size(); ++field) {
        const float top = dock_area_.y + 36.0f + 20.0f * static_cast<float>(field);
        if (dock_width <= 0.0f || top + 20.0f > fields_end) break;
        dock_fields_.push_back({dock_area_.x + 6.0f, top, dock_width - 12.0f, 20.0f});
    }
    dismiss_ = notices_.empty() ? Rect{} : Rect{x + w - 30.0f, notice_bar_.y + 4.0f, 24.0f, 24.0f};
    confirm_ = confirming ? Rect{x + w - 256.0f, confirm_bar_.y + 6.0f, 150.0f, 26.0f} : Rect{};
    cancel_ = confirming ? Rect{x + w - 98.0f, confirm_bar_.y + 6.0f, 86.0f, 26.0f} : Rect{};

    // Result tools from the right: Export CSV, Copy, then the "Load more" link.
    float right = x + w - 10.0f;
    const bool has_rows = raw_ && !raw_->page.rows.empty();
    export_ = has_rows ? Rect{right - 96.0f, status_bar_.y + 4.0f, 96.0f, 24.0f} : Rect{};
    right = has_rows ? export_.x - 8.0f : right;
    copy_ = has_rows ? Rect{right - 60.0f, status_bar_.y + 4.0f, 60.0f, 24.0f} : Rect{};
    right = has_rows ? copy_.x - 14.0f : right;
    const bool more = raw_ && raw_->page.more;
    const float link_width = more ? text("Load more", 12.0f, 500).first_line_width() : 0.0f;
    load_more_ = more ? Rect{right - link_width, status_bar_.y + 7.0f, link_width, 18.0f} : Rect{};
    right = more ? load_more_.x - 14.0f : right;
    filter_field_.rect = raw_ ? Rect{right - 180.0f, status_bar_.y + 4.0f, 180.0f, 24.0f} : Rect{};
    filter_field_.prepare(fonts_);

    // Tab chips and the "+" after them.
    float chip_x = tab_strip_.x + 8.0f;
    for (TabChip& chip : chips_) {
        const float width = std::min(180.0f, text(chip.title, 12.0f, 500).first_line_width() + 42.0f);
        chip.rect = {chip_x, tab_strip_.y + 5.0f, width, tab_strip_.height - 5.0f};
        chip.close = {chip.rect.x + chip.rect.width - 22.0f, chip.rect.y + (chip.rect.height - 16.0f) / 2.0f, 16.0f, 16.0f};
        chip_x += width + 4.0f;
    }
    new_tab_ = {chip_x + 2.0f, tab_strip_.y + 7.0f, 22.0f, 22.0f};

    // The relation filter, then the catalogue lines under it.
    relation_filter_.rect = {catalogue_area_.x + 10.0f, catalogue_area_.y + kCatalogueHeader, catalogue_area_.width - 20.0f, 24.0f};
    relation_filter_.prepare(fonts_);
    if (relation_filter_.text() != catalogue_filter_) rebuild_catalogue();
    float line_y = catalogue_area_.y + kCatalogueHeader + 32.0f;
    for (CatalogueLine& line : catalogue_) {
        line.rect = {catalogue_area_.x, line_y, catalogue_area_.width, kCatalogueRow};
        line_y += kCatalogueRow;
    }

    if (ui_edit::TextEdit* edit = editor()) {
        edit->set_width(editor_area_.width, fonts_);
        edit->reshape(fonts_);
        edit->prepare({}, editor_area_.height);
    }
    if (raw_) {
        table_.rect = {0.0f, 0.0f, table_area_.width, table_area_.height};
        table_.settings.pixel_scale = pixel_scale;
        table_.paint(fonts_, palette_, pixel_scale);
    }
}

const ui_paint::TextBuffer& SqlPane::text(std::string_view value, float size, std::uint16_t weight, bool mono) {
    std::string key = fmt::format("{}|{}|{}|{}", size, weight, mono ? 1 : 0, value);
    auto found = labels_.find(key);
    if (found == labels_.end()) {
        ui_paint::TextBuffer buffer(size, std::round(size * 1.4f));
        ui_paint::TextAttrs attrs;
        attrs.weight = weight;
        if (mono) attrs.family = "monospace";
        buffer.set_text(value, attrs);
        buffer.shape(fonts_);
        found = labels_.emplace(std::move(key), std::move(buffer)).first;
    }
    return found->second;
}

}  // namespace velmar::sql_pane
