#pragma once
// A value chosen from a fixed number of options. Its drop-down `ComboList` (a `RowList` in a
// frame, with an optional filter field) opens below the closed box, or above it when there is no
// room, and closes on a pick or a press outside it. Written once for any option type: the owner
// supplies a source with the row height and each option's label and keeps its options.
//   struct Colours { float row_height() const; std::string_view label(std::size_t) const; };
//   ComboBox<Colours> box(source, style, {240.0f, true}, fonts);
//   box.anchor = closed_rect;  box.open_list(fonts, host);
//   if (auto pick = box.press(x, y, fonts); pick.picked) apply(*pick.value);
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_lists/list_support.hpp"
#include "ui/ui_lists/row_list.hpp"

namespace velmar::ui_lists {

template <typename Source>
concept ComboSource = requires(const Source& source, std::size_t option) {
    { source.row_height() } -> std::convertible_to<float>;
    { source.label(option) } -> std::convertible_to<std::string_view>;
};

struct ComboListSettings {
    float max_height = 240.0f;  // NaN: no limit
    bool has_filter = false;
};

struct ComboList {
    RowList rows;
    ui_edit::TextField filter;
    render_core::RectF frame{};
    float scale = 1.0f;
    bool has_filter = false;
    bool filter_pressed = false;
    std::string filter_key;  // the applied filter
    // A row is highlighted: the current value's from the opening, else the first one the pointer
    // or a key reached. Until then the selection rests on the first row unlit, so the first Down
    // lights that row instead of passing it.
    bool lit = false;
};

struct ComboPick {
    bool picked = false;
    std::optional<std::size_t> value;
};

template <ComboSource Source>
class ComboBox {
public:
    ComboBox(const Source& source, ui_edit::FieldStyle field_style, ComboListSettings settings, std::size_t options)
        : option_count(options), source_(&source), field_style_(std::move(field_style)), settings_(settings) {}

    void open_list(platform::FontSystem& fonts, const render_core::RectF& host) {
        list_.emplace(ComboList{RowList{}, ui_edit::TextField("", "", ui_edit::printable_char, field_style_, fonts), {},
                                scale, settings_.has_filter, false, {}, current.has_value()});
        place_list(host);
        list_->rows.set_rows(all_ids());
        if (current) list_->rows.select_id(*current);
    }
    // The box moved under an open list (its owner laid out again): the list follows it and keeps
    // its rows, highlight and scroll.
    void place_list(const render_core::RectF& host) noexcept {
        if (!list_) return;
        const float row_height = source_->row_height() * scale;
        const float filter_height = settings_.has_filter ? field_style_.height + 6.0f : 0.0f;
        const float all_rows = static_cast<float>(option_count) * row_height;
        const float limited = std::isnan(settings_.max_height) ? all_rows : std::min(all_rows, settings_.max_height);
        const float view = std::max(limited, row_height);
        const float width = anchor.width, height = filter_height + 6.0f + view + 6.0f;
        const render_core::RectF frame = place_below(anchor, host, width, height, 6.0f, 8.0f);
        list_->frame = frame;
        list_->filter.rect = {frame.x + 6.0f, frame.y + 6.0f, frame.width - 12.0f,
                              settings_.has_filter ? field_style_.height : 0.0f};
        const render_core::RectF rows{frame.x + 6.0f, frame.y + 6.0f + filter_height, frame.width - 12.0f, view};
        list_->rows.layout(rows, {frame.x + frame.width - 18.0f, rows.y, 12.0f, view}, row_height);
    }
    void close_list() noexcept { list_.reset(); }
    bool is_open() const noexcept { return list_.has_value(); }
    ComboList* list() noexcept { return list_ ? &*list_ : nullptr; }
    const ComboList* list() const noexcept { return list_ ? &*list_ : nullptr; }

    // Narrows the rows to options whose label holds the filter text; call after each edit.
    void refilter() {
        if (!list_) return;
        std::string key = filter_key(list_->filter.text());
        if (key == list_->filter_key) return;
        list_->filter_key = std::move(key);
        std::vector<std::uint64_t> ids;
        for (std::size_t option = 0; option < option_count; ++option)
            if (label_matches(source_->label(option), list_->filter_key)) ids.push_back(option);
        list_->rows.set_rows(std::move(ids));
        list_->rows.reset_position();
    }

