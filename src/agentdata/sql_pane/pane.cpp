// Mirroring the workspace, layout and the per-frame preparation of the table and the editor.
#include "agentdata/sql_pane/pane.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "agentdata/agentdata/row_texts.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "paint/render_core/layout_helpers.hpp"
#include "ui/highlight/sql_highlighter.hpp"

namespace velmar::sql_pane {
namespace {

constexpr std::size_t kServerTextLimit = 200;

// The dock table's cells: a column's name in the muted ink, its value in the field ink (an
// empty value muted too).
constexpr std::uint16_t kDockCellKind = 40;
class DockCell final : public table::CellRenderer {
public:
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        const DockField& field = static_cast<const DockRows&>(cell.tree).row(cell.node);
        constexpr float kInset = 10.0f;
        const table::Rect box{rect.x + kInset, rect.y, std::max(rect.width - 2.0f * kInset, 0.0f), rect.height};
        constexpr std::uint8_t kLeft = 1;
        if (cell.column == 0) {
            ops.push_text(0, field.column, box, kLeft, cell.palette.muted);
        } else {
            ops.push_text(1, sql_workspace::clamp_cell_text(field.value.to_display_text()), box, kLeft,
                          field.value.is_null() ? cell.palette.muted : cell.palette.text);
        }
    }
};

// The relation filter reads as body text; the result filter, in the status line, a size smaller.
ui_edit::FieldStyle filter_style(const SqlPaneLook& look, bool body) {
    ui_edit::FieldStyle style;
    style.font_size = body ? look.body_size : look.small_size + 1.0f;
    style.line_height = body ? look.body_line : look.small_line + 2.0f;
    style.height = body ? look.body_line + 10.0f : look.button_height;
    style.padding = look.space_s;
    return style;
}

// The rows' filter strip in the small text, its fields as high as the square buttons.
table::FilterStyle result_filter_style(const SqlPaneLook& look) {
    table::FilterStyle style;
    style.text_size = style.edit_size = style.placeholder_size = look.small_size;
    style.line_height = style.edit_line_height = style.placeholder_line_height = look.small_line;
    style.field_height = look.square_button;
    style.padding = look.space_s;
    return style;
}

}  // namespace

std::string result_status_line(std::uint64_t rows, std::uint64_t elapsed_ms, std::string_view executed_as) {
    return fmt::format("{} row{} · {} ms · as {}", rows, rows == 1 ? "" : "s", elapsed_ms, executed_as);
}

