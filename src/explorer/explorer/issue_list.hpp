#pragma once
// The issues pane under the canvas: a header line of count chips, then the findings grouped under
// their headings. It lays out only the groups and rows in view, reuses a row's labels while it
// stays at its place, and hands back the id of a clicked finding.
//
//   list.set_bounds(rect);
//   list.prepare(fonts, metrics);           // every frame before painting
//   list.press(x, y);
//   if (auto id = list.release(x, y)) explorer.focus(*id);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explorer/explorer/metrics.hpp"
#include "explorer/explorer/prepared_view.hpp"

namespace velmar::explorer {

struct ListRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    friend bool operator==(const ListRect&, const ListRect&) = default;
};

// What the list needs of the text system: a one-line text's natural width.
class LabelFonts {
public:
    virtual ~LabelFonts() = default;
    virtual float natural_width(std::string_view text, float font_size, float line_height) = 0;
};

// A shaped one-line text and the width it is fitted (elided) to.
struct ListLabel {
    std::string text;
    float font_size = 0;
    float line_height = 0;
    float natural = 0;
    float width = 0;  // min(natural, the width it was fitted to)
    void fit(float max_width) { width = natural < max_width ? natural : max_width; }
};

enum class ChipKind : std::uint8_t { kWarnings = 0, kErrors = 1, kNoIssues = 2 };

struct IssueChip {
    ListLabel label;
    ChipKind kind = ChipKind::kNoIssues;
};

struct ButtonState {
    bool hovered = false;
    bool pressed = false;
    bool active = false;
    bool clickable = true;
};

struct LaidOutRow {
    std::size_t position = 0;  // the row's index in its group
    ListLabel title;
    std::optional<ListLabel> detail;
    std::string id;
    float y = 0;
    bool broken = false;
    ListRect hit;
    ButtonState button;
};

struct LaidOutGroup {
    std::size_t group = 0;  // index into groups
    ListLabel heading;
    float top = 0;
    Severity severity = Severity::kWarning;
    std::vector<LaidOutRow> rows;
};

class IssueList {
public:
    // On adoption of a prepared view: new groups and counts, scroll reset, everything re-laid out.
    void adopt(std::vector<IssueGroup> groups, IssueSummary summary);
    void set_bounds(const ListRect& bounds) { bounds_ = bounds; }
    void set_scroll(float scroll) { scroll_ = scroll; }
    float scroll() const noexcept { return scroll_; }

    void prepare(LabelFonts& fonts, const ExplorerMetrics& metrics);

    void press(float x, float y);
    // The id of the armed row under the point; disarms every row. NaN cancels the gesture.
    std::optional<std::string> release(float x, float y);
    // Hover routing: marks the clickable row under the pointer.
    void hover(float x, float y);

    const std::vector<IssueGroup>& groups() const noexcept { return groups_; }
    const IssueSummary& summary() const noexcept { return summary_; }
    const std::vector<IssueChip>& chips() const noexcept { return chips_; }
    const std::vector<LaidOutGroup>& laid_out() const noexcept { return laid_out_; }
    const ListRect& bounds() const noexcept { return bounds_; }

private:
    struct LayoutKey {
        ListRect bounds;
        float scroll = 0;
        friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
    };
    void rebuild_chips(LabelFonts& fonts, const ExplorerMetrics& metrics);
    void place_groups(LabelFonts& fonts, const ExplorerMetrics& metrics);
    void fit_labels(const ExplorerMetrics& metrics);

    std::vector<IssueGroup> groups_;
    std::vector<LaidOutGroup> laid_out_;
    std::vector<IssueChip> chips_;
    std::optional<LayoutKey> layout_key_;
    ListRect bounds_;
    IssueSummary summary_;
    float scroll_ = 0;
    bool fresh_ = false;
};

}  // namespace velmar::explorer
