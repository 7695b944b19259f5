#pragma once
// The kit's one list primitive: rows of one fixed height of which only those in view are ever
// visited, as ids into the owner's items (filtering never moves the items), with hover, press,
// keyboard selection, scrolling and a scrollbar that fades in while the pointer is over it.
// Owners call it from their own layout, pointer, wheel, key, tick and paint handlers.
//   list.layout(rect, track, 24.0f);
//   for (std::size_t row : list.visible_range()) paint(items[list.rows()[row]], list.row_rect(row));
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ranges>
#include <vector>

#include "paint/render_core/geometry.hpp"
#include "ui/ui_lists/scroll.hpp"

namespace velmar::ui_lists {

struct RowRange {
    std::size_t first = 0, last = 0;  // half-open
    auto begin() const { return std::views::iota(first, last).begin(); }
    auto end() const { return std::views::iota(first, last).end(); }
    bool empty() const noexcept { return first >= last; }
};

struct RowClick {
    bool clicked = false;
    std::size_t row = 0;
};

class RowList {
public:
    void layout(const render_core::RectF& rect, const render_core::RectF& track, float row_height) noexcept;
    void set_rows(std::vector<std::uint64_t> ids) noexcept;

    RowRange visible_range() const noexcept;
    render_core::RectF row_rect(std::size_t row) const noexcept;
    std::optional<std::size_t> row_at(float x, float y) const noexcept;

    bool hover(float x, float y) noexcept;   // true when the hovered row changed
    bool press(float x, float y) noexcept;   // true when a row was pressed
    RowClick release(float x, float y) noexcept;
    void clear_hover() noexcept { hovered_.reset(); }

    bool press_scrollbar(float x, float y) noexcept;
    void drag_scrollbar(float position) noexcept;
    void end_scrollbar_drag() noexcept { scrollbar_.dragging = 0; }
    bool scrollbar_dragging() const noexcept { return scrollbar_.is_dragging(); }
    float scroll_by(float delta) noexcept;

    void select_id(std::uint64_t id) noexcept;
    void move_selection(std::int32_t step) noexcept;
    void set_fade_target(bool visible) noexcept { scrollbar_.fade_target = visible; }
    bool fade_target() const noexcept { return scrollbar_.fade_target; }
    bool tick(float dt) noexcept;  // true while the scrollbar fade still moves
    // Back to the top: selection, offset and hover reset (after a refilter).
    void reset_position() noexcept;

    const std::vector<std::uint64_t>& rows() const noexcept { return rows_; }
    std::size_t count() const noexcept { return rows_.size(); }
    std::optional<std::size_t> hovered() const noexcept { return hovered_; }
    std::optional<std::size_t> pressed() const noexcept { return pressed_; }
    std::size_t selected() const noexcept { return selected_; }
    std::optional<std::uint64_t> selected_id() const noexcept;
    const render_core::RectF& rect() const noexcept { return rect_; }
    const render_core::RectF& track() const noexcept { return track_; }
    float row_height() const noexcept { return row_height_; }
    float offset() const noexcept { return scroll_.offset; }
    float view() const noexcept { return scroll_.view; }
    float content() const noexcept { return scroll_.content; }
    const Scrollbar& scrollbar() const noexcept { return scrollbar_; }
    ThumbGeometry thumb() const noexcept { return thumb_geometry(scroll_, track_.y, track_.height); }

private:
    void reveal_selection() noexcept;
    void refresh_content() noexcept;

    std::optional<std::size_t> hovered_, pressed_;
    std::vector<std::uint64_t> rows_;
    render_core::RectF rect_{}, track_{};
    std::size_t selected_ = 0;
    Scrollbar scrollbar_{};
    float row_height_ = 0.0f;
    Scroll scroll_{};  // offset, view, content
};

}  // namespace velmar::ui_lists
