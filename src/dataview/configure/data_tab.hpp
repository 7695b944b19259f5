#pragma once
// The configure dialog's Data tab page under the Source section: the view's name, its data type,
// the two view switches "Show leaf rows" and "Show total row", "Load Defaults" with its status
// line, and one editor a property of the type (check boxes, choices, texts and numbers; lists and
// dates show their value). The page never writes the draft: its handlers queue `DataTabAction`s that
// the dialog applies before it hands the page the draft again.
//
//   tab.rect = area;  tab.adopt_draft(model);  each frame: tab.relayout(fonts);  tab.paint(sink, colours, theme, e);
//   tab.press(at);  tab.release(at);  tab.text_input("x");  for (DataTabAction& a : tab.take_actions()) apply(a);
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dataview/field_lists/config_look.hpp"
#include "dataview/field_lists/labeled_input.hpp"
#include "dataview/field_lists/paint_helpers.hpp"
#include "dataview/configure_model/configure_model.hpp"
#include "dataview/dataview/config/data_config.hpp"
#include "paint/ui_paint/label.hpp"
#include "dataview/configure/calendar_popup.hpp"
#include "ui/ui_dates/date_range.hpp"
#include "ui/ui_edit/edit_paint.hpp"
#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_lists/check_list.hpp"
#include "ui/ui_lists/combo_box.hpp"

namespace velmar::configure {

using configure_model::DataTabAction;
using ui_paint::FontSystem;
using ui_paint::Label;
using ui_paint::Point;
using ui_paint::Rect;

inline constexpr std::string_view kLoadingTypes = "Loading types\xE2\x80\xA6";
inline constexpr std::string_view kSelectPrompt = "Select\xE2\x80\xA6";
inline constexpr std::string_view kLoadingProperties = "Loading properties\xE2\x80\xA6";
inline constexpr std::string_view kNoProperties = "This type has no properties.";
inline constexpr std::string_view kNameCaption = "Name";

// The options of a combo box: texts that stay where the box can find them.
struct TextOptions {
    std::vector<std::string> texts;
    float row_height() const { return 28.0f; }
    std::string_view label(std::size_t option) const { return texts[option]; }
};

// The chosen type's properties as the data service answered: still asked, failed with the
// service's message, or the list (empty when the type has none, or no type is chosen).
struct PropertyCatalogue {
    struct Loading {};
    struct Failed {
        std::string message;
    };
    struct Loaded {
        std::vector<dataview::PropertySpec> properties;
    };
    std::variant<Loading, Failed, Loaded> state;

    // The model's answer for its draft's type.
    static PropertyCatalogue of(const configure_model::ConfigureModel& model);
};

// What reading a date editor's typed text did.
enum class DateTextResult : std::uint8_t { Unchanged, Changed, Cleared, Invalid, NotDateEditor };

class DataTab {
public:
    // `today` is the day relative dates count from and the calendars open on.
    DataTab(FontSystem& fonts, ui_dates::CivilDate today);

    Rect rect{0.0f, 0.0f, 900.0f, 600.0f};
    Rect dialog_rect{0.0f, 0.0f, 1280.0f, 800.0f};
    ConfigMetrics look{};

    // Takes the draft, the types catalogue and the status from the dialog's model; the property
    // rows come from the catalogue last set.
    void adopt_draft(const configure_model::ConfigureModel& model);
    // Replaces the properties catalogue; the next adopt builds the rows from it.
    void set_catalogue(PropertyCatalogue catalogue);
    void relayout(FontSystem& fonts);
    void paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme,
               float opacity) const;
    void paint_overlays(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme) const;

