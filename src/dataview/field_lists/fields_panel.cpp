// The Fields tab's state, layout and pointer handling.
#include "dataview/field_lists/fields_panel.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "dataview/field_lists/paint_helpers.hpp"

namespace velmar::configure {

namespace {

using dataview::FieldList;

// The left and top edges count as inside, the right and bottom edges do not, so two rectangles
// that touch never both claim a point. With x 10 and width 5, x = 10 is inside and x = 15 is not.
// An empty rectangle contains no point, which is how a cleared remove_rect_ stops taking presses.
bool inside(const Rect& rect, Point at) {
    return at.x >= rect.x && at.y >= rect.y && at.x < rect.x + rect.width && at.y < rect.y + rect.height;
}

// The glyph a field row shows for the list it is placed in.
std::string_view placement_glyph(FieldList list) {
    switch (list) {
        case FieldList::kRowGroupings: return "\u2325";     // ⌥
        case FieldList::kColumnGroupings: return "\u25A4";  // ▤
        default: return "\u2211";                           // ∑
    }
}

using configure_model::field_id_of_path;
using configure_model::path_head;
using configure_model::row_path;
using configure_model::section_kind_of;


}  // namespace

FieldsPanel::FieldsPanel(FontSystem& fonts)
    : fonts_(fonts),
      search_(std::string(configure_model::kSearchPlaceholder), "", ui_edit::printable_char, DensityMetrics::normal(), fonts) {
    // Segment 0 is Pivot and segment 1 is Tree, in the order of kLayouts in layout(); load_spec
    // and pointer_up rely on the same numbering.
    switch_.set_selected(1);
    // The panel keeps its own pointers to both painters and changes them in place later, so the
    // tables need no second set_cell_renderer call when metrics or decorations change.
    available_table_.set_cell_renderer(table::kTreeCellKind, plain_painter_);
    selected_table_.set_cell_renderer(table::kTreeCellKind, row_painter_);
    style_tables();
}

// Pushes the current metrics into both tables and the available list's painter. The selected
// list's painter is not touched here: rebuild_selected replaces its style, which is why remeasure
// also marks that list dirty.
void FieldsPanel::style_tables() {
    const ConfigMetrics& l = look_;
    for (table::Table* list : {&available_table_, &selected_table_}) {
        table::TableSettings& s = list->settings;
        s.header_row_height = 0.0f;
        s.text_size = l.body_font;
        s.line_height = l.body_line;
        s.row_height = l.row_height;
        s.horizontal_scroll = false;
        s.header_rule = false;
        s.expand_animation = table::ExpandAnimation::kOff;
        s.row_drag_mode = table::RowDragMode::kOff;
        s.strong_weight = 600;
        s.second_weight = 500;
        // A starting value only; place_rows stretches the tree column to the width of its list on
        // each layout.
        s.tree_column_width = 110.0f;
    }
    plain_painter_->text_size = l.body_font;
    plain_painter_->line_height = l.body_line;
    plain_painter_->group_text_size = l.small_font;
    plain_painter_->group_line_height = l.small_line;
}

void FieldsPanel::set_look(const ConfigMetrics& next) {
    // Equal metrics change no measurement, so the caches and shaped labels are kept.
    if (next == look_) return;
    look_ = next;
    remeasure();
}

// Drops whatever was shaped with the old metrics. Nothing is shaped again here: the flags and
// emptied labels make the next layout() do it, so several changes between two layouts cost one
// rebuild.
void FieldsPanel::remeasure() {
    style_tables();
    available_table_.clear_text_cache();
    selected_table_.clear_text_cache();
    search_.restyle(fonts_);
    search_label_.reset();
    placeholder_label_.reset();
    ghost_label_.reset();
    remove_glyph_.reset();
    selected_dirty_ = available_dirty_ = true;
    relabel_ = true;
}

// Replaces the catalogue and leaves the rebuild of the available list to the next layout().
void FieldsPanel::set_fields(std::vector<dataview::FieldSpec> catalogue) {
    model_.set_fields(std::move(catalogue));
    available_dirty_ = true;
    relabel_ = true;  // the feeds form shows its available column once it has fields
}

// Switches between the panel's own fields and the feed modes. The model takes the mode first,
// because set_available_style and the later rebuilds read it back from there. Press and hover
// state is then cleared, as the new mode may not allow what was begun in the old one.
void FieldsPanel::set_feed_mode(FieldsMode mode) {
    if (mode == model_.mode()) return;
    model_.set_mode(mode);
    cancel_drag();
    // The Pivot/Tree switch takes presses only while the panel edits its own fields.
    switch_.enabled = mode == FieldsMode::kOwn;
    switch_.pressed.reset();
    hovered_row_.reset();
    remove_hovered_ = remove_pressed_ = false;
    pending_remove_.reset();
    available_hovered_.reset();
    set_available_style();
    relabel_ = true;
    selected_dirty_ = available_dirty_ = true;  // headings carry the feed notes
}

// Loads a draft and rebuilds the rows only if the sections or summaries really differ, so loading
// the same draft again leaves the hovered row and the table's view alone.
void FieldsPanel::load_spec(const dataview::ConfigDraft& draft) {
    // These are copies on purpose: model_.load may replace the originals, and the comparison below
    // needs the state from before it.
    const std::vector<dataview::DraftSection> sections = model_.sections();
    const std::vector<dataview::FieldSummary> summaries = model_.summaries();
    model_.load(draft);
    if (model_.sections() != sections || model_.summaries() != summaries) apply_sections();
    // Set even when the sections are unchanged, since the pivot setting is not part of the
    // comparison above.
    switch_.set_selected(model_.pivot() ? 0 : 1);
}

void FieldsPanel::apply_sections() {
    // Row indices of the old rows mean nothing now; the resting pointer finds its row again.
    hovered_row_.reset();
    remove_rect_ = {};
    remove_hovered_ = false;
    // Rebuilt at once instead of being marked dirty, because pointer handling may index rows_
    // before the next layout() and those indices must fit the sections the model now holds.
    rebuild_selected(fonts_);
    relabel_ = true;
}

// Advances the running animations by dt seconds and returns true while something has changed that
// needs drawing. The model's fade kind is read before model_.animate, since that call can end the
// fade-out whose end must be noticed.
bool FieldsPanel::animate(float dt) {
    // Arriving sections wait for the rows that still glide into their new places.
    const bool fading_out = model_.fade().kind == configure_model::SectionTransition::Kind::kFadingOut;
    const bool fading = model_.animate(dt, selected_moving());
    // A fade-out that ended shows the new sections.
    if (fading_out && model_.fade().kind != configure_model::SectionTransition::Kind::kFadingOut) apply_sections();
    bool ghosts = false;
    if (drag_ && drag_->lifted && drag_->lift < 1.0f) {
        // The lift runs from 0 to 1 in 0.15 s: a frame of 0.03 s adds 0.2, so five such frames
        // complete it. ghost() turns this value into a position.
        drag_->lift = std::min(drag_->lift + dt / 0.15f, 1.0f);
        ghosts = true;
    }
    if (settle_) {
        // Progress runs to 1 in 0.18 s for a ghost sliding back to its row and in 0.15 s for one
        // fading out in place.
        settle_->progress += dt / (settle_->snap_back ? 0.18f : 0.15f);
        if (settle_->progress >= 1.0f) settle_.reset();
        // Reported even on the step that ended the settle, so that a frame without the ghost is
        // drawn too.
        ghosts = true;
    }
    if (flash_) {
        flash_->remaining -= dt;
        if (flash_->remaining <= 0.0f) flash_.reset();
        ghosts = true;
    }
    // The single | matters: with || a moving selected list would keep the available list from
    // advancing in this frame.
    const bool gliding = selected_table_.animate(dt) | available_table_.animate(dt);
    bool bars = false;
    for (ui_lists::Scrollbar* bar : {&available_bar_, &selected_bar_}) {
        // A bar being dragged stays visible even when the pointer has left its list and
        // fade_target is false.
        const float target = bar->fade_target || bar->is_dragging() ? 1.0f : 0.0f;
        if (bar->fade == target) continue;
        // min and max stop exactly at 1 and 0, so the equality test above is reached and the bar
        // stops asking for frames.
        bar->fade = target > bar->fade ? std::min(bar->fade + dt / 0.15f, 1.0f) : std::max(bar->fade - dt / 0.15f, 0.0f);
        bars = true;
    }
    return fading || ghosts || gliding || bars;
}

// Selects an entry by its place in a section, brings its row into view and starts the flash on it.
// Returns the field's id, or nothing when the model finds no such entry; in that case the view is
// left as it was.
std::optional<std::string> FieldsPanel::select_entry(configure_model::SectionKind list, std::size_t index) {
    std::optional<std::string> id = model_.select_entry(list, index);
    if (!id) return id;
    // reveal_path looks up a row by path, so rows that are out of date must be rebuilt before it
    // is called.
    if (selected_dirty_) rebuild_selected(fonts_);
    // The entry's section opens and the row is scrolled into view; the table selects it.
    const auto section = std::ranges::find(model_.sections(), list, &dataview::DraftSection::list);
    if (section != model_.sections().end()) {
        const std::string path = row_path(section->title, *id);
        selected_table_.reveal_path(path);
        selected_table_.state().set_selection(path);
    }
    // The flash lasts 1.2 s, counted down in animate(). It remembers the list and index, not a
    // rectangle, so flash() follows the row when the list scrolls.
    flash_ = Flash{list, index, 1.2f};
    return id;
}

namespace {

// A row's rectangle cut to a list's rows; none when 6 px or less of it shows.
std::optional<Rect> shown_part(const Rect& row, const Rect& list) {
    if (row.width <= 0.0f) return std::nullopt;
    // For a list spanning y 0 to 100, a 24 px row at y = 90 shows 10 px and is returned cut to
    // that height. At y = 95 it shows 5 px and gives none. A row wholly outside gives a negative
    // height and is dropped by the same test.
    const float top = std::max(row.y, list.y), bottom = std::min(row.y + row.height, list.y + list.height);
    if (bottom - top <= 6.0f) return std::nullopt;
    return Rect{row.x, top, row.width, bottom - top};
}

}  // namespace

// The part of the flashing row that is in view, with the seconds it has left. Gives none when the
// row is scrolled out or has no slot in the table.
std::optional<std::pair<Rect, float>> FieldsPanel::flash() const {
    if (!flash_) return std::nullopt;
    const std::optional<Rect> shown = shown_part(selected_row_rect(flash_->list, flash_->entry), selected_rect_);
    if (!shown) return std::nullopt;
    return std::pair{*shown, flash_->remaining};
}

// The available row a lifted drag came from, marked while the ghost is away and until it has slid
// back. A ghost that fades out in place marks nothing, as only a snap-back keeps the row as its
// target.
std::optional<Rect> FieldsPanel::source_highlight() const {
    if (drag_ && drag_->lifted && !drag_->from_selected) return shown_part(drag_->source, available_rect_);
    if (settle_ && settle_->snap_back && settle_->to_available) return shown_part(settle_->to, available_rect_);
    return std::nullopt;
}

// Builds rows_, selected_index_ and the table's tree in one walk over the model's sections, so
// that the three agree. A section's key is its title and an entry's key is row_path(title, id).
// Hit tests go from the table's path through selected_index_ to a position in rows_.
void FieldsPanel::rebuild_selected(FontSystem& fonts) {
    selected_dirty_ = false;
    // Names and details are cut to a share of this width, so layout() compares against it and
    // rebuilds when the list gets wider or narrower.
    shaped_width_ = selected_rect_.width;
    const ConfigMetrics& l = look_;
    // Rows that were not there before fade in; the first rows simply stand.
    const bool had_rows = selected_table_.rows() != nullptr;
    // The old keys are kept to tell which rows are new once the view is set; the exchange also
    // empties the index for the walk below.
    const std::unordered_map<std::string, std::size_t> before = std::exchange(selected_index_, {});
    rows_.clear();
    const float width = std::max(selected_rect_.width, 1.0f);
    // Must come before the loop: it replaces the row painter's whole style, and the make_chip
    // calls below measure with that painter.
    set_selected_style(section_headers(fonts, width));
    // A group row a section, by its title, its entries under it in list order; a field's key is its id.
    auto tree = std::make_shared<SelectedTree>(
        std::vector<table::Grouping<SelectedEntry>>{
            {"Fields", [](const SelectedEntry& row) { return table::TableValue::text(row.section); }}},
        std::vector<table::TableColumn<SelectedEntry>>{
            {"id", [](const SelectedEntry& row) { return std::optional{table::TableValue::text(row.id)}; }}});
    const auto shown_width = [&](std::string_view text, float size, float line, std::uint16_t weight, float most) {
        return fitted_label(text, size, line, weight, most, fonts).shown_width();
    };
    for (const dataview::DraftSection& section : model_.sections()) {
        const table::NodeId group = tree->append_group(table::kRootNode, table::TableValue::text(section.title));
        // rows_.size() is the position the next push_back will fill, so the index entry has to be
        // added before the row.
        selected_index_.emplace(section.title, rows_.size());
        // A heading has no entry index; the rest of the panel tells headings from fields by that
        // empty optional.
        rows_.push_back(SelectedRow{section.list, std::nullopt, section.title});
        for (std::size_t index = 0; index < section.entries.size(); ++index) {
            const dataview::SectionEntry& entry = section.entries[index];
            SelectedEntry row;
            row.section = section.title;
            row.id = entry.id;
            row.hidden = entry.hidden;
            row.glyph = std::string(placement_glyph(section.list));
            row.name = entry.label;
            // A name may take up to half the list and its detail up to a third: in a list 300 wide
            // that is 150 and 100, which leaves room for the badge and chips.
            row.name_width = shown_width(entry.label, l.body_font, l.body_line, 500, width / 2.0f);
            const std::string format = entry.format.value_or("");
            // With both parts set they are joined by two spaces, so "sum" and "0.00" give "sum
            // 0.00". With one set it stands alone, and with neither the detail is empty and is not
            // measured.
            row.detail = !entry.aggregation.empty() && !format.empty() ? entry.aggregation + "  " + format
                         : !entry.aggregation.empty()                  ? entry.aggregation
                                                                       : format;
            if (!row.detail.empty()) row.detail_width = shown_width(row.detail, l.small_font, l.small_line, 400, width / 3.0f);
            row.badge = entry.sort_marker;
            for (const dataview::FilterChip& chip : entry.chips)
                row.chips.push_back(row_painter_->make_chip(chip.text, chip.kind == dataview::ChipKind::kLimit ? 1 : 0, fonts));
            if (entry.hidden) row.chips.push_back(row_painter_->make_chip("hidden", 2, fonts));
            const std::string key = row_path(section.title, entry.id);
            selected_index_.emplace(key, rows_.size());
            rows_.push_back(SelectedRow{section.list, index, key});
            tree->push_row(group, std::move(row));
        }
    }
    table::TableColumns columns;
    columns.groupings = {"Fields"};
    table::ColumnInfo id = table::ColumnInfo::keyed("id");
    id.width = 110.0f;
    // The id column gives rows their keys but is not drawn; what shows is painted into the tree
    // column by the row painter.
    id.hidden = true;
    columns.columns = {std::move(id)};
    selected_table_.set_view(table::TableView{std::move(tree), std::move(columns)});
    // On the first build every row would count as new, so the fade is skipped and the list appears
    // at once.
    if (!had_rows) return;
    for (const SelectedRow& row : rows_) {
        if (before.contains(row.key)) continue;
        // row_by_path may find no node for a key, and then there is nothing to fade. A fade value
        // of 0 starts the row invisible.
        if (const auto node = selected_table_.rows()->row_by_path(row.key)) selected_table_.row_fades()[*node] = 0.0f;
    }
}

// True while rows of either list glide, a ghost settles or sections fade. A drag in progress and a
// running flash do not count.
bool FieldsPanel::moving() const {
    return selected_moving() || !available_table_.row_offsets().empty() || available_table_.pending_glide().has_value() ||
           settle_.has_value() || model_.fade().kind != configure_model::SectionTransition::Kind::kIdle;
}

// Pointer handling and layout() use this to withhold hover, because a gliding row is drawn away
// from its slot. A glide that is pending but has no offsets yet counts as well.
bool FieldsPanel::selected_moving() const {
    return !selected_table_.row_offsets().empty() || selected_table_.pending_glide().has_value();
}

// How far a selected row is drawn from its slot at this moment. A path the table does not know and
// a row standing still both give 0, so callers can subtract the result without a check.
float FieldsPanel::selected_glide(std::string_view path) const {
    const table::TreeArena* tree = selected_table_.rows();
    const std::optional<table::NodeId> node = tree ? tree->row_by_path(path) : std::nullopt;
    if (!node) return 0.0f;
    const auto found = selected_table_.row_offsets().find(*node);
    return found == selected_table_.row_offsets().end() ? 0.0f : found->second;
}

// The row style without any decorations. Painter and header measurement both start from it, so
// chips get the same width when measured as when drawn.
FieldRowRenderer FieldsPanel::selected_style() const {
    const ConfigMetrics& l = look_;
    FieldRowRenderer style;
    style.detail_size = l.small_font;
    style.detail_line = l.small_line;
    style.text_size = l.small_font;
    style.line_height = l.row_height;
    style.chip_height = l.chip_line;
    style.chip_padding = l.chip_pad;
    style.chip_text_size = l.chip_font;
    style.chip_text_max = l.chip_max_width;
    style.chip_gap = l.chip_gap;
    return style;
}

// The assignment replaces the whole painter, old decorations included, so the new ones have to be
// set after it.
void FieldsPanel::set_selected_style(std::unordered_map<std::string, RowDecoration> headers) {
    *row_painter_ = selected_style();
    row_painter_->decorations = std::move(headers);
}

// Reads the mode from the model, so it has to run after model_.set_mode.
void FieldsPanel::set_available_style() { plain_painter_->muted_groups = model_.feed_mode(); }

// Measures the heading of each section: title, entry count, chips and, in the feed modes, a note
// if it fits. The map is keyed by the title as the model spells it, while the text drawn is the
// upper-case form.
std::unordered_map<std::string, RowDecoration> FieldsPanel::section_headers(FontSystem& fonts, float width) const {
    const ConfigMetrics& l = look_;
    const FieldRowRenderer style = selected_style();  // the chips are measured as the rows will draw them
    std::unordered_map<std::string, RowDecoration> headers;
    for (const dataview::DraftSection& section : model_.sections()) {
        RowDecoration decoration;
        decoration.title = unicode::ascii_upper(section.title);
        // The count follows the title, so its x is the title's shown width, which is already cut
        // to the list if the title is too long.
        decoration.label_x = fitted_label(decoration.title, l.small_font, l.small_line, 600, width, fonts).shown_width();
        decoration.label = fmt::format("({})", section.entries.size());
        decoration.label_width = fitted_label(decoration.label, l.small_font, l.small_line, 400, 60, fonts).shown_width();
        for (const configure_model::HeaderChip& chip : configure_model::header_chips(section.list, model_.summaries()))
            decoration.chips.push_back(style.make_chip(chip.text, chip.kind, fonts));
        if (model_.feed_mode()) {
            // note_room works from the decoration as filled so far, so title, count and chips have
            // to be in place before it is asked.
            const float room = style.note_room(decoration.label_x, decoration, {0.0f, 0.0f, width, l.small_line});
            const ui_paint::Label note =
                fitted_label(configure_model::feed_note(section.list), l.small_font, l.small_line, 400, std::max(room, 0.0f), fonts);
            // A note cut down to its ellipsis says nothing; the field list's own hint explains.
            if (note.shown_width() > note.ellipsis_width() + 0.5f && note.shown_width() <= room) {
                decoration.note = std::string(configure_model::feed_note(section.list));
                decoration.note_width = note.shown_width();
            }
        }
        headers.insert_or_assign(section.title, std::move(decoration));
    }
    return headers;
}

// Rebuilds the tree of available fields from the model's flat rows. available_paths_ runs parallel
// to model_.available(), position for position, and available_index_ maps a path back to that
// position.
void FieldsPanel::rebuild_available() {
    available_dirty_ = false;
    set_available_style();
    available_hovered_.reset();
    available_paths_.clear();
    available_index_.clear();
    // Groups by category in the order the catalogue first names them; a field's key is its id.
    auto rows = std::make_shared<AvailableTree>(
        std::vector<table::Grouping<AvailableEntry>>{
            {"Available fields", [](const AvailableEntry& row) { return table::TableValue::text(row.category); }}},
        std::vector<table::TableColumn<AvailableEntry>>{
            {"id", [](const AvailableEntry& row) { return std::optional{table::TableValue::text(row.id)}; }}});
    std::string_view category;
    for (std::size_t index = 0; index < model_.available().size(); ++index) {
        const configure_model::AvailableRow& row = model_.available()[index];
        // A category row only sets the category for the fields after it and adds no tree row of
        // its own; the grouping by category supplies the heading. A category "Dates" followed by a
        // field "order_date" yields the paths "Dates" and row_path("Dates", "order_date").
        if (row.category) category = row.id;
        else rows->insert_row(AvailableEntry{std::string(category), row.id, row.label});
        available_paths_.push_back(row.category ? row.id : row_path(category, row.id));
        available_index_.emplace(available_paths_.back(), index);
    }
    table::TableColumns columns;
    columns.groupings = {"Available fields"};
    table::ColumnInfo id = table::ColumnInfo::keyed("id");
    id.width = 110.0f;
    id.hidden = true;
    columns.columns = {std::move(id)};
    available_tree_ = rows;
    available_table_.set_view(table::TableView{std::move(rows), std::move(columns)});
}

// Hands the tables their rectangles, row opacity and selection. It works through the keys in
// rows_, so layout() calls it after any rebuild.
void FieldsPanel::place_rows() {
    selected_table_.rect = selected_rect_;
    selected_table_.settings.tree_column_width = std::max(selected_rect_.width, 1.0f);
    available_table_.rect = available_rect_;
    available_table_.settings.tree_column_width = std::max(available_rect_.width, 1.0f);
    std::vector<std::pair<std::string, float>> opacity;
    for (const SelectedRow& row : rows_) {
        const float factor = model_.section_alpha(row.list);
        // Only rows that are partly faded are passed on; a fully shown section adds nothing to the
        // list.
        if (factor < 1.0f) opacity.emplace_back(row.key, factor);
    }
    selected_table_.set_row_opacity(opacity);
    if (pending_place_) {
        // The exchange empties pending_place_, so a drop is handed to the table once and later
        // layouts do not move the row back to where it was let go.
        const auto [id, at] = *std::exchange(pending_place_, std::nullopt);
        selected_table_.place_row(id, at.x, at.y);
    }
    // The table's selected row is the field the inspector shows.
    std::optional<std::string> selected;
    if (model_.selected())
        for (const SelectedRow& row : rows_)
            if (row.entry && field_id_of_path(row.key) == *model_.selected()) {
                // The first match in row order wins, so a field that stands in two sections is
                // marked in the earlier one.
                selected = row.key;
                break;
            }
    // Compared first so that an unchanged selection is not set again on each layout.
    if (selected_table_.state().selected() != selected) selected_table_.state().set_selection(selected);
}

// Brings everything up to date for one frame. The order matters: labels give the switch its width,
// the search text decides the available rows, the list rectangles fix the width rows are cut to,
// and only then are rows rebuilt, placed and tested for hover.
void FieldsPanel::layout(FontSystem& fonts, float scale) {
    const ConfigMetrics& l = look_;
    const Rect b = bounds;
    scale_ = scale;
    const float aw = available_width();
    // Shaping text is kept out of ordinary frames; these labels are made again only after a change
    // of metrics, mode, catalogue or sections.
    if (relabel_) {
        relabel_ = false;
        remove_glyph_.reset();
        note_lines_.clear();
        // Wrapping needs a column with some width, so without one the note has no lines and takes
        // no space below.
        if (model_.feed_mode() && aw > 0.0f && l.list_width > 0.0f) {
            for (const std::string& line : ui_paint::wrap_text(configure_model::kFeedFieldsNote, l.small_font, l.small_line,
                                                               l.list_width - 16.0f, fonts))
                note_lines_.push_back(fitted_label(line, l.small_font, l.small_line, 400, l.list_width, fonts));
        }
        // The order here fixes the segment numbers used elsewhere: 0 is Pivot, 1 is Tree.
        constexpr std::array<std::string_view, 2> kLayouts{"Pivot", "Tree"};
        Segments segments = layout_segments(kLayouts, l.body_font, l.body_line, fonts);
        switch_labels_ = std::move(segments.labels);
        switch_.set_widths(segments.widths);
        available_heading_ = fitted_label("AVAILABLE FIELDS", l.small_font, l.small_line, 600, l.list_width, fonts);
        selected_heading_ = fitted_label("SELECTED FIELDS", l.small_font, l.small_line, 600, 300.0f, fonts);
        loading_label_ = fitted_label(configure_model::kLoadingFields, l.body_font, l.body_line, 400, l.list_width, fonts);
    }
    if (model_.set_search(search_.text())) {
        // The old scroll offset belonged to a different set of rows, so a changed search starts at
        // the top.
        available_table_.vertical.offset = 0.0f;
        available_dirty_ = true;
    }
    search_rect_ = {b.x, b.y, aw, l.header_height - l.gap_xs};
    search_.rect = search_rect_;
    search_.prepare(fonts);
    // The second test catches a label dropped by remeasure() while the text itself stayed the
    // same.
    if (search_.text() != shown_search_ || !search_label_) {
        shown_search_ = search_.text();
        search_label_ = fitted_label(shown_search_, search_.style.font_size, search_.style.line_height, 400, 2000.0f, fonts);
    }
    if (!placeholder_label_)
        placeholder_label_ = fitted_label(configure_model::kSearchPlaceholder, search_.style.font_size,
                                          search_.style.line_height, 400, l.list_width, fonts);
    switch_.rect = {b.x + b.width - switch_.total_width(), b.y, switch_.total_width(), l.header_height - l.gap_xs};
    // The gap between the columns exists only with the available column; without it the selected
    // list starts at the left edge and takes the full width.
    const float offset = aw > 0.0f ? aw + l.pad : 0.0f;
    const float top = list_top();
    selected_rect_ = {b.x + offset, b.y + top, std::max(b.width - offset, 1.0f), std::max(b.height - top, 1.0f)};
    // The feed note takes its space from the bottom of the available list. With small_line 16 and
    // pad 12, two lines take 2 * 16 + 12 = 44.
    const float note_h = note_lines_.empty() ? 0.0f : static_cast<float>(note_lines_.size()) * l.small_line + l.pad;
    available_rect_ = {b.x, b.y + top, aw, std::max(b.height - top - note_h, 1.0f)};
    if (selected_dirty_ || selected_rect_.width != shaped_width_) rebuild_selected(fonts);
    if (available_dirty_) rebuild_available();
    // Runs after both rebuilds, because it looks rows up by the keys they have just written.
    place_rows();
    if (drag_ && drag_->lifted && !ghost_label_)
        ghost_label_ = fitted_label(drag_->label, l.body_font, l.body_line, 500, l.list_width, fonts);
    if (!remove_glyph_) remove_glyph_ = symbol_label("\u2715", l.small_font, l.small_line, 20.0f, fonts);  // ✕

    // The remove button sits at the right end of the hovered entry while it is in view. Rows that
    // glide take no hover; once they stand, the entry under a resting pointer takes it.
    remove_rect_ = {};
    // remove_rect_ was emptied just above, so each early return from here on leaves no button to
    // press.
    if (model_.feed_mode() || selected_moving()) {
        hovered_row_.reset();
        remove_hovered_ = remove_pressed_ = false;
        pending_remove_.reset();
        return;
    }
    if (drag_) return;
    // Looks for a row only when none is hovered, so a list that moved under a resting pointer gets
    // its hover back without a pointer event.
    if (!hovered_row_ && pointer_ && inside(b, *pointer_)) {
        if (const std::optional<std::size_t> row = selected_row_at(*pointer_); row && rows_[*row].entry) hovered_row_ = row;
    }
    if (!hovered_row_) return;
    if (const std::optional<Rect> button = remove_button_of(rows_[*hovered_row_])) {
        remove_rect_ = *button;
        remove_hovered_ = pointer_ && inside(remove_rect_, *pointer_);
    } else {
        // The row has no button in view, so it gives up its hover too.
        hovered_row_.reset();
    }
}

// Places the button in a 32 px strip at the right end of the row. A row 28 high gives a 24 px
// button, 4 px into the strip and 2 px down; a row 20 high gives 16 px, 8 px in and 2 px down. A
// button that would be partly cut off by the list is not offered.
std::optional<Rect> FieldsPanel::remove_button_of(const SelectedRow& row) const {
    if (!row.entry || model_.feed_mode()) return std::nullopt;
    const Rect r = selected_row_rect(row.list, row.entry);
    const float k = std::min(row_height() - 4.0f, 24.0f);
    const Rect button{r.x + r.width - 32.0f + (32.0f - k) / 2.0f, r.y + (row_height() - k) / 2.0f, k, k};
    if (r.height <= 0.0f || button.y < selected_rect_.y || button.y + button.height > selected_rect_.y + selected_rect_.height)
        return std::nullopt;
    return button;
}

// An empty rectangle stands for a position past the end or a row the table has no slot for;
// callers test its height.
Rect FieldsPanel::available_row_rect(std::size_t row) const {
    if (row >= available_paths_.size()) return {};
    return available_table_.row_slot_rect(available_paths_[row]).value_or(Rect{});
}

// Passing no entry finds the section's heading, because the comparison is between optionals.
Rect FieldsPanel::selected_row_rect(FieldList list, std::optional<std::size_t> entry) const {
    for (const SelectedRow& row : rows_) {
        if (row.list != list || row.entry != entry) continue;
        return selected_table_.row_slot_rect(row.key).value_or(Rect{});
    }
    return {};
}

// Position in rows_ of the row under a point, or none. The list's rectangle is tested first so
// that a point outside it is not matched against rows that are scrolled out of view.
std::optional<std::size_t> FieldsPanel::selected_row_at(Point at) const {
    if (!inside(selected_rect_, at)) return std::nullopt;
    const auto row = selected_table_.row_at(at.x, at.y);
    if (!row) return std::nullopt;
    const auto found = selected_index_.find(row->first);
    return found == selected_index_.end() ? std::nullopt : std::optional(found->second);
}

// The available list's counterpart of selected_row_at; it also gives none until the model has its
// fields loaded.
std::optional<std::size_t> FieldsPanel::available_row_at(Point at) const {
    if (!model_.loaded() || !inside(available_rect_, at)) return std::nullopt;
    const auto row = available_table_.row_at(at.x, at.y);
    if (!row) return std::nullopt;
    const auto found = available_index_.find(row->first);
    return found == available_index_.end() ? std::nullopt : std::optional(found->second);
}

// Turns the table's drop place, a parent path and a position under it, into a section and an entry
// index. A parent that names no section gives no target.
std::optional<std::pair<FieldList, std::size_t>> FieldsPanel::take_drop_target() {
    const auto target = selected_table_.take_drop_target();
    if (!target) return std::nullopt;
    // The parent row of the place is a section, named by its title.
    const std::optional<FieldList> kind = section_kind_of(path_head(target->first));
    if (!kind) return std::nullopt;
    return std::pair{*kind, static_cast<std::size_t>(target->second)};
}

// The section the dragged field belongs to now. A drag from the selected list carries it in its
// path; an available field is looked up in the sections and has none if it is not in use.
std::optional<FieldList> FieldsPanel::drag_origin_section() const {
    if (!drag_) return std::nullopt;
    if (drag_->from_selected) return section_kind_of(path_head(drag_->path));
    for (const dataview::DraftSection& section : model_.sections())
        if (std::ranges::find(section.entries, drag_->id, &dataview::SectionEntry::id) != section.entries.end())
            return section.list;
    return std::nullopt;
}

void FieldsPanel::note_activated_row(std::string_view path) { model_.select(std::string(field_id_of_path(path))); }

std::optional<FieldList> FieldsPanel::section_at(Point at, float grab_y) const {
    if (rows_.empty()) return std::nullopt;
    // Tests the middle of the ghost, not the pointer. With the pointer at y 100, a grab 5 px into
    // the row and rows 24 high, the point tested is 100 - 5 + 12 = 107.
    const Point centre{at.x, at.y - grab_y + row_height() / 2.0f};
    if (const std::optional<std::size_t> row = selected_row_at(centre)) return section_kind_of(path_head(rows_[*row].key));
    // Away from any row, such as in the space below them, the last section counts.
    return rows_.back().list;
}

// Turns a drop target into a Place outcome and records where the row should start from. It changes
// no sections itself. It needs drag_ to be set, so the caller ends the drag only after this has
// returned.
std::optional<FieldsOutcome> FieldsPanel::drop_outcome(std::pair<FieldList, std::size_t> target,
                                                       std::optional<FieldList> origin, const Rect& ghost_rect,
                                                       float inset) {
    const auto [kind, index] = target;
    // A followed feed's field only moves within its section.
    if (model_.feed_mode() && origin != kind) return std::nullopt;
    const auto section = std::ranges::find(model_.sections(), kind, &dataview::DraftSection::list);
    if (section == model_.sections().end() || !drag_) return std::nullopt;
    const std::string& id = drag_->id;
    // The new row starts with its content where the ghost's was. With a ghost inset of 18 the row
    // begins 12 px left of the ghost, because a selected row's inset is 30; vertically the two
    // share a centre.
    pending_place_ = std::pair{row_path(section->title, id),
                               Point{ghost_rect.x + inset - 30.0f, ghost_rect.y + (ghost_rect.height - row_height()) / 2.0f}};
    // An index past the end is cut to the entry count: 7 in a section of four entries becomes 4,
    // which places the field last.
    return FieldsOutcome{FieldsOutcome::Place{id, kind, std::min(index, section->entries.size())}};
}

// Updates the table's drop preview for a pointer position; no position means no preview.
void FieldsPanel::follow_drop(std::optional<Point> at) {
    // In a feed mode the preview shows only while the ghost stays over its own section.
    if (at && model_.feed_mode() && drag_) {
        const std::optional<FieldList> origin = drag_origin_section();
        if (!origin || origin != section_at(*at, drag_->grab.y)) at.reset();
    }
    if (!at || !drag_) {
        // A point this far out lies over no row, so the table shows no gap.
        selected_table_.drag_over(-1'000'000.0f, -1'000'000.0f, 0.0f, std::nullopt);
        return;
    }
    // The dragged row in the selected list: its own, or the entry of an available field already there.
    std::optional<std::string> dragged;
    if (drag_->from_selected) {
        dragged = drag_->path;
    } else {
        for (const dataview::DraftSection& section : model_.sections())
            if (std::ranges::find(section.entries, drag_->id, &dataview::SectionEntry::id) != section.entries.end()) {
                dragged = row_path(section.title, drag_->id);
                break;
            }
    }
    // The view refers to the local string, so dragged has to outlive this call.
    selected_table_.drag_over(at->x, at->y, drag_->grab.y, dragged ? std::optional<std::string_view>(*dragged) : std::nullopt);
}

// Tests the targets in a fixed order and stops at the first hit: search box, switch, scrollbars,
// available list, remove button, selected list. Targets that lie on top of others come first.
// Except for a double click that adds a field, a press only arms state for pointer_move and
// pointer_up to act on.
FieldsOutcome FieldsPanel::pointer_down(Point at, double now_seconds) {
    cancel_drag();
    pending_toggle_.reset();
    switch_.pressed.reset();
    pressed_chip_.reset();
    if (inside(search_rect_, at)) {
        search_focused_ = true;
        search_.click_at_x(at.x, fonts_);
        return {};
    }
    search_focused_ = false;
    if (switch_.enabled && switch_.press(at)) return {};
    // A press on a list's scrollbar thumb drags the list's rows.
    for (const bool selected : {false, true}) {
        // The thumb is drawn 4 px wide, but the press is accepted across the full 8 px track at
        // the thumb's height, which makes it easier to catch.
        const std::optional<Rect> thumb = scroll_thumb(selected);
        const Rect track = scroll_track(selected);
        if (!thumb || at.x < track.x || at.x > track.x + track.width || at.y < thumb->y || at.y > thumb->y + thumb->height) continue;
        ui_lists::Scroll scroll = list_scroll(selected);
        (selected ? selected_bar_ : available_bar_).press(scroll, {track.x, track.y, track.width, track.height}, at.x, at.y);
        return {};
    }
    if (const std::optional<std::size_t> row = available_row_at(at)) {
        const configure_model::AvailableRow& hit = model_.available()[*row];
        // In the feed modes the press is swallowed here: the available rows neither drag, add nor
        // fold.
        if (model_.feed_mode() || *row >= available_paths_.size()) return {};
        if (hit.category) {
            // The heading folds on release, and only if the pointer is still on it then.
            pending_toggle_ = PendingToggle{false, available_paths_[*row]};
            return {};
        }
        const std::string& path = available_paths_[*row];
        const std::string id(field_id_of_path(path));
        // The second press of a double click adds at once and arms no drag.
        const std::optional<configure_model::RowPress> previous = std::exchange(previous_press_, std::nullopt);
        if (is_double_click(path, now_seconds, previous)) return {FieldsOutcome::Add{id}};
        previous_press_ = configure_model::RowPress{path, now_seconds};
        if (!model_.catalogue_field(id)) return {};
        const Rect r = available_row_rect(*row);
        // The grab point is kept within the row's height so the ghost sits under the pointer as
        // the row did. Without a row rectangle the ghost is held at its left edge, halfway down.
        const Point grab = r.height > 0.0f ? Point{std::max(at.x - r.x, 0.0f), std::clamp(at.y - r.y, 0.0f, row_height())}
                                           : Point{0.0f, row_height() / 2.0f};
        // The drag is armed but not lifted: until pointer_move passes the threshold, a release is
        // an ordinary click.
        drag_ = FieldsDrag{id, hit.label, path, false, at, at, grab, false};
        ghost_label_.reset();
        return {};
    }
    if (hovered_row_ && remove_rect_.width > 0.0f && inside(remove_rect_, at)) {
        remove_pressed_ = true;
        // The key is stored, not the index, because the rows may be rebuilt between press and
        // release.
        pending_remove_ = rows_[*hovered_row_].key;
        return {};
    }
    const std::optional<std::size_t> row = selected_row_at(at);
    if (!row) return {};
    const SelectedRow& hit = rows_[*row];
    if (!hit.entry) {
        pressed_chip_ = heading_chip_at(hit, at);
        // A press on one of the heading's chips belongs to the chip; anywhere else on the heading
        // it prepares to fold the section.
        if (!pressed_chip_) pending_toggle_ = PendingToggle{true, hit.key};
        return {};
    }
    // Comes before the mode test, so a press selects the row in the feed form as well, where no
    // drag can start.
    note_activated_row(hit.key);
    const std::string id(field_id_of_path(hit.key));
    if (model_.mode() == FieldsMode::kFeedForm) return {};
    const auto section = std::ranges::find(model_.sections(), hit.list, &dataview::DraftSection::list);
    const dataview::SectionEntry& entry = section->entries[*hit.entry];
    // The ghost is list_width wide: the press keeps its place along the row, scaled to it.
    const Rect r = selected_row_rect(hit.list, hit.entry);
    const float ghost_width = look_.list_width;
    // Row and ghost differ in width, so the grab is scaled: a press 100 px into a row 400 wide,
    // with a ghost 200 wide, holds the ghost at 50.
    const Point grab = r.height > 0.0f
                           ? Point{std::clamp((at.x - r.x) / std::max(r.width, 1.0f) * ghost_width, 0.0f, ghost_width),
                                   std::clamp(at.y - r.y, 0.0f, row_height())}
                           : Point{0.0f, row_height() / 2.0f};
    drag_ = FieldsDrag{id, entry.label, hit.key, true, at, at, grab, false};
    ghost_label_.reset();
    return {};
}

// Updates scrollbar, drag or hover for a new pointer position and returns whether something
// visible changed. A dragged scrollbar comes first and ends the call, then a drag of a field;
// hover is worked out only when neither is active.
bool FieldsPanel::pointer_move(Point at) {
    pointer_ = at;
    for (const bool selected : {false, true}) {
        ui_lists::Scrollbar& bar = selected ? selected_bar_ : available_bar_;
        bar.fade_target = overflows(selected) && inside(selected ? selected_rect_ : available_rect_, at);
        if (!bar.is_dragging()) continue;
        ui_lists::Scroll scroll = list_scroll(selected);
        const Rect track = scroll_track(selected);
        // scroll is a copy made by list_scroll, so the new offset has to be written back to the
        // table afterwards.
        bar.drag_to(scroll, {track.x, track.y, track.width, track.height}, at.y);
        (selected ? selected_table_ : available_table_).vertical.offset = scroll.offset;
        return true;
    }
    if (drag_) {
        drag_->pointer = at;
        // Small movements during a click stay below the threshold and leave the drag unlifted.
        if (!drag_->lifted &&
            std::hypot(at.x - drag_->press.x, at.y - drag_->press.y) >= configure_model::kDragThreshold) {
            drag_->lifted = true;
            ghost_label_.reset();
            hovered_row_.reset();
            // A ghost still settling from an earlier drag is dropped when a new one is lifted.
            settle_.reset();
            // The ghost grows out of its row, unless that row is scrolled out of view.
            const Rect list = drag_->from_selected ? selected_rect_ : available_rect_;
            const std::optional<Rect> source = drag_->from_selected ? selected_table_.row_slot_rect(drag_->path)
                                                                    : available_table_.row_slot_rect(drag_->path);
            if (source && source->y + source->height > list.y && source->y < list.y + list.height) {
                drag_->source = *source;
                drag_->lift_at = at;
                drag_->lift = 0.0f;
            }
        }
        if (drag_->lifted) follow_drop(at);
        // An armed but unlifted drag draws nothing, so no repaint is asked for.
        return drag_->lifted;
    }
    const std::optional<std::size_t> before = hovered_row_, available_before = available_hovered_;
    const bool remove_before = remove_hovered_;
    available_hovered_ = available_row_at(at);
    available_table_.pointer = at;
    // The same rule as in layout(): no hover in the feed modes or while rows glide.
    if (model_.feed_mode() || selected_moving()) {
        hovered_row_.reset();
    } else if (const std::optional<std::size_t> row = selected_row_at(at); row && rows_[*row].entry) {
        hovered_row_ = row;
    } else {
        hovered_row_.reset();
    }
    remove_hovered_ = remove_rect_.width > 0.0f && inside(remove_rect_, at);
    const bool switch_changed = switch_.hover(at);
    return before != hovered_row_ || available_before != available_hovered_ || remove_before != remove_hovered_ ||
           switch_changed;
}

// Finishes what the press began. A scrollbar drag ends first and does nothing more; then come a
// lifted drag, the remove button, the switch, a heading and a chip. Changes to the fields are
// returned as an outcome and are not made here.
FieldsOutcome FieldsPanel::pointer_up(Point at) {
    for (ui_lists::Scrollbar* bar : {&available_bar_, &selected_bar_})
        if (std::exchange(bar->dragging, 0u) != 0) return {};
    if (drag_) {
        drag_->pointer = at;
        if (drag_->lifted) {
            if (model_.loaded() && inside(available_rect_, at)) {
                // Dropping a selected field on the available list takes it out, but only when the
                // panel edits its own fields. Any other drop there just fades the ghost.
                const bool remove = drag_->from_selected && model_.mode() == FieldsMode::kOwn;
                // Copied before fade_ghost, which ends the drag that holds the id.
                const std::string id = drag_->id;
                fade_ghost();
                if (remove) return {FieldsOutcome::Remove{id}};
                return {};
            }
            // In a feed mode a release places only where the preview showed its gap: while the
            // ghost's centre stays over the field's own section.
            const std::optional<FieldList> origin = drag_origin_section();
            // The same test as in follow_drop, so a release can place only where a gap was being
            // shown.
            const bool own_section = !model_.feed_mode() || (origin && origin == section_at(at, drag_->grab.y));
            if (inside(selected_rect_, at) && own_section) {
                const auto target = take_drop_target();
                // ghost() reads drag_, so the position is taken before the drag is reset below.
                const Ghost let_go = ghost();
                if (const std::optional<FieldsOutcome> place =
                        target ? drop_outcome(*target, origin, let_go.rect, let_go.inset) : std::nullopt) {
                    // The gap closed with the target taken: the rows glide on from where they stood.
                    drag_.reset();
                    ghost_label_.reset();
                    return *place;
                }
            }
            fade_ghost();
            return {};
        }
        // A drag that was never lifted was a click; the press has already selected the row, so
        // there is nothing to place.
        drag_.reset();
        ghost_label_.reset();
    }
    if (remove_pressed_) return remove_outcome(at);
    pending_remove_.reset();
    if (switch_.pressed) {
        const auto [same, index] = switch_.release(at);
        const bool pivot = index == 0;
        // Letting go on the segment already in force reports nothing.
        if (same && pivot != model_.pivot()) return {FieldsOutcome::SetPivot{pivot}};
        return {};
    }
    // A heading let go of over itself folds its rows away, or shows them again.
    if (const std::optional<PendingToggle> toggle = std::exchange(pending_toggle_, std::nullopt)) {
        const std::optional<std::size_t> available = toggle->selected ? std::nullopt : available_row_at(at);
        const std::optional<std::size_t> selected = toggle->selected ? selected_row_at(at) : std::nullopt;
        // Compared by path, so a heading still matches if the list was rebuilt between press and
        // release.
        const bool same = (available && available_paths_[*available] == toggle->path) ||
                          (selected && !rows_[*selected].entry && rows_[*selected].key == toggle->path);
        if (same) {
            if (toggle->selected) {
                selected_table_.apply_toggle(toggle->path);
                // Folding shifts the rows below, so the hovered index no longer names the row
                // under the pointer.
                hovered_row_.reset();
            } else {
                available_table_.apply_toggle(toggle->path);
                available_hovered_.reset();
            }
        }
        return {};
    }
    if (const std::optional<PressedChip> pressed = std::exchange(pressed_chip_, std::nullopt)) {
        const std::optional<std::size_t> row = selected_row_at(at);
        // The release must be on the same chip of the same heading as the press; anywhere else
        // does nothing.
        if (!row || rows_[*row].entry || heading_chip_at(rows_[*row], at) != pressed) return {};
        if (const std::optional<std::size_t> index =
                configure_model::first_flagged_field(pressed->list, model_.summaries(), pressed->flag))
            select_entry(pressed->list, *index);
    }
    return {};
}

FieldsOutcome FieldsPanel::remove_outcome(Point at) {
    remove_pressed_ = false;
    // The button of the row it was pressed on, placed again: sliding onto another row's button
    // removes nothing.
    const std::optional<std::string> path = std::exchange(pending_remove_, std::nullopt);
    // path is an optional: when no remove press is pending it equals no key, and the search finds
    // nothing.
    const auto row = std::ranges::find_if(rows_, [&](const SelectedRow& r) { return r.entry && r.key == path; });
    if (row == rows_.end()) return {};
    const std::optional<Rect> button = remove_button_of(*row);
    if (button && inside(*button, at)) return {FieldsOutcome::Remove{std::string(field_id_of_path(row->key))}};
    return {};
}

// True when the earlier press was on the same path and less than kDoubleClick ago.
bool FieldsPanel::is_double_click(std::string_view path, double now_seconds,
                                  const std::optional<configure_model::RowPress>& previous) {
    return previous && previous->path == path && now_seconds - previous->at < configure_model::kDoubleClick;
}

bool FieldsPanel::wheel(Point at, float delta, bool horizontal) {
    // Scrolling moves other rows under the pointer; the next layout() finds the new one from
    // pointer_.
    hovered_row_.reset();
    pointer_ = at;
    // Sideways only where a table scrolls sideways; neither list does today.
    if (model_.loaded() && inside(available_rect_, at)) return available_table_.scroll(delta, horizontal);
    if (inside(selected_rect_, at)) {
        const bool moved = selected_table_.scroll(delta, horizontal);
        // The ghost stands still while the rows move beneath it, so the drop preview is worked out
        // again at the last pointer position.
        if (moved && drag_ && drag_->lifted) follow_drop(drag_->pointer);
        return moved;
    }
    return false;
}

// Ends whatever the pointer had begun or hovered, and returns whether that changed something
// visible.
bool FieldsPanel::pointer_left() {
    // cancel_drag has to stay first in this chain, otherwise a true hover flag would keep it from
    // running.
    const bool changed = cancel_drag() || hovered_row_ || available_hovered_ || remove_hovered_ || remove_pressed_;
    hovered_row_.reset();
    available_hovered_.reset();
    available_table_.pointer.reset();
    remove_hovered_ = remove_pressed_ = false;
    pending_remove_.reset();
    pressed_chip_.reset();
    pending_toggle_.reset();
    // Without a pointer, layout() cannot give a row its hover back.
    pointer_.reset();
    for (ui_lists::Scrollbar* bar : {&available_bar_, &selected_bar_}) {
        bar->dragging = 0;
        bar->fade_target = false;
    }
    switch_.pressed.reset();
    // hover stands on the left of || so that it runs even when changed is already true; the
    // far-off point clears the switch's hover.
    return switch_.hover({-1'000'000.0f, -1'000'000.0f}) || changed;
}

// Ends a drag without a drop. Returns true only if a ghost was showing; an armed but unlifted drag
// is dropped without a trace.
bool FieldsPanel::cancel_drag() {
    const bool lifted = drag_ && drag_->lifted;
    if (lifted) selected_table_.end_interaction();
    // A lifted ghost slides back into its row where that row stands now, when it is in view;
    // a row scrolled out since the lift takes no ghost back.
    if (lifted) {
        std::optional<Rect> target = drag_->from_selected ? selected_table_.row_slot_rect(drag_->path)
                                                          : available_table_.row_slot_rect(drag_->path);
        if (target && target->height > 0.0f) {
            // The row may itself be gliding back as the gap closes. Subtracting the glide aims the
            // ghost at the row's resting place: drawn at 140 with an offset of 20, it will rest at
            // 120.
            if (drag_->from_selected) target->y -= selected_glide(drag_->path);  // its slot
            const Ghost now = ghost();
            // The ghost starts from where it is drawn now, which may be halfway through its lift,
            // and takes its shaped label along so that it need not be shaped again.
            settle_ = Settle{now.rect, *target, !drag_->from_selected, now.inset, drag_->from_selected ? 30.0f : 18.0f,
                             now.box_alpha, 0.0f, true, std::move(ghost_label_)};
        }
    }
    drag_.reset();
    ghost_label_.reset();
    return lifted;
}

// The ghost's rectangle, content inset and box opacity for the current drag. drag_ must be set.
// While the lift runs, the three blend from the source row's look to that of a ghost held at the
// pointer.
FieldsPanel::Ghost FieldsPanel::ghost() const {
    const Rect at_pointer{drag_->pointer.x - drag_->grab.x, drag_->pointer.y - drag_->grab.y,
                          drag_->from_selected ? look_.list_width : available_rect_.width, row_height()};
    if (drag_->lift >= 1.0f) return {at_pointer, 18.0f, 1.0f};
    // Eases out: lift 0 gives 0, 0.5 gives 0.75 and 1 gives 1, so the ghost leaves its row quickly
    // and arrives gently.
    const float e = (2.0f - drag_->lift) * drag_->lift;
    // The source rectangle moves along with the pointer's travel since the lift, so the growing
    // ghost does not lag behind: a pointer 10 px further right shifts the start 10 px too.
    const Rect from{drag_->source.x + drag_->pointer.x - drag_->lift_at.x, drag_->source.y + drag_->pointer.y - drag_->lift_at.y,
                    drag_->source.width, drag_->source.height};
    const auto mix = [e](float a, float b) { return a + (b - a) * e; };
    const float start_inset = drag_->from_selected ? 30.0f : 18.0f;  // the same insets a snap-back ends at
    return {{mix(from.x, at_pointer.x), mix(from.y, at_pointer.y), mix(from.width, at_pointer.width),
             mix(from.height, at_pointer.height)},
            mix(start_inset, 18.0f),
            e};
}

// Ends the drag with the ghost fading where it stands: start and end rectangle are the same. The
// ghost is read and its label moved out before drag_ is reset.
void FieldsPanel::fade_ghost() {
    selected_table_.end_interaction();
    const Ghost now = ghost();
    settle_ = Settle{now.rect, now.rect, false, now.inset, now.inset, now.box_alpha, 0.0f, false, std::move(ghost_label_)};
    drag_.reset();
    ghost_label_.reset();
}

// The chip of a given heading under a point, or none. The heading's key is compared with the
// chip's row, so a chip elsewhere is not taken for one of its own.
std::optional<FieldsPanel::PressedChip> FieldsPanel::heading_chip_at(const SelectedRow& heading, Point at) const {
    if (heading.entry) return std::nullopt;
    const std::optional<FieldList> kind = section_kind_of(path_head(heading.key));
    if (!kind) return std::nullopt;
    const auto chip = selected_table_.chip_at(at.x, at.y);
    // Only a heading's first three chips answer to presses; the bound also lets the index fit the
    // narrow type below.
    if (!chip || chip->first != heading.key || chip->second >= 3) return std::nullopt;
    return PressedChip{*kind, static_cast<std::uint8_t>(chip->second)};
}

// Lays the table out first, so that view and content fit its current rows. The result is a copy:
// changing it does not scroll the table.
ui_lists::Scroll FieldsPanel::list_scroll(bool selected) const {
    if (!selected) {
        available_table_.layout();
        const ui_lists::Scroll& rows = available_table_.vertical;
        return {rows.offset, rows.view, rows.content};
    }
    selected_table_.layout();
    const ui_lists::Scroll& rows = selected_table_.vertical;
    return {rows.offset, rows.view, rows.content};
}

// An 8 px strip along the list's right edge, 2 px short at top and bottom: a list 200 high has a
// track of 196.
Rect FieldsPanel::scroll_track(bool selected) const {
    const Rect& list = selected ? selected_rect_ : available_rect_;
    return {list.x + list.width - 8.0f, list.y + 2.0f, 8.0f, std::max(list.height - 4.0f, 0.0f)};
}

bool FieldsPanel::overflows(bool selected) const {
    // An available list that is not loaded or has no column counts as not overflowing, so it gets
    // neither a thumb nor a visible bar.
    if (!selected && (!model_.loaded() || available_rect_.width <= 0.0f)) return false;
    const ui_lists::Scroll scroll = list_scroll(selected);
    return scroll.content > scroll.view;
}

// The thumb as drawn: 4 px wide and centred in the 8 px track, its start and length taken from the
// scroll state. None when the rows fit.
std::optional<Rect> FieldsPanel::scroll_thumb(bool selected) const {
    if (!overflows(selected)) return std::nullopt;
    const Rect track = scroll_track(selected);
    const ui_lists::ThumbGeometry thumb = ui_lists::thumb_geometry(list_scroll(selected), track.y, track.height);
    return Rect{track.x + 2.0f, thumb.start, 4.0f, thumb.length};
}

bool FieldsPanel::take_search_focus() { return std::exchange(search_focused_, false); }

// Changes only the search text; the next layout() notices it and filters the available list.
void FieldsPanel::search_insert(std::string_view text) {
    if (search_focused_) search_.insert_text(text, fonts_);
}

void FieldsPanel::search_backspace() {
    if (search_focused_) search_.edit.backspace(fonts_);
}

}  // namespace velmar::configure
