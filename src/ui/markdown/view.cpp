/*
 * Shows a scrolling column of items whose bodies measure and paint themselves, and turns pointer
 * events into link hits, item clicks and text selection. A change of width, text or state only
 * marks items as due; advance measures the visible ones, works through a queue of others, lays out
 * the tops and settles the scroll offset. Painting and hit testing read those tops and heights, so
 * they depend on an earlier advance. The pressed, hovered and selected items are held as indices,
 * so inserting and removing have to reset them. A press ends in a release or a cancel, which
 * settles its outcome.
 */
#include "ui/markdown/view.hpp"

#include <algorithm>
#include <cmath>

#include "base/ease.hpp"
#include "ui/markdown/body.hpp"

namespace velmar::markdown {
namespace {

// After this time the remaining distance has shrunk to 1/e, about 37 percent. Two frames of 50 ms
// cover as much as one of 100 ms.
constexpr float kFollowEase = 0.1f;     // seconds: time constant of following the end
constexpr float kSelectSlop = 3.0f;     // a press moved further starts a selection drag
constexpr float kClickSlop = 4.0f;      // a press moved further is no item click
// Applies to the queue alone; visible items are measured whatever they cost.
constexpr auto kMeasureBudget = std::chrono::milliseconds(2);


bool intersects(const Rect& a, const Rect& b, Rect& out) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    // The negated comparisons also reject NaN. Rectangles that merely touch, such as 0..100 and
    // 100..200, do not count as overlapping, and `out` is then left as it was.
    if (!(right > left) || !(bottom > top)) return false;
    out = Rect{left, top, right - left, bottom - top};
    return true;
}

// Back to the start of the character holding `at`, so a copied part never splits one.
std::size_t char_boundary(std::string_view text, std::size_t at) {
    // An offset at the end is returned as it is and no byte is read there. In a text of the two
    // bytes C3 A9, offset 1 points at a continuation byte and goes back to 0.
    at = std::min(at, text.size());
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

MarkdownItem MarkdownItem::make(std::optional<std::uint64_t> id, std::string text, std::string_view kind,
                                bool collapsed) {
    MarkdownItem item;
    item.id = id;
    item.text = std::move(text);
    item.kind = kind;
    item.collapsed = collapsed;
    // Starts at the target for its collapsed flag, so a new item appears open or closed without an
    // animation.
    item.reveal = collapsed ? 0.0f : 1.0f;
    return item;
}

MarkdownView::MarkdownView(StyleHandle style, const Clock& clock) : clock_(clock), style_(std::move(style)) {}

// --- layout ----------------------------------------------------------------------------------

float MarkdownView::displayed_height(std::size_t index) const {
    const MarkdownItem& item = items_[index];
    // An unmeasured height is NaN and would spread through the sum of the tops, so it counts as 0
    // here.
    const float height = std::isnan(item.height) || item.height < 0.0f ? 0.0f : item.height;
    if (!item.body || !item.body->collapsible()) return height;
    // The minimum keeps a body shorter than its collapsed height from being stretched: at height
    // 20 and minimum 28 it stays 20 throughout. At height 200 and half reveal the result is 28 +
    // 172 * 0.5 = 114.
    const float closed = std::min(item.body->min_height(), height);
    return closed + (height - closed) * smoothstep(item.reveal);
}

void MarkdownView::relayout() {
    // One entry more than there are items: the last holds the end of the content. Three items of
    // 50 with gaps of 8 give 0, 58, 116 and 166.
    tops_.resize(items_.size() + 1);
    float y = 0.0f;
    for (std::size_t index = 0; index < items_.size(); ++index) {
        tops_[index] = y;
        y += displayed_height(index);
        if (index + 1 < items_.size()) y += kItemGap;
    }
    tops_.back() = y;
    scroll_.content = y;
    scroll_.clamp();
}

std::pair<std::size_t, std::size_t> MarkdownView::visible_range() const {
    if (items_.empty()) return {0, 0};
    const auto item_tops_end = tops_.begin() + static_cast<std::ptrdiff_t>(items_.size());
    // The first item is the last one whose top is at or before the offset. The extra end entry is
    // kept out of the search, as it belongs to no item.
    const auto after = std::upper_bound(tops_.begin(), item_tops_end, scroll_.offset);
    const std::size_t first = after == tops_.begin() ? 0 : static_cast<std::size_t>(after - tops_.begin()) - 1;
    const auto end = std::lower_bound(tops_.begin() + static_cast<std::ptrdiff_t>(first), item_tops_end,
                                      scroll_.offset + scroll_.view);
    // The range is half-open and holds at least one item, even in a view of no height. With tops
    // 0, 58, 116, offset 60 and view 50 it is {1, 2}.
    return {first, std::max(first + 1, static_cast<std::size_t>(end - tops_.begin()))};
}

bool MarkdownView::needs_measuring(std::size_t index) const {
    const MarkdownItem& item = items_[index];
    // NaN equals nothing, so a width set to NaN makes this true. Released caches also need a new
    // measurement before painting, although the height is still right.
    return !(item.measured_width == content_width()) || item.caches_released;
}

void MarkdownView::measure(std::size_t index, const FontSystem& fonts) {
    MarkdownItem& item = items_[index];
    item.height = item.body->height_for_width(content_width(), fonts);
    item.measured_width = content_width();
    item.caches_released = false;
}

void MarkdownView::mark_all() {
    // Only the width is invalidated. The old heights stay, so the layout holds still until the new
    // ones arrive.
    for (MarkdownItem& item : items_) item.measured_width = NAN;
    rebuild_queue();
}

// Items outside the visible range, nearest first, alternating below and above it.
void MarkdownView::rebuild_queue() {
    measure_queue_.clear();
    // Visible items stay out of the queue because advance measures them directly. With 10 items
    // and the range {4, 5} the order is 5, 3, 6, 2, 7, 1, 8, 0, 9.
    const auto [first, end] = visible_range();
    std::size_t below = end, above = first;
    while (below < items_.size() || above > 0) {
        if (below < items_.size()) measure_queue_.push_back(below++);
        if (above > 0) measure_queue_.push_back(--above);
    }
}

void MarkdownView::set_rect(const Rect& rect) {
    // Bodies are measured by width alone, so a move or a new height keeps every measurement.
    const bool new_width = !(rect.width == rect_.width);
    rect_ = rect;
    scroll_.view = rect.height;
    if (new_width) mark_all();
    scroll_.clamp();
}

void MarkdownView::set_theme(StyleHandle style) {
    style_ = std::move(style);
    for (MarkdownItem& item : items_) item.body->set_theme(style_);
    mark_all();
}

// --- items -----------------------------------------------------------------------------------

void MarkdownView::insert(std::size_t index, MarkdownItem item, std::unique_ptr<TranscriptBody> body) {
    abandon_press();  // before the indices move
    // The body hears its state before it is measured, since its height may depend on it.
    body->set_item_state(item.extra);
    body->finish();
    item.body = std::move(body);
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    // The new item starts where it stands, unmeasured: the next advance anchors the reading
    // position on the items as they are now, not on the old indices.
    tops_.insert(tops_.begin() + static_cast<std::ptrdiff_t>(index), tops_[index]);
    // Has to come after both vectors have changed, because it rebuilds the queue from the tops.
    reset_interaction();
}

void MarkdownView::register_maker(std::string_view kind, BodyMaker maker) {
    makers_.insert_or_assign(std::string(kind), std::move(maker));
}

std::unique_ptr<TranscriptBody> MarkdownView::make_body(const MarkdownItem& item) const {
    // A maker registered for the item's kind takes precedence; other kinds get a MarkdownBody.
    if (const auto found = makers_.find(item.kind); found != makers_.end()) return found->second(item, style_);
    return default_maker(item, style_);
}

std::unique_ptr<TranscriptBody> MarkdownView::default_maker(const MarkdownItem& item, const StyleHandle& style) {
    return std::make_unique<MarkdownBody>(style, item.text);
}

void MarkdownView::push(MarkdownItem item) {
    item.body = make_body(item);
    items_.push_back(std::move(item));
    // The old end of the content becomes the new item's top, and its copy the new end. Appending
    // shifts no index, so a press and a selection survive, unlike with insert.
    tops_.push_back(tops_.back());
    measure_queue_.push_back(items_.size() - 1);
}

void MarkdownView::push_finished(MarkdownItem item) {
    push(std::move(item));
    items_.back().body->finish();
}

void MarkdownView::replace_by_id(std::uint64_t id, MarkdownItem item, std::unique_ptr<TranscriptBody> body) {
    const std::optional<std::size_t> index = index_of(id);
    if (!index) return;
    body->finish();
    MarkdownItem& old = items_[*index];
    item.body = std::move(body);
    // Keep the old height and reveal on screen until the new body is measured.
    item.reveal = old.reveal;
    item.reveal_time = old.reveal_time;
    item.height = old.height;
    item.measured_width = NAN;
    item.caches_released = false;
    old = std::move(item);
    // The slot keeps its index, so queueing that one index is enough and no other item is marked.
    measure_queue_.push_back(*index);
}

void MarkdownView::remake_by_id(std::uint64_t id, MarkdownItem item) {
    if (!index_of(id)) return;
    // Made before the item is moved from, as the maker reads its kind and text.
    std::unique_ptr<TranscriptBody> body = make_body(item);
    replace_by_id(id, std::move(item), std::move(body));
}

void MarkdownView::remove(std::uint64_t id) {
    const std::optional<std::size_t> index = index_of(id);
    if (!index) return;
    abandon_press();  // the pressed body hears it before it goes or moves
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*index));
    tops_.erase(tops_.begin() + static_cast<std::ptrdiff_t>(*index));  // the items after it keep their tops until relayout
    reset_interaction();
}

