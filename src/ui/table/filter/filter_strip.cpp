/*
 * Keeps a row of text fields lined up with a table's columns and turns typing, keys and pointer
 * moves into filter events. Typing and keys change the text at once, but a press or drag waits in
 * pending_ until sync has placed the fields. sync has to run before paint, since it sets the
 * rectangles, pinned edge and scrollbar limit that painting and hit tests read. Focus is an index
 * into fields_, so sync looks it up again by key when the columns change. Text changes pass
 * through queue_changed, which rebuilds the whole filter for the owner to collect with pop_event.
 */
#include "ui/table/filter/filter_strip.hpp"

#include <algorithm>

#include "base/unicode.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "base/utf8.hpp"
#include "ui/table/table.hpp"

namespace velmar::table {
namespace {

constexpr float kHitSlack = 2.0f;   // a field takes presses this close outside its edges
constexpr float kRowSlack = 4.0f;   // the strip's row takes presses this close above and below
constexpr float kFieldInset = 2.0f;
constexpr float kRowPadding = 8.0f;
constexpr std::uint64_t kTypingKeepsFocusMs = 300;

bool is_blank(std::string_view text) { return unicode::trim(text).empty(); }

}  // namespace

FilterStrip::FilterStrip(FilterStyle style, ui_paint::FontSystem& fonts)
    : style_(style), placeholder_("", style.placeholder_size, style.placeholder_line_height, fonts) {}

ui_edit::FieldStyle FilterStrip::field_style() const {
    ui_edit::FieldStyle style;
    style.font_size = style_.edit_size;
    style.line_height = style_.edit_line_height;
    style.height = style_.field_height;
    style.padding = style_.padding;
    return style;
}

std::unique_ptr<ui_edit::TextField> FilterStrip::make_field(ui_paint::FontSystem& fonts) const {
    return std::make_unique<ui_edit::TextField>("", "", ui_edit::printable_char, field_style(), fonts);
}

void FilterStrip::set_style(const FilterStyle& style, ui_paint::FontSystem& fonts) {
    // An unchanged style returns here, so repeated calls reshape nothing.
    if (style == style_) return;
    style_ = style;
    const ui_edit::FieldStyle fields = field_style();
    for (FilterField& field : fields_) field.field->set_style(fields, fonts);
    placeholder_.set_metrics(style_.placeholder_size, style_.placeholder_line_height, fonts);
}

void FilterStrip::remeasure(ui_paint::FontSystem& fonts) {
    for (FilterField& field : fields_) field.field->restyle(fonts);
    placeholder_.touch();
}

void FilterStrip::sync(Table& table, ui_paint::FontSystem& fonts) {
    const float f = std::clamp(open_fraction_, 0.0f, 1.0f);
    // Eases the linear fraction so the row starts and stops gently: 0.25 gives 0.156, 0.5 gives
    // 0.5, and with the default 20 high field a half-open row is 14 high.
    const float shown = 3.0f * f * f - 2.0f * f * f * f;
    table.settings.filter_row_height = shown * (style_.field_height + kRowPadding);
    table.layout();

    const FilterRowCells cells = table.filter_row_cells();
    pinned_count_ = cells.pinned;
    // Minus infinity stands for no pinned columns: no x lies left of it, so field_at skips
    // nothing.
    pinned_edge_ = cells.pinned > 0 ? cells.pinned_edge : -std::numeric_limits<float>::infinity();
    const bool bar = table.settings.reserve_scrollbar || table.vertical.content > table.vertical.view;
    clip_.reset();
    // The x where the scrollbar starts; press and pointer_move leave that point and all right of
    // it alone. The max keeps it inside a table narrower than its scrollbar.
    if (bar) clip_ = std::max(table.rect.x + table.rect.width - table.settings.scrollbar_width, table.rect.x);
    row_top_ = table.rect.y + table.settings.header_row_height *
                                   static_cast<float>(std::max<std::uint16_t>(table.header().depth(), 1));

    const std::string placeholder =
        table.rows() && table.view() ? tree_column_label(table.view()->columns.groupings) : std::string{};
    // The label gets new text only when the groupings changed, not on each frame.
    if (placeholder != placeholder_text_) {
        placeholder_text_ = placeholder;
        placeholder_.set_text(placeholder);
    }
    const auto show_placeholder = [&] {
        for (FilterField& field : fields_) field.field->hint = field.tree_column ? placeholder_text_ : std::string{};
    };

    // Fields fit the columns only if count, order, key and tree flag all agree; a mere reordering
    // also leads to the rebuild below.
    bool matched = fields_.size() == cells.cells.size();
    for (std::size_t at = 0; matched && at < fields_.size(); ++at) {
        matched = fields_[at].key == cells.cells[at].first && fields_[at].tree_column == table.is_tree_column_at(at);
    }
    if (!matched) {
        const std::optional<std::pair<std::string, bool>> focused =
            focus_ && *focus_ < fields_.size() ? std::optional{std::pair{fields_[*focus_].key, fields_[*focus_].tree_column}}
                                               : std::nullopt;
        std::vector<FilterField> old = std::move(fields_);
        fields_.clear();
        for (std::size_t at = 0; at < cells.cells.size(); ++at) {
            const std::string& key = cells.cells[at].first;
            const bool tree = table.is_tree_column_at(at);
            // Reused fields bring their text and caret along. Moving one out leaves a null pointer
            // in old, which the test for field.field skips, so two columns with the same key
            // cannot claim the same field.
            auto kept = std::find_if(old.begin(), old.end(),
                                     [&](const FilterField& field) { return field.field && field.key == key && field.tree_column == tree; });
            if (kept != old.end()) {
                fields_.push_back(std::move(*kept));
            } else {
                fields_.push_back({make_field(fonts), key, tree});
            }
        }
        // What still holds a pointer in old belongs to a column that is gone. If it had text, the
        // filter has changed without any typing, and the owner must hear of it.
        const bool lost_text = std::any_of(old.begin(), old.end(), [](const FilterField& field) {
            return field.field && !is_blank(field.field->text());
        });
        if (lost_text) queue_changed();
        // The old index may now name another column, so focus follows its key, or is dropped with
        // its column.
        focus_.reset();
        if (focused) {
            for (std::size_t at = 0; at < fields_.size(); ++at) {
                if (fields_[at].key == focused->first && fields_[at].tree_column == focused->second) focus_ = at;
            }
        }
        // Hover is not carried over; the next pointer move finds it again.
        hover_.reset();
    }

    // Runs after the rebuild so that newly made fields get their hint too.
    show_placeholder();
    for (std::size_t at = 0; at < fields_.size(); ++at) {
        const RectF& cell = cells.cells[at].second;
        fields_[at].field->rect = {cell.x + kFieldInset, row_top_ + 4.0f, std::max(cell.width - 2.0f * kFieldInset, 0.0f),
                                   style_.field_height};
    }
    // Applied only now because the rectangles above are this frame's. An index past the present
    // fields is dropped.
    if (pending_ && pending_->field < fields_.size()) {
        ui_edit::TextField& field = *fields_[pending_->field].field;
        if (pending_->kind == PendingKind::kClick) {
            field.click_at_x(static_cast<float>(pending_->x), fonts);
        } else {
            field.drag_to_x(static_cast<float>(pending_->x), fonts);
        }
    }
    pending_.reset();
    // A fully closed strip skips this text preparation.
    if (shown > 0.0f) {
        for (FilterField& field : fields_) field.field->prepare(fonts);
        placeholder_.max_width = fields_.empty() ? 0.0f : std::max(fields_.front().field->rect.width - 2.0f * style_.padding, 0.0f);
        placeholder_.fit(fonts);
    }
}

void FilterStrip::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::Rect& clip,
                        ui_paint::FontSystem& fonts) {
    // Written as a negated comparison so that a NaN size returns as well.
    if (!(clip.width > 0.0f) || !(clip.height > 0.0f)) return;
    const Rgba panel = ui_paint::from_linear(theme.panel);
    sink.fill_rect(clip, panel);
    // Painted rows point into a look's buffers until the frame is drawn: one look a field, or
    // every field would show the text of the last one painted.
    while (looks_.size() < fields_.size()) looks_.push_back(std::make_unique<ui_edit::EditPaint>());
    const auto draw = [&](std::size_t at) {
        const ui_edit::TextField& field = *fields_[at].field;
        const ui_paint::Rect shown = ui_paint::intersect(field.rect, clip);
        if (ui_paint::is_empty(shown)) return;
        looks_[at]->paint_field(sink, theme, field, focus_ == at, fonts);
    };
    for (std::size_t at = pinned_count_; at < fields_.size(); ++at) draw(at);
    if (pinned_count_ > 0 && pinned_edge_ > clip.x) {
        // Wipes whatever scrolled fields left under the pinned block before its own fields are
        // drawn; the min stops the fill at the right end of the clip.
        sink.fill_rect({clip.x, clip.y, std::min(pinned_edge_, clip.x + clip.width) - clip.x, clip.height}, panel);
        for (std::size_t at = 0; at < pinned_count_ && at < fields_.size(); ++at) draw(at);
    }
}

