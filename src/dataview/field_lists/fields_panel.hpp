#pragma once
// The configure dialog's Fields tab: the data type's fields on the left (by category, with a
// search box) and the draft's fields on the right in their sections, with the Pivot/Tree switch.
// A double click or a drag adds a field, a drag moves one between or within sections, a drag back
// to the left or the remove button takes one out. The panel only animates and reports: every
// change comes back as a `FieldsOutcome` that the dialog applies to its draft before loading the
// panel again.
//
//   panel.bounds = area;  panel.set_feed_mode(mode);  panel.load_spec(draft);  panel.layout(fonts, scale);  panel.paint(sink, colours, theme, e);
//   panel.pointer_down(at, now);  panel.pointer_move(at);  FieldsOutcome asked = panel.pointer_up(at);
#include <optional>
#include <string>
#include <vector>

#include "dataview/field_lists/config_look.hpp"
#include "dataview/field_lists/field_rows.hpp"
#include "dataview/field_lists/labeled_input.hpp"
#include "dataview/configure_model/fields_model.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "ui/table/table.hpp"
#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_lists/scroll.hpp"
#include "ui/ui_splits/segmented.hpp"

namespace velmar::configure {

using configure_model::FieldsMode;
using configure_model::FieldsModel;
using configure_model::FieldsOutcome;
using ui_paint::FontSystem;
using ui_paint::Label;
using ui_paint::Point;
using ui_paint::Rect;

class FieldsPanel {
public:
    explicit FieldsPanel(FontSystem& fonts);

    Rect bounds{0.0f, 0.0f, 100.0f, 100.0f};
    // Where the rule under the headings ends; unset, it spans the panel.
    std::optional<float> rule_end;

    // --- The dialog's operations ------------------------------------------------------------
    // A changed look restyles the search box for its density and measures the rows again.
    void set_look(const ConfigMetrics& next);
    const ConfigMetrics& look() const { return look_; }
    // After a font or scale change: every shaped text of the panel is built again.
    void remeasure();
    void set_fields(std::vector<dataview::FieldSpec> catalogue);
    void set_marked_ids(std::vector<std::string> ids) { model_.set_marked_ids(std::move(ids)); }
    // A changed mode ends a drag, locks or frees the Pivot/Tree switch and restyles both lists.
    void set_feed_mode(FieldsMode mode);
    void load_spec(const dataview::ConfigDraft& draft);
    std::optional<dataview::FieldSpec> catalogue_field(std::string_view id) const { return model_.catalogue_field(id); }
    FieldsOutcome delete_selected() const { return model_.delete_selected(); }
    // Selects the field at the list position (the shaping strip's steps); its id, or none.
    // The row is scrolled into view and a box flashes round it for 1.2 s.
    std::optional<std::string> select_entry(configure_model::SectionKind kind, std::size_t index);
    // The flashing row and the flash's remaining seconds; none when no flash runs.
    std::optional<std::pair<Rect, float>> flash() const;
    // Where the row a drag came from (or a ghost slides back to) is lit in the available list.
    std::optional<Rect> source_highlight() const;
    const FieldsModel& model() const { return model_; }
    bool animate(float dt);
    // `scale` is the frame's device pixels per unit; the ghost's text stands on whole device pixels.
    void layout(FontSystem& fonts, float scale);
    // The lists paint with `palette` instead of the theme's own (a host that fits its colours to
    // the surface under the panel); none goes back to the theme's.
    void set_table_palette(std::optional<table::TablePalette> palette) { table_palette_ = std::move(palette); }

    // --- Input --------------------------------------------------------------------------------
    // The second press of a double click on an available field asks to add it.
    FieldsOutcome pointer_down(Point at, double now_seconds);
    bool pointer_move(Point at);
    FieldsOutcome pointer_up(Point at);
    bool wheel(Point at, float delta, bool horizontal = false);
    bool pointer_left();
    // Ends a drag in progress; true when one was lifted.
    bool cancel_drag();
    // The second press of a pair on the same available row, under 0.4 s after the first.
    static bool is_double_click(std::string_view path, double now_seconds,
                                const std::optional<configure_model::RowPress>& previous);
    bool searching() const { return search_focused_; }
    ui_edit::TextField* search_field() { return search_focused_ ? &search_ : nullptr; }
    // A let-go ghost still sliding back (true) or fading (false); none when nothing settles.
    std::optional<bool> settling() const { return settle_ ? std::optional(settle_->snap_back) : std::nullopt; }
    // Rows glide to new places, the sections fade or a let-go ghost settles: the places the
    // panel gives now are not the ones it comes to rest at.
    bool moving() const;
    // The lifted drag's growth out of its row, 1 when grown (or no drag).
    float lift_progress() const { return drag_ && drag_->lifted ? drag_->lift : 1.0f; }
    // Takes the focus from the search box; true when it had it.
    bool take_search_focus();
    void search_insert(std::string_view text);
    void search_backspace();