std::unique_ptr<TranscriptBody> MarkdownView::replace_body(std::size_t index, std::unique_ptr<TranscriptBody> body) {
    MarkdownItem& item = items_.at(index);
    // After the swap `body` holds the old one, which passes back to the caller. An index out of
    // range throws from at() before anything changes.
    std::swap(item.body, body);
    item.measured_width = NAN;
    item.caches_released = false;
    measure_queue_.push_back(index);
    return body;
}

void MarkdownView::append_text(std::uint64_t id, std::string_view text) {
    const std::optional<std::size_t> index = index_of(id);
    if (!index) return;
    MarkdownItem& item = items_[*index];
    item.text.append(text);
    item.body->append_text(text);
    item.measured_width = NAN;
    measure_queue_.push_back(*index);  // measured soon even while out of view
}

// A linear search in which the first match wins. Items without an id match nothing.
std::optional<std::size_t> MarkdownView::index_of(std::uint64_t id) const {
    for (std::size_t index = 0; index < items_.size(); ++index)
        if (items_[index].id == id) return index;
    return std::nullopt;
}

bool MarkdownView::is_collapsed(std::uint64_t id) const {
    const std::optional<std::size_t> index = index_of(id);
    return index && items_[*index].collapsed;
}

void MarkdownView::set_collapsed(std::uint64_t id, bool collapsed) {
    // Only the flag changes here; the next advance sees the reveal differ from its target and
    // starts easing.
    if (const std::optional<std::size_t> index = index_of(id)) items_[*index].collapsed = collapsed;
}