    // --- Input; the actions wait in the queue ---------------------------------------------------
    bool press(Point at);
    void release(Point at);
    void text_input(std::string_view text);
    void backspace();
    // The one-line field that has the keyboard (the name, a text editor, a list's search); none
    // while no field has it. Edits that change its text go through `text_input` and `backspace`.
    ui_edit::TextField* keyboard_field();
    bool pointer_move(Point at);
    // The pointer left the dialog: hovers and the columns' scroll bars let go.
    bool pointer_left();
    // The theme or the fonts changed: pop-ups close unapplied and every text is shaped again.
    void apply_look();
    bool wheel(Point at, float delta);
    // The columns' scroll bar fades; true while one moves.
    bool tick(float dt);
    // Closes an open list, else lets go of the keyboard; true when there was one.
    bool escape();
    // Enter: an open calendar applies; a date line is read and keeps the keyboard. True when the
    // tab used the key (the dialog then goes on to its own Enter unless a pop-up held it).
    bool enter();
    // Reads a date editor's typed text into its picker (Enter, or the keyboard moving elsewhere).
    void commit_entry();
    bool has_open_entry() const;
    // A pop-up (the calendar or a drop-down list) holds the pointer and the keys.
    bool is_busy() const;
    bool has_focus() const { return focus_ != TextFocus::kNone; }
    // Leaves the focused field (a date line is read first); whether a field had the focus.
    bool commit_focused();
    std::vector<DataTabAction> take_actions() { return std::exchange(actions_, {}); }
    // Where the menu of default views opens: below "Load Defaults", as wide as its caption and
    // padding (the button's 60 minimum is the button's own).
    Rect load_defaults_anchor() const {
        return {load_defaults_.rect.x, load_defaults_.rect.y, load_defaults_width_, load_defaults_.rect.height};
    }

    // --- What the tests read ------------------------------------------------------------------
    const Label* type_value() const { return type_value_ ? &*type_value_ : nullptr; }
    const Label* catalogue_status() const { return catalogue_status_ ? &*catalogue_status_ : nullptr; }
    const Label* status() const { return status_label_ ? &*status_label_ : nullptr; }
    Rect name_rect() const { return name_.rect; }
    Rect type_rect() const { return type_list_.anchor; }
    const ui_core::Button& load_defaults() const { return load_defaults_; }
    const ui_core::Toggle& leaf_rows() const { return leaf_rows_; }
    const ui_core::Toggle& total_row() const { return total_row_; }
    std::size_t editor_count() const { return editors_.size(); }
    Rect editor_rect(std::size_t index) const { return editors_[index].rect; }
    bool editor_invalid(std::size_t index) const { return editors_[index].invalid; }
    const ui_lists::CheckList<std::string>* editor_list(std::size_t index) const { return editors_[index].list.get(); }
    // The calendar button at the right end of a date editor's field.
    Rect calendar_button(std::size_t index) const;
    bool popup_open() const { return popup_.has_value(); }
    Rect calendar_rect() const { return popup_ ? popup_->rect() : Rect{}; }
    // Where the calendar shows a day, or an empty rectangle.
    Rect calendar_day_rect(const ui_dates::CivilDate& day) const;
    const PopupButton* calendar_apply() const { return popup_ ? &popup_->apply_button : nullptr; }
    const PopupButton* calendar_cancel() const { return popup_ ? &popup_->cancel_button : nullptr; }
    const PopupButton* calendar_reset() const { return popup_ ? &popup_->reset_button : nullptr; }
    const ui_core::Toggle* calendar_relative() const { return popup_ ? &popup_->relative_toggle : nullptr; }
    const dataview::PropertyRow& editor_row(std::size_t index) const { return editors_[index].row; }
    // A column's scroll bar shows while the pointer is over the column: in over 0.24 s, out over 0.6 s.
    struct ColumnFade {
        float value = 0.0f;
        bool shown = false;  // the target: the pointer is over the column
        bool tick(float dt) {  // true while it moves
            value = shown ? std::min(value + dt / 0.24f, 1.0f) : std::max(value - dt / 0.6f, 0.0f);
            return value != (shown ? 1.0f : 0.0f);
        }
    };
    // A property column's scroll: offset, view and content heights (0 pinned, 1 properties, 2 lists).
    struct ColumnScroll {
        float offset = 0.0f, view = 0.0f, content = 0.0f;
        ColumnFade fade;
        float x = 0.0f, width = 260.0f;
        bool exists = false;
    };
    // How far a column scrolls: its content past its view (none for a single primary list's
    // column: the list scrolls itself).
    static float column_scroll_limit(const ColumnScroll& column) { return std::max(column.content - column.view, 0.0f); }
    const ColumnScroll& column(std::size_t index) const { return columns_[index]; }
    Rect column_scrollbar(std::size_t index) const;

private:
    enum class TextFocus : std::uint8_t { kNone, kName, kEditor };
    struct Editor {
        dataview::PropertyRow row;
        std::size_t section = 1;  // 0 pinned, 1 properties, 2 lists
        Rect rect{};              // the control
        ui_core::Toggle check;  // a Check editor's box
        std::unique_ptr<TextOptions> options;
        std::unique_ptr<ui_lists::ComboBox<TextOptions>> combo;
        std::vector<Label> option_labels;
        std::unique_ptr<LabeledInput> field;  // a Text editor's input, a date editor's text line
        std::unique_ptr<ui_dates::DatePicker> date;
        std::unique_ptr<ui_dates::DateRange> range;
        std::unique_ptr<ui_lists::CheckList<std::string>> list;
        std::vector<Label> item_labels;
        bool invalid = false;
        std::optional<Label> caption, description, value;
        std::optional<Label> preset;  // a date editor's matching preset, on its description line
        std::string preset_text;
        float row_top = 0.0f;  // the row holds the caption line, the control and the description line
        bool shown = false;    // some of the row lies in its column's view
    };

