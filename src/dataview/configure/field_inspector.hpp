#pragma once
// The right-hand column of the Fields tab: the selected field's name, placement, aggregation,
// format, sort, limit, filter (through the filter pop-over) and hidden flag. It never edits the
// draft: each edit comes back as an `InspectorOutcome` that the dialog applies, after which the
// dialog hands it a fresh subject. Over a followed feed what the feed computes is locked and
// marked with "feed" badges.
//
//   inspector.set_subject(configure_model::inspector_subject(draft, list, index, catalogue));
//   each frame:  inspector.column = right_column;  inspector.relayout(fonts);  inspector.paint(...);
//   InspectorOutcome asked = inspector.press(at);  ... inspector.release(at);
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dataview/configure/filter_popover.hpp"
#include "dataview/configure/option_list.hpp"
#include "dataview/configure_model/inspector_edits.hpp"

namespace velmar::configure {

using configure_model::InspectorSubject;

inline constexpr std::string_view kInspectorHint = "Select a field row in the grid to inspect it.";

struct InspectorOutcome {
    struct FieldEdited {
        dataview::FieldSpec field;
    };
    struct Place {
        std::string id;
        dataview::FieldList placement = dataview::FieldList::kRowGroupings;
    };
    struct FilterOpened {
        std::string id;
    };
    struct RequestValues {
        std::string id;
    };
    struct OpenFeed {};
    std::variant<std::monostate, FieldEdited, Place, FilterOpened, RequestValues, OpenFeed> form;
    bool empty() const { return std::holds_alternative<std::monostate>(form); }
};

class FieldInspector {
public:
    enum Combo : std::size_t { kPlacement = 0, kAggregation = 1, kFormat = 2, kSort = 3 };

    explicit FieldInspector(FontSystem& fonts);

    Rect column{0.0f, 0.0f, 100.0f, 100.0f};
    Rect body{0.0f, 0.0f, 1280.0f, 800.0f};  // where pop-ups must stay
    ConfigMetrics look{};

    void set_subject(std::optional<InspectorSubject> subject);
    void set_read_only(bool on);
    void set_note_text(std::optional<std::string> text);
    void set_link_text(std::optional<std::string> text);
    bool is_busy() const;
    bool has_subject() const { return subject_.has_value(); }
    bool wants_text() const { return name_focused_ || limit_focused_ || popover_.has_text_focus(); }
    // The field select-all and caret keys act on: the pop-over's focused term, else Name, else Limit.
    ui_edit::TextField* keyboard_field();
    // After a theme or scale change: the fields re-shaped, every label remade.
    void apply_look();

    void relayout(FontSystem& fonts);
    void paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme, float opacity) const;
    void paint_overlays(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme) const;

    InspectorOutcome press(Point at);
    InspectorOutcome release(Point at);
    bool pointer_move(Point at);
    bool pointer_left();
    bool wheel(Point at, float delta);
    bool tick(float dt);
    InspectorOutcome text_input(std::string_view text);
    InspectorOutcome backspace();
    bool escape();

    FilterPopover& popover() { return popover_; }
    const FilterPopover& popover() const { return popover_; }

    // --- Geometry and what the tests read -----------------------------------------------------
    Rect filter_row_rect() const { return row_box(6); }
    Rect name_rect() const { return name_ ? name_->rect : Rect{}; }
    Rect limit_rect() const { return limit_ ? limit_->rect : Rect{}; }
    Rect combo_rect(Combo combo) const { return combos_[combo].rect(); }
    const OptionList& combo(Combo combo) const { return combos_[combo]; }
    Rect hidden_rect() const { return hidden_.button.rect; }
    Rect link_rect() const { return link_.rect; }
    bool limit_invalid() const { return limit_invalid_; }
    bool read_only() const { return read_only_; }
    std::string filter_summary() const;
    float content_height() const;
    const std::optional<Label>& hint() const { return hint_; }

private:
    Rect row_box(std::size_t row) const;
    float row_top(std::size_t row) const;
    float pitch() const;
    float note_height() const;
    bool locked(Combo combo) const { return read_only_ && (combo == kPlacement || combo == kAggregation); }
    InspectorOutcome edited(dataview::FieldSpec field) const;
    InspectorOutcome commit_name() const;
    InspectorOutcome commit_limit();
    InspectorOutcome apply_filter(const dataview::WireFilter& result) const;
    InspectorOutcome pick(Combo combo, std::size_t option) const;
    void rebuild_fields();

    FontSystem& fonts_;
    std::array<OptionList, 4> combos_;
    FilterPopover popover_;
    std::optional<InspectorSubject> subject_;
    std::optional<LabeledInput> name_, limit_;
    CheckBox hidden_;
    ui_core::Button link_;
    std::optional<std::string> note_text_, link_text_;
    float scroll_ = 0.0f;
    bool name_focused_ = false, limit_focused_ = false, name_dragging_ = false;
    bool limit_invalid_ = false;  // the typed limit overflows: kept out of the field
    bool read_only_ = false, dirty_ = true;

    std::optional<Label> title_, hint_, display_name_, caption_line_, hidden_caption_, badge_, filter_caption_,
        limit_caption_, name_caption_, link_label_, summary_label_, filter_caret_, name_mirror_, limit_mirror_, code_caption_;
    std::array<std::optional<Label>, 4> combo_captions_;
    std::vector<Label> note_lines_, code_lines_;
    std::string summary_text_, name_text_, limit_text_;
};

}  // namespace velmar::configure