std::uint32_t MarkdownView::item_state(std::uint64_t id) const {
    const std::optional<std::size_t> index = index_of(id);
    // An unknown id gives 0 as well, so the result alone does not tell whether the item exists.
    return index ? items_[*index].extra : 0u;
}

void MarkdownView::set_item_state(std::uint64_t id, std::uint32_t state) {
    const std::optional<std::size_t> index = index_of(id);
    if (!index || items_[*index].extra == state) return;
    MarkdownItem& item = items_[*index];
    item.extra = state;
    item.body->set_item_state(state);
    item.measured_width = NAN;
    measure_queue_.push_back(*index);
}

void MarkdownView::reset_measurements() {
    for (MarkdownItem& item : items_) {
        item.body->release_caches();
        item.measured_width = NAN;
    }
    rebuild_queue();
}

void MarkdownView::abandon_press() {
    // The release goes out while the index still names the pressed body. Resetting afterwards
    // makes a second call do nothing.
    if (pressed_ && *pressed_ < items_.size())
        items_[*pressed_].body->link_on_pointer(
            {PointerQuery::Kind::kRelease, PointerQuery::kOutside, PointerQuery::kOutside}, geometry(*pressed_));
    pressed_.reset();
}

// Drops everything that refers to items by index. After insert and remove the press is already
// gone, so the call to abandon_press in here sends nothing more.
void MarkdownView::reset_interaction() {
    clear_selection();
    hovered_.reset();
    abandon_press();
    pressed_link_.reset();
    click_.reset();
    selecting_ = dragged_ = false;
    mark_all();
}

// --- frame -----------------------------------------------------------------------------------