    // The pieces of an adopt: the types catalogue, the status line, the rows of the properties
    // catalogue.
    void set_types(const configure_model::ConfigureModel& model);
    void set_status(std::optional<std::string> status);
    dataview::PropertyLayout catalogue_rows(const dataview::ConfigDraft& draft);
    void rebuild_editors(const dataview::PropertyLayout& layout);
    float row_height(const Editor& editor) const;
    // The top block's boxes: the name, the type, Load Defaults and the two view switches.
    struct HeaderLayout {
        Rect name_box, type_box, load_defaults_box, leaf_toggle_box, total_toggle_box;
    };
    HeaderLayout header_layout() const;
    // Where the three columns stand and which of them exist.
    void place_columns();
    struct ColumnGeometry {
        float offset = 0.0f, view = 0.0f, content = 0.0f;
    };
    // A column's clamped scroll offset, view and content heights.
    ColumnGeometry column_geometry(std::size_t column) const;
    // One visible property row: its editor, its top and its control's place.
    struct RowRect {
        std::size_t editor = 0;
        float top = 0.0f, x = 0.0f, control_top = 0.0f, control_width = 0.0f, control_height = 0.0f;
    };
    // The rows of a column that show in its view, in order; the walk stops below the view.
    std::vector<RowRect> visible_rows(std::size_t column) const;
    // The rows' heights in a column less the last gap.
    float section_height(std::size_t section) const;
    float control_height(const Editor& editor) const;
    bool single_primary_list() const;
    void place_editor(Editor& editor, Rect control, FontSystem& fonts);
    void build_editor(Editor& editor) const;
    void refresh_editor(Editor& editor, const dataview::PropertyRow& row);
    // A list's items: the catalogue's values, then stored values it does not list.
    static std::vector<std::string> list_items(const dataview::PropertyEditor::List& list);
    void edit_text(const std::function<void(ui_edit::TextField&)>& edit);
    std::string value_text(const Editor& editor) const;
    void close_lists();

