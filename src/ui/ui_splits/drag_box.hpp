#pragma once
// A strip of labelled items that the user selects, reorders by dragging and drags out: the tab
// strip of a tab pane, the query tabs of the SQL workspace. Generic over the payload each item
// carries. It keeps stable ids, measures items from their labels, fits them into the strip
// (hiding what overflows), reorders live while the pointer moves and animates every change; it
// draws nothing: the owner paints from item_rects / visible_rect / fit_item / item_alphas.
//   DragBox<Tab> strip(style);  strip.strip = {x, y, w, h};  strip.header = header;
//   strip.push("Orders", tab, fonts);
//   if (auto hit = strip.press(at, true)) strip.apply_switch_rule();
//   strip.drag_to(at);  if (auto out = strip.drag_out(at)) ...;  strip.end_drag();
//   bool moving = strip.tick(dt, pointer);
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ease.hpp"
#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/label.hpp"
#include "ui/ui_splits/split.hpp"

namespace velmar::ui_splits {

struct StripStyle {
    float left_inset = 10.0f, right_inset = 6.0f;
    float close_gap = 6.0f, close_size = 14.0f;
    float max_item_width = 220.0f;
    float header_height = 30.0f;
    float header_buttons_width = 0.0f;  // the header's own buttons; 0 turns overflow hiding off
    float header_margins = 0.0f;        // left and right margins around the buttons, together
    float overflow_button = 24.0f, overflow_gap = 4.0f;
    float font_size = 13.0f, line_height = 18.0f;
    float animation_duration = 0.18f;  // 0 turns the grow-in and switch animations off
};

struct DragFade {
    std::uint64_t id = 0;
    float t = 0.0f;
    float duration = 0.18f;
};

struct DragSwitch {
    enum class State : std::uint8_t { None, Running, Finished };
    State state = State::None;
    std::uint64_t from = 0, to = 0;
    float progress = 0.0f, duration = 0.0f;
};

struct DragRecord {
    enum class Phase : std::uint8_t { Pressed, Dragging };
    std::uint64_t id = 0;
    ui_paint::Point grab{};  // press point less the item's origin
    ui_paint::Point press{};
    ui_paint::Point pointer{};
    Phase phase = Phase::Pressed;
};

// How many items the process's strips have taken in or let go so far (pushed, inserted, removed,
// closed or dragged out, or given another payload; a reorder moves nothing). A reader that remembers the count knows,
// without asking every strip, whether one may hold other items than it last saw.
std::uint64_t strip_changes_so_far();

// The drag strip's geometry rules, shared by every payload type.
namespace detail {
void note_strip_change() noexcept;
inline constexpr float kThreshold = 3.0f;
inline constexpr float kDecayRate = 9.75f;
inline constexpr float kHoverFade = 0.32f;
inline constexpr float kFadeDuration = 0.18f;
inline constexpr float kDropOutBand = 8.0f;
// Label width rounded up plus insets, close gap, close button and 1; capped when asked.
float measure(float label_width, const StripStyle& style, bool capped) noexcept;
// Room for items in the header: its width less margins and buttons, never below 0.
float room(const ui_paint::Rect& header, const StripStyle& style) noexcept;
std::uint64_t splitmix(std::uint64_t value) noexcept;
std::uint64_t siphash13(std::string_view bytes) noexcept;  // both keys 0
}  // namespace detail

template <typename Payload> struct DragItem {
    ui_paint::Label label;
    Payload payload;
    std::uint64_t id = 0;
    float natural = 0.0f;  // measured extent; 0 while hidden
    float offset = 0.0f;   // slide offset, decays to 0
};

template <typename Payload> class DragBox {
public:
    using Item = DragItem<Payload>;

    explicit DragBox(StripStyle strip_style = {}) : style(strip_style) {}

    // --- items --------------------------------------------------------------------------------
    std::size_t push(std::string_view label, Payload payload, ui_paint::FontSystem& fonts) {
        ui_paint::Label shaped(label, style.font_size, style.line_height, fonts);
        const float natural = detail::measure(shaped.natural_width(fonts), style, false);
        bool overflows = false;
        if (hiding_on()) {
            float sum = std::min(natural, style.max_item_width);
            for (const Item& item : items) sum += std::min(item.natural, style.max_item_width);
            overflows = sum > detail::room(header, style) + 0.001f;
        }
        const std::uint64_t id = next_id++;
        slide([&] { items.push_back(Item{std::move(shaped), std::move(payload), id, natural, 0.0f}); });
        detail::note_strip_change();
        const bool had_selection = selected.has_value();
        selected = previous = id;
        if (!had_selection) switch_ = {};
        if (style.animation_duration > 0.0f && !overflows) appear = DragFade{id, 0.0f, detail::kFadeDuration};
        return items.size() - 1;
    }

    // The item keeps its place, label and id; for the count its old payload left and the new one came.
    void replace_payload(std::size_t index, Payload payload) {
        items[index].payload = std::move(payload);
        detail::note_strip_change();
    }

    void insert(Item item, std::size_t index) {
        slide([&] { items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item)); });
        detail::note_strip_change();
    }

    Item remove(std::size_t index) {
        const std::uint64_t id = items[index].id;
        if (selected == id) selected.reset();
        if (drag && drag->id == id) drag.reset();
        std::optional<Item> taken;
        slide([&] {
            taken.emplace(std::move(items[index]));
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        });
        detail::note_strip_change();
        if ((!selected || !index_of(*selected)) && !items.empty()) selected = items.back().id;
        if (appear && appear->id == id) appear.reset();
        if (select_fade && select_fade->id == id) select_fade.reset();
        std::erase(hidden, id);
        return std::move(*taken);
    }

    void close(std::size_t index) {
        const std::uint64_t id = items[index].id;
        remove(index);  // the item and its payload die here
        if (switch_.state != DragSwitch::State::None && (switch_.from == id || switch_.to == id)) switch_ = {};
        apply_switch_rule();
    }

    std::optional<Item> take_dragged() {
        if (!drag) return std::nullopt;
        const std::optional<std::size_t> index = index_of(drag->id);
        if (selected == drag->id) selected.reset();
        drag.reset();
        if (!index) return std::nullopt;
        std::optional<Item> taken;
        slide([&] {
            taken.emplace(std::move(items[*index]));
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(*index));
        });
        detail::note_strip_change();
        return taken;
    }

    void select_index(std::size_t index) {
        selected = items[index].id;
        apply_switch_rule();
    }

    // After any change of selection: records a running switch (and fades the old selection)
    // when the selection moved between two live items with animation on.
    void apply_switch_rule() {
        if (!previous || !selected) {
            switch_ = {};
        } else if (*previous == *selected || !(style.animation_duration > 0.0f)) {
            // unchanged
        } else if (!index_of(*previous)) {
            switch_ = {};
        } else {
            switch_ = {DragSwitch::State::Running, *previous, *selected, 0.0f, style.animation_duration};
            select_fade = DragFade{*previous, 0.0f, detail::kFadeDuration};
        }
        previous = selected;
    }

    void set_natural(std::size_t index, float extent) {
        if (items[index].natural == extent) return;
        slide([&] { items[index].natural = extent; });
    }

    void measure_all(ui_paint::FontSystem& fonts) {
        if (dragging()) return;  // the strip keeps its shape under a dragged item
        std::vector<float> extents;
        extents.reserve(items.size());
        for (Item& item : items) extents.push_back(detail::measure(item.label.natural_width(fonts), style, true));
        std::vector<std::uint64_t> now_hidden;
        if (hiding_on()) {
            float room = detail::room(header, style);
            float sum = 0.0f;
            for (float extent : extents) sum += extent;
            const std::optional<std::size_t> chosen = selected ? index_of(*selected) : std::nullopt;
            if (sum > room + 0.001f && chosen) {
                float running = extents[*chosen];
                room = std::max(room - style.overflow_button - style.overflow_gap, 0.0f) + 0.001f;
                bool cut = false;
                for (std::size_t index = 0; index < items.size(); ++index) {
                    if (index == *chosen) continue;
                    if (!cut && running + extents[index] <= room) {
                        running += extents[index];
                        continue;
                    }
                    cut = true;
                    now_hidden.push_back(items[index].id);
                }
            }
        }
        for (std::size_t index = 0; index < items.size(); ++index) {
            const bool is_hidden = std::find(now_hidden.begin(), now_hidden.end(), items[index].id) != now_hidden.end();
            items[index].natural = is_hidden ? 0.0f : extents[index];
        }
        hidden = std::move(now_hidden);
    }

    // --- geometry -----------------------------------------------------------------------------
    float length() const noexcept { return vertical ? strip.height : strip.width; }

    std::vector<std::pair<float, float>> layout() const {
        std::vector<float> naturals;
        naturals.reserve(items.size());
        for (const Item& item : items) naturals.push_back(item.natural);
        return proportional_sizes(length(), naturals, min_extent, scale);
    }

    float item_position(std::size_t index) const { return position_in(layout(), index); }

    std::vector<ui_paint::Rect> item_rects() const {
        const auto placed = layout();
        std::vector<ui_paint::Rect> rects;
        rects.reserve(items.size());
        for (std::size_t index = 0; index < items.size(); ++index)
            rects.push_back(rect_at(position_in(placed, index), placed[index].second));
        return rects;
    }

    ui_paint::Rect visible_rect(std::size_t index) const {
        const auto placed = layout();
        ui_paint::Rect rect = rect_at(position_in(placed, index), placed[index].second);
        float room = detail::room(header, style);
        if (!hidden.empty()) room = std::max(room - style.overflow_button - style.overflow_gap, 0.0f);
        const float end = header.x + room;
        rect.width = std::max(std::min(rect.x + rect.width, end) - rect.x, 0.0f);
        if (appear && appear->id == items[index].id)
            rect.width = std::min(rect.width, placed[index].second * smoothstep(appear->t));
        return rect;
    }

    // The label's rectangle (the label is fitted to it) and the close button's square.
    std::pair<ui_paint::Rect, ui_paint::Rect> fit_item(std::size_t index, ui_paint::FontSystem& fonts) {
        const ui_paint::Rect rect = item_rects()[index];
        const ui_paint::Rect label_rect{rect.x + style.left_inset, rect.y,
                              std::max(rect.width - style.left_inset - style.close_gap - style.close_size -
                                           style.right_inset,
                                       0.0f),
                              rect.height};
        ui_paint::Label& label = items[index].label;
        label.max_width = label_rect.width;
        label.fit(fonts);
        const float close_x = std::min(label_rect.x + label.shown_width() + style.close_gap,
                                       rect.x + rect.width - style.right_inset - style.close_size);
        return {label_rect,
                {close_x, rect.y + (rect.height - style.close_size) / 2.0f, style.close_size, style.close_size}};
    }

    std::vector<float> item_alphas() const {
        std::vector<float> alphas(items.size(), 1.0f);
        if (appear)
            if (auto index = index_of(appear->id)) alphas[*index] = smoothstep(appear->t);
        return alphas;
    }

    // --- pointer ------------------------------------------------------------------------------
    std::optional<std::size_t> hit_test(ui_paint::Point at) const {
        const std::vector<ui_paint::Rect> rects = item_rects();
        if (dragging())
            if (auto index = index_of(drag->id); index && within(rects[*index], at)) return index;
        for (std::size_t index = 0; index < rects.size(); ++index)
            if (within(rects[index], at)) return index;
        return std::nullopt;
    }

    // Selects the hit item at once (the owner then applies the switch rule) and, when allowed,
    // arms a drag that starts after kThreshold of travel.
    std::optional<std::size_t> press(ui_paint::Point at, bool may_drag) {
        const std::optional<std::size_t> index = hit_test(at);
        if (!index) return std::nullopt;
        selected = items[*index].id;
        if (may_drag) {
            const ui_paint::Rect rect = item_rects()[*index];
            drag = DragRecord{items[*index].id, {at.x - rect.x, at.y - rect.y}, at, at, DragRecord::Phase::Pressed};
        }
        return index;
    }

    void drag_to(ui_paint::Point at) {
        if (!drag) return;
        drag->pointer = at;
        if (drag->phase == DragRecord::Phase::Pressed) {
            if (std::hypot(at.x - drag->press.x, at.y - drag->press.y) < detail::kThreshold) return;
            drag->phase = DragRecord::Phase::Dragging;
        }
        const std::optional<std::size_t> found = index_of(drag->id);
        if (!found) return;
        const std::size_t index = *found;
        const auto placed = layout();
        const float drawn = position_in(placed, index);
        const float extent = placed[index].second;
        // One exchange a call: a fast sweep moves the item one place per pointer event.
        if (index > 0 && drawn < placed[index - 1].first + placed[index - 1].second / 2.0f) {
            slide([&] { std::swap(items[index], items[index - 1]); });
        } else if (index + 1 < items.size() && drawn + extent > placed[index + 1].first + placed[index + 1].second / 2.0f) {
            slide([&] { std::swap(items[index], items[index + 1]); });
        }
    }

    // The owner's drop-out check after drag_to: with two or more items, a dragging pointer more
    // than 8 px above or below the header takes the item out; a taken selection passes to the
    // item on its left (or the new first item).
    std::optional<Item> drag_out(ui_paint::Point at) {
        if (!dragging() || items.size() < 2) return std::nullopt;
        const float top = header.y, bottom = header.y + header.height;
        if (!(at.y < top - detail::kDropOutBand || at.y > bottom + detail::kDropOutBand)) return std::nullopt;
        const std::optional<std::size_t> index = index_of(drag->id);
        const bool was_selected = selected == drag->id;
        std::optional<Item> taken = take_dragged();
        if (taken && was_selected && index && !items.empty()) select_index(*index > 0 ? *index - 1 : 0);
        return taken;
    }

    void end_drag() {
        if (dragging()) {
            if (auto index = index_of(drag->id)) {
                const auto placed = layout();
                items[*index].offset = position_in(placed, *index) - placed[*index].first;
            }
        }
        drag.reset();
    }

    bool tick(float dt, ui_paint::Point pointer) {
        bool moving = false;
        const float decay = std::exp(-detail::kDecayRate * dt);
        for (Item& item : items) {
            item.offset *= decay;
            if (std::abs(item.offset) < 0.5f) item.offset = 0.0f;
            moving |= item.offset != 0.0f;
        }
        hover_target_ = 0.0f;
        if (!dragging() && selected) {
            if (auto index = index_of(*selected)) {
                if (within(placed_rect(*index), pointer)) hover_target_ = 1.0f;
            }
        }
        moving |= step_toward(hover, hover_target_, dt / detail::kHoverFade);
        for (auto* fade : {&appear, &select_fade}) {
            if (!*fade) continue;
            step_toward((*fade)->t, 1.0f, dt / (*fade)->duration);
            if ((*fade)->t >= 1.0f) fade->reset();
            else moving = true;
        }
        return moving;
    }

    // The owner takes a press on the selected item's close button only while it is shown.
    bool close_button_live() const noexcept { return hover_target_ > 0.0f && smoothstep(hover) > 0.1f; }

    // A hash of order, selection, titles and payloads; nothing when a payload has no
    // fingerprint. `describe` gives a payload's two descriptive texts, when it has them.
    std::optional<std::uint64_t> fingerprint(
        const std::function<std::optional<std::uint64_t>(const Payload&)>& payload_print,
        const std::function<std::optional<std::pair<std::string, std::string>>(const Payload&)>& describe = {}) const {
        constexpr std::uint64_t kG = 0x9e3779b97f4a7c15ull;
        const std::optional<std::size_t> chosen = selected ? index_of(*selected) : std::nullopt;
        std::uint64_t hash = detail::splitmix((chosen ? static_cast<std::uint64_t>(*chosen) : ~0ull) + kG);
        for (const Item& item : items) {
            const std::optional<std::uint64_t> print = payload_print(item.payload);
            if (!print) return std::nullopt;
            std::string bytes = item.label.text();
            bytes.push_back('\xFF');
            std::optional<std::pair<std::string, std::string>> texts;
            if (describe) texts = describe(item.payload);
            if (texts) {
                bytes += texts->first;
                bytes.push_back('\xFF');
                bytes += texts->second;
                bytes.push_back('\xFF');
            } else {
                bytes.push_back('\0');
            }
            hash = detail::splitmix(hash ^ (item.id + kG));
            hash = detail::splitmix(hash ^ (detail::siphash13(bytes) + kG));
            hash = detail::splitmix(hash ^ (*print + kG));
        }
        return hash;
    }

    std::optional<std::size_t> index_of(std::uint64_t id) const noexcept {
        for (std::size_t index = 0; index < items.size(); ++index)
            if (items[index].id == id) return index;
        return std::nullopt;
    }
    bool dragging() const noexcept { return drag && drag->phase == DragRecord::Phase::Dragging; }
    const DragSwitch& switch_state() const noexcept { return switch_; }
    DragSwitch& switch_state() noexcept { return switch_; }  // the owner advances and finishes it

    StripStyle style;
    std::vector<Item> items;
    std::uint64_t next_id = 0;
    std::optional<std::uint64_t> selected, previous;
    std::optional<DragRecord> drag;
    ui_paint::Rect strip{};
    bool vertical = false;
    ui_paint::Rect header{};
    float scale = 1.0f;
    float min_extent = 0.0f;
    bool overflow_hiding = false;
    std::vector<std::uint64_t> hidden;
    std::optional<DragFade> appear, select_fade;
    float hover = 0.0f;

