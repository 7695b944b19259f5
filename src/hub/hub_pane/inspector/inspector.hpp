#pragma once
// The payload inspector of one hub event: a header naming the event, the tabs "Raw", "Tree",
// "Rendered" and "Data", and a body. With a worker pool the host switches it to off-thread
// preparation: each frame it takes a request, runs it on the pool and hands the result back; a
// result of an older generation or another width is handed back to be dropped. Without a pool the
// views are built inline at layout.
//
//   inspector.set_target(target);
//   inspector.set_payload(inspect::prepare_payload(text), false);
//   if (auto request = inspector.take_request()) pool.submit(job_running(*request));
//   if (auto stale = inspector.adopt_result(std::move(result))) retire(std::move(*stale));
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hub/hub/metrics.hpp"
#include "hub/hub/session.hpp"
#include "hub/hub_pane/inspector/payload.hpp"
#include "hub/hub_pane/pane.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/markdown/view.hpp"
#include "ui/table/table.hpp"

namespace velmar::hub_pane {

// Shared values the inspector let go of; the host drops them on the pool's retirement thread.
struct RetireItem {
    inspect::PayloadText payload;
    std::shared_ptr<const inspect::PayloadDocument> document;
    std::shared_ptr<const markdown::MarkdownBody> body;
    std::shared_ptr<const inspect::JsonTree> tree;
    bool empty() const { return !payload && !document && !body && !tree; }
};

// The Raw and Rendered text as the inspector's markdown view holds it: a body laid out already
// (off the frame thread, at the view's content width), shared with the result that made it. It
// paints and offers its text for selection; its links are answered and then dropped.
class InspectorBody final : public markdown::TranscriptBody {
public:
    explicit InspectorBody(std::shared_ptr<const markdown::MarkdownBody> body) : body_(std::move(body)) {}
    float height_for_width(float, const markdown::FontSystem&) override { return body_->laid_height(); }
    void paint_at(const markdown::Rect& item, const markdown::Rect& clip, const markdown::PaintParams&,
                  markdown::PaintSink& sink) const override {
        body_->paint(item.x, item.y, clip, sink);
    }
    // A press on a link answers it (the inspector drops it with the frame's other output).
    markdown::PointerAnswer link_on_pointer(const markdown::PointerQuery& query, const markdown::Rect&) override {
        if (query.kind != markdown::PointerQuery::Kind::kPress) return {};
        std::optional<std::string> target = body_->link_at(query.x, query.y);
        if (!target) return {};
        return markdown::PointerAnswer{markdown::PointerAnswer::Kind::kLink, std::move(*target)};
    }
    const markdown::SelectableText* selectable() const override { return body_.get(); }

private:
    std::shared_ptr<const markdown::MarkdownBody> body_;
};

class Inspector {
public:
    static constexpr float kWidthTrim = 12;  // what the markdown width loses besides the body insets
    static constexpr std::array<std::string_view, 4> kTabLabels = {"Raw", "Tree", "Rendered", "Data"};

    explicit Inspector(markdown::StyleHandle style) : style_(std::move(style)) {}

    void set_target(hub::InspectTarget target);
    // Answers the payload and document it replaces.
    std::pair<inspect::PayloadText, std::shared_ptr<const inspect::PayloadDocument>> set_payload(
        inspect::PreparedPayload prepared, bool data_available);
    void set_data_available(bool available);
    void set_off_thread(bool off_thread);
    void set_theme(markdown::StyleHandle style);
    // The look's fonts changed: the labels are shaped again at the next layout.
    void drop_labels();
    // The hub's sizes for the look's text size (the medium set until given): header, padding,
    // insets, tab strip, label font and the tree's row height. Labels are shaped again.
    void set_metrics(const hub::HubMetrics& metrics);
    const hub::HubMetrics& metrics() const noexcept { return metrics_; }
    // After a font change: labels and the tree's shaped cell texts go, the views are built again.
    void apply_look();
    // Called every frame: what a press produced this frame (a link in the body, a tree event) is
    // dropped, so a link in the views does nothing.
    void discard_frame_output();
    void set_rect(const ui_paint::Rect& rect) { rect_ = rect; }

    std::optional<inspect::PrepareRequest> take_request();
    // A request was handed out and its result has not come back yet.
    bool awaiting_result() const { return off_thread_ && requested_ && requested_ != adopted_; }
    // None when adopted; else the result itself, stale, for the host to drop.
    std::optional<inspect::PrepareResult> adopt_result(inspect::PrepareResult result);
    std::vector<RetireItem> take_retired() { return std::exchange(retired_, {}); }

    // Inline preparation and the labels; the host's table palette gives the tree its colours and
    // the header, tabs and status theirs, and its device scale the tree's raster size.
    void layout(ui_paint::FontSystem& fonts, const markdown::FontSystem& markdown_fonts,
                const table::TablePalette& palette, float scale = 1.0f);
    void paint(ui_paint::PaintSink& sink) const;
    // A press on an enabled tab selects it; in the text it starts a selection, in the tree it
    // folds the node under it.
    void pointer_pressed(ui_paint::Point at);
    // The pointer moved with a press from the content held: the text's selection follows it.
    bool drag(ui_paint::Point at);
    // The held press ends; what it clicked is dropped with the frame's output.
    void pointer_released();
    bool hover(ui_paint::Point at);