std::optional<std::size_t> FilterStrip::field_at(float x) const {
    for (std::size_t at = 0; at < fields_.size(); ++at) {
        // Left of the pinned edge the scrolled fields lie under the pinned columns.
        if (x < pinned_edge_ && at >= pinned_count_) continue;
        const RectF& rect = fields_[at].field->rect;
        // The slack equals the inset, so neighbouring hit areas meet without overlap: a cell at
        // 100, 80 wide, has its field from 102 to 178 and takes 100 up to but not including 180.
        if (x >= rect.x - kHitSlack && x < rect.x + rect.width + kHitSlack) return at;
    }
    return std::nullopt;
}

bool FilterStrip::in_row(float y) const {
    const float top = row_top_ + 4.0f;
    // With the default height this spans row_top_ to row_top_ + 28, the height of the fully open
    // row, whatever the opening has reached.
    return y >= top - kRowSlack && y < top + style_.field_height + kRowSlack;
}

std::optional<std::size_t> FilterStrip::target(std::uint64_t now_ms) const {
    // Focus resists hover after a click, or for 300 ms after the last key: typed at 1000, it holds
    // at 1299 and yields at 1300. Checking now_ms >= *last_activity_ first keeps the unsigned
    // difference from wrapping if the clock reads earlier.
    const bool focus_keeps =
        focus_ && (clicked_ || (last_activity_ && now_ms >= *last_activity_ && now_ms - *last_activity_ < kTypingKeepsFocusMs));
    std::optional<std::size_t> chosen;
    if (hover_) {
        chosen = focus_keeps ? focus_ : hover_;
    } else {
        // With the pointer off the fields, typing stays where it was or starts in the first field.
        chosen = focus_ ? focus_ : std::optional<std::size_t>{0};
    }
    // Hover or focus may be left from a wider set of columns, so the index is held to the last
    // field.
    if (chosen && !fields_.empty()) chosen = std::min(*chosen, fields_.size() - 1);
    return chosen;
}

