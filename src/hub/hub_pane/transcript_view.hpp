#pragma once
// One channel's transcript as laid-out markdown items, kept in step with the model item by item:
// unchanged entries keep their layout, grown text is appended, and only changed entries are
// rebuilt, so the scroll position and measured heights survive a refresh.
//
//   view.sync(model.entries, renderers, style, *model.expanded_items);
//   view.layout(width, fonts);
//   view.paint(sink, rect);
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hub/hub/transcript.hpp"
#include "hub/hub_pane/transcript_body.hpp"
#include "ui/markdown/body.hpp"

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

class TranscriptView {
public:
    struct Item {
        std::uint64_t id = 0;
        std::string text;
        std::string_view kind;
        std::unique_ptr<TranscriptBody> body;
        float height = NAN;  // NaN: measure again
        std::uint32_t state = 0;  // low byte: expanded
    };

    void sync(const std::vector<const hub::TranscriptEntry*>& entries, const ItemRenderers& renderers,
              const StyleHandle& style, const std::unordered_set<std::uint64_t>& expanded);

    // Measures what needs it and returns the content height; a new width remeasures everything.
    float layout(float width, const markdown::FontSystem& fonts);
    // Paints the items that meet `rect`, scrolled; items are `gap` apart.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Rect& rect) const;

    // Scrolls by `delta` within the content; the view follows its tail until scrolled up.
    void scroll_by(float delta, float view_height);
    float scroll() const noexcept { return scroll_; }
    bool follows_tail() const noexcept { return follow_tail_; }
    void clamp_scroll(float view_height);
    // After a change of fonts: every item is shaped and measured again at the next layout; the
    // items, their states and the scroll stay.
    void reset_measurements();

    const std::vector<Item>& items() const noexcept { return items_; }
    // The item painted under a point of `rect` at the current scroll; none in a gap.
    std::optional<std::uint64_t> item_at(const ui_paint::Rect& rect, float x, float y) const;
    std::optional<std::size_t> index_of(std::uint64_t id) const;
    // Hands a pointer event to the body of item `id` laid out in `rect`; a toggle flips the
    // item's expanded state, which the pane then reports.
    TranscriptBody::Outcome pointer(std::uint64_t id, std::uint8_t kind, const ui_paint::Rect& rect, ui_paint::Point at);
    // The hover: a move to the item under the point, and one far outside to the item it left.
    // True when either body wants a redraw.
    bool hover(const ui_paint::Rect& rect, ui_paint::Point at);

    static constexpr float kGap = 10.0f;

private:
    Item make_item(const hub::TranscriptEntry& entry, const ItemRenderers& renderers, const StyleHandle& style,
                   bool expanded) const;

    struct Synced {
        std::size_t length = 0;
        std::uint32_t revision = 0;
        std::uint64_t seen = 0;  // the sync that last found the id among the entries
    };
    std::vector<Item> items_;
    std::unordered_map<std::uint64_t, Synced> synced_;
    std::uint64_t generation_ = 0;
    float width_ = -1.0f;
    float content_height_ = 0.0f;
    float scroll_ = 0.0f;
    bool follow_tail_ = true;
    std::optional<std::uint64_t> hovered_;
};

}  // namespace velmar::hub_pane
