/*
 * Reconciles a channel's entries with the items of a markdown view and carries pointer events
 * between that view and the item bodies. sync compares each entry with what it recorded last time,
 * then keeps, extends, replaces or inserts the matching item. Each body is wrapped in a
 * HubItemBody, which translates the body's pointer outcomes into answers for the view. The
 * geometry queries read the view's tops and scroll offset, so they describe the latest layout.
 */
#include "hub/hub_pane/transcript_view.hpp"

#include <algorithm>

namespace velmar::hub_pane {

ItemRenderers::ItemRenderers() {
    // Registered like any other kind, so a later register_kind("day", ...) replaces it.
    register_kind("day", [](const hub::TranscriptEntry& entry, const StyleHandle& style) {
        return std::make_unique<DayDividerBody>(entry.text, style);
    });
}

std::unique_ptr<TranscriptBody> ItemRenderers::render(const hub::TranscriptEntry& entry, const StyleHandle& style) const {
    if (const auto it = renderers_.find(std::string(entry.kind)); it != renderers_.end()) return it->second(entry, style);
    return std::make_unique<MarkdownItemBody>(style, entry.text);
}

void TranscriptView::insert_entry(std::size_t index, const hub::TranscriptEntry& entry, const ItemRenderers& renderers,
                                  const StyleHandle& style, bool expanded) {
    // The body comes first because the item's collapsed flag depends on whether the body can
    // collapse.
    auto body = std::make_unique<HubItemBody>(renderers.render(entry, style));
    markdown::MarkdownItem item =
        markdown::MarkdownItem::make(entry.id, entry.text, entry.kind, body->collapsible() && !expanded);
    item.extra = expanded ? 1u : 0u;
    view_.insert(index, std::move(item), std::move(body));
}

// Bit 0 of the item state means open; the other bits pass through untouched.
void TranscriptView::set_open(std::uint64_t id, bool open) {
    const std::uint32_t state = view_.item_state(id);
    view_.set_item_state(id, open ? (state | 1u) : (state & ~1u));
    // The view eases a collapsible item's height towards the new state.
    const std::optional<std::size_t> index = view_.index_of(id);
    if (index && view_.items()[*index].body->collapsible()) view_.set_collapsed(id, !open);
}

// Works in two passes: items whose entry is gone are removed first, then the entries are walked in
// order so that item `index` matches entry `index` before the next one is looked at. Going from
// ids 1, 2, 3 to 2, 9, 3 removes 1, finds 2 at place 0, inserts 9 at place 1, and 3 is then
// already at place 2. The ids in `entries` must be distinct.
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
    // Equal counts mean every recorded id was met again, so the removal scan can be skipped.
    if (known_count != synced_.size()) {
        for (auto it = synced_.begin(); it != synced_.end();) {
            if (it->second.seen == generation_) {
                ++it;
                continue;
            }
            view_.remove(it->first);
            // erase returns the next valid iterator; advancing the erased one would be undefined.
            it = synced_.erase(it);
        }
    }

    for (std::size_t index = 0; index < entries.size(); ++index) {
        const hub::TranscriptEntry& entry = *entries[index];
        const bool open = expanded.contains(entry.id);
        const auto known = synced_.find(entry.id);
        // index_of yields an optional, so an id the view does not hold compares unequal and takes
        // the insert branch.
        if (known != synced_.end() && view_.index_of(entry.id) == index) {
            if (known->second.revision == entry.revision) {
                // Text grown in place keeps its revision: only the tail is new.
                if (known->second.length < entry.text.size())
                    view_.append_text(entry.id, std::string_view(entry.text).substr(known->second.length));
            } else {
                // Replaced in place: the item keeps its state, the new body is told it.
                const std::uint32_t state = view_.item_state(entry.id);
                markdown::MarkdownItem item = markdown::MarkdownItem::make(entry.id, entry.text, entry.kind);
                item.extra = state;
                auto body = std::make_unique<HubItemBody>(renderers.render(entry, style));
                // Replacing the item must not fold an open one, so the collapsed flag is derived
                // from the carried state.
                item.collapsed = body->collapsible() && (state & 1u) == 0;
                body->set_item_state(state);
                view_.replace_by_id(entry.id, std::move(item), std::move(body));
            }
        } else {
            // Only a known id can have an item elsewhere; a new one never needs the scan.
            if (known != synced_.end()) view_.remove(entry.id);
            insert_entry(index, entry, renderers, style, open);
        }
        // Recorded after the branches above, which still compare against the old length and
        // revision. It also stamps new ids with this generation.
        synced_[entry.id] = Synced{entry.text.size(), entry.revision, generation_};
        // The `expanded` set has the last word on bit 0, also over state carried through a
        // replacement.
        set_open(entry.id, open);
    }
}

void TranscriptView::layout(const ui_paint::Rect& rect, const markdown::FontSystem& fonts) {
    view_.set_rect(rect);
    (void)view_.advance(0.0f, fonts);
}