bool FilterStrip::insert_char(char32_t character, std::uint64_t now_ms, ui_paint::FontSystem& fonts) {
    // Control characters are refused before anything opens, so they cannot open the strip.
    if (character < 0x20 || (character >= 0x7F && character <= 0x9F) || fields_.empty()) return false;
    if (!open_) {
        open_ = true;
        // With no old focus, target picks the hovered field or the first one. A close still queued
        // is removed, or the owner would read it after the strip had opened again.
        focus_.reset();
        std::erase_if(events_, [](const FilterEvent& event) { return std::holds_alternative<FilterClosed>(event); });
    }
    const std::optional<std::size_t> into = target(now_ms);
    if (!into) return false;
    focus_ = into;
    last_activity_ = now_ms;
    fields_[*into].field->insert_text(utf8::encode(character), fonts);
    queue_changed();
    return true;
}

bool FilterStrip::apply_key(FilterKey key, std::uint64_t now_ms, ui_paint::FontSystem& fonts) {
    if (!open_) return false;
    const std::size_t count = fields_.size();
    // Without a focused field only Escape and the keys that step between fields act; stepping in
    // either direction enters at the first field.
    if (!focus_ || *focus_ >= count) {
        if (key == FilterKey::kEscape) return close(fonts);
        if ((key == FilterKey::kTab || key == FilterKey::kShiftTab || key == FilterKey::kNextField) && count > 0) {
            focus_ = 0;
            return true;
        }
        return false;
    }
    ui_edit::TextField& field = *fields_[*focus_].field;
    switch (key) {
        case FilterKey::kTab:
        case FilterKey::kNextField:
            focus_ = (*focus_ + 1) % count;
            return true;
        case FilterKey::kShiftTab:
            // Adding count first keeps the unsigned value from going below zero: of 3 fields, 0
            // steps to (0 + 3 - 1) % 3 = 2.
            focus_ = (*focus_ + count - 1) % count;
            return true;
        case FilterKey::kEscape:
            return close(fonts);
        case FilterKey::kBackspace:
            field.edit.backspace(fonts);
            queue_changed();
            break;
        case FilterKey::kDelete:
            field.edit.delete_forward(fonts);
            queue_changed();
            break;
        case FilterKey::kLeft: field.edit.motion(ui_edit::Motion::Left, false, fonts); break;
        case FilterKey::kRight: field.edit.motion(ui_edit::Motion::Right, false, fonts); break;
        case FilterKey::kHome: field.edit.motion(ui_edit::Motion::Home, false, fonts); break;
        case FilterKey::kEnd: field.edit.motion(ui_edit::Motion::End, false, fonts); break;
        case FilterKey::kSelectAll: field.edit.select_all(fonts); break;
    }
    // Editing and caret keys renew the 300 ms hold that target gives the focus.
    last_activity_ = now_ms;
    return true;
}

