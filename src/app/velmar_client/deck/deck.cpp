/*
 * Shows one page at a time inside a rectangle and pushes or fades between them; pages are numbered
 * from 1, and 0 stands for the dashboard. A switch away from the dashboard first waits in pending_
 * for a snapshot to slide out, while other switches start a motion at once or jump. In each step
 * tick comes before frame: tick ends finished motions and steps the resting page, then frame lays
 * out, hands over held keys, repaints stale pages and returns the cards. dirty_ collects the
 * reasons to draw again, and a cache per page decides whether its record can be reused.
 */
#include "app/velmar_client/deck/deck.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"
#include "base/panic.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_view/records/retained.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "platform/event_loop.hpp"

namespace velmar::velmar_client {

using ui_paint::Point;
using ui_paint::Rect;

namespace {
std::array<float, 3> clear_of(const ui_paint::Theme& theme) {
    return {static_cast<float>(theme.clear[0]), static_cast<float>(theme.clear[1]), static_cast<float>(theme.clear[2])};
}
}  // namespace

// Only the exact text "fade" selects the fade. A missing value or another spelling such as "Fade"
// leaves the push.
bool deck_motion_is_fade(std::optional<std::string_view> value) { return value == "fade"; }

std::string deck_motion_banner(bool slide_fade) {
    return fmt::format("[deck] switch motion: {} (DASH_DECK_MOTION=fade for the alternative; [M] cycles)",
                       slide_fade ? "slide-fade" : "push");
}

bool is_deck_motion_key(std::string_view key_name, std::uint32_t modifiers) {
    if (key_name != "M" && key_name != "m") return false;
    // Ctrl or Alt alone still counts as the key. Only both together are refused, the combination
    // AltGr produces on Windows.
    return !((modifiers & platform::kModControl) && (modifiers & platform::kModAlt));
}

Deck::Deck(LookSource look, bool slide_fade, std::shared_ptr<const ui_paint::IconSource> icons, Options options)
    : look_(std::move(look)), icons_(std::move(icons)), options_(std::move(options)), slide_fade_(slide_fade) {
    // Checks the member, because the parameter has already been moved from.
    VELMAR_ASSERT(icons_ != nullptr, "the deck paints its pages with an icon source");
    if (!options_.clock_ms) options_.clock_ms = [] { return dashboard::clock_now_ms(); };
    options_.say = say_or_stderr(std::move(options_.say));
    // Remembering the starting colours lets place() tell a later change of look from the look the
    // deck began with.
    const ui_paint::Theme theme = ui_paint::Theme::derive(look_());
    background_ = theme.background;
    clear_ = clear_of(theme);
}

Deck::~Deck() = default;

std::uint64_t Deck::add_page(std::unique_ptr<DeckPage> page) {
    pages_.push_back(std::move(page));
    // pages_ and caches_ grow together, so page n has its cache at n - 1. The new size is also the
    // new page's number: the first page added gets 1.
    caches_.emplace_back();
    return pages_.size();
}

DeckPage& Deck::page(std::uint64_t index) const {
    VELMAR_ASSERT(index >= 1 && index <= pages_.size(), "a deck page index is 1..page count");
    return *pages_[index - 1];
}


// --- placement and layout ---------------------------------------------------------------------

void Deck::place(const Rect& rect, float scale, FontSystem& fonts) {
    const bool moved = rect.x != rect_.x || rect.y != rect_.y || rect.width != rect_.width ||
                       rect.height != rect_.height || scale != scale_;
    rect_ = rect;
    scale_ = scale;
    // The look is asked for again on each placement, so a colour change is noticed here even when
    // the rectangle and scale stay the same.
    const ui_paint::Theme theme = ui_paint::Theme::derive(look_());
    const std::array<float, 3> clear = clear_of(theme);
    const ui_paint::Linear& bg = theme.background;
    if (bg != background_ || clear != clear_) {
        background_ = bg;
        clear_ = clear;
        dirty_ = true;
    }
    if (moved) dirty_ = true;
    // Called even when nothing moved: the layout keys skip pages whose size, header and scale are
    // unchanged.
    layout_cards(fonts);
}

Deck::ContentSize Deck::content_size() const noexcept {
    // max() keeps a NaN as it came, so a broken size shows instead of hiding as 1.
    const auto clamp = [](float value) { return std::isnan(value) ? value : std::max(value, 1.0f); };
    // The inset comes off both sides. With an inset of 8, a width of 300 leaves 284, and a width
    // of 10 would leave -6 and becomes 1.
    return {clamp(rect_.width - 2.0f * inset_), clamp(rect_.height - 2.0f * inset_)};
}

bool Deck::visible(std::uint64_t page) const noexcept {
    // At rest only the current page counts. During a switch every layer does, so the page being
    // left is still laid out and painted until the motion ends.
    if (!motion_) return page != 0 && page == current_;
    return std::any_of(motion_->entries.begin(), motion_->entries.end(),
                       [page](const DeckLayer& layer) { return layer.card_id == page; });
}

void Deck::layout_cards(FontSystem& fonts) {
    const ContentSize size = content_size();
    const std::size_t count = std::min(pages_.size(), caches_.size());
    for (std::uint64_t page = 1; page <= count; ++page) {
        // Hidden pages are skipped and keep their old key. If the size changed meanwhile, the
        // mismatch makes them lay out when they are next shown.
        if (!visible(page)) continue;
        LayoutKey& key = caches_[page - 1].layout;
        const bool same = key.valid && key.width == size.width && key.height == size.height &&
                          key.header == header_ && key.scale == scale_;
        if (same) continue;
        pages_[page - 1]->layout(size.width, size.height, header_, fonts);
        key = LayoutKey{true, size.width, size.height, header_, scale_};
        // A new layout makes the painted record out of date. Clearing this mark is what makes
        // frame() repaint the page, even when it is not the current one.
        caches_[page - 1].painted = false;
    }
}

void Deck::set_header(const HeaderMetrics& header, FontSystem& fonts) {
    if (header == header_) return;
    header_ = header;
    // The header is part of the layout key, so visible pages are laid out again here and hidden
    // ones when they next appear.
    layout_cards(fonts);
    dirty_ = true;
}

float Deck::header_extent() const {
    const auto extent_of = [this](std::uint64_t page) {
        return page >= 1 && page <= pages_.size() ? pages_[page - 1]->header_extent() : 0.0f;
    };
    float extent = 0.0f;
    if (!motion_) {
        extent = extent_of(current_);
    } else {
        // While pages move, the widest header among the target and the layers counts. The
        // dashboard, number 0, contributes nothing.
        extent = extent_of(motion_->target);
        for (const DeckLayer& layer : motion_->entries) {
            const float other = extent_of(layer.card_id);
            if (other > extent) extent = other;  // a NaN never wins
        }
    }
    // The result is the header's right edge in the deck's outer coordinates, not a width: with the
    // rectangle at x 40, an inset of 8 and an extent of 200 it is 248. A zero, negative or NaN
    // extent gives 0.
    return extent > 0.0f ? rect_.x + inset_ + extent : 0.0f;
}

void Deck::restyle(FontSystem& fonts) {
    const std::size_t count = std::min(pages_.size(), caches_.size());
    for (std::size_t at = 0; at < count; ++at) {
        pages_[at]->restyle(fonts);
        // Hidden pages are restyled too, but the layout below reaches only visible ones. The
        // cleared key makes the others lay out when shown, even at an unchanged size.
        caches_[at].layout.valid = false;
    }
    layout_cards(fonts);
}

void Deck::relayout_fonts(const Fonts& fonts) {
    // Without fonts there is nothing to restyle with, and only a redraw is asked for.
    if (fonts) restyle(*fonts);
    dirty_ = true;
}

void Deck::apply_look(const LookCell& look) {
    // Only the motion setting is taken from the look here; colours are picked up by the next
    // place().
    set_reduced_motion(look.reduced_motion);
    dirty_ = true;
}

// --- frames -----------------------------------------------------------------------------------

void Deck::tick(float elapsed) {
    const double now = options_.clock_ms();
    // current_ already names the target while a motion runs, so dropping the motion is enough to
    // bring that page to rest. It then gets its first tick further down in this same call.
    if (motion_ && !dashboard::blend_running(motion_->blend, now)) {
        motion_.reset();
        dirty_ = true;
    }
    if (pending_ && now - pending_since_ms_ >= kSnapshotWaitMs) {
        // Copied before pending_ is cleared, and cleared before the jump, because jump_to leaves
        // the wait untouched.
        const std::uint64_t target = *pending_;
        options_.say(fmt::format("[deck] no dashboard snapshot within {} ms; switching to section {} without the slide",
                                 kSnapshotWaitMs, target));
        pending_.reset();
        snapshot_wanted_ = false;
        snapshot_requested_ = false;  // a later switch asks again
        jump_to(target);
    }
    if (!motion_ && current_ != 0) {
        // The page's tick stands on the left of the || so that it runs even when held keys already
        // ask for a frame.
        wants_frame_ = pages_[current_ - 1]->tick(elapsed) || !held_keys_.empty();
        ticked_at_rest_ = true;
    } else {
        // A waiting switch keeps asking for frames because the time limit above is only checked in
        // tick(). A running motion is not counted here; animating() reports it.
        wants_frame_ = pending_.has_value() || !held_keys_.empty();
        ticked_at_rest_ = false;
    }
}

std::array<float, 7> Deck::look_key() const noexcept {
    return {clear_[0], clear_[1], clear_[2], background_[0], background_[1], background_[2], background_[3]};
}

std::optional<DeckFrame> Deck::frame(FontSystem& fonts) {
    // The dashboard at rest needs nothing from the deck, so there is no frame and the redraw mark
    // is settled.
    if (!motion_ && current_ == 0) {
        dirty_ = false;
        return std::nullopt;
    }
    layout_cards(fonts);
    std::vector<std::uint64_t> shown;
    if (!motion_) {
        shown.push_back(current_);
    } else {
        for (const DeckLayer& layer : motion_->entries) shown.push_back(layer.card_id);
    }
    // Runs after layout and before painting: the keys set dirty_, so the current page is repainted
    // with the typed text in this very frame.
    give_held_keys(fonts);
    const ContentSize size = content_size();
    const std::array<float, 7> key = look_key();
    DeckFrame out;
    for (const std::uint64_t page : shown) {
        if (page == 0) {
            // The snapshot is measured in device pixels and cards are not, hence the division:
            // 1200 pixels at scale 1.5 make a card 800 wide. Without a snapshot the dashboard
            // layer is left out.
            if (snapshot_size_) {
                out.cards.push_back({Rect{0.0f, 0.0f, static_cast<float>(snapshot_size_->first) / scale_,
                                          static_cast<float>(snapshot_size_->second) / scale_},
                                     0, nullptr});
            }
            continue;
        }
        if (page > std::min(pages_.size(), caches_.size())) continue;
        PageCache& cache = caches_[page - 1];
        const bool stale = !cache.ever_painted || !cache.painted || cache.painted_width != size.width ||
                           cache.painted_height != size.height || cache.look_key != key;
        const bool is_current = !motion_ && page == current_;
        // A page in motion is painted only when stale, so sliding reuses its record. At rest,
        // dirty_ forces the current page, and without it the page itself is asked.
        const bool paint = dirty_ ? (stale || is_current) : (stale || (is_current && pages_[page - 1]->needs_paint()));
        if (paint) repaint(page, fonts);
        // Follows the repaint because that may put another record into cache.retained.current.
        out.cards.push_back(
            {Rect{rect_.x + inset_, rect_.y + inset_, size.width, size.height}, page, cache.retained.current});
    }
    dirty_ = false;
    out.motion = motion_;
    out.corner_radius = corner_radius_;
    return out;
}

void Deck::give_held_keys(FontSystem& fonts) {
    // The page was ticked in this frame's step before its frame: it has taken its model.
    if (held_keys_.empty() || !page_shown() || !ticked_at_rest_) return;
    DeckPage& page = *pages_[current_ - 1];
    // The queue is emptied before the first key is delivered, and the keys go out in the order
    // they were typed. Whether the page takes a key no longer matters, since the window was
    // already told it was consumed.
    for (const platform::Event& event : std::exchange(held_keys_, {})) (void)page.key(event, fonts);
    dirty_ = true;
}

// The handle is renewed from the page's current record, and repaint() releases it before writing.
const dashboard::RasterHandle& Deck::page_raster(std::uint64_t page) {
    VELMAR_ASSERT(page >= 1 && page <= caches_.size(), "a deck page's raster is asked for a page the deck holds");
    PageCache& cache = caches_[page - 1];
    return cache.handle.of(cache.retained.current);
}

void Deck::repaint(std::uint64_t page, FontSystem& fonts) {
    PageCache& cache = caches_[page - 1];
    DeckPage& target = *pages_[page - 1];
    const ContentSize size = content_size();
    const Rect content{0.0f, 0.0f, size.width, size.height};
    // Without the scene's reference the page is written in place unless a renderer still draws it.
    cache.handle.release();
    dashboard::Retained& record = dashboard::RetainedPool::writable(cache.retained, *return_queue_, fresh_allocations_);

    enum class Layer { kBody, kOverlay, kPopups };
    // Body, overlay and popups are painted the same way into separate parts of one record. The
    // scratch list glyphs_ is shared by the three, so a layer's glyphs are copied out before the
    // next layer starts.
    const auto paint_layer = [&](ui_paint::Painter& painter, ui_paint::Records& records, Layer layer) {
        painter.vertices.clear();
        painter.set_opacity(1.0f);
        records.clear();
        // The clip is in device pixels, while the content rectangle given to the page is unscaled.
        // The page gets the scale alongside to convert between them.
        ui_paint::PainterSink sink(painter, records, *icons_, Point{0.0f, 0.0f},
                                   Rect{0.0f, 0.0f, size.width * scale_, size.height * scale_});
        sink.scale = scale_;
        switch (layer) {
            case Layer::kBody: target.paint(sink, content, scale_, fonts); break;
            case Layer::kOverlay: target.paint_overlay(sink, content, scale_, fonts); break;
            case Layer::kPopups: target.paint_popups(sink, content, scale_, fonts); break;
        }
        ui_paint::Records::emit_glyphs(records, fonts, glyphs_);
        const bool body = layer == Layer::kBody, overlay = layer == Layer::kOverlay;
        dashboard_view::append_vertices(painter.vertices,
                                        body ? record.over_rects : overlay ? record.overlay_rects : record.popup_rects);
        dashboard_view::append_ops(records.shapes, body ? record.ops : overlay ? record.overlay_ops : record.popup_ops);
        dashboard_view::append_glyphs(glyphs_, body ? record.glyphs : overlay ? record.overlay_glyphs : record.popup_glyphs);
        painter.vertices.clear();
        records.clear();
    };
    paint_layer(cache.body, cache.body_records, Layer::kBody);
    paint_layer(cache.overlay, cache.overlay_records, Layer::kOverlay);
    paint_layer(cache.popups, cache.popup_records, Layer::kPopups);
    record.content_width = size.width;
    record.content_height = size.height;
    record.background = clear_;
    // Comes after the layers, size and background are in the record. The generation then marks the
    // new content, since a record written in place keeps its address.
    record.rebuild();
    ++record.generation;
    // These marks are what frame() compares against. One left unset here would make the page count
    // as stale again in the next frame.
    cache.ever_painted = cache.painted = true;
    cache.look_key = look_key();
    cache.painted_width = size.width;
    cache.painted_height = size.height;
}

std::optional<DeckPort::Switch> Deck::switch_target() const {
    // A switch still waiting for its snapshot has no motion yet and reports nothing.
    if (!motion_) return std::nullopt;
    return Switch{motion_->blend.start_ms, motion_->blend.duration_ms, motion_->blend.from, motion_->blend.to};
}

// Judged by the given time, so it can turn false before tick() has removed the finished motion.
bool Deck::animating(double now_ms) const { return motion_ && dashboard::blend_running(motion_->blend, now_ms); }

bool Deck::page_busy() const { return page_shown() && pages_[current_ - 1]->wants_frame(); }

bool Deck::page_owes_content() const { return page_shown() && pages_[current_ - 1]->needs_paint(); }

std::uint64_t Deck::held_work() const {
    std::uint64_t total = 0;
    // Pages out of sight are included, so work started on a page still counts after the deck has
    // moved on.
    for (const auto& page : pages_) total += page->job_word();
    return total;
}

// --- input ------------------------------------------------------------------------------------

bool Deck::inside(float x, float y) const noexcept {
    return x >= rect_.x && x <= rect_.x + rect_.width && y >= rect_.y && y <= rect_.y + rect_.height;
}

// Turns outer coordinates into the page's own: with the rectangle at x 40 and an inset of 8, x 50
// becomes 2. Points on the inset border or outside come out negative or beyond the content size.
Point Deck::page_point(float x, float y) const noexcept { return {x - (rect_.x + inset_), y - (rect_.y + inset_)}; }

bool Deck::press(float x, float y, FontSystem& fonts, std::uint32_t modifiers) {
    // A press outside the rectangle still goes to the page while a popup is open, as a popup may
    // have to react to it.
    if ((!motion_ && current_ == 0) || (!inside(x, y) && !popup_open())) return false;
    if (motion_) return true;  // a switch swallows presses
    last_pointer_ = page_point(x, y);
    // From here until release or reset, moves reach the page even outside the rectangle, so a drag
    // can cross the edge.
    captured_ = true;
    pages_[current_ - 1]->press(last_pointer_, fonts, modifiers);
    dirty_ = true;
    return true;
}

bool Deck::secondary_press(float x, float y, FontSystem& fonts) {
    if ((!motion_ && current_ == 0) || !inside(x, y)) return false;
    // During a switch the press is swallowed without reaching a page. Unlike a primary press, this
    // one captures nothing.
    if (page_shown()) {
        pages_[current_ - 1]->secondary_press(page_point(x, y), fonts);
        dirty_ = true;
    }
    return true;
}

bool Deck::pointer_move(float x, float y, FontSystem& fonts) {
    if (!page_shown()) return false;
    DeckPage& shown = *pages_[current_ - 1];
    if (captured_ || inside(x, y)) {
        hovering_ = true;
        last_pointer_ = page_point(x, y);
        const bool changed = shown.pointer_move(last_pointer_, fonts);
        dirty_ = dirty_ || changed;
        return changed;
    }
    // The page hears that the pointer left once, not on each further move outside.
    if (!hovering_) return false;
    hovering_ = false;
    const bool changed = shown.leave(fonts);
    dirty_ = dirty_ || changed;
    return changed;
}

bool Deck::release(FontSystem& fonts) {
    // The capture ends even if a switch has hidden the page meanwhile. The caller still gets true,
    // because the matching press was the deck's.
    const bool was = std::exchange(captured_, false);
    if (was && page_shown()) {
        // The page hears the release where it last saw the pointer, even when it ended outside.
        pages_[current_ - 1]->release(last_pointer_, fonts);
        dirty_ = true;
    }
    return was;
}

bool Deck::wheel(float x, float y, float delta, std::uint32_t modifiers, FontSystem& fonts) {
    if (!inside(x, y) || (!motion_ && current_ == 0)) return false;
    if (motion_) return true;
    const bool handled = pages_[current_ - 1]->wheel(page_point(x, y), delta, modifiers, fonts);
    dirty_ = dirty_ || handled;
    return handled;
}

std::uint8_t Deck::cursor_at(float x, float y) const {
    if (!page_shown() || !inside(x, y)) return kCursorArrow;
    return pages_[current_ - 1]->cursor_at(page_point(x, y));
}

bool Deck::header_hit(float x, float y) const {
    if (!page_shown() || !inside(x, y)) return false;
    const Point at = page_point(x, y);
    // Only points above the bar's height are put to the page. Content below never counts as
    // header.
    return at.y < header_.bar_height() && pages_[current_ - 1]->header_hit(at);
}

bool Deck::key(const platform::Event& event, FontSystem& fonts) {
    // The page being slid to (or waiting for the slide's snapshot) has the keyboard already: a
    // person types as soon as they have picked the section, and those letters are the field's.
    const std::uint64_t target = keyboard_page();
    if (target == 0) return false;
    DeckPage& page = *pages_[target - 1];
    // What is typed (characters, the blank, editing keys) waits for the field; F12, Escape and
    // the Ctrl chords are the window's and act at once, as they would over a field at rest.
    const bool typed = event.kind == platform::EventKind::kText ||
                       (event.kind == platform::EventKind::kKey && event.text != "F12" && event.text != "Escape" &&
                        (event.modifiers & platform::kModControl) == 0);
    // Also true for a page that has come to rest but not been ticked, and while earlier keys wait.
    // Otherwise a new letter could overtake those still in the queue.
    const bool switching = !page_shown() || !ticked_at_rest_ || !held_keys_.empty();
    if (switching && typed && page.takes_text()) {
        held_keys_.push_back(event);
        // Asks for another frame, since held keys are only handed over from frame().
        wants_frame_ = true;
        return true;
    }
    if (!page_shown()) return false;
    const bool taken = page.key(event, fonts);
    dirty_ = dirty_ || taken;
    if (taken) return true;
    // The key of a character the page's field is about to take as text is the field's too: it
    // never doubles as one of the window's letters.
    return event.kind == platform::EventKind::kKey && event.flag && page.takes_text() &&
           types_text(key_event_from_name(event.text, true, event.repeat), event.modifiers);
}

std::string Deck::field_text() const { return page_shown() ? pages_[current_ - 1]->field_text() : std::string(); }

bool Deck::pointer_left(FontSystem& fonts) {
    hovering_ = false;
    if (!page_shown()) return false;
    const bool changed = pages_[current_ - 1]->leave(fonts);
    dirty_ = dirty_ || changed;
    return changed;
}

bool Deck::pointer_reset(FontSystem& fonts) {
    // The drag is cancelled before the page hears that the pointer left, and without a release
    // that could complete it.
    if (captured_ && page_shown()) pages_[current_ - 1]->cancel(fonts);
    captured_ = false;
    return pointer_left(fonts);
}

// --- switching --------------------------------------------------------------------------------

void Deck::jump_to(std::uint64_t target) {
    motion_.reset();
    // The new page has not been ticked yet, so held keys wait until its first tick has run.
    ticked_at_rest_ = false;
    current_ = target;
    dirty_ = true;
}

bool Deck::go_to_section(std::uint64_t target) {
    // Numbers past the last page are refused with no change, while 0 is valid and leads back to
    // the dashboard.
    if (target > pages_.size()) return false;
    // What was typed for the section left before it came to rest is not the next one's.
    if (target != keyboard_page()) held_keys_.clear();
    // Returning to the dashboard while a switch waits just cancels the wait. A snapshot request
    // already taken stays open, and its report then finds no target and only records the size.
    if (target == 0 && current_ == 0 && pending_) {
        pending_.reset();
        snapshot_wanted_ = false;
        return true;
    }
    // A repeated request for the section already shown, being moved to or waited for succeeds
    // without restarting anything.
    if (target == pending_.value_or(current_)) return true;
    if (current_ == 0 && !motion_) {
        // Without motion the snapshot would only feed a slide nobody sees.
        if (reduced_motion_) {
            jump_to(target);
            return true;
        }
        if (!pending_) pending_since_ms_ = options_.clock_ms();  // a replaced target keeps the first wait
        pending_ = target;
        snapshot_wanted_ = true;
        return true;
    }
    advance_motion(target);
    return true;
}

void Deck::advance_motion(std::uint64_t target) {
    if (reduced_motion_) {
        jump_to(target);
        return;
    }
    const double now = options_.clock_ms();
    std::vector<DeckLayer> layers;
    if (motion_) {
        // A switch that interrupts another starts from where the layers stand now, so nothing
        // jumps on screen.
        for (const dashboard::FlightCard& card : deck_layers_at(*motion_, now))
            layers.push_back({card.card_id, card.offset, card.opacity});
    } else {
        layers.push_back({current_, 0.0f, 1.0f});
    }
    const bool has_target = std::any_of(layers.begin(), layers.end(),
                                        [target](const DeckLayer& layer) { return layer.card_id == target; });
    // A target already among the layers, as when turning back halfway, continues from its present
    // place. A new one enters from the right if its number is higher than the current one, else
    // from the left: at width 800, going from 1 to 3 starts it at +800 and from 3 to 1 at -800.
    // The fade uses a fixed shift and starts transparent.
    if (!has_target) {
        const float shift = slide_fade_ ? kFadeShift : rect_.width;
        layers.push_back({target, target > current_ ? shift : -shift, slide_fade_ ? 0.0f : 1.0f});
    }
    const bool from_dashboard =
        std::any_of(layers.begin(), layers.end(), [](const DeckLayer& layer) { return layer.card_id == 0; });
    if (from_dashboard) {
        const auto device = [this](float edge) { return static_cast<std::uint32_t>(std::lround(edge * scale_)); };
        const std::pair<std::uint32_t, std::uint32_t> window{device(rect_.x + rect_.width),
                                                             device(rect_.y + rect_.height)};
        // The snapshot has to match the window's right and bottom edges in device pixels: x 50
        // plus width 750 at scale 1.5 expects 1200. An old size, or no snapshot at all, turns the
        // slide into a jump, also on the way back to the dashboard.
        if (snapshot_size_ != window) {
            jump_to(target);
            return;
        }
    }
    DeckMotion motion;
    motion.entries = std::move(layers);
    motion.blend = dashboard::Blend{.start_ms = now,
                                    .duration_ms = slide_fade_ ? kFadeMs : kPushMs,
                                    .from = 0.0f,
                                    .to = 1.0f,
                                    .easing = static_cast<std::uint8_t>(dashboard::Easing::kSmootherstep)};
    motion.target = target;
    motion.span = rect_.width;
    motion.fade = slide_fade_;
    motion_ = std::move(motion);
    // current_ names the target from the first moment of the motion, so code that wants the page
    // at rest has to check motion_ as well.
    current_ = target;
    ticked_at_rest_ = false;
    dirty_ = true;
}

bool Deck::take_snapshot_request() {
    // One wait yields one request: later calls return false until the snapshot is reported or the
    // wait times out.
    if (!snapshot_wanted_ || snapshot_requested_) return false;
    snapshot_requested_ = true;
    return true;
}

void Deck::snapshot_reported(std::uint32_t width, std::uint32_t height) {
    snapshot_wanted_ = false;
    snapshot_requested_ = false;
    snapshot_size_ = {width, height};
    // The size is stored first because advance_motion compares it with the window. If the switch
    // was cancelled meanwhile, no motion starts.
    if (const std::optional<std::uint64_t> target = std::exchange(pending_, std::nullopt)) advance_motion(*target);
}

std::string Deck::toggle_motion() {
    // Takes effect with the next switch; a running motion keeps the style it was started with.
    slide_fade_ = !slide_fade_;
    return fmt::format("[deck] switch motion: {}", slide_fade_ ? "slide-fade" : "push");
}

void Deck::set_reduced_motion(bool reduced) {
    reduced_motion_ = reduced;
    if (!reduced) return;
    if (motion_) {
        // The target is already current, so dropping the motion shows it in place at once.
        motion_.reset();
        dirty_ = true;
    }
    // A wait for the snapshot would only delay a switch that no longer slides.
    if (const std::optional<std::uint64_t> target = std::exchange(pending_, std::nullopt)) {
        snapshot_wanted_ = false;
        jump_to(*target);
    }
}

}  // namespace velmar::velmar_client