bool MarkdownView::advance(float dt, const FontSystem& fonts) {
    const auto start = clock_.now();
    // The reading position: an item and the offset's distance below its top.
    std::optional<std::pair<std::size_t, float>> anchor;
    if (!follow_ && !items_.empty()) {
        const std::size_t first = visible_range().first;
        // Taken before any measuring, while tops and offset still agree. An item that was never
        // measured has no settled place and gives no anchor.
        if (!std::isnan(items_[first].height)) anchor = {first, scroll_.offset - tops_[first]};
    }
    const auto measure_visible = [&](std::pair<std::size_t, std::size_t> range) {
        for (std::size_t index = range.first; index < range.second && index < items_.size(); ++index)
            if (needs_measuring(index)) measure(index, fonts);
    };
    const auto range = visible_range();
    measure_visible(range);
    relayout();
    // New heights can bring other items into view, as when the first shrinks from 100 to 50. They
    // are measured in this same frame, so they do not wait for the queue.
    if (const auto now_visible = visible_range(); now_visible != range) measure_visible(now_visible);

    while (!measure_queue_.empty()) {
        const std::size_t index = measure_queue_.front();
        measure_queue_.pop_front();
        // An index can be queued twice or be out of range by now; such entries are dropped at no
        // cost to the budget.
        if (index >= items_.size() || items_[index].measured_width == content_width()) continue;
        measure(index, fonts);
        // Checked after measuring, so each frame gets through at least one due item even when the
        // visible ones have used up the time.
        if (clock_.now() - start >= kMeasureBudget) break;
    }

    bool moving = false;
    for (MarkdownItem& item : items_) {
        const float target = item.collapsed ? 0.0f : 1.0f;
        if (item.reveal == target) continue;
        const float step = dt / item.reveal_time;
        // Clamping lands exactly on the target, which the equality test above needs to end the
        // animation.
        item.reveal = item.reveal < target ? std::min(item.reveal + step, target) : std::max(item.reveal - step, target);
        moving = true;
    }

    relayout();
    if (anchor) {
        // Puts the anchored item back at its old distance: with a distance of 34, a top moving
        // from 216 to 116 gives offset 150.
        scroll_.offset = tops_[anchor->first] + anchor->second;
        scroll_.clamp();
    }

    // Following pauses during a scrollbar or selection drag, otherwise the content would move away
    // under the pointer.
    if (follow_ && !scrollbar_.is_dragging() && !dragged_) {
        const float target = scroll_.max_offset();
        const float distance = std::abs(target - scroll_.offset);
        // Within half a unit, or more than one view length away, the offset goes straight to the
        // end; in between it eases. The lower limit lets the easing finish.
        if (distance > 0.5f && distance <= std::max(scroll_.view, 1.0f)) {
            scroll_.offset += (1.0f - std::exp(-dt / kFollowEase)) * (target - scroll_.offset);
            moving = true;
        } else {
            scroll_.offset = target;
        }
    }

    // Far from view, bodies drop their shaped text; they are measured again when they return.
    const float above = scroll_.offset - 2.0f * scroll_.view, below = scroll_.offset + 3.0f * scroll_.view;
    for (std::size_t index = 0; index < items_.size(); ++index) {
        MarkdownItem& item = items_[index];
        // Items still due for measuring are left alone, as are those already released. In a view
        // of 100 at offset 0, an item whose top is beyond 300 is released.
        if (item.caches_released || std::isnan(item.measured_width)) continue;
        if (tops_[index] + displayed_height(index) < above || tops_[index] > below) {
            item.body->release_caches();
            item.caches_released = true;
        }
    }
    // True asks for another frame, either to go on easing or to work off the queue.
    return moving || !measure_queue_.empty();
}

float MarkdownView::one_line() const {
    return std::round(style_->body_size * 1.25f) + style_->line_gap;
}

bool MarkdownView::scroll_by(float dy) {
    scroll_.scroll_by(dy);
    const bool near = scroll_.max_offset() - scroll_.offset <= one_line();
    if (!near) {
        follow_ = false;
        return false;
    }
    // Scrolling up within the last line leaves following as it was; only a downward scroll that
    // ends near the end switches it on.
    if (dy > 0.0f) follow_ = true;
    return true;
}