bool FilterStrip::press(float x, float y) {
    if (!open_ || fields_.empty() || !in_row(y) || (clip_ && x >= *clip_)) return false;
    if (const auto hit = field_at(x)) {
        focus_ = hit;
        clicked_ = true;
        press_ = hit;
        pending_ = Pending{*hit, x, PendingKind::kClick};
    }
    // A press between fields is still taken, so the caller sees it as handled, but focus stays.
    return true;
}

bool FilterStrip::pointer_move(float x, float y, std::uint64_t now_ms) {
    // A drag belongs to the field it began in, even when the pointer leaves the row.
    if (press_) {
        pending_ = Pending{*press_, x, PendingKind::kDrag};
        return true;
    }
    const bool row = in_row(y);
    // Hover is tracked while the strip is closed too, so the first typed character can open it in
    // the field under the pointer.
    hover_ = row && !(clip_ && x >= *clip_) ? field_at(x) : std::nullopt;
    if (!row) clicked_ = false;
    if (!hover_ || !open_) return false;
    const std::optional<std::size_t> next = target(now_ms);
    if (next == focus_) return false;
    focus_ = next;
    return true;
}

bool FilterStrip::close(ui_paint::FontSystem& fonts) {
    if (!open_) return false;
    // The taken text is discarded; emptying the fields has to come before queue_changed, which
    // reads them.
    for (FilterField& field : fields_) (void)field.field->edit.take_text_trimmed(fonts);
    open_ = clicked_ = false;
    focus_.reset();
    press_.reset();
    queue_changed();
    events_.push_back(FilterClosed{});
    return true;
}

// Collects the filter from all fields, not just the edited one, so the newest event can replace an
// older one entirely.
void FilterStrip::queue_changed() {
    FilterSpec spec;
    for (const FilterField& field : fields_) {
        std::string text = field.field->text();
        if (field.tree_column) {
            spec.text = std::move(text);
        } else if (!is_blank(text)) {
            spec.columns[field.key] = std::move(text);
        }
    }
    // At most one change waits in the queue: three keys typed between two pops give one event with
    // the last text, at the first one's place.
    for (FilterEvent& event : events_) {
        if (auto* changed = std::get_if<FilterChanged>(&event)) {
            changed->spec = std::move(spec);
            return;
        }
    }
    events_.push_back(FilterChanged{std::move(spec)});
}

std::optional<FilterEvent> FilterStrip::pop_event() {
    if (events_.empty()) return std::nullopt;
    FilterEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
}

bool FilterStrip::advance(float dt) {
    const float target = open_ ? 1.0f : 0.0f;
    const float step = dt / kOpenSeconds;
    // min and max land exactly on 1 or 0, so the comparison below ends the animation. A dt of 0.14
    // moves the fraction by half.
    open_fraction_ = open_ ? std::min(open_fraction_ + step, 1.0f) : std::max(open_fraction_ - step, 0.0f);
    return open_fraction_ != target;
}

}  // namespace velmar::table