    std::string title() const;
    std::string header_text() const;
    InspectorMode mode() const noexcept { return mode_; }
    bool tab_enabled(InspectorMode mode) const;
    ui_paint::Rect tab_rect(std::size_t index) const;
    ui_paint::Rect body_rect() const;
    float needed_width() const;
    bool content_ready() const;
    // "Loading payload…" or "Unable to prepare payload" while the body waits; none once shown.
    std::optional<std::string_view> status() const;
    // The Raw or Rendered text's body: prepared off the frame thread, or the inline view's own.
    const markdown::MarkdownBody* body() const;
    // The Raw or Rendered text's view, once its body is there.
    const markdown::MarkdownView* view() const { return view_ ? &*view_ : nullptr; }
    bool has_selection() const { return view_ && view_->has_selection(); }
    std::string selected_text() const { return view_ ? view_->selected_text() : std::string{}; }
    const inspect::JsonTree* tree() const { return tree_.get(); }
    const table::Table& tree_table() const { return tree_table_; }
    // The wheel over the body: scrolls the tree in Tree mode, the text in Raw and Rendered.
    void scroll(float delta);
    float body_scroll() const noexcept { return view_ ? view_->scroll().offset : 0.0f; }
    // Moves the tree's fold and scroll animations on; true while they need frames.
    bool advance(float dt);
    std::uint64_t generation() const noexcept { return generation_; }
    const std::optional<hub::InspectTarget>& target() const noexcept { return target_; }

private:
    using Stamp = std::pair<std::uint64_t, float>;  // generation, width
    void rebuild();
    void restart_preparation(bool clear);
    // A new body: a fresh view over it, or, with `same_content` (another width of the text
    // shown), the body swapped in the view that stands, whose scroll and selection stay.
    void install_body(std::shared_ptr<const markdown::MarkdownBody> body, bool same_content);
    void retire(RetireItem item) {
        if (!item.empty()) retired_.push_back(std::move(item));
    }

    std::optional<hub::InspectTarget> target_;
    inspect::PayloadText payload_;
    std::shared_ptr<const inspect::PayloadDocument> document_;
    InspectorMode mode_ = InspectorMode::kRendered;
    bool data_available_ = false;
    bool off_thread_ = false;
    bool failed_ = false;
    bool inline_due_ = false;  // an inline build waits for the next layout
    std::uint64_t generation_ = 0;
    std::optional<Stamp> requested_, adopted_;
    std::shared_ptr<const markdown::MarkdownBody> body_;
    std::optional<markdown::MarkdownView> view_;  // over body_ in Raw and Rendered
    std::optional<float> restore_scroll_;         // the replaced view's offset, for the next layout
    std::shared_ptr<const inspect::JsonTree> tree_;
    markdown::StyleHandle style_;
    std::vector<RetireItem> retired_;
    std::optional<std::size_t> tab_hover_;
    ui_paint::Rect rect_{};
    // Copied from the host's palette at every layout; these until the first.
    struct Colours {
        ui_paint::Rgba header_background{0, 0, 0, 0.0f}, header_divider{0, 0, 0, 0.0f};
        ui_paint::Rgba text{0, 0, 0, 1.0f}, muted{0, 0, 0, 1.0f};
        ui_paint::Rgba selected_fill{0, 0, 0, 1.0f}, selected_text{255, 255, 255, 1.0f};
        ui_paint::Rgba hover{0, 0, 0, 0.05f};
    };
    Colours colours_{};
    hub::HubMetrics metrics_ = hub::HubMetrics::preset(hub::HubTextSize::kMedium);
    std::optional<ui_paint::TextBuffer> header_label_, status_label_;
    std::string_view status_text_;  // what status_label_ reads
    std::vector<ui_paint::TextBuffer> tab_labels_;
    std::optional<std::pair<float, float>> label_key_;  // font size and width the labels were shaped for
    // This frame's output of presses, dropped by discard_frame_output.
    std::vector<table::TableEvent> frame_events_;
    bool tree_held_ = false;  // a press in the tree waits for its release
    std::vector<std::string> frame_links_;
    // Tree mode: the table over the JSON tree, rows 32 high and no header row.
    table::Table tree_table_;
    const inspect::JsonTree* tree_shown_ = nullptr;  // the tree the table's view was made from
    // The adopted tree's visible rows as its job laid them out, for the table to take with it.
    std::optional<table::ReprojectionResult> tree_flat_;
    table::TablePalette tree_palette_ = table::table_palette_for_theme(ui_paint::Theme::light());
    float scale_ = 1.0f;  // the host's device scale, for the tree's paint
    bool tree_ready() const;
};

}  // namespace velmar::hub_pane