void MarkdownView::paint(PaintSink& sink) const {
    if (items_.empty()) return;
    const auto [first, end] = visible_range();
    const std::optional<TextPoint> from = anchor_ && focus_ ? std::optional(std::min(*anchor_, *focus_)) : std::nullopt;
    const std::optional<TextPoint> to = anchor_ && focus_ ? std::optional(std::max(*anchor_, *focus_)) : std::nullopt;
    // When this is true, both `from` and `to` are set, so the loop may read them once it has
    // checked it.
    const bool selection = has_selection();
    std::vector<Rect> rects;
    for (std::size_t index = first; index < end && index < items_.size(); ++index) {
        const MarkdownItem& item = items_[index];
        // A body that was never measured has no layout to paint.
        if (std::isnan(item.height)) continue;
        const float alpha = item.body->collapsible() ? smoothstep(item.reveal) : 1.0f;
        const Rect bounds{rect_.x, rect_.y + tops_[index] - scroll_.offset, content_width(), displayed_height(index)};
        Rect clip{};
        if (!intersects(bounds, rect_, clip)) continue;
        if (hovered_ == index && item.body->is_interactive())
            sink.fill_rounded_rect_uniform(clip, style_->hover_radius, style_->hover);
        item.body->paint_at(bounds, clip, PaintParams{alpha, content_width(), item.paint_flags}, sink);

        const SelectableText* text = item.body->selectable();
        if (!selection || !text || index < from->item || index > to->item) continue;
        // Offsets are cut to the current length, since a replaced body may hold less text than
        // when the selection was made.
        const std::size_t length = text->text().size();
        const std::size_t start = index == from->item ? std::min(from->offset, length) : 0;
        const std::size_t stop = index == to->item ? std::min(to->offset, length) : length;
        if (start >= stop) continue;
        rects.clear();
        text->selection_rects(start, stop, rects);
        const ui_paint::Point origin = item.body->selectable_origin();
        for (const Rect& part : rects) {
            Rect placed{part.x + origin.x + bounds.x, part.y + origin.y + bounds.y, part.width, part.height};
            // The highlight is drawn after the body and cut to its clip, so it cannot spill past a
            // partly collapsed item or out of the view.
            if (Rect shown{}; intersects(placed, clip, shown)) sink.fill_rect(shown, style_->selection);
        }
    }
}

// --- pointer ---------------------------------------------------------------------------------

Rect MarkdownView::track() const noexcept {
    return Rect{rect_.x + rect_.width - kScrollbarWidth, rect_.y, kScrollbarWidth, rect_.height};
}

Rect MarkdownView::geometry(std::size_t item) const {
    return Rect{0.0f, 0.0f, content_width(), displayed_height(item)};
}

MarkdownView::Hit MarkdownView::local(std::size_t item, float x, float y) const {
    // No check against the item's bounds: a drag that has left the pressed body still gets
    // coordinates relative to it.
    return Hit{item, x - rect_.x, y - rect_.y + scroll_.offset - tops_[item]};
}

std::optional<MarkdownView::Hit> MarkdownView::hit(float x, float y) const {
    if (items_.empty() || x < rect_.x || x >= rect_.x + rect_.width - kScrollbarWidth || y < rect_.y ||
        y > rect_.y + rect_.height)
        return std::nullopt;
    const float content_y = y - rect_.y + scroll_.offset;
    const auto item_tops_end = tops_.begin() + static_cast<std::ptrdiff_t>(items_.size());
    const auto after = std::upper_bound(tops_.begin(), item_tops_end, content_y);
    if (after == tops_.begin()) return std::nullopt;
    // Zero-height items share a top with the next one: walk back to the one that holds the point.
    for (auto at = after; at != tops_.begin();) {
        --at;
        const auto index = static_cast<std::size_t>(at - tops_.begin());
        if (content_y < tops_[index] + displayed_height(index)) return local(index, x, y);
        // An item with height that ends above the point means the point lies in the gap after it.
        // With items at 0..50 and 58..108, y 54 hits nothing.
        if (displayed_height(index) > 0.0f) break;
    }
    return std::nullopt;
}

