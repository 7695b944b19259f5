#pragma once
// Where each row of one of the Fields tab's lists is drawn: its slot in the list, moved by a
// running glide. A field just dropped appears where its ghost was let go and glides into its
// slot; rows that appear fade in; per-row opacity factors dim rows (a section fading out).
// A drag's open gap pushes the rows after it one slot down.
//
//   rows.set_keys(keys);  rows.set_geometry(list_rect, 0, 26, scroll);
//   rows.place_row(id, ghost.x, ghost.y);  rows.tick(dt);
//   std::optional<Rect> r = rows.row_slot_rect(id);  float a = rows.row_alpha(id);
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "paint/ui_paint/colour.hpp"

namespace velmar::configure {

class RowPlacement {
public:
    // The rows in display order; offsets, opacities and fades of keys that left are dropped and
    // keys that were not there before fade in (not on the first call).
    void set_keys(std::vector<std::string> keys);
    void set_geometry(ui_paint::Rect body, float header_height, float row_height, float scroll);
    // The slot kept open while a row is dragged over the list, or while a drop settles. While
    // `dragging`, a gap that opens, moves or closes lets the rows it passes glide one slot.
    void set_gap(std::optional<std::size_t> index, bool dragging);

    void place_row(std::string_view key, float x, float y);
    void set_row_opacity(const std::vector<std::pair<std::string, float>>& pairs);
    float row_alpha(std::string_view key) const;
    std::optional<ui_paint::Rect> row_slot_rect(std::string_view key) const;
    // The row's rectangle wherever it lies, shown or not.
    std::optional<ui_paint::Rect> row_rect(std::string_view key) const;

    // Lets offsets decay and fade-ins rise; true while anything still moves.
    bool tick(float dt);
    bool moving() const { return !offsets_.empty() || !fade_in_.empty() || pending_; }
    // Rows still travelling to their slots (fade-ins do not count).
    bool gliding() const { return !offsets_.empty() || pending_.has_value(); }
    std::optional<std::size_t> index_of(std::string_view key) const;
    const std::vector<std::string>& keys() const { return keys_; }
    float vertical_offset(std::string_view key) const;
    std::optional<std::pair<std::string, float>> pending() const { return pending_; }
    float fade_in(std::string_view key) const;

private:
    ui_paint::Rect rows_area() const;

    std::vector<std::string> keys_;
    std::unordered_map<std::string, std::size_t> index_;
    bool has_keys_ = false;
    ui_paint::Rect body_{};
    float header_height_ = 0.0f, row_height_ = 26.0f, scroll_ = 0.0f;
    std::optional<std::size_t> gap_;
    bool dragging_ = false;
    std::unordered_map<std::string, float> offsets_;      // vertical, decaying towards 0
    std::optional<std::pair<std::string, float>> pending_;  // a row's horizontal offset
    std::unordered_map<std::string, float> opacity_;
    std::unordered_map<std::string, float> fade_in_;      // rising towards 1, removed at 1
};

}  // namespace velmar::configure
