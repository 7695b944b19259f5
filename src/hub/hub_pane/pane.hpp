#pragma once
// The hub pane: the rail of sections and channels on the left, the selected channel's header
// and transcript in the middle with the composer under it, and its members on the right. It
// changes nothing outside itself: every effect leaves as a `HubPaneOutput` the host drains.
//
//   pane.update(model);                  // after every model build
//   pane.layout(rect, fonts);            // once a frame, before painting
//   pane.paint(sink);
//   pane.paint_overlays(overlay_sink);
//   host.apply(pane.take_outputs());     // the rail's actions of the frame come with them
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hub/hub/mention.hpp"
#include "hub/hub/metrics.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/pane_output.hpp"
#include "hub/hub_pane/question_card.hpp"
#include "hub/hub_pane/rail.hpp"
#include "hub/hub_pane/transcript_view.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::hub_pane {

using ui_paint::Point;
using ui_paint::Rect;
using ui_paint::Rgba;

// The pane's colours, taken from the widget theme.
struct HubPaneLook {
    Rgba canvas, rail, side, text, muted, accent, divider, hover, composer, composer_border, badge_text, needs_you;
    static HubPaneLook from_theme(const ui_paint::Theme& theme);
};

class HubPane {
public:
    static constexpr float kRailWidth = 220.0f;
    static constexpr float kSideWidth = 190.0f;

    explicit HubPane(hub::HubMetrics metrics = hub::HubMetrics::preset(hub::HubTextSize::kMedium));

    // The pane's colours, its rail's and its question card's come from the widget theme.
    void set_theme(const ui_paint::Theme& theme, markdown::StyleHandle style);
    ItemRenderers& renderers() { return renderers_; }

    // Folds a fresh model in; the model may be dropped afterwards.
    void update(const hub::HubModel& model);
    void layout(const Rect& rect, ui_paint::FontSystem& fonts);
    void paint(ui_paint::PaintSink& sink) const;
    // The question card and the mention list float over the pane: the host paints them in a
    // pass after every pane's, so that no text below shows through them.
    void paint_overlays(ui_paint::PaintSink& sink) const;

    // A click on a channel row or a waiting channel selects it; a section row toggles; a row
    // dragged onto a section moves there. Choices of the question card answer it.
    void press(Point at);
    void pointer_move(Point at);
    void release(Point at);
    void scroll(Point at, float delta);
    // The composer's keys: typed text, backspace, the arrows over an open mention list, and Enter,
    // which takes the highlighted mention when the list is open and sends a non-blank text otherwise.
    void type_text(std::string_view text);
    void backspace();
    void arrow(int step);
    void enter();
    const hub::MentionList& mentions() const noexcept { return mentions_; }

    std::vector<hub::HubPaneOutput> take_outputs();
    std::optional<std::uint64_t> selected() const noexcept { return selected_; }
    const std::string& composer_text() const noexcept { return composer_; }
    const TranscriptView* transcript() const;
    const HubRail& rail() const { return rail_; }
    const QuestionCard& card() const { return card_; }

private:
    const ui_paint::TextBuffer& label(std::string_view text, float size, float line, std::uint16_t weight = 400) const;
    void push_change(hub::HubChange change);
    void draft_changed();
    void accept_mention(const std::string& handle);
    void paint_mentions(ui_paint::PaintSink& sink) const;
    Rect mention_rect() const;
    void paint_rail(ui_paint::PaintSink& sink) const;
    void take_rail_actions();
    void paint_middle(ui_paint::PaintSink& sink) const;
    void paint_side(ui_paint::PaintSink& sink) const;

    hub::HubMetrics metrics_;
    HubPaneLook look_{};
    ui_paint::Theme theme_ = ui_paint::Theme::light();
    markdown::StyleHandle style_;
    ItemRenderers renderers_;

    std::vector<hub::RailRow> rows_;
    HubRail rail_;
    QuestionCard card_;
    std::optional<std::string> answered_;  // the question the user answered or closed
    std::vector<hub::MemberRow> members_;
    std::optional<std::uint64_t> selected_;
    std::string title_;
    std::unordered_map<std::uint64_t, TranscriptView> views_;  // one a channel once shown
    std::string composer_;
    hub::MentionList mentions_;
    std::vector<hub::HubPaneOutput> outputs_;

    Rect rect_{}, rail_rect_{}, middle_{}, side_{}, transcript_rect_{}, composer_rect_{}, send_rect_{};
    ui_paint::FontSystem* fonts_ = nullptr;
    // Shaped labels of this frame; a deque keeps them in place while the sink reads them.
    mutable std::deque<ui_paint::TextBuffer> labels_;
};

}  // namespace velmar::hub_pane