    ComboPick press(float x, float y, platform::FontSystem& fonts) {
        if (!list_) return {};
        if (!rect_holds(list_->frame, x, y)) {
            close_list();
            return {};
        }
        list_->filter_pressed = false;
        if (list_->rows.press_scrollbar(x, y)) return {};
        if (list_->has_filter && rect_holds(list_->filter.rect, x, y)) {
            list_->filter.click_at_x(x, fonts);
            list_->filter_pressed = true;
            return {};
        }
        if (const auto row = list_->rows.row_at(x, y)) return pick(list_->rows.rows()[*row]);
        return {};
    }
    void release() noexcept {
        if (!list_) return;
        list_->rows.end_scrollbar_drag();
        list_->filter_pressed = false;
    }

    // The row under the pointer is the hovered row (painted as such) and becomes the selected row,
    // so hover and selection are one; off the rows nothing is hovered.
    void pointer_move(float x, float y, bool dragging, platform::FontSystem& fonts) {
        if (list_ && dragging && list_->filter_pressed && !list_->rows.scrollbar_dragging()) {
            list_->rows.set_fade_target(rect_holds(list_->frame, x, y));
            list_->rows.clear_hover();
            list_->filter.drag_to_x(x, fonts);
            return;
        }
        (void)pointer_move(x, y);
    }
    // The same for a list whose filter (if any) is not being dragged over; true when the lit row
    // or the scroll changed.
    bool pointer_move(float x, float y) noexcept {
        if (!list_) return false;
        RowList& rows = list_->rows;
        const bool was_lit = list_->lit;
        const std::size_t was_selected = rows.selected();
        const float was_offset = rows.offset();
        rows.set_fade_target(rect_holds(list_->frame, x, y));
        if (rows.scrollbar_dragging()) {
            rows.clear_hover();
            rows.drag_scrollbar(y);
        } else if (rows.hover(x, y); const auto row = rows.hovered()) {
            rows.select_id(rows.rows()[*row]);
            list_->lit = true;
        }
        return list_->lit != was_lit || rows.selected() != was_selected || rows.offset() != was_offset;
    }
    // Up (-1) and Down (+1) through the rows; the first step in a list with nothing lit lights
    // the row the selection rests on.
    void move_highlight(std::int32_t step) noexcept {
        if (!list_ || list_->rows.count() == 0) return;
        list_->rows.move_selection(list_->lit ? step : 0);
        list_->lit = true;
    }
    std::optional<std::size_t> highlighted() const noexcept {
        if (!list_ || !list_->lit || list_->rows.count() == 0) return std::nullopt;
        return list_->rows.selected();
    }
    // The confirming key: picks the lit row; with none lit the list closes choosing nothing.
    ComboPick pick_highlighted() {
        const std::optional<std::size_t> row = highlighted();
        if (!row) {
            close_list();
            return {};
        }
        return pick(list_->rows.rows()[*row]);
    }
    void wheel(float x, float y, float delta) noexcept {
        if (list_ && rect_holds(list_->frame, x, y)) list_->rows.scroll_by(delta);
    }

    std::optional<std::size_t> current;
    std::string placeholder;  // the box's name while no value is chosen, for owners that paint the face from it
    std::size_t option_count = 0;
    render_core::RectF anchor{};
    float scale = 1.0f;

private:
    std::vector<std::uint64_t> all_ids() const {
        std::vector<std::uint64_t> ids(option_count);
        for (std::size_t option = 0; option < option_count; ++option) ids[option] = option;
        return ids;
    }
    ComboPick pick(std::uint64_t id) {
        current = static_cast<std::size_t>(id);
        close_list();
        return {true, current};
    }

    const Source* source_;
    ui_edit::FieldStyle field_style_;
    ComboListSettings settings_;
    std::optional<ComboList> list_;
};

}  // namespace velmar::ui_lists