std::string error_status_line(std::string_view message) {
    std::string_view line = message.substr(0, message.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Only the length is capped: a server may send a message of any size.
    const std::string_view shown = utf8::first_chars(line, kServerTextLimit);
    if (shown.size() == line.size()) return std::string(line);
    return std::string(shown) + "…";
}

bool versions_equal(std::span<const agentdata::SchemaVersion> a, std::span<const agentdata::SchemaVersion> b) {
    return std::ranges::equal(a, b);
}

std::vector<std::string> schema_version_lines(std::vector<agentdata::SchemaVersion> versions) {
    using Kind = agentdata::VersionStatus::Kind;
    if (versions.empty()) return {};
    std::ranges::stable_sort(versions, [](const agentdata::SchemaVersion& a, const agentdata::SchemaVersion& b) {
        const bool a_applied = a.status.kind == Kind::kApplied, b_applied = b.status.kind == Kind::kApplied;
        if (a_applied != b_applied) return !a_applied;
        if (a.at != b.at) return a.at > b.at;
        return a.n > b.n;
    });
    constexpr std::size_t kShown = 4;
    std::vector<std::string> lines{"Versions"};
    for (std::size_t index = 0; index < versions.size() && index < kShown; ++index) {
        const agentdata::SchemaVersion& version = versions[index];
        std::string state;
        switch (version.status.kind) {
            case Kind::kApplied: state = fmt::format("v{} · applied", version.n); break;
            case Kind::kRehearsedOk: state = "draft · ok"; break;
            case Kind::kRehearsalFailed: state = fmt::format("draft · failed: {}", version.status.message); break;
            case Kind::kNotRehearsed: state = "draft · not rehearsed"; break;
        }
        std::string_view note = version.note;
        note = note.substr(0, note.find('\n'));
        if (note.ends_with('\r')) note.remove_suffix(1);
        note = unicode::trim(note);
        lines.push_back(note.empty() ? std::move(state) : fmt::format("{} · {}", state, note));
    }
    if (versions.size() > kShown) lines.push_back(fmt::format("… and {} earlier", versions.size() - kShown));
    return lines;
}

std::array<std::string, 2> schema_identity_lines(const agentdata::Catalog* catalog, std::optional<std::string_view> schema) {
    if (!catalog || !schema) return {};
    const agentdata::CatalogSchema* entry = catalog->find_schema(*schema);
    if (!entry) return {};
    constexpr std::array<std::string_view, 3> kLevels{"Viewer", "Editor", "Owner"};
    return {fmt::format("{} v{} · schema {}", entry->asset, entry->version, entry->name),
            fmt::format("You are {}", kLevels[static_cast<std::size_t>(entry->my_level)])};
}

ResultRelationFacts result_relation_facts(const agentdata::Catalog* catalog,
                                          const std::optional<sql_workspace::RelationRef>& relation) {
    if (!catalog || !relation) return {};
    const agentdata::CatalogRelation* found = catalog->find_relation(relation->schema, relation->relation);
    if (!found) return {};
    return {found->kind, found->rows};
}

std::string result_header_subtitle(const agentdata::Catalog* catalog,
                                   const std::optional<sql_workspace::RelationRef>& result_relation,
                                   std::optional<std::string_view> selected_schema) {
    if (result_relation) {
        const ResultRelationFacts facts = result_relation_facts(catalog, result_relation);
        constexpr std::array<std::string_view, 3> kKinds{"table", "view", "system table"};
        const std::string_view word = kKinds[static_cast<std::size_t>(facts.kind)];
        return facts.rows ? fmt::format("{} · {} rows", word, *facts.rows) : std::string(word);
    }
    return selected_schema ? std::string(*selected_schema) : std::string();
}

std::string result_row_count(std::size_t shown, const ResultRelationFacts& facts, bool more_to_load) {
    if (facts.rows && facts.kind == agentdata::SqlRelationKind::kTable && more_to_load)
        return fmt::format("{} of {} rows", shown, *facts.rows);
    return fmt::format("{} row{}", shown, shown == 1 ? "" : "s");
}

std::string delete_rows_label(std::size_t selected) {
    return selected > 1 ? fmt::format("Delete {} rows", selected) : std::string("Delete row");
}

SqlPane::SqlPane(FontSystem& fonts)
    : fonts_(fonts),
      strip_(std::make_unique<table::FilterStrip>(result_filter_style(look_), fonts)),
      relation_filter_("Filter relations…", "", ui_edit::printable_char, filter_style(look_, true), fonts) {
    table_.settings.zebra = true;
    table_.settings.row_lines = true;
    table_.settings.horizontal_scroll = true;
    apply_table_look();
    for (ui_splits::Split* split : {&catalogue_split_, &editor_split_, &dock_split_}) {
        split->divider = 1.0f;
        split->grab_thickness = 11.0f;
    }
    catalogue_table_.settings.header_row_height = 0.0f;
    catalogue_table_.settings.header_rule = false;
    catalogue_table_.settings.selection_inset = 6.0f;
    dock_table_.settings.header_row_height = 0.0f;
    dock_table_.settings.header_rule = false;
    dock_table_.settings.selection_inset = 4.0f;
    // The tree column names the row, by its key: the column's name.
    dock_table_.set_cell_renderer(kDockCellKind, std::make_shared<DockCell>());
    dock_table_.set_cell_renderer(table::kTreeCellKind, std::make_shared<DockCell>());
    catalogue_split_.fraction = 0.22f;
    catalogue_split_.min_first = 160.0f;
    catalogue_split_.min_second = 360.0f;
    editor_split_.vertical = true;
    editor_split_.fraction = 0.38f;
    editor_split_.min_first = 120.0f;
    editor_split_.min_second = 120.0f;
    dock_split_.fraction = 0.72f;
    dock_split_.min_first = 320.0f;
    dock_split_.min_second = 180.0f;
    dock_split_.collapse_duration = dock_split_.progress_duration = 0.28f;
    // Closing the dock gives the results the whole width.
    dock_split_.collapse_size_fn = [](float extent, float divider) { return extent - divider; };
}

void SqlPane::apply_table_look() {
    table_.settings.row_height = look_.table_row_height;
    table_.settings.header_row_height = look_.header_height;
    // The tree column only names the row (its key, or its position): a narrow gutter.
    table_.settings.tree_column_width = 2.0f * look_.header_height;
}

void SqlPane::set_look(const SqlPaneLook& look) {
    if (look == look_) return;
    look_ = look;
    apply_table_look();
    install_catalogue_cells();
    relation_filter_.set_style(filter_style(look_, true), fonts_);
    strip_->set_style(result_filter_style(look_), fonts_);  // an open filter keeps its texts
    for (QueryTabView& view : tabs_) view.editor->set_metrics(look_.editor_size, look_.editor_line, look_.space_s, fonts_);
    // Painted records may still point at the old shapes: they go with the next build().
    labels_stale_ = true;
    dirty_ = true;
    layout(rect_);
}

void SqlPane::reshape_text() {
    for (QueryTabView& view : tabs_) view.editor->reshape(fonts_);
    tab_strip_.refit_labels(fonts_);
    for (table::Table* grid : {&table_, &catalogue_table_, &dock_table_}) grid->clear_text_cache();
    relation_filter_.restyle(fonts_);
    strip_->remeasure(fonts_);
    install_catalogue_cells();
    // Painted records may still point at the old shapes: they go with the next build().
    labels_stale_ = true;
    dirty_ = true;
    place_tabs();
    layout(rect_);
}

TabStripStyle tab_strip_style(const SqlPaneLook& look, const ui_paint::Theme& theme, const ui_paint::Linear& accent) {
    // Title paddings, the close mark's reserve and the gap after it, small to large.
    static constexpr std::array<std::array<float, 4>, 3> kPresets{{{10.0f, 8.0f, 14.0f, 4.0f},
                                                                   {12.0f, 10.0f, 16.0f, 6.0f},
                                                                   {14.0f, 12.0f, 18.0f, 8.0f}}};
    TabStripStyle style;
    style.paddings = kPresets[std::min<std::size_t>(look.density, 2)];
    style.corner_radius = std::min(theme.corner_radius, 6.0f);
    const bool dark = ui_paint::luminance(accent) < 0.5f;
    style.hover_tint = dark ? Rgba{255, 255, 255, 0.08f} : Rgba{0, 0, 51, 0.06f};
    style.press_tint = dark ? Rgba{255, 255, 255, 0.12f} : Rgba{0, 0, 45, 0.09f};
    style.text = ui_paint::from_word(theme.muted_ink);
    style.current_text = ui_paint::from_word(theme.field_ink);
    return style;
}

void SqlPane::restyle_tabs(const ui_paint::Theme& theme) {
    tab_style_ = tab_strip_style(look_, theme, theme.ground);
    if (tab_strip_.tab_count() < 2) {
        tab_style_.paddings[2] = tab_style_.paddings[3] = 0.0f;
    } else {
        tab_style_.paddings[2] = std::max(tab_style_.paddings[2], look_.square_button);
    }
    const SqlPaneLook& l = look_;
    const auto rgb = [](Rgba colour) { return tabpane::Rgb{colour.r, colour.g, colour.b}; };
    const float close_side = tab_style_.paddings[2], close_gap = tab_style_.paddings[3];
    const float pad = tab_style_.paddings[0], end_pad = tab_style_.paddings[1];
    const float plus_side = l.icon_button + 2.0f;
    tabpane::SecondaryStripStyle& strip = strip_style_;
    strip.rule = divider_ink(theme, theme.ground);
    strip.underline = theme.accent;
    strip.hover = ui_paint::to_linear(tab_style_.hover_tint);
    strip.underline_thickness = 2.0f;
    strip.hover_radius = tab_style_.corner_radius;
    strip.hover_inset = l.space_xs;
    strip.slide_duration = 0.18f;
    strip.hovered_title = strip.selected_title = rgb(tab_style_.current_text);
    tabpane::TabStyle& tab = strip.tab;
    tab.header_height = std::max(tab_strip_area_.height - l.space_s, 0.0f);
    // The "+" sits just after the last header; Run and Explain keep the strip's right end.
    tab.flare_radius = 0.0f;
    tab.small_gap = 2.0f;
    tab.plus_to_actions_gap = strip_reserve_ + 4.0f;
    tab.tab_padding_left = pad;
    // A header ends in its close mark and the gap after it, or in the end padding without one.
    tab.close_size = close_side;
    tab.title_close_gap = close_side > 0.0f ? l.space_xs : 0.0f;
    tab.tab_padding_right = close_side > 0.0f ? close_gap + l.space_xs : end_pad + l.space_xs;
    tab.min_tab_width = close_side + close_gap + pad + l.space_l;
    tab.button_size = plus_side;
    tab.plus_icon_size = plus_side - 6.0f;
    tab.close_icon_size = l.menu_icon - 2.0f;
    tab.button_corner_radius = tab_style_.corner_radius;
    tab.title_font_size = l.small_size;
    tab.title_line_height = l.small_line;
    tab.switch_duration = 0.18f;
    tab.button_idle = Rgba{0, 0, 0, 0.0f};
    tab.button_hover = tab_style_.hover_tint;
    tab.button_pressed = tab_style_.press_tint;
    tab.icon_idle = tab_style_.text;
    tab.icon_hover = tab.icon_pressed = tab_style_.current_text;
    tab.title_colour = rgb(tab_style_.text);
}

void SqlPane::sync_tab_strip() {
    const bool same = tab_ids_.size() == model_tabs_.size() &&
                      std::ranges::equal(tab_ids_, model_tabs_, {}, {}, [](const TabChip& tab) { return tab.id; });
    const auto model_tab = [&](TabId id) -> const TabChip* {
        const auto found = std::ranges::find(model_tabs_, id, &TabChip::id);
        return found == model_tabs_.end() ? nullptr : &*found;
    };
    const auto strip_ids = [&] {
        tab_ids_.clear();
        for (std::size_t index = 0; index < tab_strip_.tab_count(); ++index) tab_ids_.push_back(header_tab(index).item.id);
    };
    if (same) {
        // Matched by tab, not by place: a header being dragged has left its place in the strip.
        for (std::size_t index = 0; index < tab_strip_.tab_count(); ++index)
            if (const TabChip* tab = model_tab(header_tab(index).item.id);
                tab && tab_strip_.strip().items[index].label.text() != tab->title)
                tab_strip_.set_title(index, tab->title);
    } else {
        if (tab_strip_.holds_press()) {
            // Tabs came or went under a drag: the drag ends where the headers now stand.
            tab_strip_.release();
            if (pressed_ == Control::kTab) pressed_ = Control::kNone;
            strip_ids();
        }
        const auto listed = [&](TabId id) {
            return std::ranges::any_of(model_tabs_, [&](const TabChip& tab) { return tab.id == id; });
        };
        for (std::size_t index = tab_strip_.tab_count(); index-- > 0;) {
            if (listed(header_tab(index).item.id)) continue;
            tab_strip_.remove_tab(index);
            tab_ids_.erase(tab_ids_.begin() + static_cast<std::ptrdiff_t>(index));
        }
        bool prefix = tab_ids_.size() <= model_tabs_.size();
        for (std::size_t index = 0; prefix && index < tab_ids_.size(); ++index) prefix = tab_ids_[index] == model_tabs_[index].id;
        if (!prefix) {
            while (tab_strip_.tab_count() > 0) tab_strip_.remove_tab(tab_strip_.tab_count() - 1);
            tab_ids_.clear();
        }
        for (std::size_t index = tab_ids_.size(); index < model_tabs_.size(); ++index) {
            const TabChip& tab = model_tabs_[index];
            (void)tab_strip_.add_tab({tab.title, std::make_unique<QueryTabComponent>(TabHeaderItem{tab.id, tab.link})},
                                     strip_style_, fonts_);
            tab_ids_.push_back(tab.id);
        }
    }
    for (std::size_t index = 0; index < tab_strip_.tab_count(); ++index)
        if (const TabChip* tab = model_tab(header_tab(index).item.id)) header_tab(index).item.link = tab->link;
    place_tabs();
}

void SqlPane::select_current_header() {
    if (!current_tab_) return;
    const auto at = std::ranges::find(tab_ids_, *current_tab_);
    if (at == tab_ids_.end()) return;
    const auto index = static_cast<std::size_t>(at - tab_ids_.begin());
    if (tab_strip_.selected_index() != index && index < tab_strip_.tab_count()) tab_strip_.select_index(index, strip_style_);
}

void SqlPane::place_tabs() {
    const std::optional<std::size_t> chosen = tab_strip_.selected_index();
    const std::vector<Rect> rects = tab_strip_.strip().item_rects();
    const std::vector<std::pair<Rect, Rect>> fitted = tab_strip_.title_and_close_rects(fonts_);
    chips_.clear();
    for (std::size_t index = 0; index < tab_strip_.tab_count(); ++index) {
        const QueryTabComponent& tab = header_tab(index);
        // The current tab alone carries a close mark, while two tabs or more are open and the
        // mark fits inside its header.
        const Rect mark = fitted[index].second;
        const bool closes = chosen == index && strip_style_.tab.close_size > 0.0f &&
                            mark.x + mark.width <= rects[index].x + rects[index].width + 0.5f;
        chips_.push_back({tab.item.id, tab_strip_.strip().items[index].label.text(), tab.item.link, rects[index],
                          closes ? mark : Rect{}});
    }
    new_tab_ = tab_strip_.plus_rect();
}

void SqlPane::open_hidden_tabs() {
    std::vector<ui_core::MenuItem> items;
    for (const auto& [strip_id, title] : tab_strip_.hidden_titles())
        if (const std::optional<std::size_t> index = tab_strip_.strip().index_of(strip_id))
            items.push_back({fmt::format("tab:{}", header_tab(*index).item.id), title, "", true});
    if (items.empty()) return;
    const Rect caret = tab_strip_.caret_rect();
    tooltip_.clear();
    menu_.open_at(std::move(items), {caret.x, caret.y + caret.height});
}

bool QueryTabView::is_write() const {
    return editor && agentdata::statement::classify(editor->text()) == agentdata::StatementKind::kWrite;
}

QueryTabView* SqlPane::tab_view(TabId id) {
    const auto found = std::ranges::find(tabs_, id, &QueryTabView::id);
    return found == tabs_.end() ? nullptr : &*found;
}

std::optional<std::string> SqlPane::text_of_relation_tab(std::string_view schema, std::string_view relation) const {
    for (const QueryTabView& view : tabs_)
        if (view.relation && view.relation->schema == schema && view.relation->relation == relation)
            return view.editor->text();
    return std::nullopt;
}

text::TextEditor* SqlPane::editor() {
    QueryTabView* view = current_tab_ ? tab_view(*current_tab_) : nullptr;
    return view ? view->editor.get() : nullptr;
}

const text::TextEditor* SqlPane::editor() const { return const_cast<SqlPane*>(this)->editor(); }

std::string SqlPane::editor_text() const {
    const text::TextEditor* edit = editor();
    return edit ? edit->text() : std::string();
}

std::size_t SqlPane::shown_row_count() const {
    if (view_) return view_->order.size();
    return raw_ ? raw_->page.rows.size() : 0;
}

void SqlPane::sync(const sql_workspace::SqlWorkspace& workspace) {
    if (synced_generation_ == workspace.generations().generation) return;
    synced_generation_ = workspace.generations().generation;
    dirty_ = true;
    // Only the areas whose counters moved are mirrored again, with the areas that follow them.
    const sql_workspace::AreaGenerations now = workspace.area_generations();
    const std::optional<sql_workspace::AreaGenerations> before = std::exchange(synced_areas_, now);
    const auto moved = [&](sql_workspace::Area area) {
        const auto index = static_cast<std::size_t>(area);
        return !before || (*before)[index] != now[index];
    };
    using sql_workspace::Area;

    if (moved(Area::kCatalogue)) {
        catalog_ = workspace.catalogue();
        rebuild_catalogue_rows();
    }

    const sql_workspace::SqlTab* tab = current_tab_ ? workspace.find_tab(*current_tab_) : nullptr;
    if (moved(Area::kCatalogue) || moved(Area::kTabs)) {
        // Tabs: an editor a tab, made with the tab's first text and kept while the tab lives.
        model_tabs_.clear();
        std::vector<QueryTabView> views;
        views.reserve(workspace.tabs().size());
        for (const sql_workspace::SqlTab& open : workspace.tabs()) {
            model_tabs_.push_back({open.id, open.title, open.link, {}, {}});
            if (QueryTabView* kept = tab_view(open.id)) {
                views.push_back(std::move(*kept));  // its caret, selection and undo history with it
                continue;
            }
            auto edit = std::make_unique<text::TextEditor>(text::EditorStyle{
                "monospace", look_.editor_size, look_.editor_line, look_.space_s, 2, true});
            edit->set_text(open.initial_text);
            edit->set_highlighter(std::make_unique<highlight::SqlHighlighter>());
            views.push_back({std::move(edit), open.link, open.id});
            sent_texts_[open.id] = open.initial_text;
        }
        tabs_ = std::move(views);
        std::erase_if(sent_texts_, [&](const auto& entry) { return !workspace.find_tab(entry.first); });
        const bool switched = current_tab_ != workspace.current_tab();
        const std::optional<TabId> left = current_tab_;
        current_tab_ = workspace.current_tab();
        if (switched) tab_switched(workspace, left);
        sync_tab_strip();
        select_current_header();
        tab = current_tab_ ? workspace.find_tab(*current_tab_) : nullptr;

        selected_relation_ = workspace.selected_relation();
        // The user's level on the schema picked in the catalogue: what Run and the row dock may write.
        level_ = catalog_ && selected_relation_ ? catalog_->may_write(selected_relation_->schema)
                                                : agentdata::SchemaAccess::kViewer;
        const std::optional<std::string_view> schema =
            selected_relation_ ? std::optional<std::string_view>(selected_relation_->schema) : std::nullopt;
        std::vector<agentdata::SchemaVersion> versions;
        if (schema)
            if (const agentdata::SchemaListing* listing = workspace.described(selected_relation_->schema)) versions = listing->versions;
        if (!versions_equal(versions, versions_)) {
            version_lines_ = schema_version_lines(versions);
            versions_ = std::move(versions);
        }
        identity_lines_ = schema_identity_lines(catalog_ ? &*catalog_ : nullptr, schema);
    }

    const bool result_moved = moved(Area::kCatalogue) || moved(Area::kTabs) || moved(Area::kResults) || moved(Area::kJobs);
    if (result_moved) {
        {
            const QueryTabView* view = current_tab_ ? tab_view(*current_tab_) : nullptr;
            write_running_ = view && workspace.has_write_job(view->id) && view->is_write();
        }
        tab_phase_ = current_tab_ ? static_cast<std::uint8_t>(workspace.tab_phase(*current_tab_)) : sql_workspace::kNoTabPhase;
        adopt_result(current_tab_ ? workspace.tab_run(*current_tab_) : nullptr);
        result_kind_ = result_relation_facts(catalog_ ? &*catalog_ : nullptr, target_).kind;
    }
    if (result_moved || moved(Area::kStatement)) pending_ = workspace.pending_confirm();
    if (moved(Area::kDock)) {
        dock_ = workspace.row_dock();
        // Without a row in the model the next request is always sent.
        if (!dock_.is_open()) last_dock_request_.reset();
        rebuild_dock_table();  // another row, or none: the chosen field went with it
    }
    if (moved(Area::kNotices)) notices_ = workspace.notices();
    if (moved(Area::kConnection)) link_state_ = workspace.link_state();
    refresh_kind();
}

void SqlPane::tab_switched(const sql_workspace::SqlWorkspace& workspace, std::optional<TabId> left) {
    table_.state().set_selection(std::nullopt);
    selected_rows_.clear();
    selection_anchor_.reset();
    dock_row_.reset();
    queue_row_dock(pending_actions_);
    // Neither the tab left nor the tab entered keeps a filter over its rows.
    // The strip closes empty; the clears below are what the model hears of it.
    if (strip_->close(fonts_))
        while (strip_->pop_event()) {
        }
    if (focus_ == PaneFocus::kResultTable || focus_ == PaneFocus::kResultFilter) {
        caret_visible_ = true;
        focus_ = PaneFocus::kNone;
    }
    for (const std::optional<TabId>& tab : {left, current_tab_}) {
        if (!tab) continue;
        const sql_workspace::TabRun* run = workspace.tab_run(*tab);
        if (!run || run->filter == table::FilterSpec{}) continue;
        pending_actions_.push_back(action::SetTabView{run->sort, table::FilterSpec{}, *tab});
    }
}

void SqlPane::adopt_result(const sql_workspace::TabRun* run) {
    sql_workspace::SharedPage raw = run ? run->raw_page : nullptr;
    sql_workspace::SharedView view = run ? run->view : nullptr;
    error_ = run ? run->error : std::nullopt;
    target_ = run ? run->target : std::nullopt;
    plan_ = run ? run->plan : std::nullopt;
    affected_ = run ? run->affected : std::nullopt;
    busy_ = run && run->busy;
    applied_ = run ? run->applied : std::nullopt;
    advisory_ = run ? run->advisory : std::nullopt;
    preparing_ = run && run->preparing;
    elapsed_ms_ = run ? run->elapsed_ms : 0;
    executed_as_ = run ? run->executed_as : std::string();
    sort_ = run ? run->sort : std::nullopt;
    filter_ = run ? run->filter : table::FilterSpec{};
    if (raw == raw_ && view == view_) return;
    // "Load more" grows the page the user is looking at: the rows picked in it stay picked.
    const bool new_page = raw != raw_ && !(raw && raw_ && raw->extends(*raw_));
    // The last reference to a big page may be this one: the host drops it off the frame thread.
    if (raw_) retired_.emplace_back(std::exchange(raw_, nullptr));
    if (view_) retired_.emplace_back(std::exchange(view_, nullptr));
    raw_ = std::move(raw);
    view_ = std::move(view);
    if (new_page) {
        // Rows of another page: nothing of the old selection is meant, nor the dock's row, nor
        // the table's mark on a row of the same name.
        ++result_generation_;
        selected_rows_.clear();
        selection_anchor_.reset();
        dock_row_.reset();
        table_.state().set_selection(std::nullopt);
    }
    if (!raw_) {
        table_.set_view(table::TableView{});
        return;
    }
    table::TableView table_view;
    table_view.rows = view_ ? sql_workspace::table_rows(view_) : sql_workspace::table_rows(raw_);
    table_view.columns = sql_workspace::result_table_columns(*raw_);
    table_.set_view(std::move(table_view));
    table_.set_sort_column(sort_ ? std::optional<std::string>(sort_->column) : std::nullopt);
    table_.set_sort_descending(sort_ && sort_->descending);
    if (!new_page) (void)sync_row_selection();
}

// A line a schema with its summary, then its relations that pass the filter (system ones last).
void SqlPane::rebuild_catalogue_rows() {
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
        catalogue_.push_back({row.schema, row.relation, std::move(detail), row.kind, row.level, {}});
    }
    catalogue_rows_ = catalogue_rows(catalogue_);
    // The one column, "id", gives a relation row its name; the painter draws what shows.
    table::TableView view{catalogue_rows_, {}};
    table::ColumnInfo id = table::ColumnInfo::keyed("id");
    id.hidden = true;
    view.columns.columns.push_back(std::move(id));
    catalogue_table_.set_view(std::move(view));
    catalogue_table_.set_owned_rows(catalogue_rows_);
    // The schema rows are laid out again only when what they say changed.
    if (summaries != schema_summaries_) {
        schema_summaries_ = summaries;
        install_catalogue_cells();
    }
}

