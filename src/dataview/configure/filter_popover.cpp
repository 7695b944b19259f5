// The filter pop-over's opening, layout and input.
#include "dataview/configure/filter_popover.hpp"

#include <algorithm>
#include <cmath>

#include "dataview/configure/option_list.hpp"
#include "dataview/field_lists/paint_helpers.hpp"

namespace velmar::configure {

namespace {

using configure_model::TermKind;
using configure_model::TermRow;

constexpr float kCaption = 14.0f;  // caption line
constexpr float kControl = 30.0f;  // control height at the normal density
// Typed text loses these characters in type_text(). The '|' also serves push_row() as a label key
// that differs from any term text.
constexpr std::string_view kMarks = "!$&^|";

// Rounds a word's width up and adds 14 of padding: 20.3 becomes 35. The widths must be set before
// total_width() is used to place the control.
void set_segment_widths(ui_splits::Segmented& control, const std::vector<Label>& words) {
    std::vector<float> widths;
    for (const Label& word : words) widths.push_back(std::ceil(word.shown_width()) + 14.0f);
    control.set_widths(widths);
}

std::vector<Label> caption_words(std::initializer_list<std::string_view> words, FontSystem& fonts) {
    std::vector<Label> labels;
    for (std::string_view word : words) labels.push_back(fitted_label(word, 11.0f, kCaption, 400, 400.0f, fonts));
    return labels;
}

// Clears a press that did not end on its segment: the control never selects by itself.
void clear_pressed(ui_splits::Segmented& control) { control.pressed.reset(); }

}  // namespace

// Sets labels alone; the rects come from layout(), and the footer's visible words are separate
// labels shaped there.
FilterPopover::FilterPopover(FontSystem& fonts) : fonts_(fonts) {
    buttons_[kClear].label = "x";
    buttons_[kAddTerm].label = "plus";
    buttons_[kLoadAll].label = "download-simple";
    buttons_[kReset].label = "arrow-counter-clockwise";
    buttons_[kCancel].label = "x";
    buttons_[kApply].label = "check";
}

// Starts a fresh session: values, errors, focus and scroll left from the last field are dropped,
// so a reopened pop-over cannot show another field's data. The panel is then placed by the anchor,
// and layout() must run before its controls have current rects.
void FilterPopover::open(const Rect& anchor, const Rect& bounds, std::string field_id, std::string field_name,
                         const WireFilter& filter) {
    anchor_ = anchor;
    bounds_ = bounds;
    field_id_ = std::move(field_id);
    field_name_ = std::move(field_name);
    // Must come before load_rows(), which builds the controls from the draft.
    draft_.load(filter);
    current_values_.clear();
    all_values_.reset();
    all_values_error_.reset();
    loading_ = warning_ = false;
    focus_.reset();
    value_hover_.reset();
    scroll_ = 0.0f;
    thumb_grab_.reset();
    for (ui_core::Button& button : buttons_) button.hovered = button.pressed = false;
    load_rows();
    open_ = dirty_ = true;

    const float width = std::min(bounds.width - 32.0f, 372.0f);
    // This height serves to choose the position; layout() later replaces it with the real one and
    // leaves x and y alone.
    const float height = std::min(bounds.height - 32.0f, 320.0f);
    float y = anchor.y + anchor.height + 6.0f;
    // Flips above the anchor when the panel would pass the lower margin. With bounds 0 to 800 and
    // an anchor at 600 of height 30, y is 636 and the end 956 passes 784, so y becomes 600 - 6 -
    // 320 = 274.
    if (y + height > bounds.y + bounds.height - 16.0f) y = anchor.y - 6.0f - height;
    // Keeps a margin of 16 from the bounds. The inner max stops the upper limit falling below the
    // lower one, which std::clamp does not allow. A 372-wide panel in bounds 0 to 1280 with its
    // anchor at 1100 lands at 1280 - 16 - 372 = 892.
    const auto clamp_axis = [](float at, float size, float start, float length) {
        const float inset = size > length - 32.0f ? 0.0f : 16.0f;
        return std::clamp(at, start + inset, std::max(start + inset, start + length - inset - size));
    };
    rect_ = {clamp_axis(anchor.x, width, bounds.x, bounds.width), clamp_axis(y, height, bounds.y, bounds.height), width,
             height};
}

// Ends the session without producing a filter and clears focus, hover and button state, so nothing
// looks lit at the next opening. The draft is left as it is, since open() loads it anew.
void FilterPopover::close() {
    open_ = false;
    focus_.reset();
    value_hover_.reset();
    thumb_grab_.reset();
    bar_hovered_ = false;
    bar_highlight_ = 0.0f;
    for (ui_core::Button& button : buttons_) button.hovered = button.pressed = false;
    for (Row& row : rows_) {
        row.negate.hovered = row.negate.pressed = row.remove.hovered = row.remove.pressed = false;
        row.kind.hovered.reset();
        row.kind.pressed.reset();
    }
}

// Copies the draft into the controls, the reverse of sync(). Segment 1 stands for all, either and
// Exclude, which must match the word order given in layout().
void FilterPopover::load_rows() {
    rows_.clear();
    for (const TermRow& term : draft_.rows) push_row(term);
    terms_match_.set_selected(draft_.all_terms ? 1 : 0);
    tests_match_.set_selected(draft_.either ? 1 : 0);
    boundary_.set_selected(draft_.exclude ? 1 : 0);
}

// Adds a control row without touching the draft, so a caller adding a new term must call sync()
// afterwards. The segment index is the numeric TermKind, so the enum and the four kind words must
// keep the same order.
void FilterPopover::push_row(const TermRow& term) {
    Row row{ui_splits::Segmented{4},
            LabeledInput("text", term.text, configure_model::term_char_allowed, DensityMetrics::normal(), fonts_),
            {},
            {},
            std::nullopt,
            // A key no term text can equal, so the first layout makes the row's label.
            std::string(1, '|')};
    row.kind.set_selected(static_cast<std::size_t>(term.kind));
    row.negate.active = term.negated;
    rows_.push_back(std::move(row));
}

// Copies the controls back into the draft and has to follow each change to a row or a match
// control, or apply() would work from old terms. A row with no selected kind counts as kind 0. The
// wildcards are synced last because they need the new rows and flags.
void FilterPopover::sync() {
    draft_.rows.clear();
    for (const Row& row : rows_)
        draft_.rows.push_back({static_cast<TermKind>(row.kind.selected.value_or(0)), row.field.text(), row.negate.active});
    draft_.all_terms = terms_match_.selected == 1u;
    draft_.either = tests_match_.selected == 1u;
    draft_.exclude = boundary_.selected == 1u;
    draft_.sync_wildcards();
}

// Once all values have arrived they replace the current ones, even when the list is empty. The
// result is built on each call, and its order is what value_labels_, value_at() and press() index
// by.
std::vector<configure_model::DisplayedValue> FilterPopover::shown() const {
    return draft_.displayed(all_values_ ? *all_values_ : current_values_);
}

// Runs from top to bottom, with each block starting where the last one ended, and ends by setting
// the panel's height. Labels are remade when dirty_ is set, but rects are computed on each call
// while open. Code that changes what the labels show must therefore set dirty_.
void FilterPopover::layout(FontSystem& fonts) {
    if (!open_) return;
    const float X = rect_.x, Y = rect_.y, W = rect_.width;
    const bool verbatim = draft_.verbatim.has_value();
    if (dirty_) {
        dirty_ = false;
        title_ = fitted_label("FILTER \u2014 " + field_name_, 11.0f, kCaption, 600, W - 24.0f, fonts);
        terms_caption_ = fitted_label("Text terms", 11.0f, kCaption, 600, 400.0f, fonts);
        values_caption_ = fitted_label("Values", 11.0f, kCaption, 600, 400.0f, fonts);
        terms_match_caption_ = fitted_label("Terms match", 11.0f, kCaption, 600, 400.0f, fonts);
        tests_match_caption_ = fitted_label("Tests match", 11.0f, kCaption, 600, 400.0f, fonts);
        boundary_caption_ = fitted_label("Boundary", 11.0f, kCaption, 600, 400.0f, fonts);
        kind_words_ = caption_words({"contains", "starts", "ends", "is"}, fonts);
        match_words_ = caption_words({"any", "all"}, fonts);
        tests_words_ = caption_words({"both", "either"}, fonts);
        boundary_words_ = caption_words({"Include", "Exclude"}, fonts);
        constexpr std::array<std::string_view, 3> kFooter{"Reset", "Cancel", "Apply"};
        for (std::size_t button = 0; button < kFooter.size(); ++button)
            footer_labels_[button] = fitted_label(kFooter[button], 13.0f, 18.0f, 400, 60.0f, fonts);
        add_label_ = fitted_label("+ term", 11.0f, kCaption, 400, 70.0f, fonts);
        load_label_ = fitted_label("Load all values", 11.0f, kCaption, 400, 100.0f, fonts);
        kept_label_ = fitted_label("(kept)", 11.0f, kCaption, 400, 60.0f, fonts);
        bang_label_ = fitted_label("!", 11.0f, kCaption, 600, 20.0f, fonts);
        // Loading wins over an old error, and an error wins over the name of the values' source.
        if (loading_) {
            status_text_ = "loading all values\u2026";
        } else if (all_values_error_) {
            status_text_ = "all-values ask failed: " + *all_values_error_;
        } else {
            status_text_ = all_values_ ? "all values under the current scope" : "from current data";
        }
        status_label_ = fitted_label(status_text_, 11.0f, kCaption, 400, W - 134.0f, fonts);
        warning_label_.reset();
        if (warning_)
            warning_label_ = fitted_label("^ $ | & ! can't appear in terms (the v0 wire can't escape them)", 11.0f,
                                          kCaption, 400, W - 24.0f, fonts);
        verbatim_label_.reset();
        if (verbatim) verbatim_label_ = fitted_label("verbatim: " + *draft_.verbatim, 13.0f, 18.0f, 400, W - 50.0f, fonts);
        value_labels_.clear();
        for (const auto& value : shown()) value_labels_.push_back(fitted_label(value.text, 13.0f, 18.0f, 400, W - 94.0f, fonts));
    }
    for (Row& row : rows_) {
        // Term labels are kept outside the dirty_ block and reshaped when their text differs from
        // the cached copy, so typing in one row leaves the others' labels alone.
        if (row.text && row.field.text() == row.cached) continue;
        row.cached = row.field.text();
        row.text = field_text_label(row.field, 4000.0f, fonts);
    }

    // Leaves room for two caption lines: 12 + 2 * (14 + 4) puts the first term 48 below the
    // panel's top.
    const float T0 = Y + 12.0f + 2.0f * (kCaption + 4.0f);
    float term_end = T0 + kControl + 6.0f;
    // A verbatim filter takes one line with a clear button in place of the term rows; otherwise
    // that button gets an empty rect.
    buttons_[kClear].rect = verbatim ? Rect{X + W - 32.0f, T0, 18.0f, kControl} : Rect{};
    buttons_[kAddTerm].rect = {};
    if (!verbatim) {
        for (std::size_t index = 0; index < rows_.size(); ++index) {
            Row& row = rows_[index];
            const Rect r{X + 12.0f, T0 + static_cast<float>(index) * (kControl + 6.0f), W - 24.0f, kControl};
            set_segment_widths(row.kind, kind_words_);
            row.kind.rect = {r.x, r.y, row.kind.total_width(), kControl};
            const float field_x = r.x + row.kind.total_width() + 6.0f;
            // The field takes what is left between the kind control and the two buttons, but at
            // least 30. In a 372-wide panel the row is 348, so a kind control of 200 leaves 348 -
            // 52 - 206 = 90.
            row.field.rect = {field_x, r.y, std::max(r.x + r.width - 52.0f - field_x, 30.0f), kControl};
            row.field.prepare(fonts);
            row.negate.rect = {r.x + r.width - 46.0f, r.y, 20.0f, kControl};
            row.remove.rect = {r.x + r.width - 20.0f, r.y, 18.0f, kControl};
        }
        const float add_y = T0 + static_cast<float>(rows_.size()) * (kControl + 6.0f);
        buttons_[kAddTerm].rect = {X + 12.0f, add_y, 76.0f, 22.0f};
        term_end = add_y + 30.0f;
    }

    float y = term_end + 6.0f;
    // Captures y by reference, so a shown control pushes down what follows by 36 and a hidden one
    // takes no space. The calls below must stay in visual order.
    const auto place_match = [&](ui_splits::Segmented& control, const std::vector<Label>& words, bool shown,
                                 float& caption_y) {
        caption_y = 0.0f;
        if (!shown) {
            control.set_widths(std::vector<float>(2, 0.0f));
            control.rect = {};
            return;
        }
        set_segment_widths(control, words);
        control.rect = {X + W - 12.0f - control.total_width(), y, control.total_width(), kControl};
        caption_y = y + (kControl - kCaption) / 2.0f;
        y += kControl + 6.0f;
    };
    // Any or all matters from two terms up, and both or either matters when wildcards and picked
    // values exist together.
    place_match(terms_match_, match_words_, !verbatim && rows_.size() >= 2, match_caption_y_[0]);
    place_match(tests_match_, tests_words_, draft_.draft.wildcards.has_value() && !draft_.draft.values.empty(),
                match_caption_y_[1]);

    values_caption_y_ = y + 4.0f;
    buttons_[kLoadAll].rect = {X + W - 122.0f, values_caption_y_ - 3.0f, 110.0f, 22.0f};
    // Disabled while an ask is running and once the values are in. After a failure both tests pass
    // again, so the user can retry.
    buttons_[kLoadAll].enabled = !loading_ && !all_values_;
    const float list_top = values_caption_y_ + kCaption + 6.0f;
    // An empty list still gets 2.5 rows, 3 values get 3 rows, and 20 values get 6.5, where the
    // half row hints at more below.
    const float rows = std::clamp(static_cast<float>(shown().size()), 2.5f, 6.5f);
    // Reserves 8 + 74 = 82 under the list for the boundary row, footer and gaps, which take 6 + 30
    // + 6 + 26 + 12 = 80. If the room is too small, the list still keeps 2.5 rows.
    const float room = bounds_.y + bounds_.height - 8.0f - (kControl + 44.0f) - list_top;
    values_ = {X + 12.0f, list_top, W - 24.0f, std::min(rows * kValueRow, std::max(room, 2.5f * kValueRow))};
    // The list may have become shorter since the last scroll, so the offset is clamped again
    // against the new height.
    scroll_ = std::clamp(scroll_, 0.0f, std::max(content_height() - values_.height, 0.0f));

    const float below = values_.y + values_.height + 6.0f;
    set_segment_widths(boundary_, boundary_words_);
    boundary_.rect = {X + W - 12.0f - boundary_.total_width(), below, boundary_.total_width(), kControl};
    boundary_caption_y_ = below + (kControl - kCaption) / 2.0f;
    const float footer = below + kControl + 6.0f;
    buttons_[kReset].rect = {X + 12.0f, footer, 64.0f, 26.0f};
    buttons_[kCancel].rect = {X + W - 148.0f, footer, 64.0f, 26.0f};
    buttons_[kApply].rect = {X + W - 76.0f, footer, 64.0f, 26.0f};
    rect_.height = footer + 26.0f + 12.0f - Y;
}

// Returns an index into shown(), or nothing between the last row and the list's end. Both edges of
// a row count, so on a shared edge the upper row wins.
std::optional<std::size_t> FilterPopover::value_at(Point at) const {
    if (!within(values_, at)) return std::nullopt;
    const std::size_t count = shown().size();
    for (std::size_t row = 0; row < count; ++row) {
        const float top = values_.y + kValueRow * static_cast<float>(row) - scroll_;
        if (top < values_.y - kValueRow || top > values_.y + values_.height) continue;
        if (at.y >= top && at.y <= top + kValueRow) return row;
    }
    return std::nullopt;
}

// Buttons and segments are armed here and act in release(), while focus, scrolling and value
// toggles take effect at once. The tests run in order, and the first area that claims the point
// ends the press, except that a kind control lets it run on.
void FilterPopover::press(Point at) {
    if (!open_) return;
    for (ui_splits::Segmented* control : {&terms_match_, &tests_match_, &boundary_}) clear_pressed(*control);
    for (Row& row : rows_) clear_pressed(row.kind);
    if (!within(rect_, at)) {
        // A press outside dismisses the pop-over and hands back no filter.
        close();
        return;
    }
    const float content = content_height();
    const Rect track = scroll_track();
    // Requiring more content than fits also keeps the divisor content - height above zero.
    if (content > values_.height && within(track, at)) {
        const float thumb = std::max(track.height * values_.height / content, 18.0f);
        const float top = track.y + scroll_ / (content - values_.height) * (track.height - thumb);
        const bool on_thumb = at.y >= top && at.y <= top + thumb;
        // On the thumb, the pointer's offset within it is kept so it does not jump. Elsewhere the
        // thumb is centred on the pointer: with a track and list of 170 and content of 340 the
        // thumb is 85, and a press 127.5 down scrolls by (127.5 - 42.5) / 85 * 170 = 170, the end.
        thumb_grab_ = on_thumb ? at.y - top : thumb / 2.0f;
        if (!on_thumb && track.height > thumb)
            scroll_ = (content - values_.height) *
                      std::clamp((at.y - *thumb_grab_ - track.y) / (track.height - thumb), 0.0f, 1.0f);
        return;
    }
    std::optional<std::size_t> focus;
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        Row& row = rows_[index];
        row.kind.press(at);
        // Returning here skips the focus assignment below, so negating a term leaves the typing
        // focus where it was.
        if (row.negate.enabled && within(row.negate.rect, at)) {
            row.negate.pressed = true;
            return;
        }
        if (row.remove.enabled && within(row.remove.rect, at)) {
            row.remove.pressed = true;
            return;
        }
        if (within(row.field.rect, at)) {
            row.field.click_at_x(at.x, fonts_);
            focus = index;
            // Lets hover() extend the selection from this caret until release() ends the drag.
            text_drag_ = true;
        }
    }
    // A press that reaches this point away from a text field takes the focus away.
    focus_ = focus;
    if (focus) return;
    if (draft_.verbatim && buttons_[kClear].enabled && within(buttons_[kClear].rect, at)) {
        buttons_[kClear].pressed = true;
        return;
    }
    if (within(values_, at)) {
        // A local copy is held because toggling a value changes the draft that shown() reads from.
        const auto values = shown();
        if (const auto row = value_at(at); row && *row < values.size()) {
            draft_.toggle_value(values[*row].text);
            dirty_ = true;
        }
        return;
    }
    for (ui_splits::Segmented* control : {&terms_match_, &tests_match_, &boundary_}) control->press(at);
    // Starts at kAddTerm, since kClear was dealt with above under its verbatim condition.
    for (std::size_t button = kAddTerm; button < buttons_.size(); ++button)
        if (buttons_[button].enabled && within(buttons_[button].rect, at)) buttons_[button].pressed = true;
}

