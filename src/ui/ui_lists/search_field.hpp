#pragma once
// A one-line field whose trimmed text is published as a query; the owner answers with results
// that drop down under the field, with keyboard selection and an action button at the right of
// each row. The drop-down shows at most `max_rows` rows (Down stops at the last of them, or, for an
// owner that asks for it, scrolls on through the rest); every row index here is an index into the
// whole result list. Picking a result removes it from the drop-down and hands it to the owner. Written once for any result type; the
// source gives the row height.
//   field.field.insert_text(typed, fonts);  field.refresh_query();
//   if (auto q = field.query(); q && q != asked) { asked = *q; fetch(*q); }   // later: set_results
//   if (auto outcome = field.press(x, y, fonts); outcome.kind == SearchOutcome::Kind::Picked) use(*outcome.result);
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_lists/list_support.hpp"

namespace velmar::ui_lists {

template <typename Source>
concept SearchSource = requires(const Source& source) {
    { source.row_height() } -> std::convertible_to<float>;
};

struct SearchMetrics {
    std::size_t max_rows = 8;
    float gap = 4.0f;
    float padding = 4.0f;          // not scaled
    float empty_height = 32.0f;    // unscaled; the message area without results
    float footer_height = 24.0f;   // unscaled; shown when results are cut
    float button_width = 28.0f;    // unscaled
    float button_inset = 4.0f;     // unscaled
    bool buttons_enabled = true;
    bool scroll_through = false;  // Down moves past the last shown row, scrolling the rest into view
};

template <typename Result>
struct SearchOutcome {
    enum class Kind : std::uint8_t { NotHandled, FieldPressed, Consumed, Picked };
    Kind kind = Kind::NotHandled;
    std::optional<Result> result;
};

template <typename Result, SearchSource Source>
class SearchField {
public:
    SearchField(const Source& source, ui_edit::TextField text_field, SearchMetrics metrics, float scale = 1.0f)
        : field(std::move(text_field)), source_(&source), metrics_(metrics), scale_(scale) {}

    // After every edit of the field.
    void refresh_query() {
        std::string text = field.text();
        if (text == last_text_) return;
        last_text_ = std::move(text);
        recompute_query();
    }
    void set_focus(bool focused) {
        if (focused == focused_) return;
        focused_ = focused;
        if (!trim_text(field.text()).empty()) return;
        if (focused_) query_ = std::string{};
        else stop_searching();
    }
    void clear(platform::FontSystem& fonts) {
        field.edit.select_all(fonts);
        field.edit.backspace(fonts);
        refresh_query();
        results_.reset();
        clear_rows();
        first_ = 0;
        if (focused_) query_ = std::string{};
    }
    // A new result list starts at its top, with nothing hovered or selected: an index kept from
    // the old list would name someone else.
    void set_results(std::vector<Result> results) {
        results_ = std::move(results);
        clear_rows();
        first_ = 0;
    }

    // The most rows the drop-down shows, for an owner whose room under the field varies.
    void set_max_rows(std::size_t rows) noexcept {
        if (rows == metrics_.max_rows) return;
        metrics_.max_rows = rows;
        clamp_first();
        if (selected_) reveal(*selected_);
        if (hovered_ && !in_view(*hovered_)) hovered_.reset();
        if (button_row_ && !in_view(*button_row_)) button_row_.reset(), button_hot_ = button_pressed_ = false;
    }

    const std::optional<std::string>& query() const noexcept { return query_; }
    const std::optional<std::vector<Result>>& results() const noexcept { return results_; }
    bool focused() const noexcept { return focused_; }
    std::optional<std::size_t> hovered() const noexcept { return hovered_; }
    std::optional<std::size_t> selected() const noexcept { return selected_; }
    std::size_t first_shown() const noexcept { return first_; }  // the scroll position, in rows
    std::optional<std::size_t> button_row() const noexcept { return button_row_; }
    bool button_hot() const noexcept { return button_hot_; }
    bool button_pressed() const noexcept { return button_pressed_; }
    const render_core::RectF& button_rect() const noexcept { return button_rect_; }

    // Geometry of the drop-down.
    float row_height() const noexcept { return source_->row_height() * scale_; }
    std::size_t shown() const noexcept { return results_ ? std::min(results_->size(), metrics_.max_rows) : 0; }
    bool is_cut() const noexcept { return results_ && results_->size() > metrics_.max_rows; }
    float drop_top() const noexcept { return field.rect.y + field.rect.height + metrics_.gap; }
    bool in_view(std::size_t row) const noexcept { return row >= first_ && row < first_ + shown(); }
    std::optional<render_core::RectF> row_rect(std::size_t row) const noexcept {
        if (!results_ || !in_view(row)) return std::nullopt;
        const float h = row_height(), pad = metrics_.padding;
        return render_core::RectF{field.rect.x + pad, drop_top() + pad + static_cast<float>(row - first_) * h,
                                  field.rect.width - 2.0f * pad, h};
    }
    render_core::RectF button_rect_of(const render_core::RectF& row) const noexcept {
        const float width = metrics_.button_width * scale_, inset = metrics_.button_inset * scale_;
        const float height = std::min(field.style.line_height, row.height);
        return {row.x + row.width - width + inset, row.y + (row.height - height) / 2.0f,
                std::max(width - 2.0f * inset, 0.0f), height};
    }
    std::optional<std::size_t> button_at(float x, float y) const noexcept {
        for (std::size_t row = first_; row < first_ + shown(); ++row)
            if (rect_holds(button_rect_of(*row_rect(row)), x, y)) return row;
        return std::nullopt;
    }
    render_core::RectF drop_area() const noexcept {
        const float content = shown() > 0
                                  ? static_cast<float>(shown()) * row_height() + (is_cut() ? metrics_.footer_height * scale_ : 0.0f)
                                  : metrics_.empty_height * scale_;
        return {field.rect.x, drop_top(), field.rect.width, 2.0f * metrics_.padding + content};
    }

