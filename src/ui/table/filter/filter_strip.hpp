#pragma once
// The row of small text fields that opens between a table's header and its body when the user
// types into the table: the field under the tree column takes the global query, every other
// field filters its own column. The owning pane syncs it once a frame, feeds it typing, keys and
// the pointer, advances its opening, and takes its events to rebuild its rows.
//
//   FilterStrip strip(FilterStyle{}, fonts);
//   strip.sync(table, fonts);                 // every frame, before painting
//   strip.insert_char(U'a', now_ms, fonts);   // typing opens it
//   while (auto event = strip.pop_event()) ...;
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "paint/ui_paint/label.hpp"
#include "ui/table_model/column_filter.hpp"
#include "ui/ui_edit/edit_paint.hpp"
#include "ui/ui_edit/text_field.hpp"

namespace velmar::table {

class Table;

struct FilterStyle {
    float text_size = 11.0f;
    float line_height = 14.0f;
    float field_height = 20.0f;
    float padding = 6.0f;
    float edit_size = 13.0f;  // handed to the text fields
    float edit_line_height = 18.0f;
    float placeholder_size = 11.0f;
    float placeholder_line_height = 14.0f;
    bool operator==(const FilterStyle&) const = default;
};

enum class FilterKey : std::uint8_t {
    kTab = 0, kShiftTab = 1, kBackspace = 2, kDelete = 3, kLeft = 4, kRight = 5,
    kHome = 6, kEnd = 7, kNextField = 8, kEscape = 9, kSelectAll = 10,
};

struct FilterChanged {
    FilterSpec spec;  // the global text and the non-blank column texts, as typed
};
struct FilterClosed {};
using FilterEvent = std::variant<FilterChanged, FilterClosed>;

struct FilterField {
    std::unique_ptr<ui_edit::TextField> field;
    std::string key;  // the column's path key
    bool tree_column = false;
};

class FilterStrip {
public:
    static constexpr float kOpenSeconds = 0.28f;

    FilterStrip(FilterStyle style, ui_paint::FontSystem& fonts);

    // Another look, adopted in place: the fields keep their texts, carets and selections, and an
    // open strip stays open; the next sync gives the row its new height.
    void set_style(const FilterStyle& style, ui_paint::FontSystem& fonts);
    // The fonts or the display scale changed: the fields and the hint are shaped again.
    void remeasure(ui_paint::FontSystem& fonts);
    // Reserves the strip's height in the table, matches the fields to its columns and places them.
    void sync(Table& table, ui_paint::FontSystem& fonts);
    // The strip's band `clip` (the filter row, as wide as the body) on the panel colour, then the
    // fields meeting it: scrolled ones first, then the pinned block repainted over them, so a
    // field scrolled under the pinned columns is covered. The empty tree-column field shows the
    // groupings as its hint.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::Rect& clip,
               ui_paint::FontSystem& fonts);
    bool insert_char(char32_t character, std::uint64_t now_ms, ui_paint::FontSystem& fonts);
    bool apply_key(FilterKey key, std::uint64_t now_ms, ui_paint::FontSystem& fonts);
    bool press(float x, float y);
    bool pointer_move(float x, float y, std::uint64_t now_ms);
    // The pane's pointer release. A field clicked into keeps typing until the pointer leaves
    // the strip, so the click itself outlives the release.
    void end_press() { press_.reset(); }
    // The table lost the keyboard: no field keeps the caret. True when one had it.
    bool blur() {
        clicked_ = false;
        return std::exchange(focus_, std::nullopt).has_value();
    }
    // Drops every field's text, reports the empty filter and then the close.
    bool close(ui_paint::FontSystem& fonts);
    std::optional<FilterEvent> pop_event();
    // Moves the opening towards open or closed by dt over kOpenSeconds; true while moving.
    bool advance(float dt);

    bool is_open() const { return open_; }
    float open_fraction() const { return open_fraction_; }
    std::optional<std::size_t> focus() const { return focus_; }
    std::optional<std::size_t> hover() const { return hover_; }
    const std::vector<FilterField>& fields() const { return fields_; }
    const ui_paint::Label& placeholder() const { return placeholder_; }

private:
    enum class PendingKind : std::uint8_t { kClick, kDrag };
    struct Pending {
        std::size_t field = 0;
        double x = 0.0;
        PendingKind kind = PendingKind::kClick;
    };

    ui_edit::FieldStyle field_style() const;
    std::unique_ptr<ui_edit::TextField> make_field(ui_paint::FontSystem& fonts) const;
    std::optional<std::size_t> field_at(float x) const;
    bool in_row(float y) const;
    // The field typing goes to: the hovered one, unless the focused one keeps it.
    std::optional<std::size_t> target(std::uint64_t now_ms) const;
    void queue_changed();

    FilterStyle style_;
    std::vector<std::unique_ptr<ui_edit::EditPaint>> looks_;  // one a field, by position
    ui_paint::Label placeholder_;
    std::string placeholder_text_;
    std::vector<FilterField> fields_;
    std::deque<FilterEvent> events_;
    std::optional<std::size_t> focus_, hover_, press_;
    std::optional<std::uint64_t> last_activity_;
    std::optional<float> clip_;
    std::optional<Pending> pending_;
    float open_fraction_ = 0.0f;
    float row_top_ = 0.0f;
    std::size_t pinned_count_ = 0;
    float pinned_edge_ = -std::numeric_limits<float>::infinity();
    bool open_ = false;
    bool clicked_ = false;
};

}  // namespace velmar::table
