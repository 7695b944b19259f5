#pragma once
// The bar at the top of the Fields tab that says which fields make the view show less than all
// of its data: one chip per kind (filters, limits, hidden) with a count of fields and arrows that
// step through them, and an audit list, unfolded by its toggle, with one row per shaping that
// can be selected or removed. It never edits the draft: `release` reports what the user asked.
//
//   strip.set_entries(draft.shaping_chips());              // after every change of the draft
//   each frame:  strip.rect = {x, y, width, 36};  strip.prepare(fonts);  ... fields below strip.height()
//   strip.press(at);  StripEvent asked = strip.release(at);
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/ease.hpp"
#include "dataview/field_lists/config_look.hpp"
#include "dataview/field_lists/paint_helpers.hpp"
#include "dataview/configure_model/footer.hpp"
#include "ui/ui_core/pager.hpp"

namespace velmar::configure {

using configure_model::ShapingKind;
using dataview::ShapingChip;
using ui_paint::FontSystem;
using ui_paint::Label;
using ui_paint::Point;

struct StripEvent {
    struct FocusField {
        dataview::FieldList list = dataview::FieldList::kRowGroupings;
        std::size_t index = 0;
        friend bool operator==(const FocusField&, const FocusField&) = default;
    };
    struct RemoveShaping {
        std::string id;
        dataview::ChipKind part = dataview::ChipKind::kText;
        friend bool operator==(const RemoveShaping&, const RemoveShaping&) = default;
    };
    std::variant<std::monostate, FocusField, RemoveShaping> form;
    bool empty() const { return std::holds_alternative<std::monostate>(form); }
};

class ShapingStrip {
public:
    static constexpr float kBarHeight = 36.0f;
    static constexpr float kRowHeight = 22.0f;
    static constexpr std::size_t kRowsShown = 6;

    ShapingStrip();

    Rect rect{0.0f, 0.0f, 100.0f, 30.0f};

    void set_entries(std::vector<ShapingChip> entries);
    void prepare(FontSystem& fonts);
    // The bar and as much of the audit list as has unfolded.
    float height() const;
    bool contains(Point at) const;

    bool pointer_move(Point at);
    bool press(Point at);
    StripEvent release(Point at);
    bool wheel(Point at, float delta);
    bool pointer_left();
    bool tick(float dt);
    // A press elsewhere on the Fields tab folds the list away.
    void close_audit() { audit_open_ = false; }

    void paint(ui_paint::PaintSink& sink, const ConfigColours& colours, float opacity) const;

    // --- What the tests read ------------------------------------------------------------------
    struct Chip {
        Label label;
        float width = 0.0f;
        ShapingKind kind = ShapingKind::kFilter;
    };
    const std::vector<Chip>& chips() const { return chips_; }
    Rect chip_rect(std::size_t chip) const;
    Rect toggle_rect() const;
    Rect row_rect(std::size_t row) const;
    Rect remove_rect(std::size_t row) const;
    const std::string& caption_text() const { return caption_text_; }
    bool audit_open() const { return audit_open_; }
    bool fully_open() const { return audit_open_ && stage_[0] >= 1.0f; }
    float scroll_offset() const { return scroll_; }
    const ui_core::Pager& pager(ShapingKind kind) const { return pagers_[static_cast<std::size_t>(kind)]; }

private:
    struct AuditRow {
        std::array<Label, 4> labels;  // kind word, field, "— text", list word
        std::size_t entry = 0;
    };
    float eased_stage(std::size_t stage) const;
    float smooth_fade() const { return smoothstep(scrollbar_fade_); }
    float list_height() const;
    Rect list_area() const;
    Rect track_rect() const;
    float content_height() const { return kRowHeight * static_cast<float>(entries_.size()); }
    float view_height() const;
    std::optional<std::size_t> row_at(Point at) const;
    StripEvent focus(ShapingKind kind, std::size_t index) const;
    void place_pagers();

    std::array<ui_core::Pager, 3> pagers_{};
    std::vector<ShapingChip> entries_;
    std::vector<Chip> chips_;
    std::vector<AuditRow> rows_;
    std::optional<std::size_t> pressed_chip_, pressed_row_, pressed_remove_, hovered_row_, hovered_remove_;
    std::optional<ShapingKind> selected_kind_;
    std::optional<Label> header_, all_clear_, toggle_label_, caption_label_, back_arrow_, next_arrow_, remove_mark_;
    std::string toggle_text_, caption_text_;
    float header_width_ = 0.0f, toggle_width_ = 0.0f, caption_width_ = 0.0f;
    std::array<float, 2> stage_{};  // the list's height, then its content, each over 0.18 s
    float scroll_ = 0.0f;
    float scrollbar_fade_ = 0.0f;
    bool scrollbar_shown_ = false;
    std::optional<float> thumb_grab_;  // while the thumb is dragged: the pointer's offset into it
    bool audit_open_ = false, toggle_pressed_ = false, toggle_hovered_ = false, dirty_ = true;
};

}  // namespace velmar::configure
