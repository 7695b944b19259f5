#pragma once
// The strip along the pane's top: "Channels" over the rail, the selected channel's title over
// the transcript with an agent chip and a stack of member chips at its right, and "Members" with
// a close button over the side panel. Labels are built lazily and re-fitted every layout.
//
//   strip.set_title(selection);  strip.set_members(model.members);   // on a model refresh
//   strip.layout(fonts, colours, metrics, rail_w, middle_w, side_w);  // every frame
//   strip.paint(sink, rail, header, side);
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hub/hub/metrics.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub_pane/hub_theme.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::hub_pane {

struct MemberChip {
    principals::PrincipalId key;
    std::string name;
    std::optional<std::uint64_t> photo;
    friend bool operator==(const MemberChip&, const MemberChip&) = default;
};

struct StripColours {
    ui_paint::Rgba background, border, strong, secondary, muted, hover, rail_fill, rule, on_tint;
    std::array<ui_paint::Rgba, 6> tints;
    // From the hub look's `list` palette; the rail's header fill and the rule from the pane's.
    static StripColours from(const HubTheme& look);
};

class HeaderStrip {
public:
    static constexpr std::size_t kMaxChips = 9;

    void set_title(std::optional<std::pair<hub::ChannelKind, std::string>> selection);
    void set_members(const std::vector<hub::MemberRow>& rows);
    // The fonts changed: the titles and chips are built again at the next layout.
    void drop_labels();
    void layout(ui_paint::FontSystem& fonts, const StripColours& colours, const hub::HubMetrics& metrics,
                float rail_width, float middle_width, float side_width);
    // `rail` is empty (0.5 wide or less) while the rail is collapsed.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Rect& rail, const ui_paint::Rect& header,
               const std::optional<ui_paint::Rect>& side) const;

    std::optional<ui_paint::Rect> title_rect(const ui_paint::Rect& header, bool rail_shown) const;
    std::optional<ui_paint::Rect> people_rect(const ui_paint::Rect& header) const;
    std::optional<ui_paint::Rect> close_rect(const ui_paint::Rect& side) const;

    bool title_hovered = false, title_shown = true, people_shown = true, close_hovered = false;

    const std::optional<ui_paint::Label>& title() const { return title_; }
    const std::optional<ui_paint::Label>& overflow() const { return overflow_; }
    const std::optional<ui_paint::Label>& agent_count() const { return agent_count_; }
    std::size_t chip_faces() const { return faces_.size(); }
    bool chips_dirty() const { return chips_dirty_; }

private:
    struct ChipFace {
        ui_paint::Label initials;
        std::uint64_t tint = 0;
        std::optional<std::uint64_t> photo;
    };
    float stack_width() const;
    float agent_width() const;

    std::optional<ui_paint::Label> rail_title_, side_title_, title_, overflow_, agent_count_;
    std::vector<MemberChip> chips_;
    std::vector<ChipFace> faces_;
    std::optional<std::string> title_text_;
    std::uint64_t agent_members_ = 0, members_shown_ = 0;
    std::optional<hub::TextPair> label_metrics_;
    StripColours colours_{};
    float chip_size_ = 24.0f, chip_radius_ = 8.0f, gap_ = 6.0f, padding_ = 14.0f;
    float header_button_ = 24.0f, header_button_margin_ = 8.0f, close_icon_ = 12.0f;
    float agent_label_width_ = 0.0f;
    bool title_dirty_ = false, chips_dirty_ = false;
};

}  // namespace velmar::hub_pane