std::optional<TextPoint> MarkdownView::text_position(float x, float y) const {
    if (const std::optional<Hit> on = hit(x, y)) {
        const TranscriptBody& body = *items_[on->item].body;
        const SelectableText* text = body.selectable();
        if (!text) return std::nullopt;
        const ui_paint::Point origin = body.selectable_origin();
        if (const auto index = text->index_at(on->x - origin.x, on->y - origin.y)) return TextPoint{on->item, *index};
        // Where the body finds no index, the upper half of the item counts as the start of its
        // text and the lower half as the end.
        return TextPoint{on->item, on->y < displayed_height(on->item) / 2.0f ? 0 : text->text().size()};
    }
    if (items_.empty()) return std::nullopt;
    // A point above the content selects from the very beginning.
    if (y - rect_.y + scroll_.offset < 0.0f) return TextPoint{0, 0};
    const SelectableText* last = items_.back().body->selectable();
    return TextPoint{items_.size() - 1, last ? last->text().size() : 0};
}

bool MarkdownView::pointer_pressed(float x, float y) {
    pressed_link_.reset();
    click_.reset();
    pressed_.reset();
    pointer_ = {x, y};
    // The scrollbar comes first; a press it takes reaches no body and starts no selection.
    if (scrollbar_.press(scroll_, track(), x, y)) return true;
    if (const std::optional<Hit> on = hit(x, y)) {
        pressed_ = on->item;
        MarkdownItem& item = items_[on->item];
        const Rect shape{0.0f, 0.0f, rect_.width - kScrollbarWidth, displayed_height(on->item)};
        PointerAnswer answer = item.body->link_on_pointer({PointerQuery::Kind::kPress, on->x, on->y}, shape);
        switch (answer.kind) {
            case PointerAnswer::Kind::kNone: break;
            case PointerAnswer::Kind::kConsumed: clear_selection(); return true;
            case PointerAnswer::Kind::kToggle:
                toggle(item);
                clear_selection();
                return true;
            // The link is only remembered. The press goes on to start a selection, and the release
            // decides between the two.
            case PointerAnswer::Kind::kLink: pressed_link_ = std::move(answer.link); break;
            case PointerAnswer::Kind::kClick:
                // A click is reported by id, so an item without one has nothing to report. The
                // press point is kept for the slop test.
                if (item.id) click_ = {{*item.id, {x, y}}};
                break;
        }
    }
    anchor_ = focus_ = text_position(x, y);
    selecting_ = anchor_.has_value();
    press_point_ = {x, y};
    dragged_ = false;
    return false;
}

bool MarkdownView::pointer_dragged(float x, float y) {
    pointer_ = {x, y};
    if (pressed_) {
        // The pressed body keeps hearing moves wherever the pointer goes, not only while it is
        // over the body.
        const Hit at = local(*pressed_, x, y);
        items_[*pressed_].body->link_on_pointer({PointerQuery::Kind::kMove, at.x, at.y}, geometry(*pressed_));
    }
    // Once cancelled, the click does not come back when the pointer returns to the press point.
    if (click_ && (std::abs(x - click_->second.x) > kClickSlop || std::abs(y - click_->second.y) > kClickSlop))
        click_.reset();
    if (scrollbar_.is_dragging()) {
        scrollbar_.drag_to(scroll_, track(), y);
        // Dragging the thumb to within half a unit of the end turns following on; anywhere else
        // turns it off.
        follow_ = scroll_.max_offset() - scroll_.offset <= 0.5f;
        return dragged_;
    }
    if (!selecting_) return dragged_;
    const std::optional<TextPoint> at = text_position(x, y);
    // Over a body without selectable text the focus keeps its last place.
    if (!at) return dragged_;
    if (!dragged_ && (std::abs(x - press_point_.x) > kSelectSlop || std::abs(y - press_point_.y) > kSelectSlop))
        dragged_ = true;
    // The focus moves only once the slop has been exceeded, so a slightly shaky press selects
    // nothing.
    if (dragged_) focus_ = at;
    return dragged_;
}

bool MarkdownView::hover(float x, float y) {
    const std::optional<Hit> on = hit(x, y);
    const std::optional<std::size_t> now = on ? std::optional(on->item) : std::nullopt;
    bool repaint = false;
    if (now != hovered_) {
        if (hovered_ && *hovered_ < items_.size()) {
            TranscriptBody& left = *items_[*hovered_].body;
            repaint = left.is_interactive();
            // The body being left hears a move outside itself, which lets it drop its own hover
            // state.
            const PointerAnswer answer = left.link_on_pointer(
                {PointerQuery::Kind::kMove, PointerQuery::kOutside, PointerQuery::kOutside}, geometry(*hovered_));
            repaint = repaint || answer.kind == PointerAnswer::Kind::kConsumed;
        }
        if (now && items_[*now].body->is_interactive()) repaint = true;
    }
    hovered_ = now;
    if (on) {
        const PointerAnswer answer =
            items_[on->item].body->link_on_pointer({PointerQuery::Kind::kMove, on->x, on->y}, geometry(on->item));
        repaint = repaint || answer.kind == PointerAnswer::Kind::kConsumed;
    }
    return repaint;
}

