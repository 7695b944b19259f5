// The dock's pointer, wheel and key input: routing to the pane under the pointer, to the panel
// holding the capture or to a modal panel; divider drags; and dragging panels by side and level
// with an animated drop indicator, the carry (a panel travelling without a leaf) and the
// unhomed queue (carried panels the host must take back).
#include <algorithm>
#include <cmath>
#include <bit>
#include <cstdio>

#include "base/ease.hpp"
#include "ui/docking/dock.hpp"

namespace velmar::docking {
namespace {

// Where leave_hovered sends a panel's hover so that its content sees the pointer outside
// everything it draws, at ordinary window coordinates.
constexpr Point kFarAway{-10000.0f, -10000.0f};

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Wraps a level into 0..count-1. C++ % keeps the sign of the dividend, hence the second step: -1
// with 3 levels gives -1, then 2, and 2 % 3 stays 2. A count of 0 is treated as 1, which avoids
// dividing by zero and yields level 0.
std::uint32_t wrap_level(std::int64_t value, std::size_t count) {
    const auto n = static_cast<std::int64_t>(std::max<std::size_t>(count, 1));
    return static_cast<std::uint32_t>(((value % n) + n) % n);
}

}  // namespace

// ---------------------------------------------------------------- routing helpers

std::optional<PaneRect> Dock::pane_at(Point at) const {
    // Rect::contains includes the edges, so a point on a border shared by two panes matches both;
    // the first in layout order wins.
    for (const PaneRect& pane : panel_rects())
        if (pane.rect.contains(at)) return pane;
    return std::nullopt;
}

DockPanel* Dock::modal_panel() {
    // List order decides when several panels are modal. Callers ask this before any hit test, so a
    // modal panel gets input wherever the pointer is.
    for (PanelEntry& e : panels_)
        if (e.panel->is_modal()) return e.panel.get();
    return nullptr;
}

// With nullopt no id compares equal, so every panel hears the leave. The panels' answers are
// dropped here, unlike in cancel_pointer.
void Dock::leave_all_but(std::optional<PanelId> keep) {
    for (PanelEntry& e : panels_)
        if (e.id != keep) e.panel->pointer_leave();
}

void Dock::become_hovered(PanelId id) {
    // Staying on the same pane must not repeat the set_hovered(true) call. Below, the old hover is
    // let go before the new id is recorded, and the id is recorded even when no panel has it;
    // key() drops such an id later.
    if (hovered_ == id) return;
    clear_hover();
    if (DockPanel* now = panel(id)) now->set_hovered(true);
    hovered_ = id;
}

// Gives a panel its current geometry just before an event, so that it hit-tests against the
// present layout. The content rectangle is the pane less the padding: with a pad of 8, a 400 x 300
// pane at the origin becomes 384 x 284 at (8, 8).
void Dock::prepare(DockPanel& target, Rect pane, bool with_scale) {
    if (with_scale) target.set_scale(scale_);
    target.set_rect(pane.inset(style_.pad));
    target.set_area(inner_);
}

// Press and hover go to a divider first (unless a panel is maximized), then to the pane under
// the point; every other panel hears that the pointer left it.
Dock::Routed Dock::route(Point at) {
    if (!maximize_.id) {
        for (const SplitHandle& handle : split_handles()) {
            if (!handle.handle.contains(at)) continue;
            leave_all_but(std::nullopt);
            clear_hover();
            return Routed{Routed::Kind::kHandle, handle, {}};
        }
    }
    const std::optional<PaneRect> pane = pane_at(at);
    if (!pane) {
        leave_all_but(std::nullopt);
        clear_hover();
        return Routed{Routed::Kind::kNothing, std::nullopt, {}};
    }
    leave_all_but(pane->id);
    // The other panels have already heard the leave, but the hover does not move to a hidden pane
    // here. hover_move differs: there a hidden pane does become the hovered one.
    if (is_hidden(pane->id)) return Routed{Routed::Kind::kHidden, std::nullopt, *pane};
    become_hovered(pane->id);
    return Routed{Routed::Kind::kPane, std::nullopt, *pane};
}

// ---------------------------------------------------------------- pointer

bool Dock::press(float x, float y, std::uint32_t modifiers, FontSystem& fonts) {
    const Point at{x, y};
    pointer_ = at;
    // A modal panel takes the press whatever it answers: its PressResult is not looked at, so no
    // capture, hide or panel drag starts from it.
    if (DockPanel* modal = modal_panel()) {
        modal->press(at, modifiers, style_, fonts);
        return true;
    }
    const Routed routed = route(at);
    if (routed.kind == Routed::Kind::kHandle) {
        const SplitHandle& handle = *routed.handle;
        const bool across = handle.axis == Axis::kHorizontal;
        // Keeps the offset between the press and the divider's centre so that the divider does not
        // jump to the pointer. A handle at x 395 with width 10 has its centre at 400; a press at
        // 403 stores a grab of 3, which drag_move subtracts again.
        const float centre = across ? handle.handle.x + handle.handle.width / 2 : handle.handle.y + handle.handle.height / 2;
        split_drag_ = SplitDrag{handle.path, handle.axis, (across ? x : y) - centre};
        return true;
    }
    // A hidden pane still swallows the press; only a point outside all panes and dividers reports
    // false, leaving the press to the caller.
    if (routed.kind != Routed::Kind::kPane) return routed.kind == Routed::Kind::kHidden;
    const PaneRect& pane = routed.pane;
    DockPanel* target = panel(pane.id);
    if (!target) return true;
    prepare(*target, pane.rect, true);
    switch (target->press(at, modifiers, style_, fonts)) {
        case PressResult::kCapture: capture_ = Capture{pane.id, at}; break;
        case PressResult::kClose: hide(pane.id, HideReason::kClose); break;
        case PressResult::kToggleMaximize:
            // Toggling changes the layout under the pointer. The capture makes the matching
            // release go to this same panel rather than to whatever lies there by then.
            toggle_maximize(pane.id);
            capture_ = Capture{pane.id, at};
            break;
        case PressResult::kPark: hide(pane.id, HideReason::kPark); break;
        case PressResult::kDragPanel:
        case PressResult::kDragPanelToo:
            // The slot must be read while the pane is still a leaf. lift_check may take it out of
            // the tree during the drag, and cancel_gesture then needs the slot to put it back.
            origin_slot_ = slot_of(pane.id);
            // The drag starts unmoved: until the pointer is at least the threshold (4 by default)
            // from the press, nothing is lifted or targeted, so a plain click changes no layout.
            drag_ = Drag{Phase::kExisting, pane.id, at, at, 0, false};
            break;
    }
    return true;
}

// The hovered pane's content hears the pointer leave as a move far away; its answer is the
// leave's result. None when nothing was hovered; false when the hovered pane is gone.
std::optional<bool> Dock::leave_hovered(FontSystem& fonts) {
    if (!hovered_) return std::nullopt;
    // Copied before clear_hover, because the panel is still needed afterwards for the far-away
    // move.
    const PanelId was = *hovered_;
    clear_hover();
    DockPanel* content = panel(was);
    return content && content->hover_move(kFarAway, style_, fonts);
}

bool Dock::hover_move(float x, float y, FontSystem& fonts) {
    const Point at{x, y};
    pointer_ = at;
    if (DockPanel* modal = modal_panel()) return modal->hover_move(at, style_, fonts);
    const std::optional<PaneRect> pane = pane_at(at);
    std::optional<bool> left;
    // The old pane is told only when the pane under the pointer changes. Its answer is kept in
    // `left` and combined with the new pane's, so true means that either of them reported
    // something. Dividers are not considered here, unlike in press.
    if (!pane || hovered_ != pane->id) left = leave_hovered(fonts);
    if (!pane) return left.value_or(false);
    become_hovered(pane->id);
    // A hidden pane is hovered (so the next pane over sends it no leave twice) but hears nothing.
    if (is_hidden(pane->id)) return left.value_or(false);
    DockPanel* target = panel(pane->id);
    if (!target) return left.value_or(false);
    prepare(*target, pane->rect, true);
    return target->hover_move(at, style_, fonts) || left.value_or(false);
}

bool Dock::drag_move(float x, float y, FontSystem& fonts) {
    const Point at{x, y};
    pointer_ = at;
    // A capture or divider drag that began before a panel became modal keeps receiving its moves.
    // A panel drag does not: the modal panel gets the move first.
    if (!capture_ && !split_drag_) {
        if (DockPanel* modal = modal_panel()) {
            // A payload from a modal panel is dropped; the answer is whether it took the move.
            return modal->drag_move(at, style_, fonts).kind != DragMoveOutcome::Kind::kIgnored;
        }
    }
    if (split_drag_) {
        // Handles are laid out afresh on each move and matched by tree path, since their
        // rectangles shift as the fraction changes. If no split has that path any more, the move
        // is still taken but changes nothing.
        for (const SplitHandle& handle : split_handles()) {
            if (handle.path != split_drag_->path) continue;
            const bool across = split_drag_->axis == Axis::kHorizontal;
            const float start = across ? handle.split.x : handle.split.y;
            const float extent = across ? handle.split.width : handle.split.height;
            // Without room for both minimum sizes the divider stays put. The negated form also
            // catches a NaN extent, and it guarantees that the lower limit below is under the
            // upper one and that the division is by a positive number.
            if (!(extent > 0.0f && extent > handle.min_a + handle.min_b)) return true;
            float position = (across ? x : y) - split_drag_->grab;
            // Clamped so that both sides keep their minimum. With start 0, extent 1000, min_a 200,
            // min_b 300 and grab 3, a pointer at 903 asks for 900, is held at 700 and gives a
            // fraction of 0.7.
            position = std::max(position, start + handle.min_a);
            position = std::min(position, start + extent - handle.min_b);
            const float fraction = (position - start) / extent;
            DockNode* node = tree_.mutable_root();
            // Each step of the path picks a child, 0 for `a` and anything else for `b`: {0, 1}
            // means the root's `a`, then that node's `b`. The path comes from handles computed in
            // this very call, so it fits the current tree.
            for (std::uint8_t step : handle.path) node = step == 0 ? node->a.get() : node->b.get();
            // Writing through mutable_root leaves the generation to be bumped by hand, and that is
            // done only for a real change, so holding the pointer still or pushing against a limit
            // does not count as a new layout. Comparing bits makes a fraction equal to itself in
            // every case.
            if (node && !node->is_leaf() && std::bit_cast<std::uint32_t>(node->fraction) != std::bit_cast<std::uint32_t>(fraction)) {
                node->fraction = fraction;
                tree_.bump_generation();
            }
            return true;
        }
        return true;
    }
    if (capture_) {
        DockPanel* holder = panel(capture_->id);
        if (!holder) {
            capture_.reset();
            return false;
        }
        // Refreshes the holder's rectangle when its pane is laid out; otherwise the panel keeps
        // the geometry it had. The scale is left as it was set at the press.
        if (const std::optional<PaneRect> pane = [&]() -> std::optional<PaneRect> {
                for (const PaneRect& candidate : panel_rects())
                    if (candidate.id == capture_->id) return candidate;
                return std::nullopt;
            }())
            prepare(*holder, pane->rect, false);
        DragMoveOutcome out = holder->drag_move(at, style_, fonts);
        if (out.kind == DragMoveOutcome::Kind::kIgnored) return false;
        if (out.kind == DragMoveOutcome::Kind::kHandled || !out.payload) return true;
        // The panel handed out a payload, so the capture turns into a panel drag. The capture is
        // copied first because its id and press point seed the drag.
        const Capture was = *capture_;
        capture_.reset();
        carry_ = std::move(out.payload);
        drag_ = Drag{Phase::kTornOff, was.id, was.press, at};
        // Distance counts from the original press, not from where the payload appeared. A press at
        // (100, 100) with the pointer now at (103, 104) is 5 away, past the threshold of 4, so the
        // drag counts as moved at once.
        drag_->moved = distance(was.press, at) >= drag_->threshold;
        update_indicator();
        return true;
    }
    if (drag_) {
        drag_->current = at;
        if (!drag_->moved && distance(drag_->press, at) >= drag_->threshold) drag_->moved = true;
        // The order matters: `moved` must be settled before lift_check, and lifting changes the
        // tree, so the indicator has to be computed afterwards to show a target in the layout
        // without the dragged pane.
        lift_check();
        update_indicator();
        return false;
    }
    return false;
}

std::optional<bool> Dock::release(std::uint64_t argument, FontSystem& fonts) {
    if (split_drag_) {
        // The fraction was already written during the moves, so ending the drag only forgets it.
        split_drag_.reset();
        return std::nullopt;
    }
    if (capture_) {
        const PanelId holder = capture_->id;
        // The capture ends before the panel hears of the release, and even if the panel is gone.
        capture_.reset();
        if (DockPanel* target = panel(holder)) return target->release();
        return std::nullopt;
    }
    if (DockPanel* modal = modal_panel()) return modal->release();
    if (!drag_) {
        origin_slot_ = PanelSlot{};
        return std::nullopt;
    }
    // Only a drag past the threshold can drop or close something. Below it the dragged pane is
    // still in the tree, as lift_check ignores unmoved drags, and the press counts as a click.
    if (drag_->moved) {
        finish_drag(argument, fonts);
        return std::nullopt;
    }
    drag_.reset();
    origin_slot_ = PanelSlot{};
    carry_.reset();
    return std::nullopt;
}

void Dock::finish_drag(std::uint64_t argument, FontSystem& fonts) {
    if (!drag_ || !drag_->moved) return;
    // Must come before drag_ is reset: target_at reads the phase, level and moved flag from it and
    // would find no target afterwards. The drag is copied for the same reason, since the steps
    // below still need it.
    const std::optional<DropTarget> target = target_at(drag_->current);
    const Drag ended = *drag_;
    drag_.reset();
    origin_slot_ = PanelSlot{};
    if (!target) {
        set_indicator_target(std::nullopt);
        finish_without_target(ended, false, fonts);
        return;
    }
    drop(ended, *target, argument);
}

void Dock::end_gesture(std::uint64_t argument, FontSystem& fonts) {
    // Only a drop lands: a drag over no target is cancelled, since finishing it there as a release
    // would close the dragged pane or drop what it carries.
    if (!split_drag_ && !capture_ && drag_ && drag_->moved && target_at(drag_->current)) {
        finish_drag(argument, fonts);
        return;
    }
    cancel_gesture(argument, fonts);
}

// Lands a drag on its target. An existing pane keeps its id and entry and only changes place in
// the tree; a carried or spawned panel gets a new entry first. Both end in fade_in, or in the
// unhomed queue if the tree refuses them.
void Dock::drop(const Drag& drag, const DropTarget& target, std::uint64_t argument) {
    unmaximize();
    PanelId id = drag.panel;
    if (drag.phase != Phase::kExisting) {
        std::unique_ptr<DockPanel> incoming = std::move(carry_);
        // A spawned panel is made only now that there is a target, so a spawn released over
        // nothing never calls the factory. Without a panel the drop ends with the tree untouched.
        if (drag.phase == Phase::kSpawn || !incoming) incoming = factory_ ? factory_(argument, style_) : nullptr;
        if (!incoming) return;
        // Appended fully transparent; fade_in at the end brings it up once it has a place.
        id = append(std::move(incoming), 0.0f);
    }
    // lift_check has usually lifted the pane already, but if it is still a leaf it must leave
    // before it is inserted again, or the id would sit in the tree twice. The transition's
    // starting rectangles are taken before the removal changes the layout.
    if (tree_.contains(id)) {
        start_transition(painted_without(id));
        tree_.remove(id);
    }
    // A root target is valid only while the tree is empty; the comma expression turns that
    // insertion into true. Beside a pane, the newcomer gets half of the split.
    const bool placed = target.kind == DropTarget::Kind::kRoot
                            ? (tree_.empty() ? (tree_.insert_root(id), true) : false)
                            : tree_.insert_beside(target.pane, target.level, id, target.side, 0.5f);
    indicator_target_.reset();
    // The indicators vanish at once on a drop instead of easing out.
    indicators_.clear();
    if (!placed) {
        // Never lose what the user carried: it goes to the host like any other homeless panel.
        if (hovered_ == id) clear_hover();
        keep_unhomed(take_entry(id), "[docking] a drop found no place for the panel: it waits in take_unhomed_cargo\n");
        return;
    }
    fade_in(id);
}

// Ends a drag that has nowhere to land. `cancelled` separates an aborted gesture from a release:
// an aborted one keeps the pane or returns the torn-off payload to its panel, while a release
// outside any target closes the dragged pane or discards the payload. A spawn has made nothing
// yet, and a foreign carry goes to the unhomed queue either way.
void Dock::finish_without_target(const Drag& drag, bool cancelled, FontSystem& fonts) {
    switch (drag.phase) {
        case Phase::kExisting: {
            const PanelId id = drag.panel;
            const bool leaf = tree_.contains(id);
            bool over_own = false;
            if (!cancelled)
                for (const DropRegion& region : drop_regions())
                    if (region.rect.contains(pointer_)) {
                        over_own = !region.root && region.id == id;
                        break;
                    }
            if (leaf && (cancelled || over_own)) {
                fade_in(id);
                return;
            }
            if (leaf) {
                unmaximize();
                start_transition(painted_without(id));
                // The pane is being closed: it leaves the tree first, then the hover and hidden
                // state, and last its entry. The panel returned by take_entry is not kept, so it
                // is destroyed there.
                tree_.remove(id);
            }
            if (hovered_ == id) clear_hover();
            unhide(id);
            take_entry(id);
            return;
        }
        case Phase::kSpawn: return;
        case Phase::kForeign:
            if (carry_)
                keep_unhomed(std::move(carry_),
                             unhomed_.empty() ? nullptr
                                              : "[docking] a carry ended without a home while cargo waits: both "
                                                "wait in take_unhomed_cargo\n");
            return;
        case Phase::kTornOff:
            if (!cancelled) {
                carry_.reset();
            } else if (DockPanel* origin = panel(drag.panel); origin && carry_) {
                origin->take_payload(std::move(carry_), style_, fonts);
            } else {
                carry_.reset();
            }
            return;
    }
}

void Dock::cancel_gesture(std::uint64_t, FontSystem& fonts) {
    if (split_drag_) {
        // The divider stays where the last move put it; the earlier fraction is not restored.
        split_drag_.reset();
        return;
    }
    if (capture_) {
        const PanelId holder = capture_->id;
        capture_.reset();
        if (DockPanel* target = panel(holder)) target->cancel_gesture();
        return;
    }
    if (drag_) {
        // Both are copied because the members are cleared before the pane is dealt with, so the
        // dock no longer counts as dragging while put_back or finish_without_target runs.
        const Drag ended = *drag_;
        const PanelSlot origin = origin_slot_;
        drag_.reset();
        origin_slot_ = PanelSlot{};
        set_indicator_target(std::nullopt);
        // A pane with an entry but no leaf was lifted by lift_check and has to be inserted again.
        // In the other cases the tree was not changed by the drag, and finish_without_target
        // settles what is carried.
        if (ended.phase == Phase::kExisting && !tree_.contains(ended.panel) && panel(ended.panel)) {
            put_back(ended.panel, origin);
            return;
        }
        finish_without_target(ended, true, fonts);
        return;
    }
    set_indicator_target(std::nullopt);
}

// Reinserts a lifted pane using the slot recorded at the press. The tree may have changed since,
// so the neighbour or the empty root may no longer be there; the panel then waits in the unhomed
// queue rather than being lost.
void Dock::put_back(PanelId id, const PanelSlot& origin) {
    const Placement placement = origin.placement();
    bool placed = false;
    if (placement.kind == Placement::Kind::kRoot) {
        if (tree_.empty()) {
            tree_.insert_root(id);
            placed = true;
        }
    } else if (tree_.contains(placement.target)) {
        // Keeps both sides of the restored split visible: a recorded share of 0.98 becomes 0.95.
        // If the recorded level is refused, the pane goes beside the same target at level 0, with
        // the same side and share.
        const float share = std::clamp(placement.share, 0.05f, 0.95f);
        placed = tree_.insert_beside(placement.target, placement.level, id, placement.side, share) ||
                 tree_.insert_beside(placement.target, 0, id, placement.side, share);
    }
    if (placed) {
        fade_in(id);
        return;
    }
    if (hovered_ == id) clear_hover();
    keep_unhomed(take_entry(id), "[docking] a cancelled drag found no way back for its pane: it waits in take_unhomed_cargo\n");
}

bool Dock::pointer_left(FontSystem& fonts) { return leave_hovered(fonts).value_or(false); }

bool Dock::cancel_pointer(FontSystem& fonts) {
    if (!hovered_) return false;
    DockPanel* content = panel(*hovered_);
    // Stored before leave_hovered, which lets the hover go. Below, leave_hovered stands on the
    // left of || so that it runs even when the panel already answered true.
    const bool cancelled = content && content->pointer_leave();
    return leave_hovered(fonts).value_or(false) || cancelled;
}

std::optional<bool> Dock::wheel(float x, float y, float delta, bool modifier) {
    const Point at{x, y};
    pointer_ = at;
    if (DockPanel* modal = modal_panel()) return modal->wheel(at, delta, modifier);
    const std::optional<PaneRect> pane = pane_at(at);
    // Only the content area scrolls, not the padding around it: with a pad of 8, a point 5 pixels
    // inside the pane's edge gives nothing. An empty result means no panel was asked, while false
    // is a panel's own answer.
    if (!pane || is_hidden(pane->id) || !pane->rect.inset(style_.pad).contains(at)) return std::nullopt;
    DockPanel* target = panel(pane->id);
    if (!target) return std::nullopt;
    return target->wheel(at, delta, modifier);
}

std::optional<bool> Dock::wheel_sideways(float x, float y, float lines) {
    const Point at{x, y};
    pointer_ = at;
    if (DockPanel* modal = modal_panel()) return modal->wheel_sideways(at, lines);
    const std::optional<PaneRect> pane = pane_at(at);
    // The same gate as in wheel: hidden panes and the padding do not scroll.
    if (!pane || is_hidden(pane->id) || !pane->rect.inset(style_.pad).contains(at)) return std::nullopt;
    DockPanel* target = panel(pane->id);
    if (!target) return std::nullopt;
    return target->wheel_sideways(at, lines);
}

bool Dock::key(const KeyEvent& event, FontSystem& fonts) {
    if (DockPanel* modal = modal_panel()) {
        // A modal panel swallows every key, including those it does not use, so none reaches the
        // hovered pane or the caller.
        modal->key(event, fonts);
        return true;
    }
    if (!hovered_) return false;
    DockPanel* target = panel(*hovered_);
    if (!target) {
        hovered_.reset();
        return false;
    }
    if (is_hidden(*hovered_)) return false;
    if (target->key(event, fonts)) return true;
    // Escape lets the hover go only when the panel left the key unused, no gesture is running and
    // the panel agrees. Later keys then return false until a pane is hovered again.
    if (event.key == kKeyEscape && !drag_ && !split_drag_ && !capture_ && target->escape_unhovers()) {
        clear_hover();
        return true;
    }
    return false;
}

// Follows the spotlight rather than the pointer, so the pane gets keys without being hovered. A
// spotlight whose panel is gone is dropped here.
bool Dock::route_to_focus(const KeyEvent& event, FontSystem& fonts) {
    if (!spotlight_) return false;
    DockPanel* target = panel(*spotlight_);
    if (!target) {
        spotlight_.reset();
        return false;
    }
    if (is_hidden(*spotlight_)) return false;
    if (target->key(event, fonts)) return true;
    if (event.key != kKeyEscape || gesture_active() || !target->escape_unhovers()) return false;
    set_spotlight(std::nullopt);
    return true;
}

std::uint8_t Dock::handle_cursor(float x, float y) const {
    // The divider cursor holds for the whole drag, even when the pointer runs off the handle. The
    // cursor code is the numeric value of Axis, so the host's cursor codes depend on the order of
    // that enum.
    if (split_drag_) return static_cast<std::uint8_t>(split_drag_->axis);
    // Matches route, which ignores dividers while a panel is maximized.
    if (maximize_.id) return kDefaultCursor;
    for (const SplitHandle& handle : split_handles())
        if (handle.handle.contains({x, y})) return static_cast<std::uint8_t>(handle.axis);
    return kDefaultCursor;
}

std::uint8_t Dock::panel_cursor(float x, float y) {
    // The capturing panel chooses the cursor even when the pointer is outside its pane.
    if (capture_) {
        DockPanel* holder = panel(capture_->id);
        return holder ? holder->cursor_at({x, y}) : kDefaultCursor;
    }
    if (drag_ || split_drag_) return kDefaultCursor;
    const std::optional<PaneRect> pane = pane_at({x, y});
    if (!pane || is_hidden(pane->id)) return kDefaultCursor;
    DockPanel* target = panel(pane->id);
    return target ? target->cursor_at({x, y}) : kDefaultCursor;
}

// ---------------------------------------------------------------- dragging panels

void Dock::begin_spawn(float x, float y) { drag_ = Drag{Phase::kSpawn, 0, {x, y}, {x, y}, 0, false}; }

std::expected<void, std::unique_ptr<DockPanel>> Dock::begin_carry(float x, float y, std::unique_ptr<DockPanel> panel) {
    // Refused during any gesture, and also while unhomed panels wait, so the host has to collect
    // those first. The caller gets its panel back.
    if (capture_ || drag_ || split_drag_ || carry_ || !unhomed_.empty()) return std::unexpected(std::move(panel));
    pointer_ = {x, y};
    carry_ = std::move(panel);
    // Starts as already moved, since the panel arrives in mid-drag: the indicator shows at once
    // and a release drops without any threshold.
    drag_ = Drag{Phase::kForeign, 0, {x, y}, {x, y}, 0, true};
    update_indicator();
    return {};
}

// Hands the dragged panel to the caller and ends the drag without dropping. Each early return
// comes before the state is cleared at the end, so a refused call leaves the drag running. A
// foreign carry is refused because it did not come off this dock.
std::optional<TakenCarry> Dock::take_carry(std::uint64_t argument) {
    if (!drag_ || !drag_->moved) return std::nullopt;
    TakenCarry taken;
    switch (drag_->phase) {
        case Phase::kSpawn:
            if (!factory_) return std::nullopt;
            taken = TakenCarry{PanelSlot{PanelSlot::Kind::kSpawned}, factory_(argument, style_)};
            break;
        case Phase::kTornOff:
            if (!carry_) return std::nullopt;
            carry_->cancel_gesture();
            // No place in the layout of its own: it goes back as a tab of the pane it came off.
            taken = TakenCarry{PanelSlot{.kind = PanelSlot::Kind::kNone, .anchor = drag_->panel}, std::move(carry_)};
            break;
        case Phase::kExisting: {
            const PanelId id = drag_->panel;
            // The slot from the press is preferred: once lifted, the pane has no leaf for slot_of
            // to describe.
            PanelSlot slot = origin_slot_.kind != PanelSlot::Kind::kNone ? origin_slot_ : slot_of(id);
            if (slot.kind == PanelSlot::Kind::kNone) return std::nullopt;
            std::unique_ptr<DockPanel> lifted;
            // remove() needs a leaf and cancels the panel's gesture itself. A pane already lifted
            // has only its entry, so the hover and the gesture are cleared by hand.
            if (tree_.contains(id)) {
                lifted = remove(id);
            } else {
                if (hovered_ == id) clear_hover();
                lifted = take_entry(id);
                if (lifted) lifted->cancel_gesture();
            }
            if (!lifted) return std::nullopt;
            taken = TakenCarry{slot, std::move(lifted)};
            break;
        }
        case Phase::kForeign: return std::nullopt;
    }
    origin_slot_ = PanelSlot{};
    drag_.reset();
    indicator_target_.reset();
    return taken;
}

void Dock::add_level_steps(std::int32_t steps) {
    // Steps are only added up here; drag_->level does not change in this call. Without a moved
    // drag they are ignored.
    if (steps != 0 && drag_ && drag_->moved) level_steps_ += steps;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> Dock::drop_level() const {
    if (!drag_ || !drag_->moved) return std::nullopt;
    for (const DropRegion& region : drop_regions()) {
        if (!region.rect.contains(drag_->current)) continue;
        if (region.levels.empty()) return std::nullopt;
        // The stored level can exceed what this region offers, so it is wrapped: level 4 over a
        // region with 3 levels reports (1, 2).
        return std::make_pair(std::uint64_t{drag_->level % region.levels.size()}, std::uint64_t{region.levels.size() - 1});
    }
    return std::nullopt;
}

// Finds where a moved drag would drop at `at`. The first region containing the point decides;
// there is no fallback to a later one when that region gives no target.
std::optional<DropTarget> Dock::target_at(Point at) const {
    if (!drag_ || !drag_->moved) return std::nullopt;
    for (const DropRegion& region : drop_regions()) {
        if (!region.rect.contains(at)) continue;
        if (region.root) return DropTarget{DropTarget::Kind::kRoot};
        // A pane cannot be dropped beside itself, so lift_check leaves it in the tree while the
        // pointer is still over its own region.
        if (drag_->phase == Phase::kExisting && region.id == drag_->panel) return std::nullopt;
        const std::uint32_t level = wrap_level(drag_->level, region.levels.size());
        const Rect candidate = level < region.levels.size() ? region.levels[level] : region.rect;
        if (candidate.width <= 0.0f || candidate.height <= 0.0f) return std::nullopt;
        // The side follows the larger distance from the centre, in pixels and not scaled to the
        // shape; a tie goes to left or right. In a 400 x 200 rectangle at the origin, the point
        // (250, 20) has dx 50 and dy -80, so the side is top.
        const float dx = at.x - (candidate.x + candidate.width / 2), dy = at.y - (candidate.y + candidate.height / 2);
        Side side;
        if (std::abs(dx) >= std::abs(dy)) side = dx < 0.0f ? Side::kLeft : Side::kRight;
        else side = dy < 0.0f ? Side::kTop : Side::kBottom;
        return DropTarget{DropTarget::Kind::kEdge, region.id, level, side};
    }
    return std::nullopt;
}

void Dock::set_indicator_target(std::optional<DropTarget> target) {
    // An unchanged target must not disturb its running animation. Clearing the target leaves the
    // entries in indicators_, and returning to one still listed carries on from its current
    // progress instead of adding a duplicate.
    if (target == indicator_target_) return;
    indicator_target_ = target;
    if (!target) return;
    const bool known = std::any_of(indicators_.begin(), indicators_.end(),
                                   [&](const IndicatorEntry& entry) { return entry.target == *target; });
    if (!known) indicators_.push_back(IndicatorEntry{*target, 0.0f, indicator_duration_});
}

void Dock::update_indicator() {
    if (!drag_) return;
    set_indicator_target(target_at(drag_->current));
}

void Dock::lift_check() {
    if (!drag_ || !drag_->moved || drag_->phase != Phase::kExisting) return;
    const PanelId id = drag_->panel;
    // The pane stays in place until there is somewhere to drop it. Once lifted it keeps its entry
    // in panels_ but has no leaf, a state that drop, put_back, take_carry or finish_without_target
    // must resolve.
    if (!tree_.contains(id) || !target_at(drag_->current)) return;
    unmaximize();
    // Starting rectangles are taken before the removal so that the remaining panes can move from
    // where they were into the freed space.
    start_transition(painted_without(id));
    tree_.remove(id);
}

std::vector<DropIndicator> Dock::drop_indicators() const {
    std::vector<DropIndicator> shown;
    // Easing is applied only to the copy handed out; the entry keeps its linear progress.
    for (const IndicatorEntry& entry : indicators_) shown.push_back(DropIndicator{entry.target, smoothstep(entry.progress)});
    return shown;
}

}  // namespace velmar::docking