void SqlPane::install_catalogue_cells() {
    const SqlPaneLook& l = look_;
    CatalogueCellPainter painter;
    painter.badges = schema_summaries_;
    painter.dim = catalogue_dim_;
    painter.icon_size = l.menu_icon;
    painter.indent = l.space_xl;
    painter.gap = l.space_m;
    painter.count_width = l.wide(44.0f);  // room for a six-digit row count at the small size
    painter.text_size = l.body_size, painter.line_height = l.body_line;
    painter.detail_size = l.small_size, painter.detail_line = l.small_line;
    catalogue_table_.set_cell_renderer(table::kTreeCellKind, std::make_shared<CatalogueCellPainter>(std::move(painter)));
}

void SqlPane::frame_catalogue(const ui_paint::Theme& theme) {
    const SqlPaneLook& l = look_;
    const float top = relation_filter_.rect.y + relation_filter_.rect.height + l.space_s;
    // The versions box stands at the column's foot: two identity lines and the version lines.
    const float box = static_cast<float>(version_lines_.size() + 2) * l.small_line + 2.0f * l.space_xs;
    versions_box_ = {catalogue_area_.x, catalogue_area_.y + catalogue_area_.height - box, catalogue_area_.width,
                     std::min(box, catalogue_area_.height)};
    catalogue_table_.rect = {catalogue_area_.x, top, catalogue_area_.width, std::max(versions_box_.y - top, 0.0f)};
    catalogue_table_.settings.row_height = l.table_row_height;
    catalogue_table_.settings.text_size = l.body_size;
    catalogue_table_.settings.line_height = l.body_line;
    catalogue_table_.settings.pixel_scale = pixel_scale_;
    catalogue_table_.settings.tree_column_width = catalogue_area_.width;
    const std::optional<std::string> selected =
        selected_relation_ ? std::optional(table::join_path(selected_relation_->schema, selected_relation_->relation)) : std::nullopt;
    if (catalogue_table_.state().selected() != selected) catalogue_table_.state().set_selection(selected);
    catalogue_table_.layout();
    // The side panel's colours, the accent's wash on the selected relation.
    table::TablePalette palette = table::table_palette_for_theme(theme);
    palette.base = ui_paint::from_linear(theme.panel);
    if (palette.muted != catalogue_dim_) {  // the theme changed under the painter
        catalogue_dim_ = palette.muted;
        install_catalogue_cells();
    }
    Rgba wash = ui_paint::from_linear(theme.accent);
    wash.a *= 0.2f;
    palette.tone_3 = wash;
    catalogue_table_.paint(fonts_, palette, pixel_scale_);
    // Each line's row as it shows now, for presses and for whoever asks where a relation is.
    const table::Table& grid = catalogue_table_;
    const float body_top = grid.rect.y + grid.header_height(), body_bottom = grid.rect.y + grid.rect.height;
    for (CatalogueLine& line : catalogue_) {
        line.rect = {};
        if (!catalogue_rows_ || !grid.row_index()) continue;
        const auto node = line.relation ? catalogue_rows_->row_by_path(catalogue_path(*catalogue_rows_, line))
                                        : catalogue_rows_->group_by_path(line.schema);
        if (!node) continue;
        const auto row = grid.row_index()->row_of(*catalogue_rows_, *node);
        if (!row) continue;
        const float y = body_top + static_cast<float>(*row) * grid.settings.row_height - grid.vertical.offset;
        if (y + grid.settings.row_height <= body_top || y >= body_bottom) continue;
        line.rect = {grid.rect.x, y, grid.rect.width, grid.settings.row_height};
    }
}

