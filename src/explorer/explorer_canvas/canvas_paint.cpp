// Painting, hit-testing and the pointer on an installed layout, and the per-frame animation step.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ease.hpp"
#include "explorer/explorer_canvas/canvas.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::explorer_canvas {

namespace {

// Edges cross the whole canvas, so they get a clip rectangle reaching a million units each way,
// while card contents are clipped to their card.
constexpr Rect kUnclipped{-1000000.0f, -1000000.0f, 2000000.0f, 2000000.0f};
constexpr float kEdgeWidth = 1.4f;

float clamp01(float u) { return std::min(std::max(u, 0.0f), 1.0f); }

// The configured alpha is replaced, not multiplied, so callers pass the product with the fade, as
// in ink.ink.a * m.
ui_paint::Rgba paint_colour(const explorer::Rgba& colour, float alpha) {
    return ui_paint::Rgba{colour.r, colour.g, colour.b, alpha};
}

ui_paint::Rgba with_alpha(ui_paint::Rgba colour, float alpha) {
    colour.a = alpha;
    return colour;
}

void stroke_edge(ui_paint::PaintSink& sink, const CanvasEdge& edge, ui_paint::Rgba ink) {
    if (edge.points.size() < 2) return;
    if (!edge.dashed) {
        sink.polyline(edge.points, kEdgeWidth, kUnclipped, ink);
        return;
    }
    // The dashes were cut when the layout was built, so painting only strokes them one by one.
    for (const std::vector<Point>& dash : edge.dashes) sink.polyline(dash, kEdgeWidth, kUnclipped, ink);
}

}  // namespace


// Outside a transition the huge value drives every clamped fraction to 1, so paint() needs no
// separate path for a settled layout.
float GraphCanvas::clock() const {
    return transition_running_ ? transition_elapsed_ : std::numeric_limits<float>::max();
}