    void set_field_text(Editor& editor, const std::string& text) const;
    void refresh_date_text(Editor& editor) const;
    // Apply or Enter in the calendar: the working value is committed and the pop-up goes.
    void pick_from_calendar();
    // Closes the drop-downs and the calendar; the calendar's picker drops its working value.
    void close_popups();
    // Reads the editor's typed text (trimmed) into its picker.
    DateTextResult parse_date_text(Editor& editor);
    // The property edit that stores a date editor's value (none removes it); none for others.
    std::optional<DataTabAction> date_action(const Editor& editor) const;
    void open_calendar(std::size_t index);
    bool press_calendar(Point at);
    void release_calendar(Point at);
    // The "Relative" box shows the picker's flag, which picking a day or a preset changes.
    void sync_relative();
    bool hover_calendar(Point at);
    // The month titles follow the picker's shown months.
    void set_calendar_texts();
    static void paint_field(ui_paint::PaintSink& sink, const ui_edit::TextField& field, const Label* mirror, bool focused,
                            bool invalid, const ConfigColours& colours, float opacity);
    static void paint_toggle(ui_paint::PaintSink& sink, const Rect& box, bool checked, bool hovered,
                             const ConfigColours& colours, float opacity);
    // The drop-down mark "…" 18 from a box's right edge, centred on its height.
    void paint_ellipsis(ui_paint::PaintSink& sink, const Rect& box, ui_paint::Rgba colour) const;
    ui_dates::CalendarCells calendar_cells(std::size_t month) const;
    std::vector<std::string> preset_names(const Editor& editor) const;
    std::optional<std::size_t> matching_preset(const Editor& editor) const;
    // The calendar pop-up over the date editor `popup_editor_`; absent while closed.
    std::optional<CalendarPopup> popup_;
    std::size_t popup_editor_ = 0;
    std::optional<std::size_t> hovered_preset_;
    bool ignore_next_release_ = false;  // a press closed the calendar
    bool range_drag_ = false;           // a day of a range is held
    ui_dates::CivilDate titles_month_{};  // the first shown month the titles were made for
    mutable ui_edit::EditPaint list_look_;
    std::optional<Label> select_all_label_;
    std::optional<Label> ellipsis_label_;  // the drop-downs' mark
    std::optional<Label> select_matches_label_, no_matches_label_, no_items_label_;  // the list pickers' other texts

    FontSystem& fonts_;
    ui_dates::CivilDate today_;
    std::vector<ui_dates::SinglePreset> date_presets_;
    std::vector<ui_dates::RangePreset> range_presets_;
    std::unique_ptr<TextOptions> type_options_;
    ui_lists::ComboBox<TextOptions> type_list_;
    std::vector<std::string> type_names_;
    std::vector<Label> type_labels_;
    std::string type_name_;
    bool types_arrived_ = false;
    LabeledInput name_;
    ui_core::Toggle leaf_rows_, total_row_;
    ui_core::Button load_defaults_;
    std::vector<Editor> editors_;  // the primary rows, then the properties, then the lists
    std::size_t primary_count_ = 0, property_count_ = 0;
    std::optional<std::string> status_text_;
    PropertyCatalogue catalogue_;
    std::optional<std::string> catalogue_text_;
    std::size_t focused_editor_ = 0;
    TextFocus focus_ = TextFocus::kNone;
    std::vector<DataTabAction> actions_;
    float load_defaults_width_ = 0.0f;  // the caption's width and 2 x 14

    std::optional<Label> name_caption_, type_caption_, leaf_caption_, total_caption_, defaults_caption_, type_value_,
        name_mirror_, status_label_, catalogue_status_;
    std::vector<Label> section_titles_;
    std::array<ColumnScroll, 3> columns_{};
    float columns_top_ = 0.0f;     // where the property rows' view begins
    float columns_bottom_ = 0.0f;  // and where it ends
    bool catalogue_failed_ = false;
    std::array<float, 3> shaped_widths_{};  // the column widths the row texts were fitted to
    std::optional<Label> view_title_;
    std::optional<std::pair<std::size_t, float>> column_drag_;
    bool field_dragging_ = false;  // from a press in a text field until the release  // column and grab offset into its thumb
    std::string shown_name_;
    bool dirty_ = true;
};

}  // namespace velmar::configure
