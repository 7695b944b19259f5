#pragma once
// The explorer's left pane: a filter field, three buttons (collapse a level, expand a level, group
// by folder or by kind), the tree of assets and the spine-only check box. The tree is prepared by
// jobs on the host's worker pool (inline without one) under a generation check; a later frame
// adopts the newest result and hands what it replaces to the pool's retirement thread.
//
//   navigator.set_items(view.items, config.skeleton);
//   navigator.sync_style(metrics, config.kinds, dark, error, warning);  // every frame, first
//   navigator.update(fonts, row_colours, metrics);   // every frame: submits, adopts, shapes rows
//   navigator.paint(sink, style, metrics);
//   if (auto id = navigator.press(x, y, fonts)) explorer.run_navigator_action(*id);
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "explorer/explorer/config.hpp"
#include "explorer/explorer/metrics.hpp"
#include "explorer/explorer_view/nav_row_painter.hpp"
#include "explorer/explorer_view/nav_rows.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "shell/ui_shell/mailbox.hpp"
#include "ui/ui_edit/text_field.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}

namespace velmar::explorer_view {

using explorer::ExplorerMetrics;
using ui_paint::Rect;
using ui_paint::Rgba;

// The pane's own colours; the rows take theirs from the table palette (NavRowColours).
struct NavPaintStyle {
    Rgba field_fill, field_border, text, muted, accent, caret, hover_fill, check_mark;
    float corner_radius = 4;
    Rgba selection{};  // under the filter's selected text
};

// What a release in the pane reports: a click on the spine-only check box or its label, else nothing.
enum class NavRelease : std::uint8_t { kNone, kSpineToggled };

// A click as the explorer runs it: the release's report, or the id of an asset row pressed.
using NavAction = std::variant<NavRelease, std::string>;

struct NavTarget {
    bool folder = false;
    std::string text;  // the asset id, or the folder path (the group label in kind mode)
    friend bool operator==(const NavTarget&, const NavTarget&) = default;
};

class Navigator {
public:
    explicit Navigator(std::string spine_label);
    ~Navigator();
    Navigator(const Navigator&) = delete;
    Navigator& operator=(const Navigator&) = delete;

    // Row jobs go to the pool from now on, one at a time on the lane when one is named.
    void set_jobs(std::shared_ptr<ui_shell::WorkerPool> pool, std::optional<std::string> lane = std::nullopt);
    void set_items(std::vector<explorer::NavItem> items, std::vector<std::string> skeleton);
    // Kind names group the tree in kind mode; icons and inks mark asset rows. The row painter is
    // rebuilt only when its style (the finding colours, the row height, the dark flag) changes.
    void sync_style(const ExplorerMetrics& metrics, const std::vector<explorer::KindSpec>& kinds, bool dark, Rgba error,
                    Rgba warning);
    // True when the check box's label has a hit area (its width has been fitted).
    bool set_bounds(const Rect& rect, const ExplorerMetrics& metrics);
    void update(ui_paint::FontSystem& fonts, const NavRowColours& row_colours, const ExplorerMetrics& metrics);
    void paint(ui_paint::PaintSink& sink, const NavPaintStyle& style, const ExplorerMetrics& metrics) const;

    std::optional<std::string> press(float x, float y, ui_paint::FontSystem& fonts);
    // The check box is left as it was on kSpineToggled: the explorer writes its new state.
    NavRelease release(float x, float y);
    // A press in the filter that is still held: moving selects from where it landed.
    void drag_filter(float x, float y, ui_paint::FontSystem& fonts);
    bool hover(float x, float y);
    std::optional<NavTarget> double_click(float x, float y) const;
    void scroll(float dy);
    void reveal(const std::string& id);
    // A gesture that ends without a release: the row press and the row hover are forgotten.
    void clear_pointer_state();

    // Shaped texts are dropped with the fonts or metrics they were made for.
    void drop_labels();
    void text_input(std::string_view character, ui_paint::FontSystem& fonts);
    void backspace(ui_paint::FontSystem& fonts);
    bool clear_filter(ui_paint::FontSystem& fonts);  // true when there was text; the focus stays
    bool filter_focused() const noexcept { return filter_ && filter_->focused; }
    // The filter field's caret: which place it stands at (a different answer restarts the host's
    // blink lit) and whether it is painted in this phase of the blink.
    std::uint64_t caret_identity() const noexcept;
    void set_caret_visible(bool visible) noexcept { caret_visible_ = visible; }
    // The selected part of the filter's text, as byte offsets; empty when nothing is selected.
    std::pair<std::size_t, std::size_t> filter_selection() const noexcept;
    std::string filter() const { return filter_ ? filter_->edit.text() : std::string(); }

