/*
 * Keeps the panels of a dock in a flat list keyed by id, while a tree of splits holds just the ids
 * and the shares between them. Adding or removing a pane has to update both, and the private
 * helpers for the list leave the tree to their callers. Rectangles are not stored as the layout:
 * each query derives them from the tree, the current area, the scale and the panels' minimum
 * sizes. Placing and removing panes start a transition from the rectangles last painted. A panel
 * that cannot be taken goes back to the caller, and one without a home waits in a queue.
 */
#include "ui/docking/dock.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/log_line.hpp"
#include "base/panic.hpp"
#include "ui/docking/places.hpp"

namespace velmar::docking {
namespace {

// A new pane grows out of the edge it was dropped on.
Rect collapsed_onto(Rect rect, Side side) {
    // A pane landing at x 200 with width 100 starts from the right edge as x 300, width 0, with
    // its full height.
    switch (side) {
        case Side::kLeft: return Rect{rect.x, rect.y, 0.0f, rect.height};
        case Side::kRight: return Rect{rect.right(), rect.y, 0.0f, rect.height};
        case Side::kTop: return Rect{rect.x, rect.y, rect.width, 0.0f};
        case Side::kBottom: return Rect{rect.x, rect.bottom(), rect.width, 0.0f};
    }
    // Reached only by a value outside the four named sides; the rectangle is then returned
    // uncollapsed.
    return rect;
}

// Consumes the layout depth first, handing each panel to `adopt` and noting the id it returns, so
// `ids` lists the leaves in tree order, first child before second.
DockNode build_from_layout(DockLayout layout, const std::function<PanelId(std::unique_ptr<DockPanel>)>& adopt,
                           std::vector<PanelId>& ids) {
    if (layout.kind == DockLayout::Kind::kPanel) {
        const PanelId id = adopt(std::move(layout.panel));
        ids.push_back(id);
        return DockNode::leaf(id);
    }
    // The children are built in two statements because the order in which function arguments are
    // evaluated is unspecified; nested in the call below, the ids could come out in another order.
    DockNode a = build_from_layout(std::move(*layout.a), adopt, ids);
    DockNode b = build_from_layout(std::move(*layout.b), adopt, ids);
    return DockNode::split(layout.axis, layout.fraction, std::move(a), std::move(b));
}

}  // namespace

DockLayout DockLayout::split(Axis axis, float fraction, DockLayout a, DockLayout b) {
    DockLayout node;
    node.kind = Kind::kSplit;
    node.axis = axis;
    node.fraction = fraction;
    node.a = std::make_unique<DockLayout>(std::move(a));
    node.b = std::make_unique<DockLayout>(std::move(b));
    return node;
}

DockLayout DockLayout::of(std::unique_ptr<DockPanel> panel) {
    DockLayout node;
    node.kind = Kind::kPanel;
    node.panel = std::move(panel);
    return node;
}

// Turns a remembered slot back into something place() accepts: the slot's depth becomes the level.
// Any slot that is not beside another pane gives a default Placement.
Placement PanelSlot::placement() const {
    if (kind != Kind::kBeside) return Placement{};
    return Placement{Placement::Kind::kBeside, anchor, depth, share, side};
}

Dock::Dock(PanelFactory factory) : factory_(std::move(factory)) {}

Dock::~Dock() = default;

// ---------------------------------------------------------------- configuration

void Dock::set_viewport(Rect viewport) {
    viewport_ = viewport;
    // Uses the pad of the style in force at this call; set_style does not touch inner_, so a new
    // pad reaches it with the next set_viewport.
    inner_ = viewport.inset(style_.pad);
}

void Dock::set_style(const DockStyle& style) {
    // Animation state is reset only when a duration really changes, so applying the same style
    // again does not cut a running animation short.
    if (style.indicator_duration != style_.indicator_duration) {
        indicators_.clear();
        indicator_target_.reset();
        indicator_duration_ = style.indicator_duration;
    }
    if (style.transition_duration != style_.transition_duration) {
        transition_ = Transition{{}, 0.0f, style.transition_duration, style.transition_duration, false};
        // The maximized pane and its direction are kept, so a pane that was maximized grows again
        // from the start at the new pace.
        maximize_.progress = 0.0f;
        maximize_.duration = kMaximizeDurationFactor * style.transition_duration;
    }
    style_ = style;
}

// ---------------------------------------------------------------- panel list

Dock::PanelEntry* Dock::entry(PanelId id) {
    // The result points into panels_, so look it up again after anything that adds or erases an
    // entry.
    for (PanelEntry& candidate : panels_)
        if (candidate.id == id) return &candidate;
    return nullptr;
}

const Dock::PanelEntry* Dock::entry(PanelId id) const {
    for (const PanelEntry& candidate : panels_)
        if (candidate.id == id) return &candidate;
    return nullptr;
}

DockPanel* Dock::panel(PanelId id) {
    PanelEntry* found = entry(id);
    return found ? found->panel.get() : nullptr;
}

const DockPanel* Dock::panel(PanelId id) const {
    const PanelEntry* found = entry(id);
    return found ? found->panel.get() : nullptr;
}

// Adds to the list only; the caller must also put the id into the tree. An opacity of 0 makes the
// panel fade in towards 1, while 1 shows it at once. Ids count upwards and restore() does not
// reset the counter, so an old id held by a host does not come to mean a new panel.
PanelId Dock::append(std::unique_ptr<DockPanel> panel, float opacity) {
    const PanelId id = next_id_++;
    PanelEntry added;
    added.id = id;
    added.panel = std::move(panel);
    added.opacity = opacity;
    added.target_opacity = 1.0f;
    panels_.push_back(std::move(added));
    note_place_change();
    return id;
}

std::unique_ptr<DockPanel> Dock::take_entry(PanelId id) {
    auto it = std::find_if(panels_.begin(), panels_.end(), [id](const PanelEntry& e) { return e.id == id; });
    if (it == panels_.end()) return nullptr;
    // The panel is moved out first, since erasing the entry would destroy it.
    std::unique_ptr<DockPanel> panel = std::move(it->panel);
    panels_.erase(it);
    note_place_change();
    return panel;
}

void Dock::unhide(PanelId id) {
    std::erase_if(hidden_, [id](const Hidden& hidden) { return hidden.id == id; });
}

// Also drops any hidden record, so fading in a pane cancels an earlier hide().
void Dock::fade_in(PanelId id) {
    unhide(id);
    if (PanelEntry* found = entry(id)) {
        found->opacity = 0.0f;
        found->target_opacity = 1.0f;
    }
}

bool Dock::is_hidden(PanelId id) const {
    return std::any_of(hidden_.begin(), hidden_.end(), [id](const Hidden& hidden) { return hidden.id == id; });
}

void Dock::prune_hidden() {
    std::erase_if(hidden_, [this](const Hidden& hidden) { return entry(hidden.id) == nullptr; });
}

float Dock::opacity_of(PanelId id) const {
    const PanelEntry* found = entry(id);
    return found ? found->opacity : 0.0f;
}

// Must run while the panel is still in the list, or it would not hear that the hover ended.
void Dock::clear_hover() {
    if (!hovered_) return;
    if (DockPanel* hovered = panel(*hovered_)) hovered->set_hovered(false);
    hovered_.reset();
}

// ---------------------------------------------------------------- insert, place, remove

PlaceResult Dock::insert(std::unique_ptr<DockPanel> panel, PanelId target, std::optional<Side> side) {
    // With a side the target must be in the tree; without one the tree must be empty. This is
    // settled before append() takes the panel, so a refusal can still hand it back.
    const bool fits = side ? tree_.contains(target) : tree_.empty();
    if (!fits) return std::unexpected(std::move(panel));
    const PanelId id = append(std::move(panel), 0.0f);
    const bool placed = side ? tree_.insert_beside(target, 0, id, *side, 0.5f) : (tree_.insert_root(id), true);
    VELMAR_ASSERT(placed, "a leaf always accepts a pane beside it at level 0");
    unhide(id);
    unmaximize();
    return id;
}

std::optional<PanelId> Dock::insert_new(std::uint64_t argument, PanelId target, std::optional<Side> side) {
    // Same test as in insert(), made first so that the factory does not build a panel just to have
    // it refused.
    const bool fits = side ? tree_.contains(target) : tree_.empty();
    if (!fits || !factory_) return std::nullopt;
    PlaceResult result = insert(factory_(argument, style_), target, side);
    if (!result) return std::nullopt;
    return *result;
}

PlaceResult Dock::place(std::unique_ptr<DockPanel> panel, const Placement& placement) {
    // A root placement ignores target, side and share, and goes through insert(), so it fades in
    // without a slide.
    if (placement.kind == Placement::Kind::kRoot) {
        if (!tree_.empty()) return std::unexpected(std::move(panel));
        PlaceResult placed = insert(std::move(panel), 0, std::nullopt);
        VELMAR_ASSERT(placed.has_value(), "an empty root always accepts");
        return placed;
    }
    if (tree_.empty() || !tree_.contains(placement.target)) return std::unexpected(std::move(panel));

    unmaximize();
    const PanelId id = append(std::move(panel), 1.0f);
    // Keeps both sides of the split visible: a share of 0.99 becomes 0.95, and 0 becomes 0.05.
    const float share = std::clamp(placement.share, 0.05f, 0.95f);
    // If the tree refuses the requested level, the pane goes directly beside the target leaf, at
    // level 0.
    if (!tree_.insert_beside(placement.target, placement.level, id, placement.side, share))
        tree_.insert_beside(placement.target, 0, id, placement.side, share);

    // The tree already holds the new pane, so panel_rects() gives the final layout. The other
    // panes start where they were last painted; the newcomer was never painted and needs a start
    // of its own.
    std::vector<PaneRect> starts = last_painted_;
    for (const PaneRect& pane : panel_rects())
        if (pane.id == id) starts.push_back(PaneRect{collapsed_onto(pane.rect, placement.side), id});
    start_transition(std::move(starts));

    // The previous newcomer stops waiting for its slide; this one shows as a placeholder until the
    // panes have made room, then fades in.
    if (pending_reveal_) fade_in(*pending_reveal_);
    pending_reveal_ = id;
    return id;
}

std::unique_ptr<DockPanel> Dock::remove(PanelId id) {
    // The hidden record and the hover are dropped even when the id turns out not to be in the
    // tree.
    unhide(id);
    if (hovered_ == id) clear_hover();
    if (!tree_.contains(id)) return nullptr;

    // The zoom must not go on naming a pane that is about to leave, so its own maximize state is
    // cleared outright.
    if (maximize_.id == id) {
        reset_maximize();
    } else {
        unmaximize();
    }

    // The ghost should appear where the pane was last seen; the computed layout serves only if it
    // was never painted. Both must be read before the tree loses the pane.
    std::optional<Rect> last;
    for (const PaneRect& pane : last_painted_)
        if (pane.id == id) last = pane.rect;
    if (!last)
        for (const PaneRect& pane : panel_rects())
            if (pane.id == id) last = pane.rect;

    start_transition(painted_without(id));
    tree_.remove(id);
    std::unique_ptr<DockPanel> removed = take_entry(id);
    if (pending_reveal_ == id) pending_reveal_.reset();
    if (spotlight_ == id) {
        spotlight_.reset();
        // Told through the returned pointer, because set_spotlight() looks panels up by id and
        // this one has left the list.
        if (removed) removed->set_key_focus(false);
    }
    if (capture_ && capture_->id == id) capture_.reset();
    if (last) ghost_ = Ghost{true, *last, 0.0f, style_.transition_duration};
    if (removed) removed->cancel_gesture();
    return removed;
}

// Takes ownership and queues the panel behind those already waiting; null is ignored. A null
// `line` means nothing is logged.
void Dock::keep_unhomed(std::unique_ptr<DockPanel> panel, const char* line) {
    if (!panel) return;
    if (line) {
        std::string_view text(line);
        if (text.ends_with('\n')) text.remove_suffix(1);
        log::line("docking", text);
    }
    panel->cancel_gesture();
    unhomed_.push_back(std::move(panel));
}

// Hands out one panel per call, oldest first; call until it returns null to empty the queue.
std::unique_ptr<DockPanel> Dock::take_unhomed_cargo() {
    if (unhomed_.empty()) return nullptr;
    std::unique_ptr<DockPanel> oldest = std::move(unhomed_.front());
    unhomed_.pop_front();
    return oldest;
}

void Dock::reset_maximize() {
    maximize_ = Maximize{};
    // The fresh Maximize does not know the style, so its duration has to be set again.
    maximize_.duration = kMaximizeDurationFactor * style_.transition_duration;
}

void Dock::start_transition(std::vector<PaneRect> starts) {
    // Read before the move below empties `starts`. With nothing to start from, the panes take
    // their places without a slide.
    transition_.active = !starts.empty();
    transition_.starts = std::move(starts);
    transition_.t = 0.0f;
    transition_.duration = transition_.configured;
}

std::vector<PaneRect> Dock::painted_without(PanelId id) const {
    std::vector<PaneRect> rest;
    for (const PaneRect& pane : last_painted_)
        if (pane.id != id) rest.push_back(pane);
    return rest;
}

std::optional<std::uint64_t> Dock::layout_signature() const {
    return tree_.signature([this](PanelId id) -> std::optional<std::uint64_t> {
        const DockPanel* found = panel(id);
        return found ? found->signature() : std::nullopt;
    });
}

// Describes a pane by its neighbour, so that it can be put back after removal. The anchor is the
// first leaf of the sibling subtree, with the depth that links that leaf to the whole sibling. In
// a vertical split with fraction 0.3 the first child gives kTop and 0.3, the second kBottom and
// 0.7. An id outside the tree gives a default slot.
PanelSlot Dock::slot_of(PanelId id) const {
    const std::optional<DockNode>& root = tree_.root();
    if (root && root->is_leaf() && root->id == id) return PanelSlot{PanelSlot::Kind::kAtRoot, Side::kLeft, 0, 0, 1.0f};
    const std::optional<DockTree::Parent> parent = tree_.parent_of(id);
    if (!parent) return PanelSlot{};
    const DockNode& split = *parent->split;
    const DockNode& sibling = parent->first ? *split.b : *split.a;
    const auto [anchor, depth] = sibling.first_leaf();
    const bool vertical = split.axis == Axis::kVertical;
    const Side side = parent->first ? (vertical ? Side::kTop : Side::kLeft) : (vertical ? Side::kBottom : Side::kRight);
    const float share = parent->first ? split.fraction : 1.0f - split.fraction;
    return PanelSlot{PanelSlot::Kind::kBeside, side, anchor, depth, share};
}

std::vector<PanelId> Dock::restore(std::optional<DockLayout> layout) {
    // A live carry is never lost: it joins the panels waiting for the host to home them.
    if (carry_) {
        // The queue is tested before the carry joins it, so the message appears only if other
        // panels were already waiting.
        keep_unhomed(std::move(carry_),
                     unhomed_.empty() ? nullptr
                                      : "[docking] restore with BOTH a live carry and unclaimed cargo: the carry was "
                                        "queued behind it -- drain take_unhomed_cargo before restoring\n");
    }

    drag_.reset();
    split_drag_.reset();
    indicator_target_.reset();
    // Has to precede panels_.clear(), as it calls into the hovered panel. The other resets drop
    // ids and rectangles that would outlive their panels.
    clear_hover();
    capture_.reset();
    transition_ = Transition{{}, 0.0f, style_.transition_duration, style_.transition_duration, false};
    reset_maximize();
    ghost_ = Ghost{};
    pending_reveal_.reset();
    parked_event_.reset();
    hidden_.clear();
    origin_slot_ = PanelSlot{};
    level_steps_ = 0;
    last_painted_.clear();
    spotlight_.reset();
    dims_.clear();

    panels_.clear();
    std::vector<PanelId> ids;
    std::optional<DockNode> root;
    if (layout) {
        // Full opacity from the start: restored panes appear at once, without a fade.
        auto adopt = [this](std::unique_ptr<DockPanel> panel) { return append(std::move(panel), 1.0f); };
        root = build_from_layout(std::move(*layout), adopt, ids);
    }
    tree_.replace_root(std::move(root));
    return ids;
}

// ---------------------------------------------------------------- visibility

bool Dock::hide(PanelId id, HideReason reason) {
    // Hiding only lowers the target opacity and records the reason; the pane keeps its place in
    // the tree. A second hide of the same pane is refused, so the first reason stands.
    if (!tree_.contains(id) || is_hidden(id)) return false;
    if (hovered_ == id) clear_hover();
    if (PanelEntry* found = entry(id)) {
        found->target_opacity = 0.0f;
        // A pane still waiting for its slide has not been revealed, so there is nothing to fade
        // out. The pending reveal must go too, since fade_in() would bring the pane back.
        if (pending_reveal_ == id) {
            found->opacity = 0.0f;
            pending_reveal_.reset();
        }
    }
    hidden_.push_back(Hidden{id, reason});
    return true;
}

std::optional<PanelId> Dock::take_parked() {
    std::optional<PanelId> parked = parked_event_;
    parked_event_.reset();
    return parked;
}

std::size_t Dock::unpark_all() {
    // Counts the closing panes as well: with two parked and one closing the result is 3, and one
    // record stays.
    const std::size_t before = hidden_.size();
    std::vector<Hidden> closing;
    for (const Hidden& hidden : hidden_) {
        if (hidden.reason == HideReason::kClose) {
            closing.push_back(hidden);
        } else if (PanelEntry* found = entry(hidden.id)) {
            found->target_opacity = 1.0f;
        }
    }
    hidden_ = std::move(closing);
    parked_event_.reset();
    return before;
}

void Dock::toggle_maximize(PanelId id) {
    if (!tree_.contains(id)) return;
    // Toggling the same pane flips the direction but keeps the progress, so a half-grown pane
    // turns back from where it is. A request for another pane is ignored while one is set.
    if (!maximize_.id) {
        maximize_.id = id;
        maximize_.target = true;
        maximize_.told = false;
    } else if (*maximize_.id == id) {
        maximize_.target = !maximize_.target;
    }
}

bool Dock::maximize_animating() const {
    // The exact comparison relies on the progress being set to precisely 0 or 1 at its ends.
    return maximize_.id && maximize_.progress != (maximize_.target ? 1.0f : 0.0f);
}

void Dock::set_spotlight(std::optional<PanelId> id) {
    // An id outside the tree counts as no spotlight. The old panel then loses key focus before the
    // new one gains it, so the two do not hold it together.
    const std::optional<PanelId> next = (id && tree_.contains(*id)) ? id : std::nullopt;
    if (next == spotlight_) return;
    if (spotlight_)
        if (DockPanel* was = panel(*spotlight_)) was->set_key_focus(false);
    spotlight_ = next;
    if (spotlight_)
        if (DockPanel* now = panel(*spotlight_)) now->set_key_focus(true);
}

// ---------------------------------------------------------------- forwarding

std::expected<void, std::unique_ptr<DockPanel>> Dock::forward_to_panel(PanelId id, std::unique_ptr<DockPanel> payload,
                                                                       FontSystem& fonts) {
    DockPanel* target = panel(id);
    // For an unknown id the payload travels back inside the error, so the caller still owns it.
    if (!target) return std::unexpected(std::move(payload));
    target->take_payload(std::move(payload), style_, fonts);
    return {};
}

void Dock::broadcast_component_flag(bool value) {
    for (PanelEntry& e : panels_) e.panel->broadcast_component_flag(value);
}

bool Dock::settle() const {
    bool any = false;
    // The call stands left of `||` so that every panel is asked; the other way round, the first
    // animating one would silence the rest.
    for (const PanelEntry& e : panels_) any = e.panel->is_animating() || any;
    return any;
}

void Dock::prepare_panes(bool with_scale) {
    for (const PaneRect& pane : panel_rects())
        if (DockPanel* content = panel(pane.id)) prepare(*content, pane.rect, with_scale);
}

void Dock::refit_labels(FontSystem& fonts) {
    for (PanelEntry& e : panels_) e.panel->refit_labels(fonts);
}

bool Dock::any_transient() const {
    return std::any_of(panels_.begin(), panels_.end(), [](const PanelEntry& e) { return e.panel->has_transient(); });
}

std::optional<float> Dock::next_frame_in() const {
    // Wishes of 0.5, NaN and 0.2 give 0.2; NaN comes out only if no panel names a number, and
    // nothing if none has a wish.
    std::optional<float> soonest;
    for (const PanelEntry& e : panels_) {
        const std::optional<float> wanted = e.panel->next_frame_in();
        if (!wanted) continue;
        // A NaN never displaces a number, and a number always displaces a NaN.
        if (!soonest || std::isnan(*soonest) || (!std::isnan(*wanted) && *wanted < *soonest)) soonest = wanted;
    }
    return soonest;
}

bool Dock::owes_content() const {
    return std::any_of(panels_.begin(), panels_.end(), [](const PanelEntry& e) { return e.panel->owes_content(); });
}

OverlayCollector Dock::overlays(std::uint64_t argument, ui_paint::Painter* painter, Records* records) const {
    OverlayCollector collector;
    for (const PanelEntry& e : panels_) {
        // Overlays follow what was painted, including the opacity used then, not the current
        // target.
        if (!e.painted) continue;
        e.panel->overlays(OverlayArgs{argument, &collector, inner_, e.painted_opacity, &style_, painter, records});
    }
    return collector;
}

// ---------------------------------------------------------------- layout

MinSizeTable Dock::min_size_table() const {
    MinSizeTable table;
    table.reserve(panels_.size());
    for (const PanelEntry& e : panels_) {
        const Size own = e.panel->min_size(style_);
        // Width and height are judged separately. With a pad of 4, a minimum of 100 becomes 108;
        // an extent of 0 or less takes the style's default, with no pad added.
        auto padded = [this](float extent) { return extent > 0.0f ? extent + 2.0f * style_.pad : style_.default_min_extent; };
        table.push_back(MinSizeRow{e.id, padded(own.width), padded(own.height)});
    }
    return table;
}

Rect Dock::effective_area() const {
    // Maximizing works by changing the area the whole tree is laid out in. Panes, levels, handles
    // and drop regions all start from this area, so they agree during the zoom.
    if (!maximize_.id || maximize_.progress == 0.0f || !tree_.root()) return inner_;
    const float eased = smootherstep(maximize_.progress);
    if (eased <= 0.0f) return inner_;
    return zoom_area(*tree_.root(), inner_, *maximize_.id, eased, scale_, min_size_table());
}

std::vector<PaneRect> Dock::panel_rects() const {
    const auto& root = tree_.root();
    // An empty tree is passed on as a null root.
    return pane_rects(root ? &*root : nullptr, effective_area(), scale_, min_size_table());
}

std::vector<PaneLevels> Dock::level_rects() const {
    const auto& root = tree_.root();
    // The qualifier is needed: inside the class the bare name would find this member and not the
    // free function.
    return docking::level_rects(root ? &*root : nullptr, effective_area(), scale_, min_size_table());
}

std::vector<SplitHandle> Dock::split_handles() const {
    const auto& root = tree_.root();
    return docking::split_handles(root ? &*root : nullptr, effective_area(), scale_, min_size_table(), style_.pad);
}

std::vector<DropRegion> Dock::drop_regions() const {
    const auto& root = tree_.root();
    return docking::drop_regions(root ? &*root : nullptr, effective_area(), viewport_, scale_, min_size_table(),
                                 style_.drop_margin);
}

}  // namespace velmar::docking