// Completes what press() armed and handles at most one action group before returning. The outcome
// is empty except for two cases: a request to load all values, and the finished filter on Apply.
PopoverOutcome FilterPopover::release(Point at) {
    if (!open_) return {};
    thumb_grab_.reset();
    text_drag_ = false;
    // A button fires if it was armed, is still enabled and the pointer is still on it. The armed
    // state is dropped either way, so sliding off cancels the click.
    const auto fires = [&](ui_core::Button& button) {
        const bool hit = button.pressed && button.enabled && within(button.rect, at);
        button.pressed = false;
        return hit;
    };
    bool changed = false;
    std::optional<std::size_t> removed;
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        Row& row = rows_[index];
        if (row.kind.pressed) {
            const auto [same, segment] = row.kind.release(at);
            if (same) {
                row.kind.set_selected(segment);
                changed = true;
            }
        }
        if (fires(row.negate)) {
            row.negate.active = !row.negate.active;
            changed = true;
        }
        if (fires(row.remove)) removed = index;
    }
    // Erasing waits until the loop is done, because it shifts the later rows. Focus is an index
    // and could then name a different row, so it is dropped too.
    if (removed) {
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*removed));
        focus_.reset();
        sync();
        dirty_ = true;
        return {};
    }
    // Drops the verbatim text together with the wildcards, after which layout() shows term rows
    // again. The picked values are not touched here.
    if (fires(buttons_[kClear])) {
        draft_.verbatim.reset();
        draft_.draft.wildcards.reset();
        dirty_ = true;
        return {};
    }
    if (changed) {
        sync();
        dirty_ = true;
        return {};
    }
    for (ui_splits::Segmented* control : {&terms_match_, &tests_match_, &boundary_}) {
        if (!control->pressed) continue;
        const auto [same, segment] = control->release(at);
        if (!same) continue;
        control->set_selected(segment);
        sync();
        dirty_ = true;
        return {};
    }
    if (fires(buttons_[kAddTerm])) {
        push_row({});
        sync();
        dirty_ = true;
        return {};
    }
    if (fires(buttons_[kLoadAll])) {
        loading_ = true;
        all_values_error_.reset();
        dirty_ = true;
        // The true flag asks the caller to fetch the values; the answer comes back through
        // take_all_values() or fail_all_values().
        return {true, std::nullopt};
    }
    if (fires(buttons_[kReset])) {
        // The controls must be rebuilt from the reset draft, or the next sync() would write the
        // old terms back. The pop-over stays open and nothing is applied.
        draft_.reset();
        load_rows();
        dirty_ = true;
        return {};
    }
    if (fires(buttons_[kCancel])) {
        close();
        return {};
    }
    if (fires(buttons_[kApply])) {
        // Brings the draft up to date with the controls, then takes the result before closing.
        sync();
        WireFilter result = draft_.apply();
        close();
        return {false, std::move(result)};
    }
    return {};
}

