#pragma once
// The "Configure view" sheet: a centred floating window over the host with a rail of four tabs
// (Data, Fields, Charts, Table), the active tab's page, a footer status line and the Cancel,
// Revert and Submit buttons. It edits a draft of one hosted view's specification (the model)
// and never touches the pane: Submit, Publish and OpenFeed come back to the host as outcomes.
// One host owns one dialog, built once and reused for every opening. Frame thread only.
//
//   dialog.set_follow_texts(notice, "Open in Studio \u203a Wire");             // once
//   dialog.incoming_table_options = options;  dialog.set_table_columns(columns);
//   dialog.set_source_record(record);  dialog.open(spec);                        // each opening
//   each frame:  dialog.tick(dt);  dialog.layout(host, fonts);
//                dialog.paint_sheet(sink, theme);  dialog.paint_overlays(sink, theme);
//   input:       dialog.press(at);  ConfigureOutcome done = dialog.release(at);  host.apply(done);
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "dataview/configure/charts_tab.hpp"
#include "dataview/field_lists/config_look.hpp"
#include "dataview/configure/data_tab.hpp"
#include "dataview/configure/field_inspector.hpp"
#include "dataview/field_lists/fields_panel.hpp"
#include "dataview/configure/shaping_strip.hpp"
#include "dataview/configure/source_section.hpp"
#include "dataview/configure/table_tab.hpp"
#include "dataview/configure_model/configure_model.hpp"
#include "dataview/dataview_pane/table_options.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "ui/ui_core/button.hpp"
#include "ui/ui_core/menu.hpp"
#include "ui/ui_frames/float_window.hpp"

namespace velmar::configure {

using configure_model::ConfigureModel;
using configure_model::Outcome;
using configure_model::Tab;
using dataview_pane::TableOptions;

// What an input event gives the host: the model's outcome, and with Submit the draft table options.
struct ConfigureOutcome {
    Outcome outcome;
    std::optional<TableOptions> table_options;
    bool empty() const { return outcome.empty(); }
};

class ConfigureDialog {
public:
    static constexpr float kWidth = 1060.0f, kHeight = 680.0f;
    static constexpr float kMinWidth = 860.0f, kMinHeight = 560.0f;

    // A day for hosts without a clock and for tests; the client's host passes its clock's date.
    static constexpr ui_dates::CivilDate kFixedDay{2026, 1, 5};

    explicit ConfigureDialog(FontSystem& fonts, ui_dates::CivilDate today = kFixedDay);

    // --- The host's calls -------------------------------------------------------------------
    void set_follow_texts(std::string notice, std::string link);
    TableOptions incoming_table_options{};  // written by the host before each opening
    void set_table_columns(std::vector<std::string> columns) { table_columns_ = std::move(columns); }
    void set_source_record(configure_model::SourceRecord record) { model_.set_source_record(std::move(record)); }
    void set_feed_fields(std::vector<dataview::FieldSpec> fields) { feed_fields_ = std::move(fields); }
    // The fields whose sort the view's header set; the Fields tab marks them with "°".
    void set_marked_ids(std::vector<std::string> ids) { fields_.set_marked_ids(std::move(ids)); }
    void open(const dataview::DataViewSpec& spec);
    void feeds_changed(configure_model::FeedCatalogue catalogue);
    void retheme() {
        relabel_ = true;
        fields_.remeasure();
        inspector_.apply_look();
        data_.apply_look();
        charts_.restyle();
    }

    std::vector<configure_model::DialogRequest> take_requests() { return model_.take_requests(); }
    void on_reply(configure_model::DialogReply reply);
    std::optional<configure_model::PreviewRequest> take_pending_preview() { return model_.take_pending_preview(); }
    void on_preview_built(configure_model::PreviewResult result);
    configure_model::PreviewRetired take_retired() { return model_.take_retired(); }