void MarkdownView::take_release(bool report, ViewClick& out) {
    scrollbar_.dragging = 0;
    // The pending state is moved out before the returns below, so no path leaves a press, link or
    // click over for the next release.
    const bool selecting = std::exchange(selecting_, false);
    const bool dragged = std::exchange(dragged_, false);
    // Only a selection made by dragging outlives the release; a plain press clears the old one.
    if (!(selecting && dragged)) clear_selection();
    std::optional<std::size_t> pressed = std::exchange(pressed_, std::nullopt);
    std::optional<std::string> link = std::exchange(pressed_link_, std::nullopt);
    auto click = std::exchange(click_, std::nullopt);
    if (pressed && *pressed < items_.size()) {
        MarkdownItem& item = items_[*pressed];
        // A cancelled press still sends the body a release, but at NaN, which tells it to take no
        // action for the press.
        const Hit at = report ? local(*pressed, pointer_.x, pointer_.y) : Hit{*pressed, NAN, NAN};
        const PointerAnswer answer =
            item.body->link_on_pointer({PointerQuery::Kind::kRelease, at.x, at.y}, geometry(*pressed));
        // The body's answer outranks a drag, a remembered link and an item click, in that order of
        // the checks below.
        if (answer.kind == PointerAnswer::Kind::kConsumed) {
            out = ViewClick{ViewClick::Kind::kConsumed};
            return;
        }
        if (answer.kind == PointerAnswer::Kind::kToggle) {
            toggle(item);
            clear_selection();
            out = ViewClick{ViewClick::Kind::kConsumed};
            return;
        }
    }
    const ViewClick item_click = click ? ViewClick{ViewClick::Kind::kItem, {}, click->first} : ViewClick{};
    // A link counts in a body without selectable text too (no selection starts there).
    if (selecting && dragged) out = ViewClick{ViewClick::Kind::kConsumed};
    else out = link ? ViewClick{ViewClick::Kind::kLink, std::move(*link)} : item_click;
}

void MarkdownView::toggle(MarkdownItem& item) {
    item.collapsed = !item.collapsed;
    // Flips bit 0 of the state word along with the flag: a collapsed item with state 0 becomes
    // expanded with state 1.
    item.extra ^= 1u;
    item.body->set_item_state(item.extra);
    item.measured_width = NAN;
    // The index comes from the item's address, so `item` has to be an element of items_, not a
    // copy.
    measure_queue_.push_back(static_cast<std::size_t>(&item - items_.data()));
}

ViewClick MarkdownView::pointer_released() {
    ViewClick out;
    take_release(true, out);
    return out;
}

void MarkdownView::cancel_pointer() {
    ViewClick ignored;
    take_release(false, ignored);
}

// A press without a drag leaves both points equal, which counts as no selection.
bool MarkdownView::has_selection() const { return anchor_ && focus_ && *anchor_ != *focus_; }

std::string MarkdownView::selected_text() const {
    if (!has_selection()) return {};
    const TextPoint from = std::min(*anchor_, *focus_), to = std::max(*anchor_, *focus_);
    std::string out;
    bool first_part = true;
    for (std::size_t index = from.item; index <= to.item && index < items_.size(); ++index) {
        const SelectableText* selectable = items_[index].body->selectable();
        if (!selectable) continue;
        // Selection offsets count the bytes of image placeholders, so each part is cut from the
        // full text first and the placeholders are removed at the end.
        const std::string text = selectable->text();
        const std::size_t start = char_boundary(text, index == from.item ? from.offset : 0);
        const std::size_t stop = char_boundary(text, index == to.item ? to.offset : text.size());
        if (start >= stop) continue;
        // Separates only parts that contributed text, so skipped items leave no extra blank lines.
        if (!first_part) out += "\n\n";
        first_part = false;
        out.append(text, start, stop - start);
    }
    // Images stand in the text as U+FFFC; a copy leaves them out.
    for (std::size_t at; (at = out.find("\xEF\xBF\xBC")) != std::string::npos;) out.erase(at, 3);
    return out;
}

}  // namespace velmar::markdown
