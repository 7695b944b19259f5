// The dock's per-frame tick (drop indicators, layout transition, fades, parking and closing,
// maximize zoom, closing ghost, spotlight dims) and its paint pass: pane cards, placeholders,
// the ghost below the panels and the drop indicators above them.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/ease.hpp"
#include "ui/docking/dock.hpp"
#include "ui/docking/parks.hpp"

namespace velmar::docking {
namespace {

// Shared by every dock of the process and raised once for each pane that parks. Relaxed order
// makes the count itself atomic but orders no other memory around it.
std::atomic<std::uint64_t> parks{0};

// Moves `value` toward `goal` by `step` without passing it; true when it moved.
bool move_toward(float& value, float goal, float step) {
    // The clamp lands exactly on the goal, which is why callers can compare floats with == and !=
    // to see whether a motion has ended. From 0.9 toward 1 with a step of 0.25 the value becomes
    // 1, not 1.15.
    const float before = value;
    if (value < goal) value = std::min(value + step, goal);
    else if (value > goal) value = std::max(value - step, goal);
    return value != before;
}

// The share of a motion that one tick covers: 0.1 s of a 0.4 s motion is 0.25. A duration of zero
// or less gives a full step, so the motion ends in one tick and nothing is divided by zero.
float step_of(float dt, float duration) { return duration > 0.0f ? dt / duration : 1.0f; }

Colour with_alpha(Colour colour, float factor) {
    colour[3] *= factor;
    return colour;
}

ui_paint::Rect paint_rect(Rect rect) { return {rect.x, rect.y, rect.width, rect.height}; }

Radii uniform(float radius) { return {radius, radius, radius, radius}; }

// The rectangle at the same relative place in `to` as it had in `from`.
Rect map_between(Rect rect, Rect from, Rect to) {
    // Divides by the extents of `from`, so the caller must rule out an empty one, as painted_rects
    // does.
    const float sx = to.width / from.width, sy = to.height / from.height;
    return {to.x + (rect.x - from.x) * sx, to.y + (rect.y - from.y) * sy, rect.width * sx, rect.height * sy};
}

// A level rectangle making room for a drop on one side, `eased` of the way.
Rect shrunk_for(Rect level, Side side, float eased) {
    // At an eased value of 1 the panes keep half the level. With kLeft and a level 400 wide they
    // move right by 200 and are 200 wide.
    const float dw = eased * level.width / 2, dh = eased * level.height / 2;
    switch (side) {
        case Side::kLeft: return {level.x + dw, level.y, level.width - dw, level.height};
        case Side::kRight: return {level.x, level.y, level.width - dw, level.height};
        case Side::kTop: return {level.x, level.y + dh, level.width, level.height - dh};
        case Side::kBottom: return {level.x, level.y, level.width, level.height - dh};
    }
    return level;
}

// The strip that shrunk_for leaves free; at the same eased value the two tile the level. With
// kRight, a level from 0 to 400 and 0.5, the panes keep 0 to 300 and the band covers 300 to 400.
Rect indicator_band(Rect level, Side side, float eased) {
    const float w = eased * level.width / 2, h = eased * level.height / 2;
    switch (side) {
        case Side::kLeft: return {level.x, level.y, w, level.height};
        case Side::kRight: return {level.x + level.width - w, level.y, w, level.height};
        case Side::kTop: return {level.x, level.y, level.width, h};
        case Side::kBottom: return {level.x, level.y + level.height - h, level.width, h};
    }
    return level;
}

// Rectangles that only share an edge do not overlap.
bool overlaps(Rect a, Rect b) {
    const float w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    const float h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > 0.0f && h > 0.0f;
}

}  // namespace

std::uint64_t parks_so_far() { return parks.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------- tick

bool Dock::tick(float dt) {
    bool animating = false;

    // The steps are taken out even when no drag can use them, so steps made outside a drag do not
    // carry over into the next one.
    const std::int32_t steps = std::exchange(level_steps_, 0);
    if (steps != 0 && drag_ && drag_->moved) {
        // Stays 1 when the pointer is over no region, which brings the level back to 0 and keeps
        // the modulo below from dividing by zero.
        std::size_t count = 1;
        for (const DropRegion& region : drop_regions())
            if (region.rect.contains(drag_->current)) {
                count = std::max<std::size_t>(region.levels.size(), 1);
                break;
            }
        const auto n = static_cast<std::int64_t>(count);
        // The remainder keeps the sign of its left side in C++, hence the second round. From level
        // 0 with a step of -1 over 3 levels: -1 % 3 is -1, plus 3 is 2, so the level wraps to the
        // last one.
        drag_->level = static_cast<std::uint32_t>((((std::int64_t{drag_->level} + steps) % n) + n) % n);
        lift_check();
        update_indicator();
    }

    // Only the current target grows. Entries of earlier targets shrink back from wherever they
    // were, so several indicators can be under way at once.
    for (IndicatorEntry& entry : indicators_) {
        const float goal = indicator_target_ == entry.target ? 1.0f : 0.0f;
        move_toward(entry.progress, goal, step_of(dt, entry.duration));
        animating |= entry.progress != goal;
    }
    // The current target stays even at progress 0, as it may after a tick of no time; otherwise it
    // would be lost before it could grow.
    std::erase_if(indicators_, [this](const IndicatorEntry& entry) {
        return entry.progress <= 0.0f && indicator_target_ != entry.target;
    });

    if (transition_.active) {
        move_toward(transition_.t, 1.0f, step_of(dt, transition_.duration));
        if (transition_.t >= 1.0f) {
            transition_.active = false;
            transition_.starts.clear();
        } else {
            animating = true;
        }
    }
    // A newly placed pane waits as a placeholder until the slide is over. This must come before
    // the panel loop below, so that the fade already moves in the tick that ends the slide.
    if (!transition_.active && pending_reveal_) {
        fade_in(*pending_reveal_);
        pending_reveal_.reset();
        animating = true;
    }

    for (PanelEntry& e : panels_) {
        move_toward(e.opacity, e.target_opacity, step_of(dt, e.fade_duration));
        animating |= e.opacity != e.target_opacity;
    }

    // Collected here and removed after the loop, so that hidden_ is not edited while it is being
    // walked.
    std::vector<PanelId> closing;
    for (Hidden& hidden : hidden_) {
        const PanelEntry* found = entry(hidden.id);
        // An id without a panel entry counts as faded out.
        if (found && found->opacity != 0.0f) continue;
        // There is one slot for a parked pane. A second pane that has faded out keeps the reason
        // kPark and waits until the slot is free; changing the reason to kParked keeps a pane from
        // being counted twice.
        if (hidden.reason == HideReason::kPark && !parked_event_) {
            parked_event_ = hidden.id;
            parks.fetch_add(1, std::memory_order_relaxed);
            hidden.reason = HideReason::kParked;
            animating = true;
        } else if (hidden.reason == HideReason::kClose) {
            closing.push_back(hidden.id);
            animating = true;
        }
    }
    for (PanelId id : closing) {
        if (!remove(id)) unhide(id);  // a panel no longer a leaf leaves the list with its entry
    }
    // Asks for further frames until the parked pane has been taken, so the next one waiting gets
    // its turn.
    if (parked_event_) animating = true;

    if (maximize_.id) {
        const float goal = maximize_.target ? 1.0f : 0.0f;
        move_toward(maximize_.progress, goal, step_of(dt, maximize_.duration));
        if (maximize_.progress != goal) {
            animating = true;
        } else {
            // The panel hears of the zoom only once it has settled in a state other than the last
            // one told. A maximize reversed midway ends with target equal to told, and the panel
            // hears nothing.
            if (maximize_.target != maximize_.told) {
                if (DockPanel* zoomed = panel(*maximize_.id)) zoomed->set_maximized(maximize_.target);
                maximize_.told = maximize_.target;
            }
            // The id must outlive the way back, since the shrinking zoom still belongs to that
            // pane.
            if (!maximize_.target) maximize_.id.reset();
        }
    }

    if (ghost_.active) {
        move_toward(ghost_.progress, 1.0f, step_of(dt, ghost_.duration));
        if (ghost_.progress >= 1.0f) ghost_.active = false;
        else animating = true;
    }

    if (spotlight_ && !tree_.contains(*spotlight_)) spotlight_.reset();
    if (spotlight_) {
        // Every other pane of the tree dims; walked over the pane entries, so a frame builds no list.
        for (const PanelEntry& entry : panels_) {
            const PanelId id = entry.id;
            if (id == *spotlight_ || !tree_.contains(id)) continue;
            // A pane has at most one dim. One that is still fading out from an earlier spotlight
            // is picked up at its present progress instead of starting again from 0.
            const bool has = std::any_of(dims_.begin(), dims_.end(), [id](const Dim& dim) { return dim.id == id; });
            if (!has) dims_.push_back(Dim{id, 0.0f, 0.25f});
        }
    }
    for (Dim& dim : dims_) {
        const float goal = spotlight_ && dim.id != *spotlight_ ? 1.0f : 0.0f;
        // Counts as animating when the dim moved in this tick, so the tick that reaches the goal
        // still asks for one more frame.
        animating |= move_toward(dim.progress, goal, step_of(dt, dim.duration));
    }
    // A pane that has left the tree loses its dim at once; the others keep theirs until it has
    // faded back to 0.
    std::erase_if(dims_, [this](const Dim& dim) {
        const float goal = spotlight_ && dim.id != *spotlight_ ? 1.0f : 0.0f;
        return tree_.empty() || !tree_.contains(dim.id) || (goal == 0.0f && dim.progress == 0.0f);
    });

    animating_ = animating;
    bool panels = false;
    // The call stands left of the || on purpose: the other way round, the first animating panel
    // would keep the later ones from being ticked.
    for (PanelEntry& e : panels_) panels = e.panel->tick(dt, pointer_, style_) || panels;
    return animating || panels;
}

// Uses the dock's own state from the last tick but asks the panels afresh, since a panel may have
// begun to animate since then.
bool Dock::needs_frame() const {
    if (animating_) return true;
    return std::any_of(panels_.begin(), panels_.end(), [](const PanelEntry& e) { return e.panel->is_animating(); });
}

// ---------------------------------------------------------------- paint

std::vector<PaneRect> Dock::painted_rects() const {
    std::vector<PaneRect> rects = panel_rects();
    const std::vector<DropRegion> regions = drop_regions();
    // A cubic ease-out on top of the smoothstep: an eased value of 0.5 gives 1 - 0.125 = 0.875, so
    // panes cover most of the way early and settle slowly.
    const float k = 1.0f - std::pow(1.0f - smoothstep(transition_.t), 3.0f);
    for (PaneRect& pane : rects) {
        for (const IndicatorEntry& entry : indicators_) {
            if (entry.target.kind != DropTarget::Kind::kEdge) continue;
            const std::optional<Rect> level = region_level_rect(regions, entry.target.pane, entry.target.level);
            if (!level || level->width <= 0.0f || level->height <= 0.0f) continue;
            // A pane belongs to the level when its centre lies inside it. With several indicators
            // the test uses the rectangle as the earlier entries have left it.
            if (!level->contains({pane.rect.x + pane.rect.width / 2, pane.rect.y + pane.rect.height / 2})) continue;
            const Rect room = shrunk_for(*level, entry.target.side, smoothstep(entry.progress));
            pane.rect = map_between(pane.rect, *level, room);
        }
        // The slide runs toward the rectangle already squeezed by the indicators, so both motions
        // add up without a jump. A pane with no recorded start stands at its goal at once.
        if (!transition_.active) continue;
        for (const PaneRect& start : transition_.starts) {
            if (start.id != pane.id) continue;
            const Rect s = start.rect;
            pane.rect = {s.x + k * (pane.rect.x - s.x), s.y + k * (pane.rect.y - s.y),
                         s.width + k * (pane.rect.width - s.width), s.height + k * (pane.rect.height - s.height)};
        }
    }
    return rects;
}

void Dock::paint(ui_paint::Painter& painter, Records& records, FontSystem& fonts) {
    const std::vector<PaneRect> rects = painted_rects();
    // Kept for dim_rects, so that dims follow the panes as painted, also in the middle of a slide.
    last_painted_ = rects;
    const std::vector<DropRegion> regions = drop_regions();
    const std::optional<PanelId> dragged =
        drag_ && drag_->moved && drag_->phase == Phase::kExisting ? std::optional<PanelId>(drag_->panel) : std::nullopt;
    const Radii indicator_radii = uniform(style_.indicator_corner_radius);

    if (ghost_.active)
        painter.rounded_rect(paint_rect(ghost_.rect.inset(style_.indicator_inset)), indicator_radii,
                             with_alpha(style_.shade_colour, 1.0f - smoothstep(ghost_.progress)));

    for (PanelEntry& e : panels_) {
        // Cleared before any of the early exits, because overlay_records skips panels whose flag
        // is not set and must not use a rectangle from an older frame.
        e.painted = false;
        const auto pane = std::find_if(rects.begin(), rects.end(), [&](const PaneRect& r) { return r.id == e.id; });
        if (pane == rects.end()) continue;
        const Rect content = pane->rect.inset(style_.pad);
        if (content.width < 1.0f || content.height < 1.0f) continue;
        if (style_.cull && !overlaps(content, viewport_)) continue;
        // Comparing an id with an empty optional is false, so without a drag or a pending reveal
        // those two tests drop out.
        const bool placeholder = e.id == dragged || e.id == pending_reveal_ || (is_hidden(e.id) && e.opacity == 0.0f);
        if (placeholder) {
            painter.rounded_rect(paint_rect(pane->rect.inset(style_.indicator_inset)), indicator_radii, style_.shade_colour);
            continue;
        }
        const float a = smoothstep(e.opacity);
        painter.rounded_rect(paint_rect(content), uniform(style_.panel_corner_radius),
                             with_alpha(style_.panel_background, a));
        // Scale, rectangle and area are set before the paint call, so the panel draws with this
        // frame's geometry.
        e.panel->set_scale(scale_);
        e.panel->set_rect(content);
        e.panel->set_area(inner_);
        e.panel->paint(painter, records, content, a, style_, fonts);
        e.painted = true;
        e.painted_rect = content;
        e.painted_opacity = a;
    }

    for (const IndicatorEntry& entry : indicators_) {
        const float eased = smoothstep(entry.progress);
        // The root indicator covers the whole area from the start and fades in, while an edge
        // indicator has its full shade at once and grows from its side.
        if (entry.target.kind == DropTarget::Kind::kRoot) {
            painter.rounded_rect(paint_rect(effective_area().inset(style_.indicator_inset)), indicator_radii,
                                 with_alpha(style_.shade_colour, eased));
            continue;
        }
        const std::optional<Rect> level = region_level_rect(regions, entry.target.pane, entry.target.level);
        if (!level) continue;
        painter.rounded_rect(paint_rect(indicator_band(*level, entry.target.side, eased).inset(style_.indicator_inset)),
                             indicator_radii, style_.shade_colour);
    }
}

std::vector<std::pair<Rect, float>> Dock::dim_rects() const {
    std::vector<std::pair<Rect, float>> dims;
    if (dims_.empty()) return dims;
    // Before the first paint there are no painted rectangles, so the layout's own are used.
    const std::vector<PaneRect> rects = last_painted_.empty() ? panel_rects() : last_painted_;
    for (const Dim& dim : dims_) {
        const auto pane = std::find_if(rects.begin(), rects.end(), [&](const PaneRect& r) { return r.id == dim.id; });
        if (pane == rects.end()) continue;
        // A dim that has fully grown has the opacity 1 * 0.6 under the default style.
        const float opacity = smoothstep(dim.progress) * style_.dim_strength;
        if (opacity <= 0.0f) continue;
        const Rect inset = pane->rect.inset(style_.pad);
        if (inset.width >= 1.0f && inset.height >= 1.0f) dims.emplace_back(inset, opacity);
    }
    return dims;
}

std::vector<OverlayRecord> Dock::overlay_records() const {
    std::vector<OverlayRecord> records;
    const auto keep = [&records](OverlayRecord record) {
        if (record.opacity > 0.0f && record.rect.width >= 1.0f && record.rect.height >= 1.0f) records.push_back(record);
    };
    for (const auto& [rect, opacity] : dim_rects())
        keep(OverlayRecord{rect, style_.dim_colour, uniform(style_.panel_corner_radius), opacity});
    for (const PanelEntry& e : panels_) {
        if (!e.painted) continue;
        if (std::optional<OverlayRecord> own = e.panel->dim_records()) {
            // The panel's own shape fades with its pane: 0.5 on a pane painted at 0.4 gives 0.2.
            own->opacity *= e.painted_opacity;
            keep(*own);
        }
    }
    return records;
}

}  // namespace velmar::docking
