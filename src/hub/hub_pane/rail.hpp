#pragma once
// The hub pane's left column: a "NEEDS YOU" strip of the channels waiting for the user over the
// tree of sections and channels. The rail keeps the tree in step with the content it is given
// each frame without rebuilding when nothing changed, holds new content back while a row is
// pressed, and turns clicks, toggles and drops into rail actions for the hub's state.
//
//   rail.set_content(content);            // every frame
//   rail.layout(rect);
//   rail.prepare(fonts, palette);
//   rail.paint(sink);
//   for (RailAction& action : rail.take_actions()) ...   // at the frame's end
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "hub/hub_pane/rail_rows.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/table/table.hpp"

namespace velmar::hub_pane {

namespace rail_action {
struct SelectChannel {
    std::uint64_t channel = 0;
    friend bool operator==(const SelectChannel&, const SelectChannel&) = default;
};
struct MoveChannel {
    std::string path;
    std::uint64_t channel = 0;
    friend bool operator==(const MoveChannel&, const MoveChannel&) = default;
};
struct SetCollapsed {
    std::string path;
    bool collapsed = false;
    friend bool operator==(const SetCollapsed&, const SetCollapsed&) = default;
};
struct SetOrder {
    std::string path;  // empty: the top level
    std::vector<hub::SectionItem> order;
    friend bool operator==(const SetOrder&, const SetOrder&) = default;
};
}  // namespace rail_action
using RailAction =
    std::variant<rail_action::SelectChannel, rail_action::MoveChannel, rail_action::SetCollapsed, rail_action::SetOrder>;

struct NeedsYouRow {
    std::string name;
    std::uint64_t channel = 0;
    hub::ChannelKind kind = hub::ChannelKind::kChannel;
    std::string text;
    friend bool operator==(const NeedsYouRow&, const NeedsYouRow&) = default;
};

// The channel under a secondary click, for the channel menu.
struct RailChannelHit {
    std::string name;
    std::uint64_t channel = 0;
    bool menu_flag = false;  // the row offers the administration items of the channel menu
};

class HubRail {
public:
    HubRail();

    void set_metrics(const RailMetrics& metrics, float text_size, float line_height);
    void set_content(RailContent content);
    // The fonts changed: the strip's and the table's texts are shaped again at the next prepare.
    void drop_labels();
    void layout(const ui_paint::Rect& rect);
    // Colours by palette entry: text, accent (the strip, pills), text on accent, border.
    void prepare(ui_paint::FontSystem& fonts, const table::TablePalette& palette);
    void paint(ui_paint::PaintSink& sink) const;

    // Pointer input in pane coordinates. A press on a row may become a drag; the release
    // answers a click (a strip row or a channel row) and leaves toggles and drops to take_actions.
    void press(float x, float y);
    void pointer_move(float x, float y);
    std::optional<RailAction> click(float x, float y);
    std::optional<RailChannelHit> channel_at(float x, float y);
    void select_channel(std::optional<std::uint64_t> channel);
    void scroll(float delta);
    // The rows' slides and fades, and a carried row's scroll at the edges; true while they move.
    bool advance(float dt) { return table_.animate(dt); }
    std::vector<RailAction> take_actions();
    // Content held back by a press is applied once the press is over.
    void retry_pending();

    std::vector<std::string> section_paths() const;
    float strip_height() const;
    std::size_t shown_strip_rows() const;
    bool strip_has_more() const;
    const RailTreeRows* rows() const { return rows_.get(); }
    const table::Table& table() const { return table_; }

private:
    struct BuiltFrom {
        std::vector<hub::HubChannel> channels;
        bool hide_muted = false;
        std::vector<std::string> order;
        std::set<std::string> declared;
    };
    struct StripLabels {
        ui_paint::Label name, text;
        std::optional<ui_paint::Label> glyph;
    };
    std::size_t strip_capacity() const;
    void sync_expansion(const RailContent& content);
    void apply_table_event(const table::TableEvent& event, std::vector<RailAction>& actions);
    void drop_actions(const table::RowMoved& moved, std::vector<RailAction>& actions);
    void install_painter();

    table::Table table_;
    std::shared_ptr<RailTreeRows> rows_;
    RailMetrics metrics_;
    float text_size_ = 13.0f, line_height_ = 18.0f;
    ui_paint::Rect rect_{};
    std::vector<NeedsYouRow> needs_items_;
    std::vector<StripLabels> needs_labels_;
    std::optional<ui_paint::Label> needs_header_;
    std::optional<ui_paint::Label> more_label_;
    std::uint64_t more_count_ = 0;
    bool labels_dirty_ = false;
    std::vector<std::pair<std::uint64_t, std::string>> channel_sections_;
    std::optional<RailContent> pending_;
    std::optional<BuiltFrom> built_from_;
    std::optional<std::string> pressed_;  // the row the table holds pressed
    std::optional<table::TableEvent> event_;  // the release's event, taken by take_actions
    ui_paint::Rgba text_colour_{0, 0, 0, 1.0f}, accent_colour_{0, 0, 0, 1.0f};
    table::TablePalette palette_{};
};

}  // namespace velmar::hub_pane