private:
    bool hiding_on() const noexcept { return overflow_hiding && style.header_buttons_width > 0.0f; }

    float position_in(const std::vector<std::pair<float, float>>& placed, std::size_t index) const {
        float position;
        if (dragging() && items[index].id == drag->id) {
            const float extent = placed[index].second;
            const float pointer = vertical ? drag->pointer.y - strip.y : drag->pointer.x - strip.x;
            const float grab = std::max(vertical ? drag->grab.y : drag->grab.x, 0.0f);
            position = pointer - std::min(extent, grab);
            position = std::clamp(position, 0.0f, std::max(length() - extent, 0.0f));
        } else {
            position = placed[index].first + items[index].offset;
        }
        return std::round(position * scale) / scale;
    }

    ui_paint::Rect rect_at(float position, float extent) const noexcept {
        return vertical ? ui_paint::Rect{strip.x, strip.y + position, strip.width, extent}
                        : ui_paint::Rect{strip.x + position, strip.y, extent, strip.height};
    }

    // Items keep their on-screen place across a change and slide from there into the new one.
    template <typename Change> void slide(Change&& change) {
        std::vector<std::pair<std::uint64_t, float>> before;
        const auto old_placed = layout();
        for (std::size_t index = 0; index < items.size(); ++index)
            before.emplace_back(items[index].id, old_placed[index].first + items[index].offset);
        change();
        const auto placed = layout();
        for (std::size_t index = 0; index < items.size(); ++index) {
            Item& item = items[index];
            if (dragging() && item.id == drag->id) continue;
            for (const auto& [id, old_position] : before) {
                if (id != item.id) continue;
                const float offset = old_position - placed[index].first;
                item.offset = std::abs(offset) < 0.5f ? 0.0f : offset;
            }
        }
    }

    DragSwitch switch_{};
    float hover_target_ = 0.0f;
    // Scratch of the per-frame hover test, kept so a frame lays the items out without allocating.
    mutable std::vector<float> naturals_scratch_;
    mutable std::vector<std::pair<float, float>> placed_scratch_;
    ui_paint::Rect placed_rect(std::size_t index) const {
        naturals_scratch_.clear();
        for (const Item& item : items) naturals_scratch_.push_back(item.natural);
        proportional_sizes_into(placed_scratch_, length(), naturals_scratch_, min_extent, scale);
        return rect_at(position_in(placed_scratch_, index), placed_scratch_[index].second);
    }
};

}  // namespace velmar::ui_splits