// Returns whether something visible changed. A thumb drag takes over completely, mapping the
// pointer less its grab offset to a scroll position, and the other controls get no hover update
// meanwhile.
bool FilterPopover::hover(Point at) {
    if (!open_) return false;
    if (thumb_grab_) {
        const float content = content_height();
        const float thumb = std::max(values_.height * values_.height / content, 18.0f);
        if (values_.height > thumb)
            scroll_ = std::clamp((at.y - values_.y - *thumb_grab_) / (values_.height - thumb), 0.0f, 1.0f) *
                      std::max(content - values_.height, 0.0f);
        return true;
    }
    bool changed = false;
    if (const bool over = within(scroll_track(), at); over != bar_hovered_) {
        bar_hovered_ = over;
        changed |= bar_highlight_ != (over ? 1.0f : 0.0f);
    }
    if (focus_ && *focus_ < rows_.size() && text_drag_) {
        rows_[*focus_].field.drag_to_x(at.x, fonts_);
        changed = true;
    }
    std::optional<std::size_t> hovered;
    if (within(values_, at)) {
        // Truncation gives the row, so a point 2.6 rows into the content is row 2. The max keeps
        // the number from being negative, since converting a negative float to an unsigned type is
        // undefined.
        const auto row = static_cast<std::size_t>(std::max((at.y - values_.y + scroll_) / kValueRow, 0.0f));
        if (row < shown().size()) hovered = row;
    }
    changed |= hovered != value_hover_;
    value_hover_ = hovered;
    for (Row& row : rows_) {
        // The |= operator does not short-circuit, so each control still gets its update after an
        // earlier one has changed.
        changed |= row.kind.hover(at);
        for (ui_core::Button* button : {&row.negate, &row.remove}) {
            const bool over = within(button->rect, at);
            changed |= over != button->hovered;
            button->hovered = over;
        }
    }
    for (ui_splits::Segmented* control : {&terms_match_, &tests_match_, &boundary_}) changed |= control->hover(at);
    for (ui_core::Button& button : buttons_) {
        const bool over = button.enabled && within(button.rect, at);
        changed |= over != button.hovered;
        button.hovered = over;
    }
    return changed;
}

