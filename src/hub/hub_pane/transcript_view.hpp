#pragma once
// One channel's transcript as laid-out markdown items, kept in step with the model item by item:
// unchanged entries keep their layout, grown text is appended, and only changed entries are
// rebuilt, so the scroll position and measured heights survive a refresh.
//
// The items live in the channel's markdown view, which measures, scrolls and paints them.
//
//   TranscriptView view(style);
//   view.sync(model.entries, renderers, style, *model.expanded_items);
//   each frame: view.advance(dt, fonts);  view.layout(rect, fonts);  view.paint(sink);
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "hub/hub/transcript.hpp"
#include "hub/hub_pane/transcript_body.hpp"
#include "ui/markdown/body.hpp"
#include "ui/markdown/view.hpp"

namespace velmar::hub_pane {

using markdown::MarkdownBody;
using markdown::StyleHandle;

// Builds an entry's body by kind; kinds without a renderer get a markdown body of their text.
// Every set of renderers draws "day" entries as day dividers.
class ItemRenderers {
public:
    using Renderer = std::function<std::unique_ptr<TranscriptBody>(const hub::TranscriptEntry&, const StyleHandle&)>;

    ItemRenderers();
    void register_kind(std::string_view kind, Renderer renderer) { renderers_[std::string(kind)] = std::move(renderer); }
    std::unique_ptr<TranscriptBody> render(const hub::TranscriptEntry& entry, const StyleHandle& style) const;

private:
    std::unordered_map<std::string, Renderer> renderers_;
};

// A hub body as an item of the markdown view: its height at a width, its paint at the item's
// place, and the expanded bit of the item's state.
class HubItemBody final : public markdown::TranscriptBody {
public:
    explicit HubItemBody(std::unique_ptr<hub_pane::TranscriptBody> body) : body_(std::move(body)) {}
    void append_text(std::string_view text) override { body_->append_text(text); }
    float height_for_width(float width, const markdown::FontSystem& fonts) override { return body_->layout(width, fonts); }
    // The view eases a collapsible body's height and hands the reached fraction in `alpha`.
    void paint_at(const ui_paint::Rect& item, const ui_paint::Rect& clip, const markdown::PaintParams& params,
                  ui_paint::PaintSink& sink) const override {
        body_->paint_at(item.x, item.y, clip, params.alpha, sink);
    }
    bool collapsible() const override { return body_->collapsible(); }
    float min_height() const override { return body_->min_height(); }
    // The bodies draw their own hover.
    bool is_interactive() const override { return false; }
    // The body's pointer outcomes as the view's answers: a toggle flips the item there, a press
    // elsewhere is a link or a click on the item.
    markdown::PointerAnswer link_on_pointer(const markdown::PointerQuery& query, const ui_paint::Rect& geometry) override;
    // Whether the last press asked to open the item at once (an event card's id or time).
    bool take_activated() { return std::exchange(activated_, false); }
    void set_item_state(std::uint32_t state) override { body_->set_expanded((state & 1u) != 0); }
    void release_caches() override { body_->release_caches(); }
    void set_theme(StyleHandle style) override { body_->set_theme(std::move(style)); }
    hub_pane::TranscriptBody& body() const { return *body_; }

private:
    std::unique_ptr<hub_pane::TranscriptBody> body_;
    std::optional<std::string> pressed_link_;
    bool activated_ = false;
};

class TranscriptView {
public:
    static constexpr float kGap = markdown::MarkdownView::kItemGap;

    explicit TranscriptView(StyleHandle style) : view_(std::move(style)) {}

    void sync(const std::vector<const hub::TranscriptEntry*>& entries, const ItemRenderers& renderers,
              const StyleHandle& style, const std::unordered_set<std::uint64_t>& expanded);

    // Places the view and measures what is in sight; the rest is measured a little every frame.
    void layout(const ui_paint::Rect& rect, const markdown::FontSystem& fonts);
    // Per frame: measuring, the reading position and following the end; true while it moves.
    bool advance(float dt, const markdown::FontSystem& fonts) { return view_.advance(dt, fonts); }
    void paint(ui_paint::PaintSink& sink) const { view_.paint(sink); }

    // Scrolls by `delta` within the content; the view follows its end until scrolled up.
    void scroll_by(float delta) { view_.scroll_by(delta); }
    float scroll() const noexcept { return view_.scroll().offset; }
    bool follows_tail() const noexcept { return view_.follow(); }
    // After a change of fonts: every item is shaped and measured again; the items, their states
    // and the scroll stay.
    void reset_measurements() { view_.reset_measurements(); }
    // A new look: every item keeps its state and takes the style; all are measured again.
    void set_theme(StyleHandle style) { view_.set_theme(std::move(style)); }

    const markdown::MarkdownView& view() const noexcept { return view_; }
    const std::vector<markdown::MarkdownItem>& items() const noexcept { return view_.items(); }
    static hub_pane::TranscriptBody& body(const markdown::MarkdownItem& item) {
        return static_cast<const HubItemBody&>(*item.body).body();
    }
    static bool expanded(const markdown::MarkdownItem& item) { return (item.extra & 1u) != 0; }
    // The items that show a link to the inspector wholly inside the view, in order, each with
    // the link's rectangle in the pane's coordinates.
    std::vector<std::pair<std::uint64_t, ui_paint::Rect>> id_links() const;
    // The item painted under a point of `rect` at the current scroll; none in a gap.
    std::optional<std::uint64_t> item_at(const ui_paint::Rect& rect, float x, float y) const;
    std::optional<std::size_t> index_of(std::uint64_t id) const { return view_.index_of(id); }
    // Pointer input goes through the markdown view, whose toggle flips an item's expanded bit;
    // the pane then reports the change. `press` returns the item whose body asked to be opened
    // at once (an event card's id or time).
    std::optional<std::uint64_t> press(ui_paint::Point at);
    void drag(ui_paint::Point at) { (void)view_.pointer_dragged(at.x, at.y); }
    markdown::ViewClick release() { return view_.pointer_released(); }
    void cancel_pointer() { view_.cancel_pointer(); }
    // The hover; one far outside lets go of the item it left. True when a body wants a redraw.
    bool hover(ui_paint::Point at) { return view_.hover(at.x, at.y); }

private:
    void insert_entry(std::size_t index, const hub::TranscriptEntry& entry, const ItemRenderers& renderers,
                      const StyleHandle& style, bool expanded);
    float item_top(const ui_paint::Rect& rect, std::size_t index) const;
    void set_open(std::uint64_t id, bool open);

    struct Synced {
        std::size_t length = 0;
        std::uint32_t revision = 0;
        std::uint64_t seen = 0;  // the sync that last found the id among the entries
    };
    markdown::MarkdownView view_;
    std::unordered_map<std::uint64_t, Synced> synced_;
    std::uint64_t generation_ = 0;
};

}  // namespace velmar::hub_pane