std::shared_ptr<DockRows> dock_rows(const agentdata::ImagePairs& values) {
    auto rows = std::make_shared<DockRows>(
        std::vector<table::Grouping<DockField>>{},
        std::vector<table::TableColumn<DockField>>{
            {"column", [](const DockField& field) -> std::optional<table::TableValue> { return table::TableValue::text(field.column); }},
            {"value", [](const DockField& field) -> std::optional<table::TableValue> {
                 return table::TableValue::text(sql_workspace::clamp_cell_text(field.value.to_display_text()));
             }}});
    std::vector<DockField> fields;
    fields.reserve(values.size());
    for (const auto& [column, value] : values) fields.push_back({column, value});
    rows->insert_rows(std::move(fields));
    rows->build_caches();
    return rows;
}

void SqlPane::rebuild_dock_table() {
    dock_rows_ = dock_rows(dock_.values);
    table::TableView view{dock_rows_, {}};
    // "column" is the row's key, which the tree column shows; "value" beside it.
    for (const char* key : {"column", "value"}) {
        table::ColumnInfo info = table::ColumnInfo::keyed(key);
        info.cell_kind = kDockCellKind;
        info.hidden = std::string_view(key) == "column";
        view.columns.columns.push_back(std::move(info));
    }
    dock_table_.set_view(std::move(view));
    dock_table_.set_owned_rows(dock_rows_);
    dock_table_.state().set_selection(std::nullopt);
    dock_table_.vertical.offset = 0.0f;
}

