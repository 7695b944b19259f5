#pragma once
// The issues pane under the canvas: a header line of count chips, then the findings grouped under
// their headings. It lays out only the groups and rows in view, reuses a row's labels while it
// stays at its place, paints through a sink, and hands back the id of a clicked finding.
//
//   list.set_bounds(rect);
//   list.prepare(fonts, metrics);                          // every frame before painting
//   list.paint(sink, metrics, colours, theme);
//   list.press(x, y);
//   if (auto id = list.release(x, y)) explorer.focus(*id);
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "explorer/explorer/metrics.hpp"
#include "explorer/explorer/prepared_view.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::explorer_view {

using explorer::ExplorerMetrics;
using explorer::IssueGroup;
using explorer::IssueRow;
using explorer::IssueSummary;
using explorer::Severity;

enum class ChipKind : std::uint8_t { kWarnings = 0, kErrors = 1, kNoIssues = 2 };

struct IssueChip {
    ui_paint::Label label;
    ChipKind kind = ChipKind::kNoIssues;
    float width = 0;  // fitted
};

// The colours the explorer passes: text, and the error and warning accents.
struct IssueColours {
    ui_paint::Rgba text;
    ui_paint::Rgba error;
    ui_paint::Rgba warning;
};

struct LaidOutRow {
    std::size_t position = 0;  // the row's index in its group
    ui_paint::Label title;
    std::optional<ui_paint::Label> detail;
    std::string id;
    float y = 0;
    bool broken = false;
    ui_paint::ButtonView button;  // its rect is the hit rectangle, clipped to the body
};

struct LaidOutGroup {
    std::size_t group = 0;  // index into groups
    ui_paint::Label heading;
    float top = 0;
    Severity severity = Severity::kWarning;
    std::vector<LaidOutRow> rows;
};

class IssueList {
public:
    // On adoption of a prepared view: new groups and counts, scroll reset, everything re-laid out.
    void adopt(std::vector<IssueGroup> groups, IssueSummary summary);
    void set_bounds(const ui_paint::Rect& bounds) { bounds_ = bounds; }
    void set_scroll(float scroll) { scroll_ = scroll; }
    float scroll() const noexcept { return scroll_; }

    void prepare(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics);
    // Shapes nothing: draws what prepare() laid out.
    void paint(ui_paint::PaintSink& sink, const ExplorerMetrics& metrics, const IssueColours& colours,
               const ui_paint::Theme& theme) const;

    void press(float x, float y);
    // The id of the armed row under the point; disarms every row. NaN cancels the gesture.
    std::optional<std::string> release(float x, float y);
    // Hover routing: marks the clickable row under the pointer.
    // True when a row's hover mark changed.
    bool hover(float x, float y);

    const std::vector<IssueGroup>& groups() const noexcept { return groups_; }
    const IssueSummary& summary() const noexcept { return summary_; }
    const std::vector<IssueChip>& chips() const noexcept { return chips_; }
    const std::vector<LaidOutGroup>& laid_out() const noexcept { return laid_out_; }
    const ui_paint::Rect& bounds() const noexcept { return bounds_; }

private:
    struct LayoutKey {
        ui_paint::Rect bounds;
        float scroll = 0;
        bool operator==(const LayoutKey& other) const {
            return bounds.x == other.bounds.x && bounds.y == other.bounds.y && bounds.width == other.bounds.width &&
                   bounds.height == other.bounds.height && scroll == other.scroll;
        }
    };
    void rebuild_chips(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics);
    void place_groups(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics);
    void fit_labels(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics);

    std::vector<IssueGroup> groups_;
    std::vector<LaidOutGroup> laid_out_;
    std::vector<IssueChip> chips_;
    std::optional<LayoutKey> layout_key_;
    ui_paint::Rect bounds_{};
    IssueSummary summary_;
    float scroll_ = 0;
    bool fresh_ = false;
};

}  // namespace velmar::explorer_view