    // --- Frame --------------------------------------------------------------------------------
    bool tick(float dt);
    // True while the sheet is open or still animating out: layout and paint run only then.
    bool shown() const { return sheet_.target == 1.0f || sheet_.progress > 0.0f; }
    // The sheet still slides or the Fields page's rows still move: the places it gives now are
    // not yet the ones it comes to rest at.
    bool moving() const { return sheet_.progress != sheet_.target || fields_.moving(); }
    void layout(const Rect& host, FontSystem& fonts);
    // Device pixels per unit of the frame the dialog is painted in.
    void set_pixel_scale(float scale) { pixel_scale_ = scale; }
    void paint_sheet(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    void paint_overlays(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;

    // --- Input (only while open) --------------------------------------------------------------
    bool press(Point at);
    ConfigureOutcome release(Point at);
    bool pointer_move(Point at);
    void wheel(Point at, float delta);
    std::optional<ui_frames::CursorKind> cursor_at(Point at) const;
    bool pointer_left();
    ConfigureOutcome enter();
    bool escape();  // whether the dialog was open
    // Typing goes to the focused edit: the Fields tab's search box while it has the focus.
    bool wants_text() const;
    void insert_text(std::string_view text);
    void backspace();
    // Ctrl+A and Left, Right, Home, End (Shift extends) in the text field that has the keyboard;
    // they change no text. Whether a field took the key.
    bool select_all();
    bool move_caret(ui_edit::Motion motion, bool extend);
    // The Delete key: forward in the text field that has the keyboard; else it removes the Fields
    // tab's selected field.
    void delete_key();
    // Ctrl+C and Ctrl+X in the field that has the keyboard: its selected text (cut also takes it
    // out); none when no field has the keyboard or nothing is selected.
    std::optional<std::string> copy_selection();
    std::optional<std::string> cut_selection();

    // --- State ----------------------------------------------------------------------------------
    bool is_open() const { return model_.is_open(); }
    Tab active_tab() const { return model_.active_tab(); }
    bool can_submit() const { return model_.can_submit(); }
    const ConfigureModel& model() const { return model_; }
    ConfigureModel& model() { return model_; }
    const SourceSection& source_section() const { return source_; }
    const FieldsPanel& fields_panel() const { return fields_; }
    const DataTab& data_tab() const { return data_; }
    const ChartsTab& charts_tab() const { return charts_; }
    const TablePane& table_tab() const { return table_; }
    const ShapingStrip& shaping_strip() const { return strip_; }
    const FieldInspector& inspector() const { return inspector_; }
    // The footer line beside the buttons: what the draft drops, or what Submit does to the feed.
    const configure_model::FooterText& footer_status() const { return footer_status_; }
    // The data tab page shows below the Source section while the card asks for its own data.
    bool data_page_shown() const { return source_.mode() == SourceMode::kThisCard; }
    const TableOptions& table_options() const { return table_options_; }
    const ui_frames::FloatWindow& sheet() const { return sheet_; }
    const std::array<ui_core::Button, 4>& tab_buttons() const { return tab_buttons_; }
    const ui_core::Button& submit_button() const { return footer_[kSubmit]; }
    const ui_core::Button& revert_button() const { return footer_[kRevert]; }
    const ui_core::Button& cancel_button() const { return footer_[kCancel]; }
    const ui_core::Menu& roles_menu() const { return roles_menu_; }
    Rect page_area() const { return page_; }

private:
    static constexpr std::size_t kCancel = 0, kRevert = 1, kSubmit = 2;

    // After every model change: the pages take the model's state.
    void sync_tabs();
    void close_sheet();
    void apply_source(const SourceAction& action, ConfigureOutcome& slot);
    void open_roles_menu(const std::vector<velmar_dataview::RoleSpecDto>& roles);
    void clear_buttons();
    void apply_fields(const FieldsOutcome& outcome);
    void drain_data_actions();
    // The preview's progress and its latest picture reach the Charts tab.
    void sync_preview();
    void apply_chart(const std::optional<dataview::ChartSpec>& chart);
    void apply_table(const std::optional<TablePaneEvent>& event);
    void apply_strip(const StripEvent& event);
    // The inspector follows the Fields tab's selected row.
    void refresh_inspector();
    ui_edit::TextField* keyboard_field();
    void apply_inspector(InspectorOutcome outcome, ConfigureOutcome* slot = nullptr);
    void route_value_replies();
    ui_core::MenuMetrics roles_metrics() const;
    float eased() const;

    FontSystem& fonts_;
    float pixel_scale_ = 1.0f;
    ConfigMetrics look_{};
    ui_frames::FloatWindow sheet_;
    ConfigureModel model_;
    SourceSection source_;
    FieldsPanel fields_;
    DataTab data_;
    ChartsTab charts_;
    TablePane table_;
    ShapingStrip strip_;
    FieldInspector inspector_;
    configure_model::FooterText footer_status_;
    std::optional<Label> footer_status_label_;
    std::uint64_t adopted_preview_ = 0;  // the serial whose picture the Charts tab shows
    double clock_ = 0.0;  // seconds of ticks, for double clicks
    std::optional<configure_model::SourceView> adopted_;  // what the Source section last took

    TableOptions table_options_{};
    TableOptions baseline_table_options_{};
    std::vector<std::string> table_columns_;
    std::vector<dataview::FieldSpec> feed_fields_;

    std::array<ui_core::Button, 4> tab_buttons_{};
    std::array<ui_core::Button, 3> footer_{};
    ui_core::Menu roles_menu_;
    std::vector<Label> role_labels_;
    float roles_width_ = 180.0f;  // the menu style's width until the first roles answer sizes it

    std::optional<Label> title_label_;
    std::optional<Label> close_label_;
    std::vector<Label> tab_labels_, footer_labels_;
    bool relabel_ = true;

    Rect host_{};
    ui_frames::FrameRects rects_{};
    Rect page_{};
};

}  // namespace velmar::configure