void SqlPane::frame_dock_table(const ui_paint::Theme& theme) {
    const SqlPaneLook& l = look_;
    dock_fields_.assign(dock_.values.size(), Rect{});
    if (!dock_shown() || dock_body_.width <= 0.0f || !dock_rows_) {
        dock_table_.rect = {};
        return;
    }
    // A row a value, at most 0.6 of the dock's body; the wheel scrolls the rest in.
    const float rows_height = l.table_row_height * static_cast<float>(dock_.values.size());
    dock_table_.rect = {dock_body_.x, dock_body_.y, dock_body_.width, std::min(rows_height, 0.6f * dock_body_.height)};
    dock_table_.settings.row_height = l.table_row_height;
    dock_table_.settings.text_size = l.small_size;
    dock_table_.settings.line_height = l.small_line;
    dock_table_.settings.pixel_scale = pixel_scale_;
    // The names take two fifths of the width, the values the rest.
    const float names = std::round(dock_body_.width * 0.4f);
    dock_table_.settings.tree_column_width = names;
    const float values = std::max(dock_body_.width - names, 0.0f);
    if (dock_table_.state().column_width("value") != values) dock_table_.state().set_column_width("value", values);
    dock_table_.layout();
    table::TablePalette palette = table::table_palette_for_theme(theme);
    palette.base = ui_paint::from_linear(theme.panel_fill);
    palette.text = ui_paint::from_word(theme.field_ink);
    palette.muted = ui_paint::from_word(theme.muted_ink);
    Rgba wash = ui_paint::from_linear(theme.accent);
    wash.a *= 0.2f;
    palette.tone_3 = wash;
    dock_table_.paint(fonts_, palette, pixel_scale_);
    // Each value's row as it shows now, for whoever asks where a value is.
    const table::Table& grid = dock_table_;
    if (!grid.row_index()) return;
    const float body_top = grid.rect.y + grid.header_height(), body_bottom = grid.rect.y + grid.rect.height;
    for (std::size_t field = 0; field < dock_.values.size(); ++field) {
        const auto node = dock_rows_->row_by_path(dock_.values[field].first);
        if (!node) continue;
        const auto row = grid.row_index()->row_of(*dock_rows_, *node);
        if (!row) continue;
        const float y = body_top + static_cast<float>(*row) * grid.settings.row_height - grid.vertical.offset;
        if (y + grid.settings.row_height <= body_top + 0.5f || y >= body_bottom - 0.5f) continue;
        dock_fields_[field] = {grid.rect.x, y, grid.rect.width, grid.settings.row_height};
    }
}

