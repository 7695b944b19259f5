#pragma once
// The pop-over that edits one field's filter under the inspector's Filter row: text term rows
// (kind, text, negation, remove), "+ term", a verbatim line for a wildcards text that does not
// read as terms, the values of the field as check rows with "Load all values", the match
// choices, and Reset, Cancel and Apply. It works on a `FilterDraft`; only Apply hands a filter
// back. The inspector feeds it every event while it is open.
//   popover.open(row, body, id, name, filter);  popover.layout(fonts);  popover.paint(sink, colours, theme);
//   if (auto outcome = popover.release(at); outcome.applied) inspector.apply_filter(*outcome.applied);
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "dataview/field_lists/config_look.hpp"
#include "dataview/field_lists/labeled_input.hpp"
#include "dataview/field_lists/paint_helpers.hpp"
#include "dataview/configure_model/filter_draft.hpp"
#include "ui/ui_core/button.hpp"
#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_splits/segmented.hpp"

namespace velmar::configure {

using configure_model::FilterDraft;
using dataview::WireFilter;
using ui_paint::FontSystem;
using ui_paint::Label;
using ui_paint::Point;

struct PopoverOutcome {
    bool load_all = false;
    std::optional<WireFilter> applied;
};

class FilterPopover {
public:
    static constexpr float kValueRow = 24.0f;

    explicit FilterPopover(FontSystem& fonts);

    void open(const Rect& anchor, const Rect& bounds, std::string field_id, std::string field_name,
              const WireFilter& filter);
    // Labels are remade and everything placed again at the next layout (a theme or scale change).
    void relabel() { dirty_ = true; }
    // Cancel: the draft is dropped.
    void close();
    bool is_open() const { return open_; }
    bool has_text_focus() const { return open_ && focus_.has_value(); }
    // The term row's field that has the keyboard, for select-all and caret keys.
    ui_edit::TextField* focused_field() { return has_text_focus() && *focus_ < rows_.size() ? &rows_[*focus_].field : nullptr; }
    const std::string& field_id() const { return field_id_; }

    void layout(FontSystem& fonts);
    void paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme) const;

    void press(Point at);
    PopoverOutcome release(Point at);
    bool hover(Point at);
    bool wheel(Point at, float delta);
    bool pointer_left();
    // Moves the scroll bar's hover highlight towards its target; true while it moves.
    bool tick(float dt);
    void type_text(std::string_view text);
    void backspace();
    bool escape();

    void take_current_values(const std::string& id, std::vector<std::string> values);
    void take_all_values(const std::string& id, std::vector<std::string> values);
    void fail_all_values(const std::string& id, std::string message);

    // --- What the tests read ------------------------------------------------------------------
    const Rect& rect() const { return rect_; }
    const FilterDraft& draft() const { return draft_; }
    const std::string& status_text() const { return status_text_; }
    bool warning() const { return warning_; }
    bool loading() const { return loading_; }
    Rect values_rect() const { return values_; }
    bool scrollbar_hovered() const { return bar_hovered_; }
    float scrollbar_highlight() const { return bar_highlight_; }
    Rect term_field_rect(std::size_t row) const { return rows_[row].field.rect; }
    Rect term_remove_rect(std::size_t row) const { return rows_[row].remove.rect; }
    const ui_splits::Segmented& term_kind(std::size_t row) const { return rows_[row].kind; }
    std::size_t row_count() const { return rows_.size(); }
    const ui_core::Button& add_term() const { return buttons_[kAddTerm]; }
    const ui_core::Button& load_all() const { return buttons_[kLoadAll]; }
    const ui_core::Button& apply_button() const { return buttons_[kApply]; }
    const ui_core::Button& cancel_button() const { return buttons_[kCancel]; }
    const ui_core::Button& reset_button() const { return buttons_[kReset]; }
    const ui_splits::Segmented& boundary() const { return boundary_; }

private:
    static constexpr std::size_t kClear = 0, kAddTerm = 1, kLoadAll = 2, kReset = 3, kCancel = 4, kApply = 5;
    struct Row {
        ui_splits::Segmented kind{4};
        LabeledInput field;  // the term's text
        ui_core::Button negate, remove;
        std::optional<Label> text;
        std::string cached;
    };
    void load_rows();
    void push_row(const configure_model::TermRow& term);
    // The rows' state into the draft, and the draft's wildcards from them.
    void sync();
    std::vector<configure_model::DisplayedValue> shown() const;
    float content_height() const { return kValueRow * static_cast<float>(shown().size()); }
    std::optional<std::size_t> value_at(Point at) const;
    // The values list's right 8 px, where its scroll bar runs.
    Rect scroll_track() const { return {values_.x + values_.width - 8.0f, values_.y, 8.0f, values_.height}; }

    FontSystem& fonts_;
    bool open_ = false, dirty_ = true, loading_ = false, warning_ = false;
    std::string field_id_, field_name_;
    FilterDraft draft_;
    std::vector<Row> rows_;
    ui_splits::Segmented terms_match_{2}, tests_match_{2}, boundary_{2};
    std::vector<std::string> current_values_;
    std::optional<std::vector<std::string>> all_values_;
    std::optional<std::string> all_values_error_;
    std::optional<std::size_t> focus_, value_hover_;
    float scroll_ = 0.0f;
    std::optional<float> thumb_grab_;
    bool bar_hovered_ = false;
    float bar_highlight_ = 0.0f;  // 0 to 1: the thumb grows more opaque under the pointer
    bool text_drag_ = false;  // from a press in a term's text until the release
    std::array<ui_core::Button, 6> buttons_{};
    Rect anchor_{}, bounds_{}, rect_{}, values_{};
    float values_caption_y_ = 0.0f, boundary_caption_y_ = 0.0f;
    std::array<float, 2> match_caption_y_{};  // terms, tests; 0 while hidden
    std::string status_text_;
    std::optional<Label> title_, terms_caption_, values_caption_, terms_match_caption_, tests_match_caption_,
        boundary_caption_, status_label_, warning_label_, verbatim_label_, add_label_, load_label_, kept_label_, bang_label_;
    std::array<std::optional<Label>, 3> footer_labels_;
    std::vector<Label> kind_words_, match_words_, tests_words_, boundary_words_;
    std::vector<Label> value_labels_;
};

}  // namespace velmar::configure