    // --- Painting -------------------------------------------------------------------------------
    void paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme, float alpha) const;
    void paint_overlay(ui_paint::PaintSink& sink, const ConfigColours& colours, float alpha) const;

    // --- Geometry the tests read --------------------------------------------------------------
    Rect search_rect() const { return search_rect_; }
    Rect available_rect() const { return available_rect_; }
    Rect selected_rect() const { return selected_rect_; }
    const ui_splits::Segmented& pivot_switch() const { return switch_; }
    // The rectangle of an available row (by its index in the model's list), or an empty one.
    Rect available_row_rect(std::size_t row) const;
    // The rectangle of a selected row: a section heading when `entry` is none.
    Rect selected_row_rect(dataview::FieldList list, std::optional<std::size_t> entry) const;
    Rect remove_button() const { return remove_rect_; }
    // A list's scrollbar thumb (the selected list's, else the available one's) where its rows
    // overflow it; none when they fit. Its fade: shown while the pointer is over the list.
    std::optional<Rect> scroll_thumb(bool selected) const;
    float scroll_thumb_fade(bool selected) const { return (selected ? selected_bar_ : available_bar_).fade; }

private:
    // One row of the selected list: a section heading or one of its entries.
    struct SelectedRow {
        dataview::FieldList list = dataview::FieldList::kColumns;
        std::optional<std::size_t> entry;
        std::string key;  // the row's path: the section's title, then for an entry its id
    };
    struct FieldsDrag {
        std::string id;
        std::string label;
        std::string path;  // the dragged row's path in its own list
        bool from_selected = false;
        Point press{};
        Point pointer{};
        Point grab{};
        bool lifted = false;
        float lift = 1.0f;          // the ghost growing out of its source row, 0 to 1 over 0.15 s
        Rect source{};              // the source row when the drag lifted
        Point lift_at{};            // the pointer when the drag lifted
    };
    // A ghost let go of: sliding back to its row (a cancelled drag) or fading where it was dropped.
    struct Settle {
        Rect from{}, to{};
        bool to_available = false;  // sliding back into the available list
        float inset_from = 18.0f, inset_to = 18.0f;
        float box_alpha = 1.0f;
        float progress = 0.0f;
        bool snap_back = false;
        std::optional<Label> label;
    };
    struct Ghost {
        Rect rect{};
        float inset = 18.0f;
        float box_alpha = 1.0f;
    };
    Ghost ghost() const;
    void paint_ghost(ui_paint::PaintSink& sink, const Ghost& ghost, const Label* label, float text_alpha,
                     const ConfigColours& colours) const;
    void fade_ghost();

    // The selected list's rows (headings and entries, shaped) and the available list's labels, each
    // built again only when its own inputs changed.
    void rebuild_selected(FontSystem& fonts);
    // The sections the model now shows, taken in: the rows are built again and the labels redone.
    void apply_sections();
    // Each section heading's count, flag chips and (in a feed mode) feed note, by its text.
    std::unordered_map<std::string, RowDecoration> section_headers(FontSystem& fonts, float width) const;
    // The row styles of the two lists: the selected one's metrics from the look and its heading
    // decorations; the available one's categories muted in a feed mode.
    FieldRowRenderer selected_style() const;
    void set_selected_style(std::unordered_map<std::string, RowDecoration> headers);
    void set_available_style();
    void rebuild_available();
    // Both tables' row font, row height and header, from the look.
    void style_tables();
    // The lists' geometry, the sections' fade as row opacity, and a pending placement, each frame.
    void place_rows();
    std::optional<std::size_t> selected_row_at(Point at) const;
    // A heading's flag chip under the point (0 filter, 1 limit, 2 hidden). Pressed and released
    // over the same chip, it selects the section's first field with that flag.
    struct PressedChip {
        dataview::FieldList list = dataview::FieldList::kColumns;
        std::uint8_t flag = 0;
        friend bool operator==(const PressedChip&, const PressedChip&) = default;
    };
    std::optional<PressedChip> heading_chip_at(const SelectedRow& heading, Point at) const;
    // A field row of the selected table was pressed: its field becomes the selected one.
    void note_activated_row(std::string_view path);
    // Where an entry's remove button sits; none while the row is not wholly in view or in a feed mode.
    std::optional<Rect> remove_button_of(const SelectedRow& row) const;
    std::optional<std::size_t> available_row_at(Point at) const;
    // A release with the remove button pressed: remove {id} when it lands on the button of the
    // row it was pressed on; none otherwise.
    FieldsOutcome remove_outcome(Point at);
    // The section and index the selected table's open preview would put a drop at; it closes
    // the preview.
    std::optional<std::pair<dataview::FieldList, std::size_t>> take_drop_target();
    // Rows of the selected table still gliding into their slots.
    bool selected_moving() const;
    // A row's glide in the selected table, so its slot is its rectangle less this.
    float selected_glide(std::string_view path) const;
    // The section a drag starts from: a selected row's own; for an available field, the first
    // section holding it; none otherwise.
    std::optional<dataview::FieldList> drag_origin_section() const;
    // The section under the ghost's vertical centre for a pointer at `at` holding the row at
    // `grab_y`; below the rows, the last section; none without sections.
    std::optional<dataview::FieldList> section_at(Point at, float grab_y) const;
    // The place a drop on a target asks for, leaving the landing point the new row glides in from;
    // none when a feed's field would leave its section.
    std::optional<FieldsOutcome> drop_outcome(std::pair<dataview::FieldList, std::size_t> target,
                                              std::optional<dataview::FieldList> origin, const Rect& ghost_rect,
                                              float inset);
    // Opens the selected list's gap where a lifted drag at `at` would land (closed off the list).
    void follow_drop(std::optional<Point> at);
    float row_height() const { return look_.row_height; }
    // A list's scroll (offset, view and rows' height) and its scrollbar's track at its right edge.
    ui_lists::Scroll list_scroll(bool selected) const;
    Rect scroll_track(bool selected) const;
    bool overflows(bool selected) const;
    // Zero hides the available column: the feeds form before it has any field to offer.
    float available_width() const {
        return model_.mode() == FieldsMode::kFeedForm && model_.catalogue_empty() ? 0.0f : look_.list_width;
    }
    float list_top() const { return look_.header_height + look_.gap_xs + look_.small_line + look_.gap_s; }