void SqlPane::refresh_kind() {
    kind_ = agentdata::statement::classify(editor_text());
    rebuild_status();
    update_enablement();
}

// The connection first, then what the tab is doing, then a write waiting for its Run, then the
// result's own line.
void SqlPane::rebuild_status() {
    status_warning_ = false;
    if (link_state_ == 0) {
        status_ = "connecting…";
    } else if (link_state_ == 2) {
        status_ = "connection lost — the last results stand; replies resume when it returns";
        status_warning_ = true;
    } else if (advisory_) {
        status_ = *advisory_;
        status_warning_ = true;
    } else if (phase_is(sql_workspace::TabPhase::kRunning)) {
        status_ = "running…";
    } else if (phase_is(sql_workspace::TabPhase::kLoading)) {
        status_ = "refreshing…";
    } else if (phase_is(sql_workspace::TabPhase::kStale)) {
        status_ = "another writer moved this relation — Run to refresh";
    } else if (current_tab_ && kind_ == agentdata::StatementKind::kWrite && applied_ != editor_text() &&
               !(pending_ && pending_->tab == *current_tab_)) {
        status_ = "Statement authored — Run to apply.";
    } else if (affected_) {
        status_ = fmt::format("{} row{} affected", *affected_, *affected_ == 1 ? "" : "s");
    } else if (error_) {
        // A failed run keeps its message until the next run: it is what the user has to act on.
        status_ = error_status_line(error_->message);
    } else if (plan_shown()) {
        status_ = "Plan";
    } else if (raw_) {
        // Every row fetched, before the filter: the toolbar's count says how many are shown.
        status_ = result_status_line(raw_->page.rows.size(), elapsed_ms_, executed_as_);
    } else {
        status_.clear();
    }
}

namespace {

// A rectangle shrunk by `inset` on every side, never below zero.
Rect shrunk(const Rect& rect, float inset) {
    return {rect.x + inset, rect.y + inset, std::max(rect.width - 2.0f * inset, 0.0f), std::max(rect.height - 2.0f * inset, 0.0f)};
}

// Snapped to the device pixels, less a frame of one pixel (at least one device pixel) on each side.
Rect framed_inner(const Rect& rect, float scale) {
    const float s = scale > 0.0f ? scale : 1.0f;
    const float x0 = std::round(rect.x * s) / s, y0 = std::round(rect.y * s) / s;
    const float x1 = std::round((rect.x + rect.width) * s) / s, y1 = std::round((rect.y + rect.height) * s) / s;
    const float frame = std::max(1.0f, 1.0f / s);
    return shrunk({x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)}, frame);
}

// Buttons placed left to right from the start point plus the padding, a gap apart; one that would
// pass the available width less twice the padding on a row that already holds one starts the next row.
struct WrappedRow {
    std::vector<Rect> rects;
    float height = 0.0f;
    float width = 0.0f;
};
WrappedRow wrap_row(const std::vector<float>& widths, ui_paint::Point start, float available, float row, float gap,
                    float padding) {
    render_core::FlowResult flow = render_core::flow_layout(start.x, start.y, available, widths, {row, gap, padding});
    return WrappedRow{std::move(flow.rects), flow.height, flow.widest};
}

}  // namespace