// Paints in layout coordinates and never reads the camera, so zoom and pan must already be applied
// to the sink. The transition runs in overlapping steps: old edges fade out by 0.18 s, leaving
// cards by 0.28 s, entering cards are solid at 0.42 s, movement ends at 0.52 s, and the new edges
// then fade in until 0.88 s, which is kTransitionSeconds. Edges go first so that cards cover them.
void GraphCanvas::paint(ui_paint::PaintSink& sink, std::span<const explorer::KindSpec> kinds,
                        const ExplorerMetrics& metrics, const CanvasStyle& style, bool dark) const {
    const CanvasLayout& shown = *layout_;
    const float t = clock();
    if (transition_running_ && !shown.old_edges.empty()) {
        // At 0.09 s half of the edge colour's own alpha is left; from 0.18 s on, nothing is drawn.
        const float alpha = std::max((1.0f - std::min(t / 0.18f, 1.0f)) * style.edge.a, 0.0f);
        if (alpha > 0)
            for (const CanvasEdge& edge : shown.old_edges) stroke_edge(sink, edge, with_alpha(style.edge, alpha));
    }
    // Zero until the cards have stopped at 0.52 s, then rising: 0.70 s gives 0.18 / 0.36 = 0.5.
    const float edge_factor = transition_running_ ? clamp01((t - 0.52f) / 0.36f) : 1.0f;
    for (const CanvasEdge& edge : shown.edges) {
        const bool touches = selected && (*selected == edge.from || *selected == edge.to);
        const ui_paint::Rgba ink = touches ? style.edge_selected : style.edge;
        const float alpha = std::max(ink.a * edge_factor, 0.0f);
        if (alpha > 0) stroke_edge(sink, edge, with_alpha(ink, alpha));
    }
    if (shown.cards.empty() || shown.labels.empty()) return;

    const float f = smoothstep(clamp01(t / 0.52f));
    const float enter = clamp01(t / 0.42f), leave = clamp01(t / 0.28f);
    // Labels were measured with the metrics of the last install. Newer metrics would place text
    // and icons at odds with the card sizes until the next install.
    const ExplorerMetrics& text = metrics_ ? *metrics_ : metrics;
    for (const CanvasCard& card : shown.cards) {
        auto found = shown.labels.find(card.id);
        if (found == shown.labels.end()) continue;
        const CardLabel& label = *found->second;
        float m = 1.0f;
        // Entering cards appear quickly and settle slowly: at 0.21 s, enter is 0.5 and the opacity
        // already 0.75.
        if (card.state == CardState::kEnters) m = 1.0f - (1.0f - enter) * (1.0f - enter);
        // Leaving cards fade slowly at first: at 0.14 s, leave is 0.5 and the opacity still 0.75.
        // At 0.28 s it reaches 0 and the card is skipped.
        if (card.state == CardState::kLeaves) m = 1.0f - leave * leave;
        if (m <= 0) continue;
        // Only the position is interpolated; the size comes from the label throughout. Rounding
        // puts the corner on whole layout units.
        const Rect rect{std::round(card.from.x + (card.to.x - card.from.x) * f),
                        std::round(card.from.y + (card.to.y - card.from.y) * f), label.width, label.height};
        // A node's kind may lie beyond the configured list, so the index is checked before kinds
        // is read. Such cards use the style's fallback colours and get no icon.
        const bool known = label.kind < kinds.size();
        const explorer::KindInk* kind_ink = known ? &kinds[label.kind].ink : nullptr;
        const explorer::InkTriple& ink = kind_ink ? (dark ? kind_ink->dark : kind_ink->light) : style.card;
        const bool is_selected = selected == card.id;
        const bool is_hovered = hovered == card.id;
        if (is_selected) {
            // The halo extends 3 units past the card on each side, and its radius grows by the
            // same 3 so that the corners stay concentric. It is filled before the card, which
            // leaves only the rim visible.
            const float r = style.radius + 3.0f;
            sink.fill_rounded_rect(Rect{rect.x - 3, rect.y - 3, rect.width + 6, rect.height + 6}, ui_paint::Radii{r, r, r, r},
                                   with_alpha(style.halo, std::max(style.halo.a * m, 0.0f)));
        }
        const explorer::Rgba& fill = is_hovered ? ink.fill_hover : ink.fill;
        const ui_paint::Rgba border = paint_colour(ink.ink, ink.ink.a * m);
        const float r = style.radius;
        sink.fill_framed_rect(rect, is_selected ? 2.0f : 1.0f, ui_paint::Radii{r, r, r, r}, border,
                              paint_colour(fill, fill.a * m));
        const float padding = text.card_padding;
        float title_x = rect.x + padding;
        if (known && kinds[label.kind].icon) {
            sink.icon(*kinds[label.kind].icon, Rect{rect.x + padding, rect.y + padding, text.icon_size, text.icon_size},
                      rect, border);
            title_x += text.icon_size + 6.0f;
        }
        sink.text(label.title.buffer(), title_x, rect.y + padding - 2.0f, rect, border);
        if (label.subtitle) {
            sink.text(label.subtitle->buffer(), rect.x + padding, rect.y + padding + text.card_title_size + 6.0f, rect,
                      paint_colour(ink.ink, std::max(ink.ink.a * 0.75f * m, 0.0f)));
        }
    }
}

std::optional<std::string> GraphCanvas::hit(double x, double y) const {
    const CanvasLayout& shown = *layout_;
    // Cards of an older model must not be picked, as their ids may no longer exist in the current
    // one.
    if (layout_generation_ != model_generation_ || shown.cards.empty()) return std::nullopt;
    // Undoes the camera: with zoom 0.5 and pan 100, canvas x 300 is layout x (300 - 100) / 0.5 =
    // 400.
    const float px = (static_cast<float>(x) - camera_.pan_x) / camera_.zoom;
    const float py = (static_cast<float>(y) - camera_.pan_y) / camera_.zoom;
    // The same easing as in paint(), so a moving card is hit where it is drawn, apart from paint's
    // rounding. Change both together.
    const float f = transition_running_ ? smoothstep(clamp01(transition_elapsed_ / 0.52f)) : 1.0f;
    // Walks backwards because the card painted last lies on top. Cards fading out are passed over,
    // so the pointer reaches what is beneath them.
    for (auto card = shown.cards.rbegin(); card != shown.cards.rend(); ++card) {
        if (card->state == CardState::kLeaves) continue;
        auto found = shown.labels.find(card->id);
        if (found == shown.labels.end()) continue;
        const float left = card->from.x + (card->to.x - card->from.x) * f;
        const float top = card->from.y + (card->to.y - card->from.y) * f;
        if (left <= px && px <= left + found->second->width && top <= py && py <= top + found->second->height)
            return card->id;
    }
    return std::nullopt;
}

void GraphCanvas::press(double x, double y) {
    // A press is recorded even when it hits no card; that empty card is what lets pointer_move()
    // pan.
    press_ = Press{hit(x, y)};
    press_x_ = x;
    press_y_ = y;
    pan_at_press_ = camera_;
    dragged_ = false;
}

