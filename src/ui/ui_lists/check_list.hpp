#pragma once
// A filterable list of items with a check mark each: a filter field at the top, a header row
// whose left part toggles every listed item, and a `RowList` of the items whose label holds the
// filter text. Written once for any item type; the widget owns one check flag per item.
//   CheckList<Column> list("Filter", [](const Column& c) { return c.name; }, settings, style, fonts);
//   list.set_items(columns);
//   list.filter_field.insert_text(typed, fonts);  list.refilter();
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_lists/filter_entries.hpp"
#include "ui/ui_lists/list_support.hpp"
#include "ui/ui_lists/row_list.hpp"

namespace velmar::ui_lists {

// Nine sizes: [1] padding between the parts, [2] header height, [8] the header's right-hand strip
// (scaled) that does not toggle; the others size painted parts.
using CheckListSettings = std::array<float, 9>;
inline constexpr CheckListSettings kDataViewCheckList = {6, 6, 22, 4, 12, 14, 26, 32, 110};

enum class CheckPress : std::uint8_t { NotHandled, Field, Changed, Consumed };

template <typename Item>
class CheckList {
public:
    using LabelOf = std::function<std::string(const Item&)>;

    CheckList(std::string placeholder, LabelOf label, CheckListSettings settings, ui_edit::FieldStyle style,
              platform::FontSystem& fonts)
        : filter_field(std::move(placeholder), "", ui_edit::printable_char, std::move(style), fonts),
          label_(std::move(label)), settings_(settings) {
        rows_.layout({}, {}, 28.0f);
    }

    void set_items(std::vector<Item> items) {
        items_ = std::move(items);
        checked_.assign(items_.size(), 0);
        rebuild_rows();
    }
    void refilter() {
        std::string key = filter_key(filter_field.text());
        if (key == filter_) return;
        filter_ = std::move(key);
        rebuild_rows();
    }
    // Owner's layout: the rect, the filter field's rectangle inside it and the row height.
    void layout(const render_core::RectF& rect, const render_core::RectF& field_rect, float row_height, float scale) {
        rect_ = rect;
        scale_ = scale;
        filter_field.rect = field_rect;
        const render_core::RectF area = list_area();
        const float track_width = 12.0f * scale;
        rows_.layout(area, {area.x + area.width - track_width, area.y, track_width, area.height}, row_height);
    }

    static bool all_checked(const std::vector<std::uint8_t>& flags, const std::vector<std::uint64_t>& ids) {
        if (ids.empty()) return false;
        return std::all_of(ids.begin(), ids.end(), [&](std::uint64_t id) { return flags[id] != 0; });
    }

    CheckPress press(float x, float y, platform::FontSystem& fonts) {
        if (rect_holds(filter_field.rect, x, y)) {
            filter_field.click_at_x(x, fonts);
            return CheckPress::Field;
        }
        const render_core::RectF header = header_rect();
        const float toggle_right = rect_.x + rect_.width - settings_[8] * scale_;
        if (x >= rect_.x && x <= rect_.x + rect_.width && y >= header.y && y <= header.y + header.height) {
            if (x >= toggle_right) return CheckPress::NotHandled;
            const std::uint8_t flag = all_checked(checked_, rows_.rows()) ? 0 : 1;
            for (std::uint64_t id : rows_.rows()) checked_[id] = flag;
            return CheckPress::Changed;
        }
        if (!rect_holds(list_area(), x, y)) return CheckPress::NotHandled;
        if (rows_.press_scrollbar(x, y)) return CheckPress::Consumed;
        if (const auto row = rows_.row_at(x, y)) {
            std::uint8_t& flag = checked_[rows_.rows()[*row]];
            flag = flag ? 0 : 1;
            return CheckPress::Changed;
        }
        return CheckPress::Consumed;
    }
    bool hover(float x, float y) {
        const bool inside = rect_holds(list_area(), x, y);
        // A repaint is due while the scrollbar's fade still has to reach its new target.
        const bool fade_changed = rows_.scrollbar().fade != (inside ? 1.0f : 0.0f);
        rows_.set_fade_target(inside);
        if (rows_.scrollbar_dragging()) {
            rows_.drag_scrollbar(y);
            return true;
        }
        const auto row = rows_.row_at(x, y);
        const bool hover_changed = row != hovered_;
        hovered_ = row;
        return hover_changed || fade_changed;
    }
    void release() noexcept { rows_.end_scrollbar_drag(); }
    bool wheel(float x, float y, float delta) noexcept {
        if (!rect_holds(list_area(), x, y)) return false;
        rows_.scroll_by(delta);
        return true;
    }
    // Keyboard: arrows move the selection, space toggles the selected item.
    void move_selection(std::int32_t step) noexcept { rows_.move_selection(step); }
    bool toggle_selected() noexcept {
        const auto id = rows_.selected_id();
        if (!id) return false;
        checked_[*id] = checked_[*id] ? 0 : 1;
        return true;
    }

    std::vector<std::reference_wrapper<const Item>> checked() const {
        std::vector<std::reference_wrapper<const Item>> out;
        for (std::size_t item = 0; item < items_.size(); ++item)
            if (checked_[item]) out.emplace_back(items_[item]);
        return out;
    }

    render_core::RectF header_rect() const noexcept {
        const float top = filter_field.rect.y + filter_field.rect.height + settings_[1];
        return {rect_.x, top, rect_.width, settings_[2]};
    }
    render_core::RectF list_area() const noexcept {
        const render_core::RectF header = header_rect();
        const float top = header.y + header.height + settings_[1];
        return {rect_.x, top, rect_.width, std::max(rect_.y + rect_.height - top, 0.0f)};
    }

    const std::vector<Item>& items() const noexcept { return items_; }
    // Replaces the checked flags, one an item, keeping the query, the rows shown and the scroll.
    void set_checked(std::vector<std::uint8_t> flags) {
        flags.resize(items_.size(), 0);
        checked_ = std::move(flags);
    }
    const std::vector<std::uint8_t>& flags() const noexcept { return checked_; }
    const RowList& rows() const noexcept { return rows_; }
    RowList& rows() noexcept { return rows_; }
    std::optional<std::size_t> hovered() const noexcept { return hovered_; }
    const std::string& filter() const noexcept { return filter_; }
    const CheckListSettings& settings() const noexcept { return settings_; }
    const std::string& label_of(std::size_t item) const { return labels_[item]; }

    ui_edit::TextField filter_field;

private:
    void rebuild_rows() {
        labels_.clear();
        for (const Item& item : items_) labels_.push_back(label_(item));
        rows_.set_rows(filter_entries(
            labels_, [](const std::string& label) { return std::optional<std::string_view>(label); }, filter_));
        rows_.reset_position();
        hovered_.reset();
    }

    RowList rows_;
    std::optional<std::size_t> hovered_;
    std::vector<Item> items_;
    std::vector<std::uint8_t> checked_;
    std::vector<std::string> labels_;  // cached per item for painting
    std::string filter_;
    LabelOf label_;
    render_core::RectF rect_{};
    float scale_ = 1.0f;
    CheckListSettings settings_;
};

}  // namespace velmar::ui_lists
