/*
 * Turns a template tree into measured, positioned boxes and edges, then animates, hit-tests and
 * paints them. Changes to the spec, the look or a display option go through layout(), which
 * rebuilds the nodes and edges and records what was on screen so that animate() can advance a
 * single transition value from 0 to 1. Painting reads that value through smoothstep, and
 * node_visual() turns it into a position and opacity per node. Nodes are matched across layouts by
 * id, while edges, departing entries and layout results are matched by index, so those vectors
 * must be filled in step. Pointer and zoom input arrives in view coordinates and is related to
 * content by view = pan + scale * content.
 */
#include "ui/treechart/tree_chart.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "base/ease.hpp"

namespace velmar::treechart {
namespace {

constexpr float kMinWidth = 60.0f;
constexpr float kMaxWidth = 360.0f;
constexpr float kTransitionSeconds = 0.36f;
constexpr float kHighlightSeconds = 0.3f;
// Must agree with the 0.7 from which paint() fades new edges in: layout() uses it to decide
// whether the current edges were visible at all.
constexpr float kEdgesGoneAt = 0.7f;  // eased value before which new edges have not appeared yet
// A departing node at or below this opacity is dropped, not carried into the next transition.
constexpr float kDepartedAlpha = 0.02f;
constexpr double kDoublePressSeconds = 0.4;
constexpr double kDoublePressDistance = 4.0;
constexpr float kMinScale = 0.1f;
constexpr float kMaxScale = 1.0f;  // never drawn larger than natural size
// Total for both sides, so a fitted chart keeps at least 24 on the left and right unless the
// minimum scale stops it shrinking further.
constexpr float kFitMargin = 48.0f;
constexpr float kZoomStep = 1.1f;

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// A monotonic clock, so a change to the system time cannot upset the double-press interval; its
// absolute value has no meaning here.
double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Long titles are cut by the box edge when painted, never elided.
ui_paint::Label make_label(TextMeasure& text, const std::string& content, float size, float line, float& width) {
    ui_paint::Label label(content, size, line, text.fonts());
    label.elide = false;
    width = text.natural_width(label);
    return label;
}

// Scales the opacity already in the colour and leaves r, g and b alone, so a translucent colour
// fades in proportion.
ChartColour rgba(const ChartColour& colour, float alpha_factor) {
    return ChartColour{colour.alpha * alpha_factor, colour.r, colour.g, colour.b};
}

// The two types order their fields differently: ChartColour starts with alpha, Rgba ends with it.
ui_paint::Rgba sink_colour(ChartColour colour) { return ui_paint::Rgba{colour.r, colour.g, colour.b, colour.alpha}; }

// Grows the rectangle on all four sides: x 10 and width 100 grown by 2 give x 8 and width 104.
// Growing by 0 yields the plain box, which is also used as the clip.
ui_paint::Rect grown(const NodeVisual& visual, float by) {
    return ui_paint::Rect{visual.x - by, visual.y - by, visual.width + 2.0f * by, visual.height + 2.0f * by};
}

ui_paint::Radii radii(float radius) { return ui_paint::Radii{radius, radius, radius, radius}; }

// Edges are not clipped in practice; the sink still wants a rectangle.
constexpr ui_paint::Rect kNoClip{-1000000.0f, -1000000.0f, 2000000.0f, 2000000.0f};

void stroke_path(ChartCanvas& canvas, const std::vector<diagram::Point>& path, float width, ChartColour colour) {
    std::vector<ui_paint::Point> points;
    points.reserve(path.size());
    for (const diagram::Point& point : path) points.push_back({point.x, point.y});
    canvas.stroke_polyline(points, width, kNoClip, colour);
}

// What was drawn just before a relayout, keyed by node id because indices may shift when the tree
// changes.
struct Snapshot {
    std::unordered_map<std::string, diagram::Point> positions;
    std::unordered_map<std::string, float> highlights;
};

}  // namespace


diagram::Size node_size(const ChartNode& node, const ChartLook& look, bool show_properties) {
    float width = node.title_width + (node.icon ? look.icon_size + look.inset / 2.0f : 0.0f) + 2.0f * look.inset;
    float height = look.title_line + 2.0f * look.inset;
    if (show_properties && !node.properties.empty()) {
        for (const float property_width : node.property_widths)
            width = std::max(width, property_width + 2.0f * look.inset);
        height += look.inset / 2.0f + static_cast<float>(node.properties.size()) * look.property_line;
    }
    // The clamp comes last, so a very long title or property gives a box of 360 and its text is
    // cut by the clip when painted.
    return diagram::Size{std::clamp(width, kMinWidth, kMaxWidth), height};
}

// An empty clock falls back to steady_seconds, so clock_ can be called without a check.
TreeChart::TreeChart(std::vector<NodeStyle> styles, Clock clock)
    : styles_(std::move(styles)), clock_(clock ? std::move(clock) : Clock(steady_seconds)) {}

// An equal look returns early, which spares measuring the labels again. A new one is applied
// without animation.
void TreeChart::set_look(const ChartLook& look, TextMeasure& text) {
    if (look == look_) return;
    look_ = look;
    layout(text, false);
}

// Relayouts even for an equal spec; layout() itself detects that nothing moved. An empty optional
// clears the chart.
void TreeChart::set_spec(std::optional<TreeChartTemplate> spec, TextMeasure& text) {
    spec_ = std::move(spec);
    layout(text, true);
}

void TreeChart::set_show_properties(bool show, TextMeasure& text) {
    if (show == show_properties_) return;
    show_properties_ = show;
    layout(text, true);
}

void TreeChart::set_horizontal(bool horizontal, TextMeasure& text) {
    if (horizontal == horizontal_) return;
    horizontal_ = horizontal;
    layout(text, true);
}

// Rebuilds nodes_, edge_paths_ and edge_ends_ from spec_, then either starts a transition from
// what was on screen or jumps to the result. The order matters: the snapshot reads the old nodes,
// transition_ and previous_positions_, so it has to be taken before any of them is replaced.
void TreeChart::layout(TextMeasure& text, bool animate) {
    // 1. What is on screen now, so a new layout can start from it.
    const float eased = smoothstep(transition_);
    Snapshot snapshot;
    for (const ChartNode& node : nodes_) {
        const NodeVisual visual = node_visual(node, eased);
        snapshot.positions[node.id] = diagram::Point{visual.x, visual.y};
        snapshot.highlights[node.id] = node.highlight;
    }
    std::vector<ChartNode> old_nodes = std::move(nodes_);
    nodes_.clear();
    std::vector<std::vector<diagram::Point>> fading_edges;
    // Edges from the last layout can fade out only if they had begun to appear. If a transition is
    // interrupted at eased 0.5 they were never drawn, so fading them out would make them flash up.
    if (transition_ == 1.0f || eased >= kEdgesGoneAt) fading_edges = std::move(edge_paths_);
    edge_paths_.clear();
    edge_ends_.clear();

    // With nothing to show, the state of a running transition goes too, and transition_ = 1 marks
    // the chart as at rest. The next spec then finds no old positions and appears without
    // animation.
    if (!spec_) {
        content_size_ = {};
        previous_positions_.clear();
        departing_nodes_.clear();
        departing_.clear();
        old_edge_paths_.clear();
        transition_ = 1.0f;
        return;
    }

    // 3. Nodes in pre-order, children in document order; an explicit stack keeps deep trees off
    // the call stack.
    diagram::LayoutInput input;
    std::vector<std::vector<std::size_t>> children_of;
    // SIZE_MAX marks the root, which has no parent. The pointers refer into spec_, which must not
    // change during this loop.
    std::vector<std::pair<const TemplateNode*, std::size_t>> stack{{&spec_->tree, SIZE_MAX}};
    while (!stack.empty()) {
        // Copied, not bound by reference, because pop_back() destroys the entry.
        const auto [source, parent] = stack.back();
        stack.pop_back();
        const std::size_t index = nodes_.size();
        // The parent was visited earlier, so its entry already exists. children_of gains one entry
        // per node and shares its indices with nodes_.
        if (parent != SIZE_MAX) children_of[parent].push_back(index);
        children_of.emplace_back();

        const NodeStyle style = style_for(styles_, source->type);
        float title_width = 0.0f;
        ChartNode node{.title = make_label(text,
                                           source->name ? fmt::format("{} \u2014 {}", *source->name, style.label)
                                                        : style.label,
                                           look_.title_size, look_.title_line, title_width)};
        node.title_width = title_width;
        node.id = source->id;
        node.line = source->line;
        node.style_type = style.node_type;
        node.style_label = style.label;
        node.icon = style.icon;
        node.light_fill = style.light_fill;
        node.light_stroke = style.light_stroke;
        node.dark_fill = style.dark_fill;
        node.dark_stroke = style.dark_stroke;
        for (const auto& [key, value] : source->properties) {
            float width = 0.0f;
            node.properties.push_back(make_label(text, fmt::format("{}: {}", key, value), look_.property_size,
                                                 look_.property_line, width));
            node.property_widths.push_back(width);
        }
        const diagram::Size size = node_size(node, look_, show_properties_);
        // Sizes are added in nodes_ order, so output.positions[index] belongs to nodes_[index].
        input.add_size(size.width, size.height);
        node.box = Box{0, 0, size.width, size.height};
        nodes_.push_back(std::move(node));
        // Pushed in reverse because the stack hands back the last entry first. For a root with
        // children A and B, where A has a child C, the order becomes root, A, C, B.
        for (auto child = source->children.rbegin(); child != source->children.rend(); ++child)
            stack.emplace_back(&*child, index);
    }
    for (std::size_t parent = 0; parent < children_of.size(); ++parent)
        for (const std::size_t child : children_of[parent]) {
            // The edge goes into both lists at once, because paint() uses one index for
            // edge_paths_ and edge_ends_. In the tree root 0, A 1, C 2, B 3 the edges are (0,1),
            // (0,3), (1,2).
            input.add_edge(parent, child);
            edge_ends_.emplace_back(parent, child);
        }

    diagram::LayoutSpacing spacing;
    spacing.swap_axes = horizontal_;
    diagram::LayoutOutput output = diagram::layered_layout(input, spacing);

    for (std::size_t index = 0; index < nodes_.size(); ++index) {
        ChartNode& node = nodes_[index];
        node.box.x = output.positions[index].x;
        node.box.y = output.positions[index].y;
        // A halo keeps its amount across a relayout, so a lit node does not start again from dark.
        // A node with a new id starts at 0.
        const auto carried = snapshot.highlights.find(node.id);
        node.highlight = clamp01(carried == snapshot.highlights.end() ? 0.0f : carried->second);
        node.highlight_rate = 1.0f;
        node.active = std::find(active_ids_.begin(), active_ids_.end(), node.id) != active_ids_.end();
    }
    for (diagram::LayoutPath& path : output.edges) edge_paths_.push_back(std::move(path.points));
    content_size_ = output.extent;

    // 7. Keep the user's view while everything still fits in it.
    if (view_size_.width > 0 && content_size_.width > 0) {
        // The chart must lie wholly inside the view at the current pan and scale. With pan 20,
        // scale 0.5 and content width 1000 it ends at 520, so a view 500 wide triggers a refit,
        // while one 600 wide keeps the user's pan and zoom if the height fits too.
        const bool inside = pan_.x >= 0 && pan_.y >= 0 && pan_.x + scale_ * content_size_.width <= view_size_.width &&
                            pan_.y + scale_ * content_size_.height <= view_size_.height;
        if (!inside) fit_view();
    }

    // Same ids in the same order with equal boxes means nothing has to move. Returning here lets a
    // transition already under way run on instead of restarting. New labels and colours still take
    // effect, as nodes_ has been replaced by now.
    const bool unchanged = old_nodes.size() == nodes_.size() &&
                           std::equal(old_nodes.begin(), old_nodes.end(), nodes_.begin(),
                                      [](const ChartNode& a, const ChartNode& b) { return a.id == b.id && a.box == b.box; });
    if (unchanged) return;

    if (animate && !snapshot.positions.empty()) {
        const bool was_moving = transition_ != 1.0f;
        const auto in_new = [&](const std::string& id) {
            return std::any_of(nodes_.begin(), nodes_.end(), [&](const ChartNode& node) { return node.id == id; });
        };
        std::vector<ChartNode> departing_nodes;
        std::vector<std::pair<std::size_t, float>> departing;
        if (was_moving) {
            for (const auto& [index, alpha] : departing_) {
                // The opacity at which the node is drawn at this moment becomes its new starting
                // value, so it does not jump when transition_ returns to 0. A start of 0.5 at
                // eased 0.6 leaves 0.5 * 0.4 = 0.2.
                const float remaining = alpha * (1.0f - eased);
                // An id that has come back is dropped here, since it is now drawn as a live node
                // and would otherwise appear twice.
                if (remaining <= kDepartedAlpha || in_new(departing_nodes_[index].id)) continue;
                departing.emplace_back(departing_nodes.size(), remaining);
                departing_nodes.push_back(std::move(departing_nodes_[index]));
            }
        }
        for (ChartNode& old : old_nodes) {
            if (in_new(old.id)) continue;
            // size() is read before the push, so it is the index the node is about to take in
            // departing_nodes.
            departing.emplace_back(departing_nodes.size(), 1.0f);
            departing_nodes.push_back(std::move(old));
        }
        // Holds positions as drawn, including those in mid-glide, so a second change continues
        // from where the boxes are. An id absent from this map is treated by node_visual() as new
        // and fades in.
        previous_positions_.clear();
        for (auto& [id, position] : snapshot.positions) previous_positions_.emplace(id, position);
        departing_nodes_ = std::move(departing_nodes);
        departing_ = std::move(departing);
        old_edge_paths_ = std::move(fading_edges);
        transition_ = 0.0f;
        transition_speed_ = 1.0f;
    } else {
        // Without animation, or with nothing on screen before, the chart is at rest at once and
        // the leftovers of an earlier transition are cleared.
        transition_ = 1.0f;
        previous_positions_.clear();
        departing_nodes_.clear();
        departing_.clear();
        old_edge_paths_.clear();
    }
}

// The ids are kept as well as applied, so layout() can mark nodes that appear later. Only the flag
// changes here; animate() moves the halo towards it.
void TreeChart::set_active_nodes(std::vector<std::string> ids) {
    active_ids_ = std::move(ids);
    for (ChartNode& node : nodes_)
        node.active = std::find(active_ids_.begin(), active_ids_.end(), node.id) != active_ids_.end();
}

// Takes the tighter of the two axes and centres the result. A view of 1000 x 600 and content of
// 1900 x 500 give min(952 / 1900, 552 / 500), about 0.50, and a horizontal pan of (1000 - 952) / 2
// = 24. Does nothing until both widths are positive, which also avoids dividing by a zero width.
void TreeChart::fit_view() {
    if (!(content_size_.width > 0) || !(view_size_.width > 0)) return;
    const float fit = std::min((view_size_.width - kFitMargin) / content_size_.width,
                               (view_size_.height - kFitMargin) / content_size_.height);
    scale_ = std::clamp(fit, kMinScale, kMaxScale);
    // Uses the clamped scale, so a small chart is centred at natural size, and one too large even
    // at 0.1 is centred with its edges outside the view.
    pan_ = diagram::Point{(view_size_.width - scale_ * content_size_.width) / 2.0f,
                          (view_size_.height - scale_ * content_size_.height) / 2.0f};
}

// Takes dt in seconds. The result reflects the state before the step, so the frame that reaches
// the end still reports movement and the final picture gets painted.
bool TreeChart::animate(float dt) {
    const bool was_moving = transition_ != 1.0f;
    if (was_moving) {
        // min() makes the value land on exactly 1.0, which the rest of the code compares with ==
        // to mean at rest. A dt of 0.018 adds 0.018 / 0.36 = 0.05. transition_speed_ is a divisor,
        // so a larger value makes the change take longer.
        transition_ = std::min(1.0f, transition_ + dt / kTransitionSeconds / transition_speed_);
        if (transition_ == 1.0f) {
            previous_positions_.clear();
            departing_nodes_.clear();
            departing_.clear();
            old_edge_paths_.clear();
        }
    }
    bool halos_moving = false;
    for (ChartNode& node : nodes_) {
        const float target = node.active ? 1.0f : 0.0f;
        const float step = dt / kHighlightSeconds / node.highlight_rate;
        // A halo that arrives in this step still moved, so this frame needs painting.
        halos_moving = halos_moving || node.highlight != target;
        // The clamp to the target ends the movement exactly there; overshooting would make the
        // halo swing around the target and keep requesting frames.
        if (node.highlight < target) node.highlight = std::min(target, node.highlight + step);
        else if (node.highlight > target) node.highlight = std::max(target, node.highlight - step);
    }
    return was_moving || halos_moving;
}

// Gives the place and opacity to draw for this frame. Position is interpolated but width and
// height take their new values at once. A box going from x 100 to 300 is at 150 when eased is
// 0.25.
NodeVisual TreeChart::node_visual(const ChartNode& node, float eased) const {
    NodeVisual visual{node.box.x, node.box.y, node.box.width, node.box.height, 1.0f,
                      selected_id_.has_value() && *selected_id_ == node.id};
    if (transition_ == 1.0f) return visual;
    if (const auto previous = previous_positions_.find(node.id); previous != previous_positions_.end()) {
        visual.x = previous->second.x + eased * (node.box.x - previous->second.x);
        visual.y = previous->second.y + eased * (node.box.y - previous->second.y);
    } else {
        visual.alpha = eased;
    }
    return visual;
}

// Undoes pan and scale: with pan 20 and scale 0.5, view x 120 is content x 200. The scale stays at
// 0.1 or more, so the division is defined. Boxes are tested at their final places, even during a
// glide.
std::optional<std::size_t> TreeChart::node_at(double x, double y) const {
    const double content_x = (x - pan_.x) / scale_, content_y = (y - pan_.y) / scale_;
    // Runs backwards because paint() draws later nodes on top, so where boxes overlap the one seen
    // is the one hit.
    for (std::size_t index = nodes_.size(); index-- > 0;) {
        const Box& box = nodes_[index].box;
        if (content_x >= box.x && content_x <= box.x + box.width && content_y >= box.y && content_y <= box.y + box.height)
            return index;
    }
    return std::nullopt;
}

void TreeChart::pointer_down(double x, double y) {
    if (const auto hit = node_at(x, y)) {
        // Stores the id, not the index, since a relayout between press and release may renumber
        // the nodes.
        press_ = NodePressed{nodes_[*hit].id};
        return;
    }
    const double now = clock_();
    // Both the time and the distance on each axis must be within the limits. The first background
    // press has nothing to compare with and starts a pan.
    const bool double_press = last_background_press_ && now - last_background_press_->time <= kDoublePressSeconds &&
                              std::fabs(x - last_background_press_->x) <= kDoublePressDistance &&
                              std::fabs(y - last_background_press_->y) <= kDoublePressDistance;
    last_background_press_ = BackgroundPress{now, x, y};
    if (double_press) {
        fit_view();
        press_ = Idle{};
    } else {
        press_ = Panning{pan_.x, pan_.y, x, y};
    }
}

void TreeChart::pointer_up(double x, double y) {
    if (const auto* pressed = std::get_if<NodePressed>(&press_)) {
        const auto hit = node_at(x, y);
        // Releasing over another node or the background cancels the click.
        if (hit && nodes_[*hit].id == pressed->id) {
            selected_id_ = pressed->id;
            // selected_id_ persists, whereas activated_id_ is a one-time signal that
            // take_activated_id() hands over and clears.
            activated_id_ = pressed->id;
        }
    }
    // Must come after the last use of pressed, which points into press_; assigning Idle destroys
    // that value.
    press_ = Idle{};
}

// A negative delta zooms in. The result reports the direction, even when a limit prevents any
// change.
bool TreeChart::zoom_at(double x, double y, double delta) {
    const bool zoom_in = delta < 0;
    const float factor = zoom_in ? kZoomStep : 1.0f / kZoomStep;
    const float old_scale = scale_;
    const float new_scale = std::clamp(old_scale * factor, kMinScale, kMaxScale);
    if (new_scale == old_scale) return zoom_in;  // at a limit: the view stays exactly as it is
    const auto px = static_cast<float>(x), py = static_cast<float>(y);
    // Keeps the content point under the pointer in place. With pan 0, pointer 100 and scale 0.5
    // going to 0.55, that point is 200; the new pan is 100 - 0.55 * 200 = -10, and -10 + 0.55 *
    // 200 is 100 again. scale_ is assigned afterwards.
    pan_ = diagram::Point{px - new_scale * (px - pan_.x) / old_scale, py - new_scale * (py - pan_.y) / old_scale};
    scale_ = new_scale;
    return zoom_in;
}

ChartPalette ChartPalette::from_theme(const ui_paint::Theme& theme) {
    const auto convert = [](const ui_paint::Linear& c) { return chart_colour_from_linear(c[0], c[1], c[2], c[3]); };
    // Positional, so the values must follow the field order of ChartPalette: halo, edge,
    // selection, active_edge, corner_radius.
    return ChartPalette{convert(theme.accent), convert(theme.border), convert(theme.accent), theme.link_word,
                        theme.corner_radius};
}

void SinkCanvas::fill_rounded_rect(const ui_paint::Rect& rect, const ui_paint::Radii& radii, ChartColour colour) {
    sink_.fill_rounded_rect(rect, radii, sink_colour(colour));
}

void SinkCanvas::stroke_polyline(std::span<const ui_paint::Point> points, float line_width, const ui_paint::Rect& clip,
                                 ChartColour colour) {
    sink_.polyline(points, line_width, clip, sink_colour(colour));
}

void SinkCanvas::draw_label(const ui_paint::Label& label, float x, float y, const ui_paint::Rect& clip,
                            ChartColour colour) {
    sink_.text(label.buffer(), x, y, clip, sink_colour(colour));
}

void SinkCanvas::draw_icon(std::string_view icon, const ui_paint::Rect& rect, const ui_paint::Rect& clip,
                           ChartColour colour) {
    sink_.icon(icon, rect, clip, sink_colour(colour));
}

void TreeChart::paint(ChartCanvas& canvas, const ChartPalette& palette, bool dark) const {
    const float eased = smoothstep(transition_);
    const float radius = palette.corner_radius;

    // Halos first, so every box and edge lies over them.
    constexpr float kHaloGrowth[4] = {2.0f, 5.0f, 8.0f, 12.0f};
    // The rings are filled rectangles that overlap, so opacity builds up towards the box. At 6
    // outside it only the two largest cover, and 0.16 with 0.07 blends to about 0.22.
    constexpr float kHaloAlpha[4] = {0.95f, 0.3f, 0.16f, 0.07f};
    for (const ChartNode& node : nodes_) {
        const NodeVisual visual = node_visual(node, eased);
        // Includes the node's own opacity, so the halo of a node fading in does not appear ahead
        // of its box.
        const float amount = smoothstep(node.highlight) * visual.alpha;
        if (!(amount > 0.0f)) continue;
        for (int ring = 0; ring < 4; ++ring)
            canvas.fill_rounded_rect(grown(visual, kHaloGrowth[ring]), radii(radius + kHaloGrowth[ring]),
                                     rgba(palette.halo, amount * kHaloAlpha[ring]));
    }

    // Old edges fade out over the first 30 % of a transition, new ones in over the last 30 %.
    const float old_edges = clamp01(1.0f - eased / 0.3f);
    if (old_edges > 0.0f)
        for (const auto& path : old_edge_paths_) stroke_path(canvas, path, look_.edge_width, rgba(palette.edge, old_edges));
    // At eased 0.85 this is half. Between 0.3 and 0.7 neither set of edges is drawn, so no edge is
    // seen detached from the gliding boxes.
    const float new_edges = clamp01((eased - 0.7f) / 0.3f);
    if (new_edges > 0.0f) {
        const ui_paint::Rgba word = ui_paint::from_word(palette.active_edge);
        const ChartColour active{word.a, word.r, word.g, word.b};
        for (std::size_t edge = 0; edge < edge_paths_.size(); ++edge) {
            stroke_path(canvas, edge_paths_[edge], look_.edge_width, rgba(palette.edge, new_edges));
            if (edge >= edge_ends_.size()) continue;
            const auto [from, to] = edge_ends_[edge];
            if (from >= nodes_.size() || to >= nodes_.size()) continue;
            // The less lit end decides, so an edge takes the active colour only when both of its
            // nodes are highlighted. That stroke goes over the plain one, which lets the colour
            // blend in.
            const float joint = std::min(smoothstep(nodes_[from].highlight), smoothstep(nodes_[to].highlight));
            if (joint > 0.0f)
                stroke_path(canvas, edge_paths_[edge], look_.edge_width,
                            rgba(active, joint * new_edges));
        }
    }

    // Drawn before the live nodes, so a fading box never covers a current one. It stays at its
    // last layout position and loses any selection ring.
    for (const auto& [index, alpha] : departing_) {
        const float fading = alpha * (1.0f - eased);
        if (!(fading > 0.0f) || index >= departing_nodes_.size()) continue;
        const ChartNode& node = departing_nodes_[index];
        paint_node(canvas, node, NodeVisual{node.box.x, node.box.y, node.box.width, node.box.height, fading, false},
                   palette, dark);
    }
    for (const ChartNode& node : nodes_) paint_node(canvas, node, node_visual(node, eased), palette, dark);
}

void TreeChart::paint_node(ChartCanvas& canvas, const ChartNode& node, const NodeVisual& visual,
                           const ChartPalette& palette, bool dark) const {
    const float a = visual.alpha;
    const float radius = palette.corner_radius;
    const ChartColour& fill = dark ? node.dark_fill : node.light_fill;
    const ChartColour& stroke = dark ? node.dark_stroke : node.light_stroke;
    const float inset = look_.inset;

    // The outlines are larger filled shapes beneath smaller ones, so the order must run from
    // largest to smallest. The stroke colour shows 1 outside the fill, and the selection colour 1
    // beyond that.
    if (visual.selected) canvas.fill_rounded_rect(grown(visual, 2.0f), radii(radius + 2.0f), rgba(palette.selection, a));
    canvas.fill_rounded_rect(grown(visual, 1.0f), radii(radius + 1.0f), rgba(stroke, a));
    canvas.fill_rounded_rect(grown(visual, 0.0f), radii(radius), rgba(fill, a));

    const ui_paint::Rect clip = grown(visual, 0.0f);
    float title_x = visual.x + inset;
    if (node.icon) {
        // Centres the icon on the title line: a line of 20 and an icon of 16 put it 2 lower than
        // the text top.
        const ui_paint::Rect icon{title_x, visual.y + inset + (look_.title_line - look_.icon_size) / 2.0f,
                                  look_.icon_size, look_.icon_size};
        canvas.draw_icon(*node.icon, icon, clip, rgba(stroke, a));
        // The same advance that node_size() reserved for the icon.
        title_x += look_.icon_size + inset / 2.0f;
    }
    canvas.draw_label(node.title, title_x, visual.y + inset, clip, rgba(stroke, a));
    if (!show_properties_) return;
    // Starts below the title by the half inset that node_size() added to the height, so the last
    // line ends one inset above the bottom edge.
    float y = visual.y + inset + look_.title_line + inset / 2.0f;
    for (const ui_paint::Label& property : node.properties) {
        canvas.draw_label(property, visual.x + inset, y, clip, rgba(stroke, 0.85f * a));
        y += look_.property_line;
    }
}

}  // namespace velmar::treechart