void SqlPane::layout(Rect rect) {
    rect_ = rect;
    const SqlPaneLook& l = look_;
    cramped_.clear();
    // The notice strip runs along the pane's foot while there are notices.
    const float notice = notices_.empty() ? 0.0f : l.header_height;
    notice_bar_ = notice > 0.0f ? Rect{rect.x, rect.y + rect.height - notice, rect.width, notice} : Rect{};
    const float dismiss_side = std::min(notice, l.square_button);
    dismiss_ = notice > 0.0f ? Rect{rect.x + rect.width - l.space_l - dismiss_side,
                                    rect.y + rect.height - notice + (notice - dismiss_side) / 2.0f, dismiss_side, dismiss_side}
                             : Rect{};
    catalogue_split_.rect = {rect.x, rect.y, rect.width, std::max(rect.height - notice, 0.0f)};
    catalogue_split_.scale = pixel_scale_;
    catalogue_area_ = catalogue_split_.first_rect();

    // The query column beside the row dock; closing the dock slides its divider to the right edge.
    dock_split_.rect = catalogue_split_.second_rect();
    dock_split_.scale = pixel_scale_;
    dock_split_.collapsed = dock_closed_;
    work_area_ = dock_split_.first_rect();
    dock_area_ = dock_split_.second_rect();
    constexpr float kNarrowestDock = 4.0f;  // at most this wide the dock shows nothing
    if (dock_closed_ || dock_area_.width <= kNarrowestDock) dock_area_ = Rect{};

    // The query column's header: the title at its left, three square buttons from its right.
    const Rect& q = work_area_;
    const float header = std::min(l.header_height, q.height);
    query_header_ = {q.x, q.y, q.width, header};
    const float side = l.icon_button;
    const float first_x = q.x + q.width - l.edge_pad - side, top = q.y + (header - side) / 2.0f;
    const auto in_header = [&](Rect button) {
        const bool fits = button.x >= q.x && button.y >= q.y && button.x + button.width <= q.x + q.width &&
                          button.y + button.height <= q.y + header;
        return fits ? button : Rect{};
    };
    more_ = in_header({first_x, top, side, side});
    dock_toggle_ = in_header({first_x - (l.icon_gap + side), top, side, side});
    open_in_define_ = in_header({first_x - 2.0f * (l.icon_gap + side), top, side, side});
    editor_split_.rect = {q.x, q.y + header, q.width, std::max(q.height - header, 0.0f)};
    editor_split_.scale = pixel_scale_;

    // The query card: the tab strip with Run and Explain at its right, the editor, the status line.
    query_card_ = shrunk(editor_split_.first_rect(), l.space_l);
    const Rect inner = framed_inner(query_card_, pixel_scale_);
    const float strip = std::min(tab_strip_height(), inner.height);
    tab_strip_area_ = {inner.x, inner.y, inner.width, strip};
    const float button = std::min(strip, l.button_height);
    const float hint_width = text("Ctrl+↩", l.small_size, 500).first_line_width();
    const float run_width = std::ceil(l.button_font + l.space_xs + text("Run", l.body_size, 600).first_line_width() +
                                      hint_width + l.space_s + 2.0f * l.space_s);
    const float explain_width = std::ceil(text("Explain", l.body_size, 500).first_line_width() + 2.0f * l.space_s);
    run_ = {inner.x + inner.width - l.space_xs - run_width, inner.y + (strip - button) / 2.0f, run_width, button};
    explain_ = {run_.x - l.space_s - explain_width, run_.y, explain_width, button};
    strip_reserve_ = std::max(inner.x + inner.width - explain_.x + l.space_m, 0.0f);
    float below_strip = inner.y + strip;
    const float room = std::max(inner.y + inner.height - below_strip, 0.0f);
    if (button < l.button_height || explain_.x < inner.x + tab_strip_height()) {
        // No room beside the tabs: the two buttons wrap below the strip, or give way to the hint.
        strip_reserve_ = 0.0f;
        const WrappedRow wrapped = wrap_row({explain_width, run_width}, {inner.x, below_strip}, inner.width,
                                            std::round(l.button_line + 8.0f), l.space_s, l.space_m);
        if (wrapped.width <= inner.width && wrapped.height <= room - l.body_line - 2.0f * l.space_xs) {
            explain_ = wrapped.rects[0];
            run_ = wrapped.rects[1];
            below_strip += wrapped.height;
        } else {
            run_ = explain_ = Rect{};
            cramped_.push_back({inner.x, below_strip, inner.width, std::min(room, l.body_line)});
        }
    }
    const float status = std::min(2.0f * l.space_xs + l.body_line, std::max(inner.y + inner.height - below_strip, 0.0f));
    status_bar_ = {inner.x, inner.y + inner.height - status, inner.width, status};
    editor_area_ = {inner.x, below_strip, inner.width, std::max(status_bar_.y - below_strip, 0.0f)};
    // Every tab's editor, so that a tab brought forward is already laid out for the card. The
    // editor keeps its inset off each side of the width it is given: at least 20 stay for text.
    const float editor_width = std::max(editor_area_.width, 20.0f + 2.0f * l.space_s);
    for (QueryTabView& view : tabs_) view.editor->set_width(editor_width);
    const bool confirming = pending_ && pending_->tab == current_tab_;
    const float confirm_side = l.square_button;
    cancel_ = confirm_ = Rect{};
    if (confirming) {
        if (status < confirm_side || inner.width < 2.0f * confirm_side + l.space_xs + 2.0f * l.space_s) {
            cramped_.push_back(status_bar_);
        } else {
            const float confirm_top = status_bar_.y + (status - confirm_side) / 2.0f;
            cancel_ = {inner.x + inner.width - l.space_s - confirm_side, confirm_top, confirm_side, confirm_side};
            confirm_ = {cancel_.x - l.space_xs - confirm_side, confirm_top, confirm_side, confirm_side};
        }
    }

    // The results card: the rows, and their toolbar row at its foot.
    results_card_ = shrunk(editor_split_.second_rect(), l.space_l);
    const Rect results = framed_inner(results_card_, pixel_scale_);
    float toolbar = std::min(l.body_line + 10.0f, results.height);
    toolbar_ = {results.x, results.y + results.height - toolbar, results.width, toolbar};
    const float tool_height = std::min(toolbar, l.button_height);
    const bool more = raw_ && raw_->page.more;
    // The right group, last item first: Export CSV, Copy, Delete.
    struct Tool {
        Rect* rect;
        float label;
    };
    const float export_label = text("Export CSV", l.button_font, 500).first_line_width();
    const float copy_label = text("Copy", l.button_font, 500).first_line_width();
    const float delete_label = text(delete_rows_label(selected_rows_.size()), l.button_font, 500).first_line_width();
    const float load_label = text("Load more", l.button_font, 500).first_line_width();
    // Placed with or without rows: a tool that has nothing to act on is drawn disabled.
    const std::vector<Tool> right_group{{&delete_rows_, delete_label}, {&copy_, copy_label}, {&export_, export_label}};
    export_ = copy_ = delete_rows_ = load_more_ = Rect{};
    float right = results.x + results.width;
    for (auto tool = right_group.rbegin(); tool != right_group.rend(); ++tool) {
        const float width = std::ceil(tool->label + 2.0f * l.space_s);
        *tool->rect = {right - l.space_s - width, toolbar_.y + (toolbar - tool_height) / 2.0f, width, tool_height};
        right = tool->rect->x;
    }
    // The left group after the row count: the "Load more" link.
    const float count_width = raw_ && !plan_shown() ? text(row_count_label(), l.small_size).first_line_width() : 0.0f;
    float left = results.x + l.space_s + count_width + l.space_m;
    const float left_end = right - l.space_s;
    if (more) {
        load_more_ = {left, toolbar_.y, std::ceil(load_label + l.space_m), toolbar};
        left += load_more_.width;
    }
    if (tool_height < l.button_height || left > left_end) {
        // They wrap under the row count line, or give way to the hint when even that does not fit.
        std::vector<Rect*> items;
        std::vector<float> widths;
        if (more) items.push_back(&load_more_), widths.push_back(std::ceil(load_label + 2.0f * l.space_m));
        for (const Tool& tool : right_group) items.push_back(tool.rect), widths.push_back(std::ceil(tool.label + 2.0f * l.space_m));
        const float count_line = l.small_line + l.space_xs;
        const WrappedRow wrapped = wrap_row(widths, {results.x, 0.0f}, results.width, std::round(l.button_line + 8.0f),
                                            l.space_s, l.space_m);
        if (wrapped.width <= results.width && wrapped.height <= results.height - count_line) {
            toolbar = wrapped.height + count_line;
            toolbar_ = {results.x, results.y + results.height - toolbar, results.width, toolbar};
            for (std::size_t item = 0; item < items.size(); ++item) {
                const Rect& placed = wrapped.rects[item];
                *items[item] = {placed.x, toolbar_.y + count_line + placed.y, placed.width, placed.height};
            }
        } else {
            toolbar = std::min(l.body_line + count_line, results.height);
            toolbar_ = {results.x, results.y + results.height - toolbar, results.width, toolbar};
            for (Rect* item : items) *item = Rect{};
            cramped_.push_back({toolbar_.x, toolbar_.y + count_line, toolbar_.width, std::max(toolbar - count_line, 0.0f)});
        }
    }
    // The rows end on a whole row above the toolbar, so that no row's text runs under the tools.
    float rows_height = std::max(toolbar_.y - results.y, 0.0f);
    const float head = table_.header_height(), pitch = look_.table_row_height;
    if (raw_ && pitch > 0.0f && rows_height > head + pitch)
        rows_height = head + std::floor((rows_height - head) / pitch) * pitch;
    table_area_ = {results.x, results.y, results.width, rows_height};

    // The row dock: its header with the close button, the values, and the action row at its foot.
    const Rect& d = dock_area_;
    const float dock_head = std::min(l.header_height, d.height);
    close_dock_ = edit_row_ = restore_row_ = delete_row_ = dock_actions_ = Rect{};
    dock_body_ = Rect{};
    if (d.width > 0.0f) {
        const float close_top = d.y + (dock_head - side) / 2.0f;
        close_dock_ = side <= dock_head && side + l.edge_pad <= d.width
                          ? Rect{d.x + d.width - l.edge_pad - side, close_top, side, side}
                          : Rect{};
        const std::vector<float> widths{
            std::ceil(text("Edit row…", l.small_size, 500).first_line_width() + 2.0f * l.space_m),
            std::ceil(text("Restore previous", l.small_size, 500).first_line_width() + 2.0f * l.space_m),
            std::ceil(text("Delete row", l.small_size, 500).first_line_width() + 2.0f * l.space_m)};
        const float space = std::max(d.height - dock_head, 0.0f);
        const WrappedRow probe = wrap_row(widths, {d.x, 0.0f}, d.width, std::round(l.button_line + 8.0f), l.space_s, l.space_m);
        const bool fits = probe.height <= space && probe.width <= d.width;
        const float actions = fits ? probe.height : std::min(l.body_line + 2.0f * l.space_m, space);
        dock_actions_ = {d.x, d.y + d.height - actions, d.width, actions};
        dock_body_ = {d.x, d.y + dock_head, d.width, std::max(dock_actions_.y - (d.y + dock_head), 0.0f)};
        if (!dock_.is_open()) {
            // Without a row the dock only says how to fill it.
        } else if (fits) {
            edit_row_ = {probe.rects[0].x, dock_actions_.y + probe.rects[0].y, probe.rects[0].width, probe.rects[0].height};
            restore_row_ = {probe.rects[1].x, dock_actions_.y + probe.rects[1].y, probe.rects[1].width, probe.rects[1].height};
            delete_row_ = {probe.rects[2].x, dock_actions_.y + probe.rects[2].y, probe.rects[2].width, probe.rects[2].height};
        } else {
            cramped_.push_back(dock_actions_);
        }
    }
}

