#include "hub/hub_pane/transcript_view.hpp"

#include <algorithm>

namespace velmar::hub_pane {

ItemRenderers::ItemRenderers() {
    register_kind("day", [](const hub::TranscriptEntry& entry, const StyleHandle& style) {
        return std::make_unique<DayDividerBody>(entry.text, style);
    });
}

std::unique_ptr<TranscriptBody> ItemRenderers::render(const hub::TranscriptEntry& entry, const StyleHandle& style) const {
    if (const auto it = renderers_.find(std::string(entry.kind)); it != renderers_.end()) return it->second(entry, style);
    return std::make_unique<MarkdownItemBody>(style, entry.text);
}

TranscriptView::Item TranscriptView::make_item(const hub::TranscriptEntry& entry, const ItemRenderers& renderers,
                                               const StyleHandle& style, bool expanded) const {
    Item item{entry.id, entry.text, entry.kind, renderers.render(entry, style), NAN, expanded ? 1u : 0u};
    item.body->set_expanded(expanded);
    return item;
}

std::optional<std::size_t> TranscriptView::index_of(std::uint64_t id) const {
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.id == id; });
    if (it == items_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - items_.begin());
}

void TranscriptView::sync(const std::vector<const hub::TranscriptEntry*>& entries, const ItemRenderers& renderers,
                          const StyleHandle& style, const std::unordered_set<std::uint64_t>& expanded) {
    // Stamp the ids still present instead of collecting them in a set: a frame of a long
    // channel then allocates nothing for entries that did not change.
    ++generation_;
    std::size_t known_count = 0;
    for (const hub::TranscriptEntry* entry : entries) {
        if (auto it = synced_.find(entry->id); it != synced_.end()) {
            it->second.seen = generation_;
            ++known_count;
        }
    }
    if (known_count != synced_.size()) {
        for (auto it = synced_.begin(); it != synced_.end();) {
            if (it->second.seen == generation_) {
                ++it;
                continue;
            }
            if (auto index = index_of(it->first)) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*index));
            it = synced_.erase(it);
        }
    }

    for (std::size_t index = 0; index < entries.size(); ++index) {
        const hub::TranscriptEntry& entry = *entries[index];
        const bool open = expanded.contains(entry.id);
        const auto known = synced_.find(entry.id);
        if (known != synced_.end() && index < items_.size() && items_[index].id == entry.id) {
            Item& item = items_[index];
            if (known->second.revision == entry.revision) {
                if (known->second.length < entry.text.size()) {
                    // Text grown in place keeps its revision: only the tail is new.
                    const std::string_view tail = std::string_view(entry.text).substr(known->second.length);
                    item.text += tail;
                    item.body->append_text(tail);
                    item.height = NAN;
                }
            } else {
                const std::uint32_t state = item.state;
                item = make_item(entry, renderers, style, open);
                item.state = state;
            }
        } else {
            // Only a known id can have an item elsewhere; a new one never needs the scan.
            if (known != synced_.end()) {
                if (auto stale = index_of(entry.id)) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*stale));
            }
            const std::size_t at = std::min(index, items_.size());
            items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), make_item(entry, renderers, style, open));
        }
        synced_[entry.id] = Synced{entry.text.size(), entry.revision, generation_};
        Item& item = items_[index];
        if ((item.state & 1u) != (open ? 1u : 0u)) {
            item.body->set_expanded(open);
            item.height = NAN;
        }
        item.state = open ? 1u : 0u;
    }
}

float TranscriptView::layout(float width, const markdown::FontSystem& fonts) {
    if (width != width_) {
        width_ = width;
        for (Item& item : items_) item.height = NAN;
    }
    float total = 0.0f;
    for (Item& item : items_) {
        if (std::isnan(item.height)) item.height = item.body->layout(width, fonts);
        total += item.height + kGap;
    }
    content_height_ = items_.empty() ? 0.0f : total - kGap;
    return content_height_;
}

void TranscriptView::reset_measurements() {
    width_ = -1.0f;
    for (Item& item : items_) {
        item.height = NAN;
        item.body->release_caches();
    }
}

void TranscriptView::clamp_scroll(float view_height) {
    const float max_scroll = std::max(0.0f, content_height_ - view_height);
    if (follow_tail_) scroll_ = max_scroll;
    scroll_ = std::clamp(scroll_, 0.0f, max_scroll);
}

void TranscriptView::scroll_by(float delta, float view_height) {
    const float max_scroll = std::max(0.0f, content_height_ - view_height);
    scroll_ = std::clamp(scroll_ + delta, 0.0f, max_scroll);
    follow_tail_ = scroll_ >= max_scroll;
}

std::optional<std::uint64_t> TranscriptView::item_at(const ui_paint::Rect& rect, float x, float y) const {
    if (x < rect.x || x > rect.x + rect.width || y < rect.y || y > rect.y + rect.height) return std::nullopt;
    float top = rect.y - scroll_;
    for (const Item& item : items_) {
        const float height = std::isnan(item.height) ? 0.0f : item.height;
        if (y < top) return std::nullopt;
        if (y <= top + height) return item.id;
        top += height + kGap;
    }
    return std::nullopt;
}

TranscriptBody::Outcome TranscriptView::pointer(std::uint64_t id, std::uint8_t kind, const ui_paint::Rect& rect,
                                                ui_paint::Point at) {
    float top = rect.y - scroll_;
    for (Item& item : items_) {
        const float height = std::isnan(item.height) ? 0.0f : item.height;
        if (item.id != id) {
            top += height + kGap;
            continue;
        }
        const TranscriptBody::Outcome outcome = item.body->pointer(kind, at.x - rect.x, at.y - top, rect.width);
        if (outcome == TranscriptBody::Outcome::kToggle) {
            item.state ^= 1u;
            item.body->set_expanded((item.state & 1u) != 0);
            item.height = NAN;
        }
        return outcome;
    }
    return TranscriptBody::Outcome::kNone;
}

bool TranscriptView::hover(const ui_paint::Rect& rect, ui_paint::Point at) {
    const std::optional<std::uint64_t> under = item_at(rect, at.x, at.y);
    bool redraw = false;
    if (hovered_ && hovered_ != under && index_of(*hovered_))
        redraw = pointer(*hovered_, 1, rect, {-10000.0f, -10000.0f}) != TranscriptBody::Outcome::kNone;
    hovered_ = under;
    if (under) redraw = pointer(*under, 1, rect, at) != TranscriptBody::Outcome::kNone || redraw;
    return redraw;
}

void TranscriptView::paint(ui_paint::PaintSink& sink, const ui_paint::Rect& rect) const {
    float y = rect.y - scroll_;
    for (const Item& item : items_) {
        const float height = std::isnan(item.height) ? 0.0f : item.height;
        if (y > rect.y + rect.height) break;
        if (y + height >= rect.y) item.body->paint(rect.x, y, rect, sink);
        y += height + kGap;
    }
}

}  // namespace velmar::hub_pane