bool GraphCanvas::pointer_move(double x, double y) {
    if (press_ && !press_->card) {
        const double dx = x - press_x_, dy = y - press_y_;
        // The threshold is on the sum of both distances: a move of 2 and 2 is still a click, 3 and
        // 2 is a drag. Once dragging, moving back near the start does not turn it into a click
        // again.
        if (std::abs(dx) + std::abs(dy) > kDragThreshold || dragged_) {
            dragged_ = true;
            // A running tween would overwrite the pan on the next animate().
            tween_.active = false;
            // Measured from the camera at the press, not from the previous move, so rounding
            // errors do not add up.
            camera_.pan_x = static_cast<float>(pan_at_press_.pan_x + dx);
            camera_.pan_y = static_cast<float>(pan_at_press_.pan_y + dy);
            return true;
        }
    }
    std::optional<std::string> now = hit(x, y);
    if (now == hovered) return false;
    hovered = std::move(now);
    return true;
}

CanvasClick GraphCanvas::release(double x, double y, Clock::time_point now) {
    std::optional<Press> taken = std::exchange(press_, std::nullopt);
    // The press is consumed even when a drag suppresses the click, so hovering resumes with the
    // next move.
    if (!taken || dragged_) return {};
    const std::optional<std::string> over = hit(x, y);
    // Press and release must agree: on the same card, or both on empty canvas.
    if (over != taken->card) return {};
    const bool double_click = last_click_ && last_click_->card == taken->card &&
                              std::chrono::duration<float>(now - last_click_time_).count() < kDoubleClickSeconds;
    last_click_time_ = now;
    last_click_ = taken;
    if (taken->card) return CanvasClick{double_click ? ClickKind::kDoubleClick : ClickKind::kClick, *taken->card};
    // A double click on empty canvas is handled here by gliding to the fit. The caller gets
    // kNothing, as it does for a single click there.
    if (double_click) start_tween(fit());
    return {};
}

void GraphCanvas::cancel_press() {
    press_.reset();
    // Also forgotten, so a click before the cancelled press cannot pair with one after it.
    last_click_.reset();
}

bool GraphCanvas::animate(float dt) {
    const bool waiting = mailbox_->filled.load(std::memory_order_relaxed);
    bool owed = waiting;
    if (transition_running_) {
        transition_elapsed_ += dt;
        owed = true;
        if (transition_elapsed_ >= kTransitionSeconds) {
            transition_running_ = false;
            // Swaps in the settled layout, if there is one, and retires the one used during the
            // transition.
            if (final_layout_) retire(std::exchange(layout_, std::exchange(final_layout_, nullptr)));
            // prepare() held back launches during the transition, so a pending request needs one
            // more frame to start its build.
            owed = waiting || pending_request_ != nullptr;
        }
    }
    if (!tween_.active) return owed;
    tween_.elapsed += dt;
    if (tween_.elapsed >= kTweenSeconds) {
        // Lands exactly on the target instead of on an interpolated value that could be slightly
        // off.
        camera_ = tween_.to;
        tween_.active = false;
        return owed;
    }
    const float u = smoothstep(clamp01(tween_.elapsed / kTweenSeconds));
    camera_ = Camera{tween_.from.zoom + (tween_.to.zoom - tween_.from.zoom) * u,
                     tween_.from.pan_x + (tween_.to.pan_x - tween_.from.pan_x) * u,
                     tween_.from.pan_y + (tween_.to.pan_y - tween_.from.pan_y) * u};
    return true;
}

void GraphCanvas::zoom_at(double x, double y, float factor) {
    // Clamped before the pan is worked out, so at the 5.0 limit a further zoom in leaves the view
    // where it is.
    const float zoom = std::min(std::max(camera_.zoom * factor, 0.1f), 5.0f);
    const float lx = (static_cast<float>(x) - camera_.pan_x) / camera_.zoom;
    const float ly = (static_cast<float>(y) - camera_.pan_y) / camera_.zoom;
    // Keeps the layout point under the pointer in place: from zoom 1 and pan 0, a factor of 2 at x
    // 200 gives pan 200 - 200 * 2 = -200, and layout x 200 still shows at 200.
    camera_ = Camera{zoom, static_cast<float>(x) - lx * zoom, static_cast<float>(y) - ly * zoom};
    tween_.active = false;
}

}  // namespace velmar::explorer_canvas