// Tops are measured within the content: with the view at y 100, a top of 250 and a scroll of 200,
// the item appears at 150.
float TranscriptView::item_top(const ui_paint::Rect& rect, std::size_t index) const {
    return rect.y + view_.tops()[index] - view_.scroll().offset;
}

std::vector<std::pair<std::uint64_t, ui_paint::Rect>> TranscriptView::id_links() const {
    std::vector<std::pair<std::uint64_t, ui_paint::Rect>> links;
    const ui_paint::Rect& rect = view_.rect();
    const std::vector<markdown::MarkdownItem>& items = view_.items();
    for (std::size_t index = 0; index < items.size(); ++index) {
        // The cast holds because insert_entry and sync wrap every body they hand to the view in a
        // HubItemBody.
        const auto& body = static_cast<const HubItemBody&>(*items[index].body).body();
        const std::optional<ui_paint::Rect> link = body.id_link(view_.content_width());
        if (!link) continue;
        const ui_paint::Rect placed{rect.x + link->x, item_top(rect, index) + link->y, link->width, link->height};
        // A link cut by the view's top or bottom edge is left out, as is an item without an id.
        if (items[index].id && placed.y >= rect.y && placed.y + placed.height <= rect.y + rect.height)
            links.emplace_back(*items[index].id, placed);
    }
    return links;
}

std::optional<std::uint64_t> TranscriptView::item_at(const ui_paint::Rect& rect, float x, float y) const {
    // The scrollbar's strip belongs to no item; the content keeps at least one unit of width in a
    // very narrow view.
    const float content_right = rect.x + std::max(rect.width - markdown::MarkdownView::kScrollbarWidth, 1.0f);
    if (x < rect.x || x > content_right || y < rect.y || y > rect.y + rect.height) return std::nullopt;
    const std::vector<markdown::MarkdownItem>& items = view_.items();
    for (std::size_t index = 0; index < items.size(); ++index) {
        const float top = item_top(rect, index);
        // Items run from top to bottom, so a point above this top lies in the gap before it or
        // above the first item.
        if (y < top) return std::nullopt;
        if (y <= top + view_.displayed_height(index)) return items[index].id;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> TranscriptView::press(ui_paint::Point at) {
    // The item is found before the view handles the press, while the layout is still the one that
    // was pressed on. Its index is looked up afterwards, so it is valid for the items as they then
    // stand.
    const std::optional<std::uint64_t> under = item_at(view_.rect(), at.x, at.y);
    (void)view_.pointer_pressed(at.x, at.y);
    const std::optional<std::size_t> index = under ? view_.index_of(*under) : std::nullopt;
    if (!index) return std::nullopt;
    auto& item = static_cast<HubItemBody&>(*view_.items()[*index].body);
    // Taking the flag also clears it, so one press reports at most one activation.
    return item.take_activated() ? under : std::nullopt;
}

// The body sees every event first, and its outcome outranks links and clicks. A press remembers
// the link under it, and the release clears that memory whatever the outcome.
markdown::PointerAnswer HubItemBody::link_on_pointer(const markdown::PointerQuery& query,
                                                     const ui_paint::Rect& geometry) {
    using Answer = markdown::PointerAnswer;
    using Outcome = hub_pane::TranscriptBody::Outcome;
    // An abandoned press is released far outside.
    const float x = std::isnan(query.x) ? markdown::PointerQuery::kOutside : query.x;
    const float y = std::isnan(query.y) ? markdown::PointerQuery::kOutside : query.y;
    // The cast relies on the query's kinds having the numbers the body expects: 0 press, 1 move, 2
    // release.
    const Outcome outcome = body_->pointer(static_cast<std::uint8_t>(query.kind), x, y, geometry.width);
    switch (query.kind) {
        case markdown::PointerQuery::Kind::kPress:
            // Cleared before any return, so a press that toggles or is consumed leaves no earlier
            // link for its release.
            pressed_link_.reset();
            activated_ = outcome == Outcome::kActivate;
            if (outcome == Outcome::kToggle) return Answer{Answer::Kind::kToggle, {}};
            // An activating press also ends here as consumed; the flag set above is what tells it
            // apart.
            if (outcome != Outcome::kNone) return Answer{Answer::Kind::kConsumed, {}};
            if ((pressed_link_ = body_->link_at(x, y))) return Answer{Answer::Kind::kLink, *pressed_link_};
            return Answer{Answer::Kind::kClick, {}};
        case markdown::PointerQuery::Kind::kRelease: {
            const std::optional<std::string> link = std::exchange(pressed_link_, std::nullopt);
            if (outcome == Outcome::kToggle) return Answer{Answer::Kind::kToggle, {}};
            if (outcome != Outcome::kNone) return Answer{Answer::Kind::kConsumed, {}};
            // A link opens only when released over the link it was pressed on.
            if (link && body_->link_at(x, y) != link) return Answer{Answer::Kind::kConsumed, {}};
            return Answer{};
        }
        case markdown::PointerQuery::Kind::kMove: break;
    }
    return outcome != Outcome::kNone ? Answer{Answer::Kind::kConsumed, {}} : Answer{};
}

}  // namespace velmar::hub_pane