    bool result_waiting() const noexcept { return mailbox_->filled.load(std::memory_order_relaxed); }
    const std::vector<NavRow>& rows() const noexcept { return rows_.rows; }
    const std::optional<std::string>& selected_key() const noexcept { return selected_key_; }
    NavMode mode() const noexcept { return mode_; }
    const Rect& bounds() const noexcept { return bounds_; }
    const Rect& footer_rect() const noexcept { return footer_rect_; }
    const Rect& filter_rect() const noexcept { return filter_rect_; }
    // The first asset row wholly in view, for the host's state line.
    std::optional<Rect> first_asset_rect() const;
    // The title of that row; empty when no asset row is in view.
    std::string first_asset_label() const;
    const std::string& spine_label() const noexcept { return spine_label_; }
    void set_spine_label_width(float width) { spine_label_width_ = width; }
    bool spine_checked = false;

private:
    struct Mailbox {
        ui_shell::LatestMailbox<NavPrepared> slot;
        std::atomic<bool> filled{false};
    };
    enum Button : std::uint8_t { kCollapseLevel = 0, kExpandLevel = 1, kGroupToggle = 2 };

    void submit();
    // The field is made with the first fonts the pane sees (the explorer is built before any).
    ui_edit::TextInput& filter_field(ui_paint::FontSystem& fonts);
    void shape_filter_row(ui_paint::FontSystem& fonts);
    void adopt(NavPrepared prepared);
    void retire(std::shared_ptr<const void> payload);
    void set_collapsed(std::unordered_set<std::string> collapsed);
    std::optional<std::size_t> row_at(float x, float y) const;
    Rect row_rect(std::size_t row) const;
    float content_height() const;
    void clamp_scroll();

    std::string spine_label_;
    std::optional<ui_edit::TextInput> filter_;
    bool filter_drag_ = false;      // a press in the field is held: moves select
    bool caret_visible_ = true;     // the blink's phase, set by the host
    float filter_font_size_ = 0;    // the text size last given to the field
    ui_paint::TextBuffer filter_row_{13, 18};  // the field's row in view, shaped for painting
    float filter_row_y_ = 0;                   // its top in the field's view
    std::shared_ptr<const std::vector<explorer::NavItem>> items_;
    std::shared_ptr<const std::vector<std::string>> kind_labels_;
    std::shared_ptr<const std::vector<std::string>> skeleton_;
    std::shared_ptr<const std::unordered_set<std::string>> collapsed_;
    struct StyleKey {
        Rgba error;
        float row_height = 0;
        bool dark = false;
        Rgba warning;
        bool operator==(const StyleKey&) const = default;
    };
    std::optional<StyleKey> style_key_;
    std::optional<NavRowPainter> row_painter_;
    NavRowColours row_colours_{};
    NavPrepared rows_;
    std::unordered_map<std::string, ui_paint::Label> row_labels_;  // visible rows only
    std::optional<ui_paint::Label> placeholder_;
    std::optional<std::string> selected_key_;
    std::optional<std::string> reveal_pending_;
    std::optional<std::size_t> pressed_row_;
    std::optional<std::size_t> hovered_row_;
    std::array<ui_paint::ButtonView, 3> buttons_{};
    ui_paint::ButtonView spine_box_{};
    std::optional<Rect> spine_label_rect_;
    bool spine_pressed_ = false;
    Rect bounds_{}, filter_rect_{}, button_row_{}, footer_rect_{}, table_rect_{};
    float row_height_ = 24;
    float scroll_ = 0;
    float spine_label_width_ = 0;
    std::string submitted_query_;
    NavMode mode_ = NavMode::kFolders;
    NavMode submitted_mode_ = NavMode::kFolders;
    bool dirty_ = true;
    std::uint64_t generation_ = 0;
    std::uint64_t adopted_generation_ = 0;
    std::shared_ptr<std::atomic<std::uint64_t>> generation_cell_;
    std::shared_ptr<Mailbox> mailbox_;
    std::shared_ptr<ui_shell::WorkerPool> pool_;
    std::optional<std::string> lane_;
};

}  // namespace velmar::explorer_view