    // Reports whether anything painted changed.
    bool hover(float x, float y) {
        const auto before = std::tuple{hovered_, button_row_, button_hot_};
        hovered_ = row_under(x, y);
        if (button_pressed_) {
            button_hot_ = metrics_.buttons_enabled && rect_holds(button_rect_, x, y);
        } else {
            button_row_ = results_ ? button_at(x, y) : std::nullopt;
            button_hot_ = button_row_.has_value() && metrics_.buttons_enabled;
            if (button_row_) button_rect_ = button_rect_of(*row_rect(*button_row_));
        }
        return before != std::tuple{hovered_, button_row_, button_hot_};
    }

    SearchOutcome<Result> press(float x, float y, platform::FontSystem& fonts) {
        button_row_.reset();
        button_hot_ = button_pressed_ = false;
        if (rect_holds(field.rect, x, y)) {
            field.click_at_x(x, fonts);
            return {SearchOutcome<Result>::Kind::FieldPressed, std::nullopt};
        }
        if (!results_ || !rect_holds(drop_area(), x, y)) return {};
        if (const auto row = button_at(x, y)) {
            button_row_ = row;
            button_hot_ = button_pressed_ = true;
            button_rect_ = button_rect_of(*row_rect(*row));
            return {SearchOutcome<Result>::Kind::Consumed, std::nullopt};
        }
        if (const auto row = row_under(x, y)) return {SearchOutcome<Result>::Kind::Picked, take(*row)};
        return {SearchOutcome<Result>::Kind::Consumed, std::nullopt};
    }

    SearchOutcome<Result> release(float x, float y) {
        if (!button_pressed_) return {};
        button_pressed_ = false;
        if (metrics_.buttons_enabled && button_hot_ && rect_holds(button_rect_, x, y) && button_row_ &&
            results_ && *button_row_ < results_->size())
            return {SearchOutcome<Result>::Kind::Picked, take(*button_row_)};
        return {SearchOutcome<Result>::Kind::Consumed, std::nullopt};
    }

    // Up and down arrows; Down stops at the last shown row, or at the last result when the
    // drop-down scrolls through them.
    void select_prev() noexcept {
        if (shown() == 0 || !selected_) return;
        if (*selected_ > 0) --*selected_;
        reveal(*selected_);
    }
    void select_next() noexcept {
        if (shown() == 0) return;
        const std::size_t last = metrics_.scroll_through ? results_->size() - 1 : first_ + shown() - 1;
        selected_ = selected_ ? std::min(*selected_ + 1, last) : first_;
        reveal(*selected_);
    }
    // The confirming key.
    std::optional<Result> take_selected() {
        const auto row = selected_;
        selected_.reset();
        if (!row || !results_ || *row >= results_->size()) return std::nullopt;
        return take(*row);
    }

    ui_edit::TextField field;

private:
    std::optional<std::size_t> row_under(float x, float y) const noexcept {
        if (!results_ || !rect_holds(drop_area(), x, y)) return std::nullopt;
        const float below = y - drop_top() - metrics_.padding;
        if (below < 0.0f) return std::nullopt;
        const auto row = static_cast<std::size_t>(std::floor(below / row_height()));
        if (row >= shown()) return std::nullopt;
        return first_ + row;
    }
    Result take(std::size_t row) {
        Result picked = std::move((*results_)[row]);
        results_->erase(results_->begin() + static_cast<std::ptrdiff_t>(row));
        clear_rows();
        clamp_first();
        return picked;
    }
    // Keeps the view full: no empty rows at the bottom while results above are scrolled away.
    void clamp_first() noexcept {
        const std::size_t count = results_ ? results_->size() : 0;
        first_ = std::min(first_, count > metrics_.max_rows ? count - metrics_.max_rows : 0);
    }
    // A scroll moves the rows from under a still pointer: what it lit goes until it moves again.
    void reveal(std::size_t row) noexcept {
        const std::size_t before = first_;
        if (row < first_) first_ = row;
        else if (shown() > 0 && row >= first_ + shown()) first_ = row + 1 - shown();
        if (first_ != before && !button_pressed_) {
            hovered_.reset();
            button_row_.reset();
            button_hot_ = false;
        }
    }
    void recompute_query() {
        std::string key = trim_text(last_text_);
        if (!key.empty()) query_ = std::move(key);
        else if (focused_) query_ = std::string{};
        else stop_searching();
    }
    void clear_rows() noexcept {
        hovered_.reset();
        button_row_.reset();
        selected_.reset();
        button_hot_ = button_pressed_ = false;
    }
    void stop_searching() {
        query_.reset();
        results_.reset();
        clear_rows();
        first_ = 0;
    }

    std::optional<std::size_t> hovered_, button_row_, selected_;
    std::size_t first_ = 0;
    std::string last_text_;
    std::optional<std::vector<Result>> results_;
    std::optional<std::string> query_;
    render_core::RectF button_rect_{};
    bool button_hot_ = false, button_pressed_ = false;
    bool focused_ = false;
    const Source* source_;
    SearchMetrics metrics_;
    float scale_;
};

}  // namespace velmar::ui_lists
