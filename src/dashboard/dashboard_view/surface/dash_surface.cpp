/*
 * Puts a dock behind the surface interface and adds what the dock does not keep: the look, the
 * rectangles, a queued level step and the running flashes. In a frame, set_scale may queue a step,
 * update applies it, ticks the dock and ages the flashes, and then paint, collect_records and
 * highlights read the outcome. Panes are handed over by unique_ptr; the calls that can give one
 * back return null once the dock has taken it and the pane itself when it was refused.
 */
#include "dashboard/dashboard_view/surface/dash_surface.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/ease.hpp"
#include "base/panic.hpp"

namespace velmar::dashboard_view {
namespace {

// The SplitMix64 mixing step. It maps distinct inputs to distinct outputs, so a single step adds
// no collisions, and small inputs such as pane ids spread over all 64 bits.
std::uint64_t split_mix(std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ull;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

// Folds the tree in pre-order, passing the running hash from child a on to child b, so swapping
// two panes changes the result. A split node must have both children, as both are dereferenced.
std::uint64_t fold_tree(std::uint64_t hash, const docking::DockNode& node) {
    if (node.is_leaf()) return split_mix(hash ^ node.id);
    std::uint32_t fraction_bits = 0;
    static_assert(sizeof(fraction_bits) == sizeof(node.fraction));
    std::memcpy(&fraction_bits, &node.fraction, sizeof(fraction_bits));
    // The fraction is hashed by its bits, so the smallest move of a splitter counts. The shift
    // clears bit 0 for the axis: 0.5 has the bits 0x3f000000 and enters as 0x7e000000.
    hash = split_mix(hash ^ (std::uint64_t{fraction_bits} << 1) ^ static_cast<std::uint64_t>(node.axis));
    hash = fold_tree(hash, *node.a);
    return fold_tree(hash, *node.b);
}


}  // namespace

DockSurface::DockSurface(docking::PanelFactory factory, SurfaceLook look)
    : dock_(std::move(factory)), look_(std::move(look)) {
    // The dock is built from the factory alone, so it gets its style here, once look_ has been
    // initialised.
    dock_.set_style(look_.dock);
}

// An 800 x 600 rectangle at 0, 0 with a border of 1 gives content at 1, 1 of 798 x 598. A side
// shorter than twice the border gives zero, so the dock gets no negative viewport size.
docking::Size DockSurface::set_rect(SurfaceRect rect) {
    outer_ = rect;
    const float border = look_.border_width;
    content_ = SurfaceRect{rect.x + border, rect.y + border, std::max(rect.width - 2.0f * border, 0.0f),
                           std::max(rect.height - 2.0f * border, 0.0f)};
    dock_.set_viewport(content_);
    return {content_.width, content_.height};
}

// The content rectangle is left as it is: a new border width reaches it with the next set_rect.
void DockSurface::apply_look(const SurfaceLook& look) {
    look_ = look;
    dock_.set_style(look_.dock);
}

// The scale applies at once, but the step waits for the next update. A second call before then
// replaces the waiting step instead of adding to it.
void DockSurface::set_scale(float scale, std::int32_t step) {
    scale_ = scale;
    pending_step_ = step;
    dock_.set_scale(scale);
}

void DockSurface::update(float dt) {
    // Remembered before the step is cleared, because the change flag below still needs it.
    const bool stepped = pending_step_ != 0;
    if (stepped) {
        dock_.add_level_steps(pending_step_);
        pending_step_ = 0;
    }
    // The dock's tick answers whether its own motion or a pane's moved; a pane that only keeps
    // the frames coming (its animating flag) without moving is no change.
    changed_ = dock_.tick(dt) || stepped || !flashes_.empty();
    // Ageing follows the change test, so the update that ends the last flash still reports a
    // change and the surface can be recorded once more without it.
    for (Flash& flash : flashes_) flash.left -= dt;
    std::erase_if(flashes_, [](const Flash& flash) { return flash.left <= 0.0f; });
}

// A waiting step counts because only update applies it; without a frame it would stay queued.
bool DockSurface::needs_frame() const { return pending_step_ != 0 || !flashes_.empty() || dock_.needs_frame(); }

// Seeded with the dock's generation, so a new generation changes the hash even when the tree is
// the same. Without a tree the generation alone decides.
std::uint64_t DockSurface::layout_hash() const {
    const std::uint64_t hash = split_mix(dock_.generation());
    const std::optional<docking::DockNode> tree = dock_.tree_snapshot();
    return tree ? fold_tree(hash, *tree) : hash;
}

void DockSurface::paint(ui_paint::Painter& painter, ui_paint::Records& records, ui_paint::FontSystem& fonts) {
    dock_.paint(painter, records, fonts);
}

void DockSurface::collect_records(ui_paint::Painter& painter, ui_paint::Records& records) {
    const auto draw = [&painter](const docking::OverlayRecord& shape) {
        // The opacity is folded into the alpha, as the painter takes a single colour: alpha 0.5 at
        // opacity 0.5 is painted at 0.25.
        ui_paint::Linear colour{shape.colour[0], shape.colour[1], shape.colour[2], shape.colour[3] * shape.opacity};
        painter.rounded_rect(ui_paint::Rect{shape.rect.x, shape.rect.y, shape.rect.width, shape.rect.height},
                             shape.radii, colour);
    };
    // The spotlight's dims and a tab switch's veil sit over the content, below what panes float above it.
    for (const docking::OverlayRecord& shape : dock_.overlay_records()) draw(shape);
    // This call also gets the painter, so it must come after the dims are drawn, or anything it
    // paints directly would lie beneath them. The shapes and labels it returns still have to be
    // added by hand.
    docking::OverlayCollector overlay = dock_.overlays(0, &painter, &records);
    for (const docking::OverlayRecord& shape : overlay.shapes) draw(shape);
    records.labels.insert(records.labels.end(), overlay.labels.begin(), overlay.labels.end());
}

// Gives one entry per running flash whose pane is laid out, so a pane flashed twice appears twice.
// Progress is the share of time left: 0.5 s of a 2 s flash is 0.25 before easing.
std::vector<FlashEntry> DockSurface::flashes() const {
    std::vector<FlashEntry> out;
    const std::vector<docking::PaneRect> panes = dock_.panel_rects();
    for (const Flash& flash : flashes_) {
        const float progress = flash.duration > 0.0f ? flash.left / flash.duration : 0.0f;
        // A flash on a pane that is not laid out (hidden, gone) has no rectangle to light.
        for (const docking::PaneRect& pane : panes)
            if (pane.id == flash.pane) out.push_back(FlashEntry{pane.rect, flash.pane, smoothstep(progress)});
    }
    return out;
}

std::vector<FlashRect> DockSurface::flash_rects() const {
    std::vector<FlashRect> out;
    const float border = look_.border_width;
    for (const FlashEntry& flash : flashes()) {
        const float strength = flash.progress * look_.flash_strength;
        // Written as a negated comparison so that a NaN strength is dropped along with zero and
        // negative ones.
        if (!(strength > 0.0f)) continue;
        const SurfaceRect inner{flash.rect.x + border, flash.rect.y + border, flash.rect.width - 2.0f * border,
                                flash.rect.height - 2.0f * border};
        // The inset above is not clamped, so this test also removes negative sizes: a pane 1.5
        // wide with a border of 1 comes out at -0.5.
        if (inner.width < 1.0f || inner.height < 1.0f) continue;
        out.push_back(FlashRect{inner, strength});
    }
    return out;
}

// Flashes come first and the panes' own marks after them, in leaf order. A flash carries its
// strength in the highlight's alpha and leaves the colour's own a at 1.
std::vector<Highlight> DockSurface::highlights() const {
    std::vector<Highlight> out;
    const auto [r, g, b] = look_.flash_colour;
    const float radius = look_.flash_radius;
    for (const FlashRect& lit : flash_rects())
        out.push_back(Highlight{lit.rect, {r, g, b, 1.0f}, {radius, radius, radius, radius}, lit.strength});
    // Then what the shown panes' contents mark.
    std::vector<docking::OverlayRecord> marked;
    for (const PanelId pane : dock_.leaf_ids()) {
        if (dock_.is_hidden(pane)) continue;
        if (const docking::DockPanel* content = dock_.panel(pane)) content->highlights(marked);
    }
    for (const docking::OverlayRecord& mark : marked) out.push_back(Highlight{mark.rect, mark.colour, mark.radii, mark.opacity});
    return out;
}

// While a gesture runs it receives all movement, and hover is not updated.
bool DockSurface::pointer_moved(float x, float y, ui_paint::FontSystem& fonts) {
    return dock_.gesture_active() ? dock_.drag_move(x, y, fonts) : dock_.hover_move(x, y, fonts);
}

bool DockSurface::pointer_pressed(float x, float y, ui_paint::FontSystem& fonts, std::uint32_t modifiers) {
    // A press elsewhere closes the menus and pop-overs other panes left open.
    if (dock_.any_transient()) {
        for (const docking::PaneRect& pane : dock_.panel_rects()) {
            const docking::Rect& r = pane.rect;
            // The edges are inclusive, so a press exactly on an edge two panes share counts as
            // inside both and closes nothing in either.
            if (x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height) continue;
            if (docking::DockPanel* content = dock_.panel(pane.id); content && content->has_transient())
                content->dismiss_transient(0);
        }
    }
    return dock_.press(x, y, modifiers, fonts);
}

std::optional<bool> DockSurface::release(ui_paint::FontSystem& fonts) { return dock_.release(0, fonts); }

// Returns the new pane's id, or none when the dock refuses. Refused content is not handed back; a
// caller that must keep it uses accept_drop.
std::optional<PanelId> DockSurface::insert(std::unique_ptr<docking::DockPanel> content, std::optional<PanelId> beside,
                                           docking::Side side) {
    if (!beside) {
        VELMAR_ASSERT(dock_.is_empty(), "insert_root on a non-empty tree");
        docking::PlaceResult placed = dock_.insert(std::move(content), 0, std::nullopt);
        return placed ? std::optional<PanelId>(*placed) : std::nullopt;
    }
    docking::PlaceResult placed = dock_.insert(std::move(content), *beside, side);
    return placed ? std::optional<PanelId>(*placed) : std::nullopt;
}

bool DockSurface::restore(std::optional<docking::DockLayout> layout) {
    // Read before the layout is moved from. Restoring no layout at all counts as a success, even
    // though nothing is placed.
    const bool wanted_panes = layout.has_value();
    const std::vector<PanelId> placed = dock_.restore(std::move(layout));
    // The running flashes name panes of the previous tree, and ids in the new one could match
    // them.
    flashes_.clear();
    // A layout the dock could not place any pane of is refused: the dashboard opens empty.
    return !wanted_panes || !placed.empty();
}

std::optional<std::string> DockSurface::pane_title(PanelId pane) const {
    const docking::DockPanel* content = dock_.panel(pane);
    return content ? content->selected_title() : std::nullopt;
}

std::unique_ptr<docking::DockPanel> DockSurface::remove_pane(PanelId pane) {
    std::unique_ptr<docking::DockPanel> content = dock_.remove(pane);
    // A flash left behind would have no rectangle to light, yet would keep needs_frame true until
    // it ran out.
    if (content) std::erase_if(flashes_, [pane](const Flash& flash) { return flash.pane == pane; });
    return content;
}

// Going through accept_drop lets a surface that has emptied since take the pane as its root, even
// though its old neighbour is gone.
std::unique_ptr<docking::DockPanel> DockSurface::rehome_pane(std::unique_ptr<docking::DockPanel> pane, const PaneHome& home) {
    return accept_drop(std::move(pane), home.placement());
}

std::unique_ptr<docking::DockPanel> DockSurface::accept_drop(std::unique_ptr<docking::DockPanel> content,
                                                             const docking::Placement& target) {
    // The dock keeps the share within 0.05..0.95. An empty surface always accepts: whatever the
    // target (a pane beside which it was dropped may have gone since), the content becomes the root.
    const docking::Placement where = dock_.is_empty() ? docking::Placement{} : target;
    docking::PlaceResult placed = dock_.place(std::move(content), where);
    if (placed) return nullptr;
    // The error holds the refused pane, so moving it out makes the caller its owner again.
    return std::move(placed.error());
}

std::unique_ptr<docking::DockPanel> DockSurface::offer_tab_content(PanelId pane, std::unique_ptr<docking::DockPanel> payload,
                                                             ui_paint::FontSystem& fonts) {
    return deliver(pane, std::move(payload), fonts);
}

std::unique_ptr<docking::DockPanel> DockSurface::deliver(PanelId pane, std::unique_ptr<docking::DockPanel> value,
                                                         ui_paint::FontSystem& fonts) {
    auto forwarded = dock_.forward_to_panel(pane, std::move(value), fonts);
    if (forwarded) return nullptr;
    return std::move(forwarded.error());
}

std::vector<docking::DropRegion> DockSurface::drop_slots() const {
    if (!dock_.is_dragging()) return {};
    return dock_.drop_regions();
}

std::unique_ptr<docking::DockPanel> DockSurface::begin_carry(float x, float y, std::unique_ptr<docking::DockPanel> pane) {
    auto begun = dock_.begin_carry(x, y, std::move(pane));
    if (begun) return nullptr;
    return std::move(begun.error());
}

// The first pane containing the point decides alone: if it has no content or its hook declines, no
// other pane is asked. Without a hook no press is taken.
bool DockSurface::secondary_press(float x, float y) {
    if (!secondary_) return false;
    for (const docking::PaneRect& pane : dock_.panel_rects()) {
        const docking::Rect& r = pane.rect;
        if (x < r.x || x > r.x + r.width || y < r.y || y > r.y + r.height) continue;
        docking::DockPanel* content = dock_.panel(pane.id);
        return content && secondary_(*content, x, y);
    }
    return false;
}

std::optional<MinimapView> DockSurface::minimap() const {
    // minimap_shown repeats this condition to answer without building the view, so the two must
    // change together.
    if (!dock_.is_dragging() || dock_.is_empty()) return std::nullopt;
    MinimapView view{dock_.effective_area(), dock_.panel_rects(), {}};
    // The thumbnail marks the drop slots the drag's indicators point at, each as far as it has grown.
    const std::vector<docking::DropRegion> slots = drop_slots();
    for (const docking::DropIndicator& indicator : dock_.drop_indicators()) {
        // Only edge targets name a pane and a level to look up among the slots. One whose level
        // has no rectangle is left out of the thumbnail.
        if (indicator.target.kind != docking::DropTarget::Kind::kEdge) continue;
        if (const std::optional<docking::Rect> rect =
                docking::region_level_rect(slots, indicator.target.pane, indicator.target.level))
            view.targets.push_back({*rect, indicator.target.side, indicator.eased});
    }
    return view;
}

// Zero, negative and NaN durations are refused, so a stored flash starts with a positive duration
// and full progress. Flashing a pane again adds a second flash and does not restart the first.
void DockSurface::flash(PanelId pane, float seconds) {
    if (!(seconds > 0.0f)) return;
    flashes_.push_back(Flash{pane, seconds, seconds});
}

}  // namespace velmar::dashboard_view