    FontSystem& fonts_;
    ConfigMetrics look_{};
    FieldsModel model_;
    LabeledInput search_;  // always at the normal sizes, whatever the density
    bool search_focused_ = false;
    ui_splits::Segmented switch_{2};
    std::optional<configure_model::RowPress> previous_press_;

    std::vector<SelectedRow> rows_;
    // The available fields as a table: a category row each, its fields under it. The table keeps
    // which categories are folded and where it is scrolled.
    mutable table::Table available_table_;
    std::shared_ptr<AvailableTree> available_tree_;
    std::vector<std::string> available_paths_;  // one a row of the model's available list
    std::unordered_map<std::string, std::size_t> available_index_;  // a row path's model row
    // The selected fields as a table: a row a section, its fields under it; the table keeps
    // which sections are folded, where it is scrolled, the selected row and the rows' glides.
    mutable table::Table selected_table_;
    std::unordered_map<std::string, std::size_t> selected_index_;  // a row path's place in rows_
    struct PendingToggle {
        bool selected = false;  // a section of the selected list, else a category
        std::string path;
    };
    std::optional<PendingToggle> pending_toggle_;
    ui_lists::Scrollbar available_bar_, selected_bar_;
    std::shared_ptr<FieldRowRenderer> row_painter_ = std::make_shared<FieldRowRenderer>();
    std::shared_ptr<PlainRowRenderer> plain_painter_ = std::make_shared<PlainRowRenderer>();
    // A dropped field's row path and where its ghost was let go: the row glides from there once rebuilt.
    std::optional<std::pair<std::string, Point>> pending_place_;
    std::vector<Label> switch_labels_, note_lines_;
    std::optional<Label> available_heading_, selected_heading_, loading_label_, search_label_, placeholder_label_,
        ghost_label_, remove_glyph_;
    std::string shown_search_;
    bool selected_dirty_ = true, available_dirty_ = true;
    float shaped_width_ = -1.0f;  // the selected list's width its rows were fitted to
    bool relabel_ = true;
    float scale_ = 1.0f;
    std::optional<table::TablePalette> table_palette_;

    Rect search_rect_{}, available_rect_{}, selected_rect_{}, remove_rect_{};
    std::optional<std::size_t> hovered_row_;  // an entry row of the selected list
    std::optional<std::size_t> available_hovered_;  // a field row of the available list
    std::optional<Point> pointer_;            // the last pointer over the panel; none once it left
    bool remove_hovered_ = false, remove_pressed_ = false;
    std::optional<std::string> pending_remove_;  // the path of the row whose button was pressed
    std::optional<PressedChip> pressed_chip_;
    std::optional<FieldsDrag> drag_;
    std::optional<Settle> settle_;
    struct Flash {
        dataview::FieldList list = dataview::FieldList::kColumns;
        std::size_t entry = 0;
        float remaining = 1.2f;
    };
    std::optional<Flash> flash_;
};

}  // namespace velmar::configure