std::string SqlPane::row_count_label() const {
    if (!raw_) return {};
    return result_row_count(shown_row_count(), result_relation_facts(catalog_ ? &*catalog_ : nullptr, target_), raw_->page.more);
}

std::uint8_t SqlPane::cursor_kind_at(float x, float y) const {
    const ui_paint::Point at{x, y};
    if (menu_.open) return 2;  // the open menu takes the pointer
    if (catalogue_split_.drag || catalogue_split_.hit_divider(at)) return 0;
    if (dock_shown() && (dock_split_.drag || dock_split_.hit_divider(at))) return 0;
    if (editor_split_.drag || editor_split_.hit_divider(at)) return 1;
    return 2;
}

void SqlPane::build(const ui_paint::Theme& theme, float pixel_scale) {
    pixel_scale_ = pixel_scale;
    update_enablement();
    // Painted records point at these buffers until the frame is drawn: they are let go of only
    // here, between frames, once they hold texts of closed tabs and old results.
    if (labels_.size() > 512 || labels_stale_) labels_.clear();
    labels_stale_ = false;
    const SqlPaneLook& l = look_;
    palette_ = table::table_palette_for_theme(theme);
    multi_select_wash_ = palette_.tone_3;  // the table's own selected-row wash

    layout(rect_);  // the bars, tools and dock buttons follow what this frame shows
    frame_dock_table(theme);

    // The tab strip's headers and the "+" after them, in what Run and Explain leave of the strip.
    restyle_tabs(theme);
    tab_strip_.layout({tab_strip_area_.x, tab_strip_area_.y + l.space_s, tab_strip_area_.width,
                       std::max(tab_strip_area_.height - l.space_s, 0.0f)},
                      strip_style_, std::max(pixel_scale, 0.01f), fonts_);
    place_tabs();

    // The relation filter, then the catalogue lines under it.
    relation_filter_.rect = {catalogue_area_.x + l.edge_pad, catalogue_area_.y + catalogue_header() + l.space_xs,
                             std::max(catalogue_area_.width - 2.0f * l.edge_pad, 40.0f), relation_filter_.style.height};
    relation_filter_.prepare(fonts_);
    if (relation_filter_.text() != catalogue_filter_) rebuild_catalogue_rows();
    frame_catalogue(theme);

    if (text::TextEditor* edit = editor()) {
        edit->set_palette(syntax_palette(theme));  // restyles its lines only when the colours changed
        (void)edit->rehighlight(2000);
        (void)edit->measure(fonts_);
        edit->set_size(std::max(editor_area_.height - 2.0f * look_.space_s, 1.0f), std::max(editor_area_.width, 1.0f), fonts_);
    }
    if (raw_) {
        table_.rect = {0.0f, 0.0f, table_area_.width, table_area_.height};
        table_.settings.pixel_scale = pixel_scale;
        strip_->sync(table_, fonts_);  // reserves the filter row under the header and places its fields
        table_.paint(fonts_, palette_, pixel_scale);
        strip_theme_ = theme;
    }
    // A dock row nothing was asked for yet (the model closed the dock under it): asked for only
    // while it is a row of the shown page and no read of the tab is on its way to replace it.
    if (!last_dock_request_ && dock_row_ && raw_ && current_tab_ && dock_row_result_ == result_generation_ && !busy_ &&
        !preparing_)
        queue_row_dock(pending_actions_);
    take_filter_events();
    relabel();
    shape_shown_texts();
}

void SqlPane::relabel() {
    const SqlPaneLook& l = look_;
    (void)text("Run", l.body_size, 600);
    (void)text("Ctrl+↩", l.small_size, 500);  // the run shortcut on this platform
    (void)text("Explain", l.body_size, 500);
    for (const std::string_view label : {"Edit row…", "Restore previous", "Delete row"}) (void)text(label, l.small_size, 500);
    for (const std::string_view label : {"Load more", "Copy", "Export CSV"}) (void)text(label, l.button_font, 500);
    (void)text(delete_rows_label(selected_rows_.size()), l.button_font, 500);
    for (const std::string_view heading : {"Data", "Row"}) (void)text(heading, l.title_size, l.title_weight);
    (void)text("History", l.small_size, 600);
    for (const std::string_view hint : {"Select a row to inspect it.", "Enlarge pane for actions"}) (void)text(hint, l.small_size);
}

void SqlPane::shape_shown_texts() {
    const SqlPaneLook& l = look_;
    if (selected_relation_ && !selected_relation_->relation.empty()) (void)text(selected_relation_->relation, l.title_size, l.title_weight);
    const std::string subtitle = result_header_subtitle(
        catalog_ ? &*catalog_ : nullptr, target_,
        selected_relation_ ? std::optional<std::string_view>(selected_relation_->schema) : std::nullopt);
    if (!subtitle.empty()) (void)text(subtitle, l.small_size);
    (void)text(status_, l.small_size, error_ ? 500 : 400);
    if (pending_) (void)text(fmt::format("This will affect about {} rows — confirm?", pending_->estimate), l.small_size, 500);
    if (!notices_.empty()) (void)text(notices_.back(), l.small_size, 500);
    if (raw_) (void)text(row_count_label(), l.small_size);
    for (const std::string_view hint : {"Loading…", "Run a query to see rows here."}) (void)text(hint, l.body_size);
    std::vector<std::string_view> lines{identity_lines_[0], identity_lines_[1]};
    lines.insert(lines.end(), version_lines_.begin(), version_lines_.end());
    for (std::size_t index = 0; index < lines.size(); ++index)
        if (!lines[index].empty()) (void)text(lines[index], l.small_size, index == 2 ? 600 : 400);
    for (const agentdata::HistoryEntryTexts& entry : agentdata::history_entry_labels(dock_.history)) {
        (void)text(entry.heading, l.small_size);
        if (!entry.detail.empty()) (void)text(entry.detail, l.small_size);
    }
    if (plan_shown()) {  // the lines that reach into the result area, as the paint walks them
        float y = table_area_.y + l.edge_pad;
        std::string_view rest = *plan_;
        while (!rest.empty() && y < table_area_.y + table_area_.height) {
            const std::size_t end = rest.find('\n');
            y += text(rest.substr(0, end), l.editor_size, 400, true).line_height();
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    for (const ui_core::MenuItem& item : menu_.items) (void)text(item.label, l.small_size);
    if (!tooltip_.text.empty()) (void)text(tooltip_.text, l.small_size);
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