// A positive delta moves towards the end of the list. Returns false when the clamp leaves the
// offset where it was, as at either end.
bool FilterPopover::wheel(Point at, float delta) {
    if (!open_ || !within(values_, at)) return false;
    const float before = scroll_;
    scroll_ = std::clamp(scroll_ + delta, 0.0f, std::max(content_height() - values_.height, 0.0f));
    return std::fabs(scroll_ - before) > 1.1920929e-7f;
}

bool FilterPopover::tick(float dt) {
    if (!open_) return false;
    // A hover fade: in over 0.24 s, out over 0.6 s; full while the thumb is dragged.
    const float target = bar_hovered_ || thumb_grab_ ? 1.0f : 0.0f;
    if (bar_highlight_ == target) return false;
    const float step = dt / (target > bar_highlight_ ? 0.24f : 0.6f);
    // The min and max land exactly on the target, so the equality test above ends the animation.
    // With dt at 0.06, fading in adds 0.25 a tick and fading out takes 0.1.
    bar_highlight_ = target > bar_highlight_ ? std::min(bar_highlight_ + step, target) : std::max(bar_highlight_ - step, target);
    return true;
}

// Disarms the buttons as well as their hover, so a later release elsewhere cannot fire them. The
// bar's highlight is left for tick() to fade, and the typing focus stays.
bool FilterPopover::pointer_left() {
    if (!open_) return false;
    bool changed = value_hover_.has_value() || thumb_grab_.has_value() || bar_highlight_ != 0.0f;
    value_hover_.reset();
    thumb_grab_.reset();
    bar_hovered_ = false;
    for (ui_core::Button& button : buttons_) {
        changed |= button.hovered || button.pressed;
        button.hovered = button.pressed = false;
    }
    for (Row& row : rows_) {
        changed |= row.negate.hovered || row.remove.hovered || row.kind.hovered.has_value();
        row.negate.hovered = row.negate.pressed = row.remove.hovered = row.remove.pressed = false;
        row.kind.hovered.reset();
    }
    for (ui_splits::Segmented* control : {&terms_match_, &tests_match_, &boundary_}) {
        changed |= control->hovered.has_value();
        control->hovered.reset();
    }
    return changed;
}

// Strips the marks and inserts the rest: "a|b" goes in as "ab" and raises the warning, and the
// next text without a mark clears it. Does nothing without a focused row.
void FilterPopover::type_text(std::string_view text) {
    if (!open_ || !focus_ || *focus_ >= rows_.size()) return;
    const bool marked = text.find_first_of(kMarks) != std::string_view::npos;
    if (marked != warning_) dirty_ = true;
    warning_ = marked;
    std::string kept;
    for (char c : text)
        if (kMarks.find(c) == std::string_view::npos) kept += c;
    rows_[*focus_].field.insert_text(kept, fonts_);
    sync();
    dirty_ = true;
}

// Edits the focused term and clears the warning, then syncs so the draft follows the field.
void FilterPopover::backspace() {
    if (!open_ || !focus_ || *focus_ >= rows_.size()) return;
    rows_[*focus_].field.edit.backspace(fonts_);
    warning_ = false;
    sync();
    dirty_ = true;
}

// Works in two steps: the first escape leaves the text field, the next closes the pop-over without
// applying.
bool FilterPopover::escape() {
    if (focus_) {
        focus_.reset();
        return true;
    }
    close();
    return true;
}

// The id test drops an answer meant for a field that was open before. If all values are already
// loaded, these are stored but shown() keeps preferring the full list.
void FilterPopover::take_current_values(const std::string& id, std::vector<std::string> values) {
    if (!open_ || id != field_id_) return;
    current_values_ = std::move(values);
    dirty_ = true;
}

// Also needs a running ask: reopening the same field clears loading_, so an answer to the earlier
// session is dropped until a new ask is made.
void FilterPopover::take_all_values(const std::string& id, std::vector<std::string> values) {
    if (!open_ || id != field_id_ || !loading_) return;
    all_values_ = std::move(values);
    loading_ = false;
    all_values_error_.reset();
    dirty_ = true;
}

// The values already listed stay in place; the message appears in the status line, and the load
// button comes back at the next layout().
void FilterPopover::fail_all_values(const std::string& id, std::string message) {
    if (!open_ || id != field_id_) return;
    loading_ = false;
    all_values_error_ = std::move(message);
    dirty_ = true;
}

}  // namespace velmar::configure
